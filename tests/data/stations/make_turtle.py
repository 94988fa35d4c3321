#!/usr/bin/env python3
"""Writes turtle.txt, the made-up station list of the station tests.

Latin-1, fixed columns as the station-list service writes them; about fifty rows
that cover the parser's edges: the three line-end styles, blank and
whitespace-only lines, every whitespace byte, leading blanks that shift a row,
kW texts, frequency ranges, trailing asterisks, short rows and Latin-1 letters.
No row is copied from a real list: stations, places and identifiers are invented.

Run from anywhere: python3 make_turtle.py  (writes turtle.txt beside itself)
"""
import os

HEADER = (b"Tag\x95kHz.\x95\x95ITU\x95\x95Station, location and Area" + b"." * 14 +
          b" exact.\x95kW day\x95kW night ... remarks ... id")


def row(khz, itu, text, exact="", day="", night="", schedule="", remarks="", ident="", tag="MW",
        pad=b" "):
    """One row with every field in its columns; `pad` fills the gaps."""
    line = bytearray(pad * 355)

    def put(first, last, value, right=False):
        data = value.encode("latin-1") if isinstance(value, str) else value
        width = last - first + 1
        assert len(data) <= width, (value, width)
        data = data.rjust(width, pad) if right else data.ljust(width, pad)
        line[first:last + 1] = data

    put(0, 1, tag)
    put(3, 6, str(khz), right=True)
    put(10, 12, itu)
    put(15, 54, text)
    put(56, 64, exact)
    put(66, 71, day, right=True)
    put(73, 78, night, right=True)
    put(100, 108, schedule)
    put(126, 346, remarks)
    put(347, 354, ident)
    return bytes(line).rstrip(b" ")


rows = [
    # Channel 531: exact texts sorted as text, equal texts keep file order.
    row(531, "D", "Radio Nord, Burg, Sachsen-Anhalt", "531", "100", "10", "0000-2400", "", "10000001"),
    row(531, "ALG", "Radio Sahel, Ain Beida", "530.995", "600", "600", "0500-0100", "[530-540] Relay *", "10000002"),
    row(531, "FRO", "Útvarp Føroya, Tórshavn", "531.5", "0.5", "", "0700-2300", "Relay **", "10000003"),
    row(531, "D", "Radio Nord Zwei, Burg", "531", "1e1", "", "2200-0600", "*", "10000004"),
    row(531, "E", "Radio Espa\u00f1a, Sevilla", "", "", "", "1200-0000", "", "10000005"),
    # Channel 549: powers and schedules of every kind.
    row(549, "ALG", "Cha\u00eene 1, Les Trembles", "549.001", "600", "300", "0000-24", "", "10000006"),
    row(549, "MRC", "SNRT Al Idaa, Sebaa Aioun, Fes", "548.9993", "300", "", "", "Arabic", "10000007"),
    row(549, "IRN", "IRIB Radio Iran, Tabriz", "549.00001", "", "400", "0230-2130", "", "10000008"),
    # Channel 594: a row that ends after the station column.
    row(594, "MRC", "SNRT Chaine Inter, Oujda"),
    row(594, "F", "Radio Fr\u00e9quence, Lyon,, Extra", "594.10", "5", "5", "0600-1800", "Local", "10000009"),
    # Station column with empty parts.
    row(612, "BIH", "Radio One,,Region", "612", "50", "", "0400-2200", "", "10000010"),
    row(612, "MRC", "Radio One, Town, Region, Extra", "612", "", "", "", "", "10000011"),
    row(639, "CZE", "Cesky Rozhlas Dvojka, Liblice", "639.0", "1500", "1500", "0300-2300", "", "10000012"),
    row(693, "G", "BBC Radio 5 Live, Droitwich, Worcs", "693", "150", "150", "0000-2400", "", "10000013"),
    row(702, "MCO", "Radio Monte Carlo, Col de la Madone", "702.00", "10", "", "", "[700-705] Test", "10000014"),
    row(729, "GRC", "ERT Radio 1, Athinai", "729", "50", "50", "", "", "10000015"),
    row(756, "D", "Deutschlandfunk, Braunschweig", "755.999", "200", "200", "0000-2400", "", "10000016"),
    row(774, "E", "RNE Radio 1, Ourense", "774", "25", "25", "", "", "10000017"),
    row(846, "I", "Rai Radio 1, Roma", "846.0", "540", "540", "0500-2300", "", "10000018"),
    row(882, "G", "BBC Radio Wales, Washford", "882", "100", "100", "", "", "10000019"),
    row(909, "G", "BBC Radio 5 Live, Brookmans Park", "909", "150", "150", "", "", "10000020"),
    # Channel 1000: "1000" sorts before "999.99".
    row(1000, "HOL", "Radio Duizend, Oost", "999.99", "1", "", "", "", "10000021"),
    row(1000, "BEL", "Radio Mille, Liege", "1000", "1", "", "", "", "10000022"),
    row(1008, "HOL", "Groot Nieuws Radio, Flevoland", "1008", "400", "400", "", "", "10000023"),
    row(1044, "MRC", "SNRT Radio Nationale, Sebaa Aioun", "1044", "", "", "", "", "10000024"),
    row(1098, "SVK", "Radio Patria, Nitra", "1098", "", "", "", "", "10000025"),
    row(1215, "G", "Absolute Radio, Brookmans Park", "1215", "125", "125", "", "", "10000026"),
    # Channel 1395: the panel's fixture (precisions 0 to 4, regions, schedules).
    row(1395, "ALB", "Trans World Radio, Fllake, Durres", "1395", "500", "1000", "1800-2300", "Sat-Sun", "10000027"),
    row(1395, "ARM", "Trans World Radio, Gavar", "1395.004", "500", "", "1715-2030", "", "10000028"),
    row(1395, "HOL", "Radio Seagull, Harlingen", "1395.0", "1", "", "0000-2400", "[1390-1400] Lighthouse *",
        "10000029"),
    row(1395, "EGY", "ERTU Egyptian Radio, Kom Ombo", "1395.02", "100", "100", "0300-0100", "", "10000030"),
    row(1395, "USA", "WXYZ, Anytown, NY", "1395.0005", "5", "1", "", "", "10000031"),
    row(1395, "AUS", "2XY, Sydney, NSW", "", "2", "2", "", "", "10000032"),
    row(1422, "D", "Radio Saarbr\u00fccken, Heusweiler", "1422", "1200", "", "", "", "10000033"),
    row(1440, "LUX", "Radio Luxembourg, Marnach", "1440", "1200", "1200", "", "", "10000034"),
    row(1485, "AUT", "Radio \u00d6sterreich, Salzburg", "1485", "0.1", "0.1", "", "", "10000035"),
    row(1521, "ARS", "SBA Radio Riyadh, Duba", "1521", "2000", "", "", "", "10000036"),
    row(1539, "D", "Mittelwelle Zwei, Mainflingen", "1539", "", "", "", "", "10000037"),
    row(1575, "UAE", "Radio Farda, Al-Dhabbaya", "1575", "800", "800", "", "", "10000038"),
    row(1602, "E", "SER Radio, Vitoria", "1602", "5", "5", "", "", "10000039"),
    # Fillers of odd whitespace: bytes 0x1C-0x1F and 0x85 between the columns.
    row(1611, "VTN", "Radio Oddspace, Hanoi", "1611", "3", "", "", "", "10000040", pad=b"\x1c"),
    row(1620, "CUB", "Radio Rebelde, Habana", "1620", "10", "", "", "", "10000041", pad=b"\x85"),
    row(1629, "PTR", "WKAQ, San Juan", "1629.9", "5", "", "", "", "10000042", pad=b"\xa0"),
    row(1638, "CAN", "CJRS, Montreal, QC", "1638", "", "", "", "", "10000043", pad=b"\x1f"),
    row(1647, "B", "Radio Brasil, Rio", "1647", "", "", "", "", "10000044"),
    row(1656, "J", "NHK Radio 1, Tokyo", "1656", "300", "", "", "", "10000045"),
    row(1665, "CHN", "CNR 1, Beijing", "1665", "600", "", "", "", "10000046"),
    row(1674, "IND", "AIR, Delhi", "1674", "1000", "", "", "", "10000047"),
    row(1683, "NZL", "Radio NZ, Auckland", "1683", "10", "", "", "", "10000048"),
    row(1692, "KEN", "KBC, Nairobi", "1692", "100", "", "", "", "10000049"),
]

# Two blanks in front: every column of this row sits two places further right.
rows.insert(20, b"  " + row(918, "SVN", "Radio Slovenija, Domzale", "918", "600", "", "0400-2300", "", "10000050"))

# Line ends of all three styles, and lines to skip between the rows.
line_ends = [b"\n", b"\r\n", b"\r"]
body = HEADER + b"\r\n"
for i, data in enumerate(rows):
    body += data + line_ends[i % 3]
    if i == 5:
        body += b"\n"                        # an empty line
    if i == 11:
        body += b" \t\x0b\x0c\x1c\x1d\x1e\x1f\x85\xa0\r\n"  # whitespace only
body += b"\n\n"

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "turtle.txt"), "wb") as f:
    f.write(body)
