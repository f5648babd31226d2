"""What the test servers share: their command line and their lifetime rule."""
import argparse
import os
import stat
import sys
import threading


def argument_parser(description):
    """The options both servers take; each adds its own."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--port", type=int, default=0)
    return parser


def watch_parent_pipe(on_closed):
    """Calls on_closed (from a helper thread) once stdin reaches EOF.

    Only when stdin is a pipe: a test harness holds the write end, and its
    death closes it. A terminal or /dev/null (a shell's background job) is
    not watched, or the server would quit at once.
    """
    try:
        mode = os.fstat(sys.stdin.fileno()).st_mode
    except (OSError, ValueError):
        return
    if not stat.S_ISFIFO(mode):
        return

    def wait_for_eof():
        try:
            while sys.stdin.buffer.read(4096):
                pass
        except OSError:
            pass
        on_closed()

    threading.Thread(target=wait_for_eof, daemon=True).start()
