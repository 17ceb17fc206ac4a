#!/usr/bin/env python3
"""Draws the pictures of the key-map list popup and the key-map tool panel
into res/image/window (sizes in pixels):

  keybroad_item_bg.png   210 x 45   ground of one row of the key-map list
  key_name_panel_bg.png  452 x 109  ground of the tool panel (drawn scaled
                                    onto the panel without its bottom strip)

Dark translucent rounded panels with a faint light edge, antialiased by
supersampling. Only the Python standard library is used (the PNG writer is
in pngcanvas.py beside this script), so the pictures can be made again on
any machine:
    scripts/make_keymap_images.py [output-folder]
"""

import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pngcanvas import SS, output_folder, write_png  # noqa: E402


def rounded_box(w, h, radius, fill, edge, edge_width):
    """RGBA rows of a w x h rounded rectangle: `fill` inside, `edge` on its
    outer `edge_width` pixels, transparent outside."""
    rows = []
    for y in range(h):
        row = bytearray()
        for x in range(w):
            inside = 0
            inner = 0
            for sy in range(SS):
                for sx in range(SS):
                    px = x + (sx + 0.5) / SS
                    py = y + (sy + 0.5) / SS
                    d = distance_inside(px, py, w, h, radius)
                    if d >= 0:
                        inside += 1
                        if d >= edge_width:
                            inner += 1
            n = SS * SS
            cover = inside / n
            if cover == 0:
                row += bytes(4)
                continue
            # Edge and fill mixed by how much of the pixel is inner.
            t = inner / inside
            r, g, b, a = [round(e * (1 - t) + f * t) for e, f in zip(edge, fill)]
            row += bytes((r, g, b, round(a * cover)))
        rows.append(bytes(row))
    return rows


def distance_inside(px, py, w, h, radius):
    """How far (px, py) lies inside the rounded rectangle; negative outside."""
    cx = min(max(px, radius), w - radius)
    cy = min(max(py, radius), h - radius)
    if (cx, cy) == (px, py):
        return min(px, py, w - px, h - py)
    return radius - ((px - cx) ** 2 + (py - cy) ** 2) ** 0.5


PICTURES = {
    "keybroad_item_bg.png": (210, 45, 8, (28, 28, 30, 225), (110, 110, 116, 235), 1.0),
    "key_name_panel_bg.png": (452, 109, 10, (18, 18, 20, 235), (90, 90, 96, 245), 1.5),
}


def main():
    out = output_folder()
    for name, (w, h, radius, fill, edge, edge_width) in PICTURES.items():
        write_png(os.path.join(out, name), w, h, rounded_box(w, h, radius, fill, edge, edge_width))
        print(name, w, "x", h)


if __name__ == "__main__":
    main()
