#!/usr/bin/env python3
"""Writes the program's language table from Debian's iso-codes data.

Usage: iso639_language_table.py ISO_639-2.JSON LOCALE_FOLDER OUTPUT

One line per language, "alpha3b|alpha3t|alpha2|English|French", sorted by the
bibliographic code, UTF-8 without byte-order mark, LF line ends. alpha3t is given
only where it differs from alpha3b. French names come from the iso-codes
translations when installed, else stay empty.
"""
import gettext
import json
import sys


def main(source, locale_folder, output):
    with open(source, encoding="utf-8") as f:
        entries = json.load(f)["639-2"]
    try:
        french = gettext.translation("iso_639-2", locale_folder, languages=["fr"]).gettext
    except OSError:
        french = None
    lines = []
    for entry in entries:
        alpha3t = entry["alpha_3"]
        alpha3b = entry.get("bibliographic", alpha3t)
        name = entry["name"]
        name_f = french(name) if french else ""
        if name_f == name and french:
            name_f = ""  # not translated
        fields = [alpha3b, alpha3t if alpha3t != alpha3b else "", entry.get("alpha_2", ""), name, name_f]
        if any("|" in field or "\n" in field or "\r" in field for field in fields):
            sys.exit("unexpected separator in " + repr(fields))
        lines.append("|".join(fields))
    lines.sort(key=lambda line: line.split("|", 1)[0])
    with open(output, "w", encoding="utf-8", newline="\n") as f:
        f.write("".join(line + "\n" for line in lines))


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
