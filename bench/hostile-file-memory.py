#!/usr/bin/python3
"""Peak memory of the real board when today's directory holds a hostile file.

Serves today's directory from the local SFTP test server with one good
flight-log file and one file of --size-mib MiB made of empty elements under
the root element (about 15.7 million children at 60 MiB), provisions a working
folder with Kiosk on, runs the board (offscreen) until its first fetch has
been reported, and prints the board's peak resident memory (VmHWM), whether it
is still running and the fetch report line. Not part of the test command:

  bench/hostile-file-memory.py [--board build/default/app/tavoren] [--size-mib 60]
"""

import argparse
import datetime as dt
import os
import select
import subprocess
import sys
import tempfile
import time

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
USER = "flugbuch"
PASSWORD = "geheim-bench"
GOOD_PILOTS = ["Käthe Weiß", "Jürgen Müller", "Björn Öztürk"]


def parse_args():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--board", default=os.path.join(REPO, "build/default/app/tavoren"))
    p.add_argument("--settings-tool", help="default: tools/tavoren-settings beside the board's build")
    p.add_argument("--size-mib", type=int, default=60)
    p.add_argument("--shape", choices=sorted(SHAPES), default="children",
                   help="children: empty elements under the root; nested: under one entry; "
                        "attributes: empty attributes of one entry; utf16: children in UTF-16; "
                        "full: as many entries and as long fields as the importer takes")
    p.add_argument("--timeout", type=float, default=600.0, help="seconds to wait for the first fetch")
    return p.parse_args()


def write_good_file(path, day):
    entries = []
    for i, name in enumerate(GOOD_PILOTS):
        start = "%s 10:%02d:00" % (day.strftime("%d.%m.%Y"), i)
        entries.append("<Eintrag><PilotenName>%s</PilotenName><Start>%s</Start>"
                       "<Modellbezeichnung>Easy Glider</Modellbezeichnung>"
                       "<istFlugleiter>false</istFlugleiter></Eintrag>" % (name, start))
    with open(path, "w", encoding="utf-8") as out:
        out.write('<?xml version="1.0" encoding="UTF-8"?>\n<Ornak>' + "".join(entries) + "</Ornak>\n")


# Opening markup, one repeated unit, closing markup.
SHAPES = {
    "children": (b"<Ornak>", b"<a/>", b"</Ornak>"),
    "nested": (b"<Ornak><e>", b"<a/>", b"</e></Ornak>"),
    "attributes": (b"<Ornak><e", b' a=""', b"/></Ornak>"),
    "utf16": (b"\xff\xfe" + "<Ornak>".encode("utf-16-le"), "<a/>".encode("utf-16-le"),
              "</Ornak>".encode("utf-16-le")),
    "full": None,
}


def write_full_file(path, day):
    """10,000 distinct pilots with long texts, each field just within 4 KiB."""
    start = day.strftime("%d.%m.%Y")
    with open(path, "w", encoding="utf-8") as out:
        out.write("<Ornak>")
        for i in range(10000):
            out.write("<E><PilotenName>P%05d %s</PilotenName><Start>%s %02d:%02d:%02d</Start>"
                      "<Modellbezeichnung>%s</Modellbezeichnung><Aufstiegsort>%s</Aufstiegsort>"
                      "<Notizen>%s</Notizen></E>" % (i, "x" * 1000, start, i // 3600 % 24, i // 60 % 60, i % 60,
                                                     "m" * 1500, "o" * 1000, "n" * 2500))
        out.write("</Ornak>")
    return 10000


def write_hostile_file(path, size_mib, shape, day):
    if shape == "full":
        return write_full_file(path, day)
    head, child, tail = SHAPES[shape]
    children = (size_mib * 1024 * 1024 - len(head) - len(tail)) // len(child)
    with open(path, "wb") as out:
        out.write(head)
        block = child * 65536
        written = 0
        while written + 65536 <= children:
            out.write(block)
            written += 65536
        out.write(child * (children - written))
        out.write(tail)
    return children


def start_server(root):
    cmd = ["/usr/bin/python3", os.path.join(REPO, "tests/servers/sftp_server.py"), "--root", root,
           "--user", USER, "--password", PASSWORD, "--port", "0"]
    # stdin stays an open pipe: the server ends when this script does.
    proc = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            text=True)
    line = proc.stdout.readline()
    if not line.startswith("PORT "):
        proc.kill()
        sys.exit("SFTP server did not start")
    return proc, int(line.split()[1])


def vm_hwm_kb(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def main():
    args = parse_args()
    tool = args.settings_tool or os.path.join(os.path.dirname(os.path.dirname(args.board)),
                                              "tools/tavoren-settings")
    with tempfile.TemporaryDirectory(prefix="tavoren-hostile-") as tmp:
        day = dt.date.today()
        today = os.path.join(tmp, "root", day.strftime("%d.%m.%Y"))
        os.makedirs(today)
        write_good_file(os.path.join(today, "a_gut.xml"), day)
        hostile = os.path.join(today, "b_leer.xml")
        children = write_hostile_file(hostile, args.size_mib, args.shape, day)
        size = os.path.getsize(hostile)
        server, port = start_server(os.path.join(tmp, "root"))
        work = os.path.join(tmp, "work")
        os.makedirs(work)
        subprocess.run([tool, "--dir", work, "set", "--server", "127.0.0.1", "--user", USER, "--port",
                        str(port), "--verzeichnis", "/", "--modus", "sftp", "--intervall", "1", "--kiosk",
                        "ja", "--password-stdin"], input=PASSWORD + "\n", text=True, check=True,
                       stdout=subprocess.DEVNULL)
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        board = subprocess.Popen([args.board], cwd=work, env=env, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.PIPE)
        fetch_line, peak, lines = None, 0, []
        deadline = time.time() + args.timeout
        pending = b""
        while fetch_line is None and time.time() < deadline and board.poll() is None:
            peak = max(peak, vm_hwm_kb(board.pid) or 0)
            ready, _, _ = select.select([board.stderr], [], [], 0.1)
            if not ready:
                continue
            chunk = os.read(board.stderr.fileno(), 65536)
            pending += chunk
            *complete, pending = pending.split(b"\n")
            for raw in complete:
                line = raw.decode("utf-8", "replace")
                lines.append(line)
                if "Abruf " in line:
                    fetch_line = line
        # The import ends before the report; the last sample after it is the peak.
        final = vm_hwm_kb(board.pid)
        if final is not None:
            peak = max(peak, final)
        alive = board.poll() is None
        board.terminate()
        try:
            board.wait(10)
        except subprocess.TimeoutExpired:
            board.kill()
            board.wait()
        server.terminate()
        server.wait()

    print("hostile file: %.1f MiB, shape %s, %d repeated units" % (size / 1048576, args.shape, children))
    print("board still running after the fetch: %s (exit status %s)" % (
        "yes" if alive else "no", "-" if alive else board.returncode))
    print("peak memory (VmHWM): %d kB = %.0f MiB" % (peak, peak / 1024))
    print("fetch report: %s" % (fetch_line or "none within %.0f s" % args.timeout))
    if fetch_line is None:
        print("last board lines:\n  " + "\n  ".join(lines[-10:]))
    return 0 if alive and fetch_line else 1


if __name__ == "__main__":
    sys.exit(main())
