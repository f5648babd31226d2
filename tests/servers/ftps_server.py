#!/usr/bin/python3
"""Local FTPS server (explicit TLS) for the tests and the demo.

Listens on 127.0.0.1 with passive data ports on 127.0.0.1. TLS is required
on the control and the data connections; --no-tls serves plain FTP instead
(a server that refuses TLS). The certificate is self-signed, made at start
unless --certificate names one to keep.
Prints one line "PORT <n>" when ready and exits on SIGTERM/SIGINT or when its
stdin pipe closes.
"""
import warnings

warnings.filterwarnings("ignore")

import base64
import hashlib
import logging
import os
import signal
import sys
import tempfile
import threading
import time

from OpenSSL import SSL, crypto
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, TLS_DTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer

from server_common import ENDLESS_CHUNK, TRICKLE_PAUSE, argument_parser, watch_parent_pipe

FULL_PERMISSIONS = "elradfmwMT"


def parse_args():
    parser = argument_parser(__doc__)
    parser.add_argument("--no-tls", dest="tls", action="store_false", default=True)
    # A server without RFC 3659 listings, for the LIST fall-back.
    parser.add_argument("--no-mlsd", dest="mlsd", action="store_false", default=True)
    parser.add_argument("--without", action="append", default=[], metavar="COMMAND",
                        help="answer this command as unknown (for example MDTM)")
    # Accepted for a uniform command line with the SFTP server: FTP users
    # always see their home directory as "/".
    parser.add_argument("--chroot", action="store_true")
    parser.add_argument("--no-chroot", action="store_true")
    # Appends every command line the server receives to this file, so a test
    # can show what reached it.
    parser.add_argument("--command-log")
    # The certificate's file (key and certificate, PEM): read when it exists,
    # else made and written there, so a restart shows the same key.
    parser.add_argument("--certificate")
    # Writes the certificate's public key pin as libcurl takes it
    # ("sha256//" and the base64 SHA-256 of the DER public key).
    parser.add_argument("--pin-out")
    # Offers only TLS 1.0 and 1.1 (an outdated server).
    parser.add_argument("--old-tls-only", action="store_true")
    return parser.parse_args()


def write_self_signed_pem(path):
    key = crypto.PKey()
    key.generate_key(crypto.TYPE_RSA, 2048)
    cert = crypto.X509()
    cert.get_subject().CN = "127.0.0.1"
    cert.set_serial_number(1)
    cert.gmtime_adj_notBefore(-3600)
    cert.gmtime_adj_notAfter(10 * 365 * 24 * 3600)
    cert.set_issuer(cert.get_subject())
    cert.set_pubkey(key)
    cert.sign(key, "sha256")
    with open(path, "wb") as pem:
        pem.write(crypto.dump_privatekey(crypto.FILETYPE_PEM, key))
        pem.write(crypto.dump_certificate(crypto.FILETYPE_PEM, cert))


class HandshakeAwareDTPHandler(TLS_DTPHandler):
    # A client may start TLS on the data connection before the server has
    # seen the transfer command; the stock handler is then not readable and
    # drops the connection mid-handshake.
    def readable(self):
        if self._ssl_accepting:
            return True
        return super().readable()


def write_pin(certfile, path):
    with open(certfile, "rb") as pem:
        cert = crypto.load_certificate(crypto.FILETYPE_PEM, pem.read())
    der = crypto.dump_publickey(crypto.FILETYPE_ASN1, cert.get_pubkey())
    with open(path, "w", encoding="ascii") as out:
        out.write("sha256//" + base64.b64encode(hashlib.sha256(der).digest()).decode("ascii"))


def old_tls_context(certfile):
    context = SSL.Context(SSL.TLS_METHOD)
    context.set_min_proto_version(SSL.TLS1_VERSION)
    context.set_max_proto_version(SSL.TLS1_1_VERSION)
    # Security level 0: the system's default refuses these versions even as a server.
    context.set_cipher_list(b"DEFAULT:@SECLEVEL=0")
    context.use_certificate_chain_file(certfile)
    context.use_privatekey_file(certfile)
    return context


class EndlessProducer:
    def __init__(self, fd):
        fd.close()

    def more(self):
        return ENDLESS_CHUNK


class TrickleProducer:
    # The pause blocks the whole server, which serves one test at a time.
    def __init__(self, fd):
        self.fd = fd

    def more(self):
        time.sleep(TRICKLE_PAUSE)
        return self.fd.read(1)


def make_handler(args, certfile):
    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, os.path.realpath(args.root), perm=FULL_PERMISSIONS)
    if args.tls:

        class Handler(TLS_FTPHandler):
            pass

        Handler.certfile = certfile
        if args.old_tls_only:
            Handler.ssl_context = old_tls_context(certfile)
        Handler.tls_control_required = True
        Handler.tls_data_required = True
        Handler.dtp_handler = HandshakeAwareDTPHandler
    else:

        class Handler(FTPHandler):
            pass

    if args.command_log:
        log_path = args.command_log

        class LoggingHandler(Handler):
            def pre_process_command(self, line, cmd, arg):
                with open(log_path, "a", encoding="utf-8", errors="replace") as log:
                    log.write(line + "\n")
                super().pre_process_command(line, cmd, arg)

        Handler = LoggingHandler

    if args.endless or args.trickle:

        class FaultyHandler(Handler):
            def ftp_RETR(self, file):
                name = os.path.basename(file)
                kind = EndlessProducer if name in args.endless else TrickleProducer if name in args.trickle else None
                if kind is None:
                    return super().ftp_RETR(file)
                fd = self.run_as_current_user(self.fs.open, file, "rb")
                self.push_dtp_data(kind(fd), isproducer=True, file=fd, cmd="RETR")
                return file

        Handler = FaultyHandler

    Handler.authorizer = authorizer
    Handler.masquerade_address = "127.0.0.1"
    Handler.permit_foreign_addresses = False
    Handler.banner = "Test FTP server ready."
    Handler.timeout = 60
    # The default 3 s pause after a wrong password only slows the tests down.
    Handler.auth_failed_timeout = 0.1
    unknown = {command.upper() for command in args.without}
    if not args.mlsd:
        unknown |= {"MLSD", "MLST"}
    if unknown:
        Handler.proto_cmds = {k: v for k, v in Handler.proto_cmds.items() if k not in unknown}
    return Handler


def main():
    args = parse_args()
    logging.basicConfig(level=logging.CRITICAL)
    logging.getLogger("pyftpdlib").setLevel(logging.CRITICAL)
    if not os.path.isdir(args.root):
        raise SystemExit(f"ftps_server: root is not a directory: {args.root}")

    with tempfile.TemporaryDirectory(prefix="ftps_server_") as tmp:
        certfile = args.certificate or os.path.join(tmp, "cert.pem")
        if not os.path.exists(certfile):
            write_self_signed_pem(certfile)
        if args.pin_out:
            write_pin(certfile, args.pin_out)
        server = FTPServer(("127.0.0.1", args.port), make_handler(args, certfile))
        port = server.socket.getsockname()[1]

        stop = threading.Event()

        def request_stop(*_):
            stop.set()

        signal.signal(signal.SIGTERM, request_stop)
        signal.signal(signal.SIGINT, request_stop)
        watch_parent_pipe(request_stop)

        print(f"PORT {port}", flush=True)
        # Short poll slices so a stop request is seen promptly.
        while not stop.is_set():
            server.serve_forever(timeout=0.1, blocking=False)
        server.close_all()
    sys.stdout.flush()
    os._exit(0)


if __name__ == "__main__":
    main()
