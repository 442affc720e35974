#!/usr/bin/env python3
"""Draws appsymb.bmp, the splash window's emblem: an 84 x 85 pixel, 16-colour (4 bits a pixel)
Windows bitmap of a record sheet under a navy reading lens (the program's icon). Run once; the bitmap is kept in the tree."""
import struct
import sys

W, H = 84, 85
# The 16 colours of the standard Windows palette, as (r, g, b).
PALETTE = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
           (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
           (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
BLACK, NAVY, GREY, SILVER, WHITE, TEAL = 0, 4, 8, 7, 15, 6

px = [[SILVER] * W for _ in range(H)]

def rect(x0, y0, x1, y1, c):
    for y in range(max(0, y0), min(H, y1 + 1)):
        for x in range(max(0, x0), min(W, x1 + 1)):
            px[y][x] = c

# Shadow, then the sheet with a navy edge and a folded corner.
rect(14, 8, 71, 80, GREY)
rect(10, 4, 67, 76, NAVY)
rect(12, 6, 65, 74, WHITE)
for i in range(12):
    for x in range(66 - 12 + i, 66):
        px[6 + i][x] = SILVER if x > 54 + i else px[6 + i][x]
    px[6 + i][54 + i] = NAVY
rect(54, 6, 54, 18, NAVY)
rect(54, 18, 66, 18, NAVY)
# Written lines of the record.
for y in (44, 50, 56, 62, 68):
    rect(18, y, 59, y, GREY)
rect(18, 44, 44, 44, TEAL)
# The reading lens over the upper lines: a navy ring and a handle to the lower right.
cx, cy = 36, 30
for y in range(H):
    for x in range(W):
        d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
        if 11.5 <= d <= 15.5:
            px[y][x] = NAVY
for t in range(-2, 3):
    for i in range(16):
        x, y = cx + 11 + i, cy + 11 + i + t
        rect(x, y, x + 1, y, NAVY)
# Lines seen through the glass.
for y in (24, 30, 36):
    rect(27, y, 45, y, GREY)

def row_bytes(row):
    out = bytearray()
    for x in range(0, W, 2):
        hi = row[x]
        lo = row[x + 1] if x + 1 < W else 0
        out.append((hi << 4) | lo)
    while len(out) % 4:
        out.append(0)
    return bytes(out)

pixels = b"".join(row_bytes(px[y]) for y in range(H - 1, -1, -1))   # bottom-up
palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
offset = 14 + 40 + len(palette)
header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 4, 0, len(pixels), 3780, 3780, 16, 16)
with open(sys.argv[1] if len(sys.argv) > 1 else "appsymb.bmp", "wb") as f:
    f.write(header + info + palette + pixels)
