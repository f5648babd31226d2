#!/usr/bin/python3
"""Local SFTP server for the tests and the demo.

Listens on 127.0.0.1, password login only, serves --root (as "/" with
--chroot, the default). Prints one line "PORT <n>" when ready and exits on
SIGTERM/SIGINT or when its stdin pipe closes, so a crashed test never leaves
it running.
"""
import warnings

warnings.filterwarnings("ignore")

import asyncio
import logging
import os
import signal
import sys

import asyncssh

from server_common import ENDLESS_CHUNK, TRICKLE_PAUSE, argument_parser, watch_parent_pipe

# Listing a directory of this name ends the server at once.
DROP_CONNECTION_DIR = b"drop-connection"
# File names listed in this file at the root cannot be opened, so a test can
# make one download fail while the others go through.
REFUSED_FILES_LIST = "refused-files.txt"
# Names of directories (one per line) in the served root whose listing the
# server refuses, as one that the user may see but not open.
UNLISTABLE_DIRS_LIST = "unlistable-dirs.txt"


def parse_args():
    parser = argument_parser(__doc__)
    parser.add_argument("--chroot", dest="chroot", action="store_true", default=True)
    parser.add_argument("--no-chroot", dest="chroot", action="store_false")
    # Without --host-key every start makes a new host key; this writes its
    # public half to a file so a test can tell two starts apart.
    parser.add_argument("--public-key-out")
    # The host key's file: read when it exists, else made and written there,
    # so that a restart with the same file shows the same key.
    parser.add_argument("--host-key")
    # Writes the host key's SHA-256 fingerprint ("SHA256:...") to this file.
    parser.add_argument("--fingerprint-out")
    # Appends a line for every authentication request a client sends, so a
    # test can show that none came.
    parser.add_argument("--auth-log")
    # A slow server for the whole-process benchmark: every listing and every
    # opened file first waits this many seconds (without blocking the server).
    parser.add_argument("--delay", type=float, default=0.0)
    # Only listings wait: a server slow to list but quick to send.
    parser.add_argument("--listing-delay", type=float, default=0.0)
    return parser.parse_args()


def make_server_class(user, password, auth_log):
    def log(line):
        if auth_log:
            with open(auth_log, "a", encoding="utf-8") as f:
                f.write(line + "\n")

    class PasswordOnlyServer(asyncssh.SSHServer):
        def begin_auth(self, username):
            log(f"begin_auth {username}")
            return True

        def password_auth_supported(self):
            return True

        def public_key_auth_supported(self):
            return False

        def kbdint_auth_supported(self):
            return False

        def validate_password(self, username, pw):
            log(f"password {username}")
            return username == user and pw == password

    return PasswordOnlyServer


async def serve(args):
    root = os.path.realpath(args.root)
    if not os.path.isdir(root):
        raise SystemExit(f"sftp_server: root is not a directory: {root}")
    if not args.chroot:
        # Relative paths of the client then resolve inside the root.
        os.chdir(root)

    def listed_names(list_file):
        path = os.path.join(root, list_file)
        if not os.path.exists(path):
            return set()
        with open(path, encoding="utf-8") as f:
            return {line.strip() for line in f}

    class Server(asyncssh.SFTPServer):
        def __init__(self, *pos, **named):
            super().__init__(*pos, **named)
            self.faulty = {}  # open file -> its name, for the files of --endless and --trickle

        def listdir(self, path):
            # Lets a test break the connection in the middle of a session.
            name = os.path.basename(path.rstrip(b"/"))
            if name == DROP_CONNECTION_DIR:
                os._exit(0)
            if name.decode("utf-8", "replace") in listed_names(UNLISTABLE_DIRS_LIST):
                raise asyncssh.SFTPError(asyncssh.FX_PERMISSION_DENIED, "Permission denied")
            return super().listdir(path)

        def open(self, path, pflags, attrs):
            name = os.path.basename(path).decode("utf-8", "replace")
            if name in listed_names(REFUSED_FILES_LIST):
                raise asyncssh.SFTPError(asyncssh.FX_PERMISSION_DENIED, "Permission denied")
            file_obj = super().open(path, pflags, attrs)
            if name in args.endless or name in args.trickle:
                self.faulty[file_obj] = name
            return file_obj

        async def read(self, file_obj, offset, size):
            name = self.faulty.get(file_obj)
            if name in args.endless:
                return ENDLESS_CHUNK[:size]
            if name in args.trickle:
                await asyncio.sleep(TRICKLE_PAUSE)
                size = 1
            return super().read(file_obj, offset, size)

        def close(self, file_obj):
            self.faulty.pop(file_obj, None)
            super().close(file_obj)

    class SlowServer(Server):
        async def listdir(self, path):
            await asyncio.sleep(args.delay + args.listing_delay)
            return super().listdir(path)

        async def open(self, path, pflags, attrs):
            await asyncio.sleep(args.delay)
            return super().open(path, pflags, attrs)

    server_class = SlowServer if args.delay > 0 or args.listing_delay > 0 else Server

    def sftp_factory(chan):
        return server_class(chan, chroot=root.encode() if args.chroot else None)

    if args.host_key and os.path.exists(args.host_key):
        host_key = asyncssh.read_private_key(args.host_key)
    else:
        host_key = asyncssh.generate_private_key("ssh-ed25519")
        if args.host_key:
            host_key.write_private_key(args.host_key)
    if args.fingerprint_out:
        with open(args.fingerprint_out, "w", encoding="ascii") as f:
            f.write(host_key.get_fingerprint("sha256"))
    if args.public_key_out:
        with open(args.public_key_out, "wb") as f:
            f.write(host_key.export_public_key())
    listener = await asyncssh.listen(
        "127.0.0.1",
        args.port,
        server_host_keys=[host_key],
        server_factory=make_server_class(args.user, args.password, args.auth_log),
        sftp_factory=sftp_factory,
        allow_scp=False,
        login_timeout=30,
    )
    port = listener.sockets[0].getsockname()[1]

    loop = asyncio.get_running_loop()
    done = asyncio.Event()
    for sig in (signal.SIGTERM, signal.SIGINT):
        loop.add_signal_handler(sig, done.set)
    watch_parent_pipe(lambda: loop.call_soon_threadsafe(done.set))

    print(f"PORT {port}", flush=True)
    await done.wait()
    listener.close()


def main():
    args = parse_args()
    logging.basicConfig(level=logging.CRITICAL)
    asyncssh.set_log_level(logging.CRITICAL)
    asyncio.run(serve(args))
    # Skip interpreter teardown: it can take a second, and a test waits for it.
    sys.stdout.flush()
    os._exit(0)


if __name__ == "__main__":
    sys.exit(main())
