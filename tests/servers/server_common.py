"""What the test servers share: their command line and their lifetime rule."""
import argparse
import os
import stat
import sys
import threading

# Seconds before each byte of a trickled file: far below any minimum rate.
TRICKLE_PAUSE = 0.5
# What an endless file is made of.
ENDLESS_CHUNK = b"<" * 65536


def argument_parser(description):
    """The options both servers take; each adds its own."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--port", type=int, default=0)
    # Faults of a transfer, by file name (repeatable). The listing shows the
    # file as it lies on disk; only what a download gets differs.
    parser.add_argument("--endless", action="append", default=[], metavar="NAME",
                        help="serve this file without end, whatever size it is listed with")
    parser.add_argument("--trickle", action="append", default=[], metavar="NAME",
                        help="serve this file one byte every %s s" % TRICKLE_PAUSE)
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
