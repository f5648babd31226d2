#!/usr/bin/python3
"""Whole-process benchmark: the board against a bare Qt list.

The bare list is bench/barelist (target tavoren_bare_list, built with the
board's build). Generates the same rows for both (flight directors and pilots), serves
them to the board from the local SFTP test server, and runs both under Xvfb
alternately. Prints, per figure, the median of each and their ratio:

  CPU % of a core while scrolling (1 px per 100 ms, and at ScrollIntervall 10)
  exec -> window painted, exec -> rows painted
  RSS, and RSS per library (from /proc/PID/smaps)
  painted scroll updates per second at ScrollIntervall 10
  the longest gap between two painted scroll steps of the pilot list while a
  slow server answers a fetch (board only)

The board prints its paint times when TAVOREN_PAINT_TRACE is set. Not part of
the test command; run it by hand on an otherwise quiet machine:

  cmake --build --preset default --target tavoren tavoren-settings tavoren_bare_list
  bench/whole-process.py [--board build/default/app/tavoren] [--pairs 3]
                         [--pilots 300] [--window 10] [--no-fetch]
"""

import argparse
import datetime as dt
import os
import random
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
USER = "bench"
LOG_DIR = None

PILOT_NAMES = ["Jürgen Müller", "Käthe Weiß", "Björn Öztürk", "Günter Schäfer", "Sören Bößler",
               "Änne Krüger", "Uwe Hößl", "Jörg Brückner", "Zoë Lütke", "Frank Maaß"]
MODELS = ["Extra 330 / Kunstflug", "Ka 8 / Hangflug", "ASW 28 / Elektrosegler", "T-Rex 700 / 3D",
          "Piper J-3 Cub", "Fox / Schulung", "Easy Glider"]


def parse_args():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--board", default=os.path.join(REPO, "build/default/app/tavoren"))
    p.add_argument("--settings-tool", help="default: tools/tavoren-settings beside the board's build")
    p.add_argument("--bare-list", help="default: bench/barelist/tavoren_bare_list beside the board's build")
    p.add_argument("--pairs", type=int, default=3, help="runs of each program per phase, alternating")
    p.add_argument("--pilots", default="300", help="comma-separated pilot counts, e.g. 10,300,5000")
    p.add_argument("--directors", type=int, default=12)
    p.add_argument("--warmup", type=float, default=5.0, help="seconds before the slow-scroll window")
    p.add_argument("--window", type=float, default=10.0, help="seconds of the slow-scroll window")
    p.add_argument("--no-fast", action="store_true", help="skip the ScrollIntervall 10 phase")
    p.add_argument("--no-fetch", action="store_true", help="skip the slow-server fetch phase")
    p.add_argument("--kiosk", action="store_true",
                   help="run the board with Kiosk on (its fetch then talks to the server off the GUI thread)")
    p.add_argument("--fetch-runs", type=int, default=1)
    p.add_argument("--fetch-delay", type=float, default=1.0,
                   help="seconds the slow server waits before each listing and each opened file")
    p.add_argument("--screen", default="1033x600")
    p.add_argument("--libs", type=int, default=12, help="libraries shown in the RSS table")
    return p.parse_args()


def now_ms():
    return int(time.time() * 1000)


# --- rows -------------------------------------------------------------------

def make_rows(directors, pilots, day):
    """(is_director, name, start, end, model, site) with distinct starts, latest last."""
    rng = random.Random(pilots * 1000 + directors)
    rows = []
    base = dt.datetime.combine(day, dt.time(7, 0))
    total = directors + pilots
    # Spread over the day so far, one start per second at most.
    span = max(total, int((dt.datetime.now() - base).total_seconds()) - 60)
    offsets = sorted(rng.sample(range(max(span, total)), total))
    for i, offset in enumerate(offsets):
        director = i < directors
        start = base + dt.timedelta(seconds=offset)
        end = start + dt.timedelta(minutes=rng.randint(4, 40)) if rng.random() < 0.7 else None
        name = "%s %d" % (rng.choice(PILOT_NAMES), i + 1)
        model = "" if director else rng.choice(MODELS)
        rows.append((director, name, start, end, model))
    return rows


def escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def write_xml(path, rows, day):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<Ornak>"]
    for director, name, start, end, model in rows:
        fields = [("PilotenName", name), ("Start", start.strftime("%d.%m.%Y %H:%M:%S")),
                  ("Ende", end.strftime("%d.%m.%Y %H:%M:%S") if end else day.strftime("%d.%m.%Y")),
                  ("Modellbezeichnung", model), ("ModellTypCodes", "0"), ("MotorTypCodes", "1"),
                  ("Gewichtsklassen", "1"), ("Aufstiegsort", "Platz Nord"), ("FrequenzCodes", "0"),
                  ("Kanal", ""), ("Notizen", "Wind aus West" if director else ""),
                  ("istFlugleiter", "true" if director else "false"), ("hatSchulungsnachweis", "true")]
        lines.append("<Eintrag>" + "".join("<%s>%s</%s>" % (k, escape(v), k) for k, v in fields) + "</Eintrag>")
    lines.append("</Ornak>")
    with open(path, "w", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")


def write_tsv(path, rows):
    with open(path, "w", encoding="utf-8") as out:
        for nr, (_, name, start, end, model) in enumerate(rows, start=1):
            out.write("%d\t%s\t%s\t%s\t%s\n" % (nr, start.strftime("%H:%M"), end.strftime("%H:%M") if end else "",
                                                 name, model))


# --- processes --------------------------------------------------------------

def start_xvfb(screen):
    read_fd, write_fd = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", screen + "x24", "-nolisten", "tcp"],
                            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    with os.fdopen(read_fd) as f:
        number = f.readline().strip()
    if not number:
        proc.kill()
        sys.exit("Xvfb did not start")
    return proc, ":" + number


def start_server(root, password, delay=0.0):
    cmd = ["/usr/bin/python3", os.path.join(REPO, "tests/servers/sftp_server.py"), "--root", root,
           "--user", USER, "--password", password, "--port", "0"]
    if delay > 0:
        cmd += ["--delay", str(delay)]
    # stdin stays an open pipe: the server ends when this script does.
    proc = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    line = proc.stdout.readline()
    if not line.startswith("PORT "):
        proc.kill()
        sys.exit("SFTP server did not start")
    return proc, int(line.split()[1])


KIOSK = False


def provision(tool, work, port, password, scroll_interval):
    os.makedirs(work, exist_ok=True)
    subprocess.run([tool, "--dir", work, "set", "--server", "127.0.0.1", "--user", USER, "--port", str(port),
                    "--verzeichnis", "/", "--modus", "sftp", "--intervall", "1", "--scrollintervall",
                    str(scroll_interval), "--pixelstep", "1", "--kiosk", "ja" if KIOSK else "nein",
                    # Every run starts a server with a new host key.
                    "--serverschluessel", "vergessen", "--password-stdin"],
                   input=password + "\n", text=True, check=True, stdout=subprocess.DEVNULL)


def cpu_ticks(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime, stime


def rss_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def rss_by_mapping(pid):
    """RSS in kB per mapped file (by base name), anonymous memory and the heap."""
    result = {}
    name = "[anon]"
    # The board makes itself undumpable: only root may read its smaps.
    try:
        f = open("/proc/%d/smaps" % pid)
    except PermissionError:
        return result
    with f:
        for line in f:
            parts = line.split()
            if not parts:
                continue
            if parts[0] == "Rss:":
                result[name] = result.get(name, 0) + int(parts[1])
            elif not parts[0].endswith(":"):  # a mapping's header line
                path = " ".join(parts[5:])
                name = os.path.basename(path) if path.startswith("/") else (path or "[anon]")
    return result


class Run:
    """One program run: start, sample CPU in a window, RSS at its end, stop."""

    def __init__(self, cmd, env, cwd, log):
        self.t0 = now_ms()
        self.log = log
        self.proc = subprocess.Popen(cmd, env=env, cwd=cwd, stdout=subprocess.DEVNULL, stderr=open(log, "w"))

    def sample(self, start, length):
        """CPU % of one core between start and start + length seconds after exec."""
        time.sleep(max(0.0, self.t0 / 1000 + start - time.time()))
        self.alive()
        c0, w0 = cpu_ticks(self.proc.pid), time.time()
        time.sleep(length)
        self.alive()
        c1, w1 = cpu_ticks(self.proc.pid), time.time()
        self.window = (int(w0 * 1000), int(w1 * 1000))
        self.cpu = 100.0 * (c1 - c0) / CLOCK_TICKS / (w1 - w0)
        self.rss = rss_kb(self.proc.pid) / 1024.0
        self.libs = rss_by_mapping(self.proc.pid)

    def alive(self):
        if self.proc.poll() is not None:
            sys.exit("%s ended early (exit %s); see %s" % (self.proc.args[0], self.proc.returncode, self.log))

    def stop(self):
        self.proc.send_signal(signal.SIGTERM)
        try:
            self.proc.wait(5)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        with open(self.log, encoding="utf-8", errors="replace") as f:
            self.lines = [line.split() for line in f]

    def first(self, tag):
        for words in self.lines:
            if words and words[0] == tag:
                return int(words[1])
        return None

    def list_paints(self, name):
        return [int(w[1]) for w in self.lines if w and w[0] == "LISTPAINT" and w[2] == name]


def bare_paints_per_second(run):
    """From the bare list's STATS lines (every 10 s): pilot-list paints per second."""
    stats = []
    for words in run.lines:
        if words and words[0] == "STATS":
            paints = [w for w in words if w.startswith("paints=")]
            stats.append((int(words[1]), int(paints[1].split("=")[1])))
    if len(stats) < 2:
        return None
    (t0, p0), (t1, p1) = stats[-2], stats[-1]
    return 1000.0 * (p1 - p0) / (t1 - t0)


def board_paints_per_second(run, begin, end):
    paints = [t for t in run.list_paints("lvEintraege") if begin <= t < end]
    return 1000.0 * len(paints) / (end - begin) if end > begin else None


# --- report -----------------------------------------------------------------

def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def fmt(value, digits=2):
    return "–" if value is None else ("%.*f" % (digits, value))


def print_table(title, rows):
    print("\n" + title)
    print("| figure | bare list | board | board / bare list |")
    print("|---|---|---|---|")
    for name, bare_values, board_values, digits in rows:
        f, b = median(bare_values), median(board_values)
        ratio = b / f if f not in (None, 0) and b is not None else None
        print("| %s | %s | %s | %s |" % (name, fmt(f, digits), fmt(b, digits), fmt(ratio)))


def print_libs(bare_runs, board_runs, count):
    def medians(runs):
        names = set().union(*(r.libs for r in runs))
        return {n: median([r.libs.get(n, 0) for r in runs]) / 1024.0 for n in names}
    f, b = medians(bare_runs), medians(board_runs)
    top = sorted(set(f) | set(b), key=lambda n: -max(f.get(n, 0), b.get(n, 0)))
    print("\nRSS per mapping, MB (median; %d largest, then the rest)" % count)
    print("| mapping | bare list | board |")
    print("|---|---|---|")
    for n in top[:count]:
        print("| %s | %.2f | %.2f |" % (n, f.get(n, 0), b.get(n, 0)))
    print("| (rest) | %.2f | %.2f |" % (sum(f.get(n, 0) for n in top[count:]), sum(b.get(n, 0) for n in top[count:])))


# --- phases -----------------------------------------------------------------

def run_pair_phase(args, env, bare_cmd, board_cmd, work, start, length, order_seed):
    bares, boards = [], []
    for i in range(args.pairs):
        order = [("bare", bare_cmd, None), ("board", board_cmd, work)]
        if (i + order_seed) % 2:
            order.reverse()
        for kind, cmd, cwd in order:
            log = os.path.join(LOG_DIR, "%s-%d-%d.log" % (kind, order_seed, i))
            run = Run(cmd, env, cwd or os.getcwd(), log)
            run.sample(start, length)
            run.stop()
            (bares if kind == "bare" else boards).append(run)
            # Both programs write their first paint once it happened: a run
            # without one did not show a window.
            if run.first("FIRSTPAINT") is None:
                sys.exit("%s printed no FIRSTPAINT; see %s" % (kind, run.log))
    return bares, boards


def fetch_gap_phase(args, env, tool, root, tmp, password):
    """Longest pause between two paints of the scrolling pilot list while the
    board fetches from a server that waits before every answer."""
    server, port = start_server(root, password, delay=args.fetch_delay)
    work = os.path.join(tmp, "work-slow")
    provision(tool, work, port, password, 100)
    gaps = []
    try:
        for i in range(args.fetch_runs):
            run = Run([args.board], env, work, os.path.join(tmp, "board-fetch-%d.log" % i))
            # The next fetch follows one minute after the first one.
            run.sample(55.0, 15.0)
            run.stop()
            paints = run.list_paints("lvEintraege")
            rows = run.first("ROWSPAINT")
            paints = [t for t in paints if rows is not None and t > rows + 2000]
            if len(paints) > 1:
                gaps.append(max(b - a for a, b in zip(paints, paints[1:])) / 1000.0)
    finally:
        server.terminate()
        server.wait()
    return gaps


def main():
    global KIOSK
    args = parse_args()
    KIOSK = args.kiosk
    board = os.path.abspath(args.board)
    build = os.path.dirname(os.path.dirname(board))
    tool = args.settings_tool or os.path.join(build, "tools", "tavoren-settings")
    bare = os.path.abspath(args.bare_list or os.path.join(build, "bench", "barelist", "tavoren_bare_list"))
    for path in (board, tool, bare):
        if not os.access(path, os.X_OK):
            sys.exit("not built: %s" % path)
    tmp = tempfile.mkdtemp(prefix="tavoren-bench.")
    xvfb, display = start_xvfb(args.screen)
    global LOG_DIR
    LOG_DIR = tmp
    env = dict(os.environ, DISPLAY=display, TAVOREN_PAINT_TRACE="1")
    env.pop("WAYLAND_DISPLAY", None)
    env.pop("QT_QPA_PLATFORM", None)
    password = "bench-%d" % random.randint(0, 10**9)
    day = dt.date.today()
    print("board: %s\nbare list: %s\nscreen %s, %d pair(s), logs in %s" % (board, bare, args.screen, args.pairs, tmp))
    try:
        for pilots in [int(p) for p in args.pilots.split(",")]:
            rows = make_rows(args.directors, pilots, day)
            root = os.path.join(tmp, "root-%d" % pilots)
            os.makedirs(os.path.join(root, day.strftime("%d.%m.%Y")))
            write_xml(os.path.join(root, day.strftime("%d.%m.%Y"), "flugbuch.xml"), rows, day)
            write_tsv(os.path.join(tmp, "directors.tsv"), [r for r in rows if r[0]])
            write_tsv(os.path.join(tmp, "pilots.tsv"), [r for r in rows if not r[0]])
            lists = ["--directors", os.path.join(tmp, "directors.tsv"), "--pilots", os.path.join(tmp, "pilots.tsv")]
            server, port = start_server(root, password)
            try:
                work = os.path.join(tmp, "work-%d" % pilots)
                provision(tool, work, port, password, 100)
                bares, boards = run_pair_phase(args, env, [bare] + lists, [board], work, args.warmup,
                                                args.window, 0)
                print_table("%d flight directors + %d pilots, 1 px per 100 ms (%.0f s window after %.0f s)" %
                            (args.directors, pilots, args.window, args.warmup), [
                    ("CPU % of a core while scrolling", [r.cpu for r in bares], [r.cpu for r in boards], 2),
                    ("exec → window painted, s", [(r.first("FIRSTPAINT") - r.t0) / 1000 for r in bares],
                     [(r.first("FIRSTPAINT") - r.t0) / 1000 for r in boards], 3),
                    ("exec → rows painted, s", [(r.first("FIRSTPAINT") - r.t0) / 1000 for r in bares],
                     [(r.first("ROWSPAINT") - r.t0) / 1000 if r.first("ROWSPAINT") else None for r in boards], 3),
                    ("RSS, MB", [r.rss for r in bares], [r.rss for r in boards], 1),
                ])
                print_libs(bares, boards, args.libs)
                if not args.no_fast:
                    fast_work = os.path.join(tmp, "work-fast-%d" % pilots)
                    provision(tool, fast_work, port, password, 10)
                    # The bare list reports its paints every 10 s: the window
                    # lies between its second and third report.
                    bares, boards = run_pair_phase(args, env, [bare] + lists + ["--interval", "10"], [board],
                                                    fast_work, 10.0, 10.5, 1)
                    print_table("%d pilots, ScrollIntervall 10" % pilots, [
                        ("CPU % of a core while scrolling", [r.cpu for r in bares], [r.cpu for r in boards], 2),
                        ("painted scroll updates per second", [bare_paints_per_second(r) for r in bares],
                         [board_paints_per_second(r, *r.window) for r in boards], 1),
                    ])
            finally:
                server.terminate()
                server.wait()
            if not args.no_fetch:
                gaps = fetch_gap_phase(args, env, tool, root, tmp, password)
                print("\nLongest pause of the pilot list during a fetch (server waits %.1f s per answer), s: "
                      "median %s of %s" % (args.fetch_delay, fmt(median(gaps), 3), [round(g, 3) for g in gaps]))
    finally:
        xvfb.terminate()
        xvfb.wait()
    if "BENCH_KEEP_LOGS" not in os.environ:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
