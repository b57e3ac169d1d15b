#!/usr/bin/env python3
"""Writes the program's icon, at the sizes the page's title bars draw it, as
pixels ready for a QImage (cmake/web.cmake, pageWindowIcon() in
src/shell/start/program_web.cpp): at the start the page then has no picture
to decode, only pixels to copy.

usage: icon_pixels.py OUT.inc ICON.png...

Each ICON.png is a square 8-bit RGBA picture without interlacing (those of
data/icons/). OUT.inc holds one entry per picture, in the order given:

    {SIZE, {0xAARRGGBB, ...}},

the pixels row by row, premultiplied by their alpha: QImage's
Format_ARGB32_Premultiplied, which Qt paints without converting.
"""
import os
import struct
import sys
import zlib


def rgba_rows(path):
    data = open(path, 'rb').read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        sys.exit(f'{path}: not a PNG file')
    pos = 8
    header = None
    idat = b''
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b'IHDR':
            header = struct.unpack('>IIBBBBB', body)
        elif kind == b'IDAT':
            idat += body
        elif kind == b'IEND':
            break
    width, height, depth, colour, _, _, interlace = header
    if (depth, colour, interlace) != (8, 6, 0) or width != height:
        sys.exit(f'{path}: not a square 8-bit RGBA picture without interlacing')
    raw = zlib.decompress(idat)
    stride = width * 4
    rows = []
    previous = bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind = raw[start]
        row = bytearray(raw[start + 1:start + 1 + stride])
        for x in range(stride):
            left = row[x - 4] if x >= 4 else 0
            up = previous[x]
            corner = previous[x - 4] if x >= 4 else 0
            if kind == 1:
                row[x] = (row[x] + left) & 0xFF
            elif kind == 2:
                row[x] = (row[x] + up) & 0xFF
            elif kind == 3:
                row[x] = (row[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                guess = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                row[x] = (row[x] + guess) & 0xFF
            elif kind != 0:
                sys.exit(f'{path}: unknown row filter {kind}')
        rows.append(bytes(row))
        previous = row
    return width, rows


def premultiplied(r, g, b, a):
    # Rounded as Qt's qPremultiply rounds.
    def times(c):
        t = c * a
        return (t + (t >> 8) + 0x80) >> 8
    return (a << 24) | (times(r) << 16) | (times(g) << 8) | times(b)


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    out, pictures = sys.argv[1], sys.argv[2:]
    # The pictures by their folder and name only: the same build in another
    # clone gives the same file.
    named = ', '.join(os.path.join(os.path.basename(os.path.dirname(p)), os.path.basename(p)) for p in pictures)
    lines = [f'// Made by tools/web/icon_pixels.py from {named}.']
    for path in pictures:
        size, rows = rgba_rows(path)
        pixels = []
        for row in rows:
            for x in range(0, len(row), 4):
                pixels.append(premultiplied(*row[x:x + 4]))
        words = ', '.join(f'0x{p:08x}' for p in pixels)
        lines.append(f'{{{size}, {{{words}}}}},')
    with open(out, 'w') as f:
        f.write('\n'.join(lines) + '\n')


main()
