#!/usr/bin/env python3
"""Draws the recording watermark pictures of res/image/window:

  video_logo.png           80 x 104  (the logo above the program's short name)
  video_logo_internal.png 169 x  97  (the logo beside the name, for the English interface)

A translucent dark panel with rounded corners, a white ring with a play
triangle, and the name in a small block font. Only the Python standard
library is used (the canvas, the font and the PNG writer are in pngcanvas.py
beside this script), so the pictures can be made again on any machine:
    scripts/make_video_logos.py [output-folder]
"""

import math
import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pngcanvas import WHITE, Canvas, output_folder, poly, ring, rrect, text, text_width  # noqa: E402

ACCENT = (255, 176, 32)
PANEL = (24, 24, 28)
TEXT_OPACITY = 0.95


def draw_mark(canvas, cx, cy, radius):
    """The logo: a ring with a play triangle pointing right."""
    box = (int(cx - radius - 2), int(cy - radius - 2), int(cx + radius + 3), int(cy + radius + 3))
    canvas.fill(ring(cx, cy, radius, radius - radius * 0.82)[0], WHITE, 0.95, box)
    r = radius * 0.48
    tri = [(cx - r * 0.55, cy - r * math.sqrt(3) / 2 * 1.05),
           (cx - r * 0.55, cy + r * math.sqrt(3) / 2 * 1.05),
           (cx + r * 1.05, cy)]
    canvas.fill(poly(tri)[0], ACCENT, 1.0, box)


def make_portrait():
    c = Canvas(80, 104)
    c.draw(rrect(0.5, 0.5, 79.5, 103.5, 12), PANEL, 0.55)
    draw_mark(c, 40, 38, 28)
    text(c, "SOLVANE", (80 - text_width("SOLVANE", 2)) // 2, 76, 2, WHITE, opacity=TEXT_OPACITY)
    text(c, "STUDIO", (80 - text_width("STUDIO", 1)) // 2, 91, 1, ACCENT, opacity=TEXT_OPACITY)
    return c


def make_landscape():
    c = Canvas(169, 97)
    c.draw(rrect(0.5, 0.5, 168.5, 96.5, 14), PANEL, 0.55)
    draw_mark(c, 46, 48.5, 32)
    text(c, "SOLVANE", 88, 30, 2, WHITE, opacity=TEXT_OPACITY)
    text(c, "STUDIO", 88, 52, 2, ACCENT, opacity=TEXT_OPACITY)
    return c


def main():
    out = output_folder()
    for name, canvas in (("video_logo.png", make_portrait()), ("video_logo_internal.png", make_landscape())):
        path = os.path.join(out, name)
        with open(path, "wb") as f:
            f.write(canvas.png())
        print(path, canvas.w, "x", canvas.h)


if __name__ == "__main__":
    main()
