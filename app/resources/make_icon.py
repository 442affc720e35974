#!/usr/bin/env python3
"""Draws the program's icon, a record sheet with a red cross: quorlin.ico for Windows (16, 32
and 48 pixels, 32 bits a pixel) and PNGs for the Linux desktop (16, 32, 48, 64, 128 and 256
pixels, as quorlin-N.png). Run once; the icons are kept in the tree.
    make_icon.py [ICO [PNG_FOLDER]]"""
import os
import struct
import sys
import zlib

WHITE, GREY, RED, NAVY, CLEAR = (255, 255, 255, 255), (128, 128, 128, 255), (210, 0, 0, 255), \
    (0, 0, 128, 255), (0, 0, 0, 0)


def draw(n):
    px = [[CLEAR] * n for _ in range(n)]

    def rect(x0, y0, x1, y1, c):
        for y in range(max(0, y0), min(n, y1 + 1)):
            for x in range(max(0, x0), min(n, x1 + 1)):
                px[y][x] = c

    s = n / 16
    # The sheet with its outline, a few ruled lines, and the cross in its upper half.
    rect(round(2 * s), 0, round(13 * s) - 1, n - 1, GREY)
    rect(round(2 * s) + 1, 1, round(13 * s) - 2, n - 2, WHITE)
    for row in (10, 12, 14):
        rect(round(4 * s), round(row * s), round(11 * s) - 1, round(row * s), NAVY)
    c, arm, half = round(7.5 * s), round(2.5 * s), max(1, round(0.8 * s))
    rect(c - half, round(5 * s) - arm, c + half - 1, round(5 * s) + arm, RED)
    rect(c - arm, round(5 * s) - half, c + arm, round(5 * s) + half - 1, RED)
    return px


def bitmap(n):
    px = draw(n)
    header = struct.pack('<IiiHHIIiiII', 40, n, 2 * n, 1, 32, 0, 0, 0, 0, 0, 0)
    colours = b''.join(struct.pack('BBBB', b, g, r, a) for row in reversed(px) for (r, g, b, a) in row)
    mask_row = ((n + 31) // 32) * 4
    mask = b''
    for row in reversed(px):
        bits = bytearray(mask_row)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(bits)
    return header + colours + mask


def png(n):
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    rows = b''.join(b'\0' + bytes(v for pixel in row for v in pixel) for row in draw(n))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', n, n, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(rows, 9)) + chunk(b'IEND', b''))


sizes = [16, 32, 48]
images = [bitmap(n) for n in sizes]
out = struct.pack('<HHH', 0, 1, len(sizes))
offset = 6 + 16 * len(sizes)
for n, image in zip(sizes, images):
    out += struct.pack('<BBBBHHII', n, n, 0, 0, 1, 32, len(image), offset)
    offset += len(image)
out += b''.join(images)
with open(sys.argv[1] if len(sys.argv) > 1 else 'quorlin.ico', 'wb') as f:
    f.write(out)
png_folder = sys.argv[2] if len(sys.argv) > 2 else '.'
for n in (16, 32, 48, 64, 128, 256):
    with open(os.path.join(png_folder, 'quorlin-%d.png' % n), 'wb') as f:
        f.write(png(n))
