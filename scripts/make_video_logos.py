#!/usr/bin/env python3
"""Draws the recording watermark pictures of res/image/window:

  video_logo.png           80 x 104  (the logo above the program's short name)
  video_logo_internal.png 169 x  97  (the logo beside the name, for the English interface)

A translucent dark panel with rounded corners, a white ring with a play
triangle, and the name in a small block font. Only the Python standard
library is used (the PNG is written by hand), so the pictures can be made
again on any machine:  scripts/make_video_logos.py [output-folder]
"""

import math
import os
import struct
import sys
import zlib

SUPERSAMPLE = 4

# A block font 5 cells high (3 wide, N 4 wide), rows top to bottom, "1" a lit cell.
FONT = {
    "A": ["010", "101", "111", "101", "101"],
    "D": ["110", "101", "101", "101", "110"],
    "E": ["111", "100", "110", "100", "111"],
    "I": ["111", "010", "010", "010", "111"],
    "L": ["100", "100", "100", "100", "111"],
    "N": ["1001", "1101", "1011", "1001", "1001"],
    "O": ["111", "101", "101", "101", "111"],
    "S": ["111", "100", "111", "001", "111"],
    "T": ["111", "010", "010", "010", "010"],
    "U": ["101", "101", "101", "101", "111"],
    "V": ["101", "101", "101", "101", "010"],
    " ": ["000", "000", "000", "000", "000"],
}


class Canvas:
    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.pixels = [[(0, 0, 0, 0)] * width for _ in range(height)]

    def blend(self, x, y, rgb, alpha):
        """Paints rgb with coverage alpha (0..1) over the pixel (source over)."""
        if not (0 <= x < self.width and 0 <= y < self.height) or alpha <= 0:
            return
        r0, g0, b0, a0 = self.pixels[y][x]
        a0 /= 255.0
        a = alpha + a0 * (1 - alpha)
        if a <= 0:
            return
        mix = [(c * alpha + c0 * a0 * (1 - alpha)) / a for c, c0 in zip(rgb, (r0, g0, b0))]
        self.pixels[y][x] = tuple(int(round(v)) for v in mix) + (int(round(a * 255)),)

    def fill_shape(self, inside, rgb, opacity=1.0, box=None):
        """Fills the points where inside(x, y) holds, antialiased by supersampling."""
        x0, y0, x1, y1 = box or (0, 0, self.width, self.height)
        step = 1.0 / SUPERSAMPLE
        for y in range(max(0, y0), min(self.height, y1)):
            for x in range(max(0, x0), min(self.width, x1)):
                hits = 0
                for sy in range(SUPERSAMPLE):
                    for sx in range(SUPERSAMPLE):
                        if inside(x + (sx + 0.5) * step, y + (sy + 0.5) * step):
                            hits += 1
                if hits:
                    self.blend(x, y, rgb, opacity * hits / (SUPERSAMPLE * SUPERSAMPLE))

    def png(self):
        raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in self.pixels)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
                + chunk(b"IEND", b""))


def rounded_rect(x0, y0, x1, y1, radius):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + radius), x1 - radius)
        cy = min(max(y, y0 + radius), y1 - radius)
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2
    return inside


def ring(cx, cy, outer, inner):
    def inside(x, y):
        d = (x - cx) ** 2 + (y - cy) ** 2
        return inner ** 2 <= d <= outer ** 2
    return inside


def triangle(points):
    (ax, ay), (bx, by), (cx, cy) = points

    def side(px, py, qx, qy, x, y):
        return (qx - px) * (y - py) - (qy - py) * (x - px)

    def inside(x, y):
        s1 = side(ax, ay, bx, by, x, y)
        s2 = side(bx, by, cx, cy, x, y)
        s3 = side(cx, cy, ax, ay, x, y)
        return (s1 >= 0 and s2 >= 0 and s3 >= 0) or (s1 <= 0 and s2 <= 0 and s3 <= 0)
    return inside


def draw_mark(canvas, cx, cy, radius):
    """The logo: a ring with a play triangle pointing right."""
    white = (255, 255, 255)
    accent = (255, 176, 32)
    box = (int(cx - radius - 2), int(cy - radius - 2), int(cx + radius + 3), int(cy + radius + 3))
    canvas.fill_shape(ring(cx, cy, radius, radius * 0.82), white, 0.95, box)
    r = radius * 0.48
    tri = [(cx - r * 0.55, cy - r * math.sqrt(3) / 2 * 1.05),
           (cx - r * 0.55, cy + r * math.sqrt(3) / 2 * 1.05),
           (cx + r * 1.05, cy)]
    canvas.fill_shape(triangle(tri), accent, 1.0, box)


def draw_text(canvas, text, x, y, scale, rgb=(255, 255, 255)):
    cell = 0
    for ch in text:
        rows = FONT[ch]
        for row, bits in enumerate(rows):
            for col, bit in enumerate(bits):
                if bit == "1":
                    px = x + (cell + col) * scale
                    py = y + row * scale
                    for dy in range(scale):
                        for dx in range(scale):
                            canvas.blend(px + dx, py + dy, rgb, 0.95)
        cell += len(rows[0]) + 1


def text_width(text, scale):
    return (sum(len(FONT[ch][0]) + 1 for ch in text) - 1) * scale


def make_portrait():
    c = Canvas(80, 104)
    panel = (24, 24, 28)
    c.fill_shape(rounded_rect(0.5, 0.5, 79.5, 103.5, 12), panel, 0.55)
    draw_mark(c, 40, 38, 28)
    draw_text(c, "SOLVANE", (80 - text_width("SOLVANE", 2)) // 2, 76, 2)
    draw_text(c, "STUDIO", (80 - text_width("STUDIO", 1)) // 2, 91, 1, (255, 176, 32))
    return c


def make_landscape():
    c = Canvas(169, 97)
    panel = (24, 24, 28)
    c.fill_shape(rounded_rect(0.5, 0.5, 168.5, 96.5, 14), panel, 0.55)
    draw_mark(c, 46, 48.5, 32)
    draw_text(c, "SOLVANE", 88, 30, 2)
    draw_text(c, "STUDIO", 88, 52, 2, (255, 176, 32))
    return c


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "res", "image", "window")
    for name, canvas in (("video_logo.png", make_portrait()), ("video_logo_internal.png", make_landscape())):
        path = os.path.join(out, name)
        with open(path, "wb") as f:
            f.write(canvas.png())
        print(path, canvas.width, "x", canvas.height)


if __name__ == "__main__":
    main()
