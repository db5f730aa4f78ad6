#!/usr/bin/env python3
"""Draws the program icon for the desktop (run from anywhere): the yellow bent arrow on a blue
square, from the one description below, as a scalable SVG and as PNGs at the hicolor sizes, into
res/icons/. With --check it draws them in memory and exits 1 when a file in res/icons/ differs.

The program itself keeps its 32 × 32 XPM picture (hopscoot.xpm, drawn by pictures.py)."""
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "icons")
SIZES = (16, 22, 24, 32, 48, 64, 128, 256)

# Layers in a 32 × 32 design square, back to front: (colour, polygon).
ARROW_OUTLINE = [(6, 8), (22, 8), (22, 21), (27, 21), (18.5, 30.5), (10, 21), (15, 21),
                 (15, 13), (6, 13)]
ARROW = [(7, 9), (21, 9), (21, 22), (24.7, 22), (18.5, 29), (12.3, 22), (16, 22), (16, 12),
         (7, 12)]
LAYERS = [
    ("#000080", [(0, 0), (32, 0), (32, 32), (0, 32)]),
    ("#FFFFFF", [(1, 1), (31, 1), (31, 31), (1, 31)]),
    ("#0000FF", [(2, 2), (30, 2), (30, 30), (2, 30)]),
    ("#000000", ARROW_OUTLINE),
    ("#FFFF00", ARROW),
]


def svg():
    shapes = "\n".join(
        f'  <polygon fill="{c}" points="' + " ".join(f"{x:g},{y:g}" for x, y in pts) + '"/>'
        for c, pts in LAYERS)
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">\n'
            f"{shapes}\n</svg>\n").encode()


def rgb(colour):
    return tuple(int(colour[i:i + 2], 16) for i in (1, 3, 5))


def png(size, oversample=4):
    """Fills each polygon scanline by scanline at `oversample` times the size, then averages."""
    n = size * oversample
    scale = n / 32
    canvas = [bytearray(n * 3) for _ in range(n)]
    for colour, pts in LAYERS:
        r, g, b = rgb(colour)
        pts = [(x * scale, y * scale) for x, y in pts]
        for row in range(n):
            y = row + 0.5
            xs = []
            for (x0, y0), (x1, y1) in zip(pts, pts[1:] + pts[:1]):
                if (y0 <= y < y1) or (y1 <= y < y0):
                    xs.append(x0 + (y - y0) * (x1 - x0) / (y1 - y0))
            xs.sort()
            line = canvas[row]
            for a, z in zip(xs[0::2], xs[1::2]):
                first, last = max(int(a + 0.5), 0), min(int(z + 0.5), n)
                if last > first:
                    line[first * 3:last * 3] = bytes((r, g, b)) * (last - first)
    raw = bytearray()
    area = oversample * oversample
    for py in range(size):
        raw.append(0)  # no filter
        rows = canvas[py * oversample:(py + 1) * oversample]
        for px in range(size):
            for ch in range(3):
                total = sum(rw[(px * oversample + i) * 3 + ch] for rw in rows
                            for i in range(oversample))
                raw.append((total + area // 2) // area)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def outputs():
    yield "hopscoot.svg", svg()
    for size in SIZES:
        yield f"hopscoot-{size}.png", png(size)


def main():
    check = "--check" in sys.argv[1:]
    os.makedirs(OUT, exist_ok=True)
    stale = []
    for name, data in outputs():
        path = os.path.join(OUT, name)
        if check:
            try:
                with open(path, "rb") as f:
                    if f.read() != data:
                        stale.append(name)
            except FileNotFoundError:
                stale.append(name)
        else:
            with open(path, "wb") as f:
                f.write(data)
    if stale:
        print("res/icons/ differs from res/icon.py: " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
