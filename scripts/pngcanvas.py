"""Drawing helpers shared by the picture scripts of this folder
(make_keymap_images.py, make_settings_icons.py, make_video_logos.py,
make_window_icons.py).

A supersampled RGBA canvas, flat antialiased shapes, a small block font and
a hand-written PNG writer. Only the Python standard library is used, so the
pictures can be made again on any machine. A script imports this module
from its own folder:

    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import pngcanvas

Shapes are pairs (inside(x, y), bounding box): `inside` tells whether a
point in pixel coordinates (pixel (i, j) covers [i, i+1) x [j, j+1)) lies
in the shape, and the box (x0, y0, x1, y1) holds every such point, so that
Canvas.draw only visits the pixels that can be hit.
"""

import math
import os
import struct
import sys
import zlib

SS = 4  # samples per pixel and axis

GREY = (200, 200, 200)
DARK = (27, 27, 27)
WHITE = (255, 255, 255)


# ---- PNG

def png_bytes(w, h, rows):
    """An 8-bit RGBA PNG of w x h pixels; `rows` are h byte strings of 4 * w bytes."""
    raw = b"".join(b"\x00" + bytes(r) for r in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    head = struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def write_png(path, w, h, rows):
    with open(path, "wb") as f:
        f.write(png_bytes(w, h, rows))


def output_folder():
    """The folder named on the command line, else res/image/window; made if missing."""
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "res", "image", "window")
    os.makedirs(out, exist_ok=True)
    return out


def save_pictures(pictures, quiet=False):
    """Writes {file name: function returning a Canvas} into output_folder()."""
    out = output_folder()
    for name, make in pictures.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(make().png())
        if not quiet:
            print("wrote", name)


# ---- canvas

class Canvas:
    def __init__(self, w, h, ground=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = [[ground] * w for _ in range(h)]

    def blend(self, x, y, rgb, alpha):
        """Paints rgb with coverage alpha (0..1) over the pixel (source over)."""
        if not (0 <= x < self.w and 0 <= y < self.h) or alpha <= 0:
            return
        r0, g0, b0, a0 = self.px[y][x]
        a0 /= 255.0
        a = alpha + a0 * (1 - alpha)
        mix = [(c * alpha + c0 * a0 * (1 - alpha)) / a for c, c0 in zip(rgb, (r0, g0, b0))]
        self.px[y][x] = tuple(int(round(v)) for v in mix) + (int(round(a * 255)),)

    def fill(self, inside, rgb, opacity=1.0, box=None):
        """Fills the points where inside(x, y) holds, antialiased by supersampling;
        only the pixels within box (x0, y0, x1, y1) are visited."""
        x0, y0, x1, y1 = box or (0, 0, self.w, self.h)
        x0, y0 = max(0, int(math.floor(x0))), max(0, int(math.floor(y0)))
        x1, y1 = min(self.w, int(math.ceil(x1))), min(self.h, int(math.ceil(y1)))
        step = 1.0 / SS
        for y in range(y0, y1):
            for x in range(x0, x1):
                hits = 0
                for sy in range(SS):
                    for sx in range(SS):
                        if inside(x + (sx + 0.5) * step, y + (sy + 0.5) * step):
                            hits += 1
                if hits:
                    self.blend(x, y, rgb, opacity * hits / (SS * SS))

    def draw(self, shape, rgb, opacity=1.0):
        """Fills a shape made by the functions below."""
        self.fill(shape[0], rgb, opacity, shape[1])

    def png(self):
        return png_bytes(self.w, self.h, (bytes(v for p in row for v in p) for row in self.px))


# ---- shapes: each returns (inside(x, y), bounding box)

def rect(x0, y0, x1, y1):
    return (lambda x, y: x0 <= x < x1 and y0 <= y < y1), (x0, y0, x1, y1)


def rrect(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x < x1 and y0 <= y < y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside, (x0, y0, x1, y1)


def frame_rrect(x0, y0, x1, y1, r, t):
    """The outline of width t of a rounded rectangle."""
    return minus(rrect(x0, y0, x1, y1, r), rrect(x0 + t, y0 + t, x1 - t, y1 - t, max(0.0, r - t)))


def circle(cx, cy, r):
    return (lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r), (cx - r, cy - r, cx + r, cy + r)


def ring(cx, cy, r, t, gap=None):
    """A ring of width t; gap=(a0, a1) in degrees (0 right, clockwise on screen) is left open."""
    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        if not (r - t <= d <= r):
            return False
        if gap:
            a = math.degrees(math.atan2(y - cy, x - cx)) % 360
            lo, hi = gap[0] % 360, gap[1] % 360
            if (lo <= hi and lo <= a <= hi) or (lo > hi and (a >= lo or a <= hi)):
                return False
        return True
    return inside, (cx - r, cy - r, cx + r, cy + r)


def seg(ax, ay, bx, by, t):
    """A line of width t with round ends."""
    dx, dy = bx - ax, by - ay
    ll = dx * dx + dy * dy or 1e-9

    def inside(x, y):
        u = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / ll))
        return (x - ax - u * dx) ** 2 + (y - ay - u * dy) ** 2 <= (t / 2) ** 2
    return inside, (min(ax, bx) - t, min(ay, by) - t, max(ax, bx) + t, max(ay, by) + t)


def poly(points):
    """A polygon, filled by the even-odd rule."""
    def inside(x, y):
        c = False
        n = len(points)
        for i in range(n):
            x1, y1 = points[i]
            x2, y2 = points[(i + 1) % n]
            if (y1 > y) != (y2 > y) and x < (x2 - x1) * (y - y1) / (y2 - y1) + x1:
                c = not c
        return c
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return inside, (min(xs), min(ys), max(xs), max(ys))


def union(*shapes):
    fs = [s[0] for s in shapes]
    boxes = [s[1] for s in shapes]
    box = (min(b[0] for b in boxes), min(b[1] for b in boxes), max(b[2] for b in boxes), max(b[3] for b in boxes))
    return (lambda x, y: any(f(x, y) for f in fs)), box


def minus(a, b):
    """The points of shape a that are not in shape b."""
    fa, fb = a[0], b[0]
    return (lambda x, y: fa(x, y) and not fb(x, y)), a[1]


# ---- block text

# Block font 5 cells high, rows top to bottom, "1" a lit cell.
FONT = {
    "A": ["010", "101", "111", "101", "101"], "B": ["110", "101", "110", "101", "110"],
    "D": ["110", "101", "101", "101", "110"], "E": ["111", "100", "110", "100", "111"],
    "I": ["111", "010", "010", "010", "111"], "L": ["100", "100", "100", "100", "111"],
    "N": ["1001", "1101", "1011", "1001", "1001"], "O": ["111", "101", "101", "101", "111"],
    "S": ["111", "100", "111", "001", "111"], "T": ["111", "010", "010", "010", "010"],
    "U": ["101", "101", "101", "101", "111"], "V": ["101", "101", "101", "101", "010"],
    "0": ["111", "101", "101", "101", "111"], "1": ["010", "110", "010", "010", "111"],
    "2": ["111", "001", "111", "100", "111"], "3": ["111", "001", "111", "001", "111"],
    ".": ["0", "0", "0", "0", "1"], " ": ["00", "00", "00", "00", "00"],
}


def text(c, s, x, y, cell, rgb, gap=1, opacity=1.0):
    """Block text with its top-left at (x, y), `gap` empty cells between
    letters; returns the width drawn."""
    cx = x
    for ch in s:
        rows = FONT[ch]
        for j, row in enumerate(rows):
            for i, bit in enumerate(row):
                if bit == "1":
                    c.draw(rect(cx + i * cell, y + j * cell, cx + (i + 1) * cell, y + (j + 1) * cell), rgb, opacity)
        cx += (len(rows[0]) + gap) * cell
    return cx - x - gap * cell


def text_width(s, cell, gap=1):
    return sum((len(FONT[ch][0]) + gap) * cell for ch in s) - gap * cell
