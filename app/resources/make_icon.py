#!/usr/bin/env python3
"""Draws the program's icon, a record sheet under a reading lens in the program's navy blue:
quorlin.ico for Windows (16, 32 and 48 pixels, 32 bits a pixel) and PNGs for the Linux desktop
(16, 32, 48, 64, 128 and 256 pixels, as quorlin-N.png). Each size is drawn from the same shapes,
sampled 8 x 8 times a pixel for smooth edges. Run once; the icons are kept in the tree.
    make_icon.py [ICO [PNG_FOLDER]]"""
import math
import os
import struct
import sys
import zlib

WHITE, PAPER_EDGE, NAVY, LINE_BLUE, GLASS, CLEAR = (255, 255, 255), (96, 112, 160), (0, 0, 128), \
    (70, 110, 200), (200, 220, 255), None


def shapes(x, y):
    """The colour at (x, y) in a 16 x 16 design, or None where the icon is clear."""
    # The lens: a navy ring round a pale glass, its handle to the lower right.
    cx, cy, r = 10.2, 9.8, 3.6
    d = math.hypot(x - cx, y - cy)
    if r - 0.9 <= d <= r + 0.2:
        return NAVY
    hx, hy = x - cx, y - cy
    along = (hx + hy) / math.sqrt(2)
    across = abs(hx - hy) / math.sqrt(2)
    if r + 0.2 < along <= r + 3.6 and across <= 0.95:
        return NAVY
    inside_lens = d < r - 0.9
    # The sheet with its folded corner, its outline, and ruled lines of text.
    left, top, right, bottom, fold = 1.5, 0.5, 11.5, 15.0, 3.0
    on_sheet = left <= x <= right and top <= y <= bottom and not (x - (right - fold) > y - top)
    if on_sheet:
        edge = x < left + 0.7 or x > right - 0.7 or y < top + 0.7 or y > bottom - 0.7 or \
            abs((x - (right - fold)) - (y - top)) < 0.6
        if edge:
            return PAPER_EDGE
        if x >= right - fold and y <= top + fold and x - (right - fold) < y - top and \
                (y - top) - (x - (right - fold)) < 0.9:
            return PAPER_EDGE
        for row in (4.0, 6.5, 9.0, 11.5):
            if row <= y <= row + 0.8 and left + 1.8 <= x <= right - 1.8 - (3 if row < 5 else 0):
                return NAVY if inside_lens else LINE_BLUE
        return GLASS if inside_lens else WHITE
    if inside_lens:
        return GLASS
    return CLEAR


def draw(n):
    samples = 8
    px = []
    for j in range(n):
        row = []
        for i in range(n):
            r = g = b = a = 0
            for sj in range(samples):
                for si in range(samples):
                    c = shapes((i + (si + 0.5) / samples) * 16 / n, (j + (sj + 0.5) / samples) * 16 / n)
                    if c is not None:
                        r, g, b, a = r + c[0], g + c[1], b + c[2], a + 1
            if a == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append((r // a, g // a, b // a, 255 * a // (samples * samples)))
        px.append(row)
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
