#!/usr/bin/env python3
"""Writes the Japanese Windows code page (932, Shift-JIS) as a C++ table.

The program stores Data.txt in code page 932. Linux has ICU's converter and
Windows its own code page, but the browser build has neither, so it carries
this table, made from Python's cp932 codec at build time.

usage: make_cp932_table.py OUTPUT
"""
import sys


def decode_table():
    """Every code of code page 932 that stands for a character: {code: code point}."""
    decode = {}
    for lead in list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD)):
        for trail in list(range(0x40, 0x7F)) + list(range(0x80, 0xFD)):
            try:
                s = bytes([lead, trail]).decode("cp932")
            except UnicodeDecodeError:
                continue
            decode[(lead << 8) | trail] = ord(s)
    for single in range(0x80, 0x100):
        try:
            s = bytes([single]).decode("cp932")
        except UnicodeDecodeError:
            continue
        decode[single] = ord(s)
    return decode


def rank(code):
    """Which of a character's codes Windows writes: the lowest rank.

    Some characters have two or three codes. Windows writes the JIS X 0208
    one first, then NEC's row 13 (lead byte 87), then IBM's extension (FA to
    FC), and never NEC's copy of the IBM extension (ED, EE). Python's codec
    differs there: it writes U+9AD9 as EE E0, Windows as FB FC.
    """
    lead = code >> 8
    if code < 0x100:
        return 0
    if lead == 0x87:
        return 2
    if 0xFA <= lead <= 0xFC:
        return 3
    if 0xED <= lead <= 0xEE:
        return 4
    return 1


def main():
    decode = decode_table()
    best = {}
    for code, cp in decode.items():
        if cp >= 0x80 and (cp not in best or rank(code) < rank(best[cp])):
            best[cp] = code
    with open(sys.argv[1], "w", encoding="ascii") as out:
        out.write("// Made by tools/make_cp932_table.py from Python's cp932 codec; do not edit.\n")
        out.write("// {code point, bytes} sorted by code point, for writing.\n")
        out.write("static constexpr Cp932Pair cp932Encode[] = {\n")
        for cp in sorted(best):
            out.write("    {0x%04X, 0x%04X},\n" % (cp, best[cp]))
        out.write("};\n")
        out.write("// {bytes, code point} sorted by bytes, for reading.\n")
        out.write("static constexpr Cp932Pair cp932Decode[] = {\n")
        for code in sorted(decode):
            out.write("    {0x%04X, 0x%04X},\n" % (code, decode[code]))
        out.write("};\n")


if __name__ == "__main__":
    main()
