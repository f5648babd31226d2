#!/usr/bin/python3
"""Writes a realistic flight-log day for the demo board.

Base mode writes ROOT/dd.mm.yyyy/ with one flight-log file per take-off site:
six flight directors and 25 pilot flights between the morning and "now", some
of them still open. --update K writes the K-th follow-up file: end times for a
few flights that are still open (repeating every key field of the original
entry, so the board recognises it and takes the end over) and a couple of new
pilots. Output is deterministic for a given date, time and seed.
"""

import argparse
import datetime as dt
import glob
import os
import random
import sys
import xml.etree.ElementTree as ET

SITES = ["Platz Nord", "Hangwiese"]

PILOTS = [
    "Jürgen Müller", "Käthe Weiß", "Björn Öztürk", "Günter Schäfer", "Sören Bößler",
    "Änne Krüger", "Uwe Hößl", "Jörg Brückner", "Zoë Lütke", "Frank Maaß",
    "Renate Dörfler", "Mehmet Yıldız", "Ines Grünwald", "Lars Kühn", "Ömer Şahin",
]

# Three shifts per take-off site: more rows than the flight-director panel
# shows, so that list scrolls too.
DIRECTORS = ["Heinz Rößler", "Gisela Fürst", "Matthias Äbersold", "Dagmar Öhlschläger", "Klaus Wößner",
             "Brigitte Hähnel"]
SHIFTS = 3

# (designation, model types, motor types, weight class, radio bands)
MODELS = [
    ("Extra 330 / Kunstflug", "0", "2", "2", "0"),
    ("Ka 8 / Hangflug", "1", "0", "2", "0"),
    ("ASW 28 / Elektrosegler", "0,1", "1", "1", "0"),
    ("T-Rex 700 / 3D", "2", "1", "2", "0"),
    ("DJI Mavic 3 / Luftbild", "3", "1", "1", "0,6"),
    ("Piper J-3 Cub", "0", "2", "2", "1"),
    ("Bücker Jungmann / Schleppmaschine", "0", "2", "3", "0"),
    ("Fox / Schulung", "1", "0", "1", "0"),
    ("Jet L-39 / Turbine", "0", "3", "3", "0"),
    ("Easy Glider", "1", "1", "1", "0"),
    ("Blade 230 S", "2", "1", "0", "0"),
    ("Quadro FPV / Renncopter", "3", "1", "0", "0,6"),
]

DIRECTOR_NOTES = [
    ["Platz gemäht, Landebahn frei.", "Wind aus West, 10 bis 15 km/h."],
    ["Schleppbetrieb ab 14 Uhr.", "Bitte Frequenztafel beachten!", "Erste-Hilfe-Kasten im Vereinsheim."],
    ["Hang frei, Aufwind gut.", "Parkplatz oben benutzen."],
    ["Gastflieger bitte beim Flugleiter melden.", "Kein Betrieb über dem Maisfeld."],
    ["Übergabe um 13 Uhr.", "Funkgerät geladen."],
    ["Jugendgruppe ab 16 Uhr.", "Lehrer-Schüler-Betrieb auf Kanal 7."],
]

FIELDS = ["PilotenName", "Start", "Ende", "Modellbezeichnung", "ModellTypCodes", "MotorTypCodes",
          "Gewichtsklassen", "Aufstiegsort", "FrequenzCodes", "Kanal", "Notizen", "istFlugleiter",
          "hatSchulungsnachweis"]

# Fields the board compares to recognise an entry it already shows.
KEY_FIELDS = ["PilotenName", "Start", "Modellbezeichnung", "Gewichtsklassen", "Aufstiegsort",
              "FrequenzCodes", "Kanal", "istFlugleiter", "hatSchulungsnachweis"]

DATE_FORMAT = "%d.%m.%Y"
DATE_TIME_FORMAT = "%d.%m.%Y %H:%M:%S"
PILOT_FLIGHTS = 25
MIN_OPEN_FLIGHTS = 6


def fmt(moment):
    return moment.strftime(DATE_TIME_FORMAT)


def escape(text):
    # CR as a character reference: a parser would fold a literal CR LF to LF.
    return (text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace("\r", "&#13;"))


def write_file(path, entries):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<Ornak>"]
    for entry in entries:
        lines.append("  <Eintrag>")
        for name in FIELDS:
            if name in entry:
                lines.append("    <%s>%s</%s>" % (name, escape(entry[name]), name))
        lines.append("  </Eintrag>")
    lines.append("</Ornak>")
    # Written beside the day folder, then moved in: the board must never list a
    # half-written file, nor a temporary name that begins with a real file's name.
    folder, name = os.path.split(path)
    tmp = os.path.join(os.path.dirname(folder), ".%s.part" % name)
    with open(tmp, "w", encoding="utf-8", newline="\n") as out:
        out.write("\n".join(lines) + "\n")
    os.replace(tmp, path)
    print("%s: %d Einträge" % (path, len(entries)))


def bool_text(value):
    return "true" if value else "false"


def open_end(rng, day):
    """An open flight has no Ende at all or an Ende with the date only."""
    return {} if rng.random() < 0.5 else {"Ende": day.strftime(DATE_FORMAT)}


def pilot_entry(rng, name, start, site):
    model, types, motors, weight, bands = rng.choice(MODELS)
    return {
        "PilotenName": name,
        "Start": fmt(start),
        "Modellbezeichnung": model,
        "ModellTypCodes": types,
        "MotorTypCodes": motors,
        "Gewichtsklassen": weight,
        "Aufstiegsort": site,
        "FrequenzCodes": bands,
        "Kanal": str(rng.randint(1, 80)) if "1" in bands.split(",") else "",
        "Notizen": "",
        "istFlugleiter": "false",
        "hatSchulungsnachweis": bool_text(rng.random() < 0.8),
    }


def day_window(day, now):
    """Flying starts at 9 o'clock; early in the day the window shrinks to fit."""
    midnight = dt.datetime.combine(day, dt.time())
    start = midnight + dt.timedelta(hours=9)
    if now - start < dt.timedelta(hours=2):
        start = max(midnight, now - dt.timedelta(hours=2))
    return start, now


def director_entries(rng, day, first, last):
    span = (last - first) / SHIFTS
    entries = []
    for i, name in enumerate(DIRECTORS):
        site = SITES[i // SHIFTS]
        shift = i % SHIFTS  # earlier shifts ended, the last one still on duty
        start = first + span * shift + dt.timedelta(seconds=rng.randint(0, 59))
        entry = {
            "PilotenName": name,
            "Start": fmt(start),
            "Modellbezeichnung": "",
            "Aufstiegsort": site,
            "Notizen": "\r\n".join(DIRECTOR_NOTES[i]),
            "istFlugleiter": "true",
            "hatSchulungsnachweis": "true",
        }
        if shift < SHIFTS - 1:
            entry["Ende"] = fmt(first + span * (shift + 1))
        else:
            entry.update(open_end(rng, day))
        entries.append(entry)
    return entries


def flight_entries(rng, day, first, last):
    seconds = max(int((last - first).total_seconds()), PILOT_FLIGHTS)
    offsets = sorted(rng.sample(range(seconds), PILOT_FLIGHTS))
    entries = []
    for n, offset in enumerate(offsets):
        start = first + dt.timedelta(seconds=offset)
        entry = pilot_entry(rng, rng.choice(PILOTS), start, rng.choice(SITES))
        end = start + dt.timedelta(minutes=rng.randint(4, 25))
        still_flying = n >= PILOT_FLIGHTS - MIN_OPEN_FLIGHTS or end > last
        if still_flying:
            entry.update(open_end(rng, day))
        else:
            entry["Ende"] = fmt(end)
        entries.append(entry)
    return entries


def write_base_day(folder, day, now, seed):
    rng = random.Random(seed)
    first, last = day_window(day, now)
    entries = director_entries(rng, day, first, last) + flight_entries(rng, day, first, last)
    for site_no, site in enumerate(SITES, start=1):
        site_entries = [e for e in entries if e["Aufstiegsort"] == site]
        write_file(os.path.join(folder, "flugbuch-platz%d.xml" % site_no), site_entries)


def read_entries(folder):
    entries = []
    for path in sorted(glob.glob(os.path.join(folder, "*.xml"))):
        for node in ET.parse(path).getroot():
            entries.append({child.tag: child.text or "" for child in node})
    return entries


def has_end_time(entry):
    return len(entry.get("Ende", "").split()) == 2


def still_open_flights(entries):
    """Pilot flights that no file has given an end time yet, in start order."""
    key = lambda e: tuple(e.get(f, "") for f in KEY_FIELDS)
    ended = {key(e) for e in entries if has_end_time(e)}
    result, seen = [], set()
    for entry in entries:
        k = key(entry)
        if entry.get("istFlugleiter") != "true" and k not in ended and k not in seen:
            seen.add(k)
            result.append(entry)
    return sorted(result, key=lambda e: dt.datetime.strptime(e["Start"], DATE_TIME_FORMAT))


def write_update(folder, day, now, seed, number):
    rng = random.Random(seed * 1000 + number)
    midnight = dt.datetime.combine(day, dt.time())
    open_flights = still_open_flights(read_entries(folder))
    updates = []
    for entry in rng.sample(open_flights, min(3, len(open_flights))):
        start = dt.datetime.strptime(entry["Start"], DATE_TIME_FORMAT)
        end = max(min(now, start + dt.timedelta(minutes=rng.randint(4, 25))),
                  start + dt.timedelta(seconds=30))
        if end.time() == dt.time():
            end += dt.timedelta(seconds=1)  # midnight would read as still open
        landed = dict(entry, Ende=fmt(end))
        if rng.random() < 0.3:
            landed["Notizen"] = "Außenlandung, Modell unbeschädigt."
        updates.append(landed)
    for _ in range(2):
        start = max(midnight, now - dt.timedelta(seconds=rng.randint(0, 300)))
        fresh = pilot_entry(rng, rng.choice(PILOTS), start, rng.choice(SITES))
        fresh.update(open_end(rng, day))
        updates.append(fresh)
    write_file(os.path.join(folder, "nachtrag-%03d.xml" % number), updates)


def parse_args(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", required=True, help="server root; the day goes to ROOT/dd.mm.yyyy/")
    parser.add_argument("--date", help="day as dd.mm.yyyy (default: today)")
    parser.add_argument("--now", help="time of day as hh:mm[:ss] (default: now, or 18:00 for another day)")
    parser.add_argument("--seed", type=int, help="random seed (default: derived from the date)")
    parser.add_argument("--update", type=int, metavar="K",
                        help="write the K-th follow-up file; writes the base day when the folder has none")
    args = parser.parse_args(argv)
    today = dt.datetime.now()
    try:
        args.day = dt.datetime.strptime(args.date, DATE_FORMAT).date() if args.date else today.date()
        if args.now:
            fmt_now = "%H:%M:%S" if args.now.count(":") == 2 else "%H:%M"
            time_of_day = dt.datetime.strptime(args.now, fmt_now).time()
        elif args.day == today.date():
            time_of_day = today.time().replace(microsecond=0)
        else:
            time_of_day = dt.time(18, 0)
    except ValueError as error:
        parser.error(str(error))
    if args.update is not None and args.update < 1:
        parser.error("--update counts from 1")
    args.now_dt = dt.datetime.combine(args.day, time_of_day)
    if args.seed is None:
        args.seed = int(args.day.strftime("%Y%m%d"))
    return args


def main(argv):
    args = parse_args(argv)
    folder = os.path.join(args.root, args.day.strftime(DATE_FORMAT))
    os.makedirs(folder, exist_ok=True)
    if args.update is None or not glob.glob(os.path.join(folder, "*.xml")):
        write_base_day(folder, args.day, args.now_dt, args.seed)
    else:
        write_update(folder, args.day, args.now_dt, args.seed, args.update)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
