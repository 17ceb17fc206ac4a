#!/usr/bin/env python3
"""Draws the pictures of the main window and its connection help panel into
res/image/window (sizes in pixels):

  Solvane.png            180 x 40   logo of the title bar
  usb2_0/usb3_0/usb3_1    84 x 22   USB-generation badges
  scale_big_window.png    22 x 22   live-broadcast size on
  scale_window.png        22 x 22   live-broadcast size off
  min_window, max_window, close   24 x 24
  main_picture.png       960 x 444  welcome picture of the idle window
  menu_bg.png             95 x 234  backdrop of the two connect buttons
  qrcode.png, usb.png     48 x 48   connect buttons
  screendim_off/on        20 x 20   screen-off casting
  recent, home, back      32 x 32   phone keys
  record_folder, video_icon, video_recording   32 x 32
  keyboard, settings, trangle_down, trangle_up 20 x 20
  toobar_scaleWindow.png  22 x 19   the full-screen tool bar's "Restore"
  push_button.png         29 x 504  strip that slides the help panel out
  usbConnected.png        38 x 136  cable picture of the USB help page

Flat light-grey line icons on transparent ground, antialiased by
supersampling. Only the Python standard library is used (the canvas and the
PNG writer are in pngcanvas.py beside this script), so the pictures can be
made again on any machine:
    scripts/make_window_icons.py [output-folder]
"""

import math
import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pngcanvas import (DARK, GREY, WHITE, Canvas, circle, frame_rrect, poly,  # noqa: E402
                       rect, ring, rrect, save_pictures, seg, text, text_width, union)

DIM = (150, 150, 150)
ACCENT = (46, 194, 126)
RED = (232, 65, 66)
BLUE = (61, 139, 253)


# ---- the pictures

def logo():
    c = Canvas(180, 40)
    c.draw(rrect(4, 6, 32, 34, 7), ACCENT)
    c.draw(poly([(13, 13), (13, 27), (25, 20)]), DARK)
    text(c, "SOLVANE", 42, 8, 2.4, WHITE)
    text(c, "STUDIO", 43, 25, 1.4, DIM, gap=2)
    return c


def badge(label):
    c = Canvas(84, 22)
    c.draw(frame_rrect(0.5, 0.5, 83.5, 21.5, 5, 1.4), ACCENT)
    w = text_width(label, 2.2)
    text(c, label, (84 - w) / 2, 5.5, 2.2, ACCENT)
    return c


def scale_big():
    c = Canvas(22, 22)
    c.draw(frame_rrect(2, 4, 20, 18, 2, 1.6), GREY)
    c.draw(union(seg(6, 14, 10, 10, 1.6), seg(10, 10, 10, 13, 1.6), seg(10, 10, 7, 10, 1.6)), GREY)
    c.draw(union(seg(16, 8, 12, 12, 1.6), seg(12, 12, 12, 9, 1.6), seg(12, 12, 15, 12, 1.6)), GREY)
    return c


def scale_small():
    c = Canvas(22, 22)
    c.draw(frame_rrect(2, 4, 20, 18, 2, 1.6), GREY)
    c.draw(union(seg(10, 10, 6, 14, 1.6), seg(6, 14, 6, 11, 1.6), seg(6, 14, 9, 14, 1.6)), GREY)
    c.draw(union(seg(12, 12, 16, 8, 1.6), seg(16, 8, 16, 11, 1.6), seg(16, 8, 13, 8, 1.6)), GREY)
    return c


def toolbar_restore():
    # Two overlapping window frames: back to the ordinary window.
    c = Canvas(22, 19)
    back_inside, back_box = frame_rrect(7, 2, 20, 12, 1.5, 1.5)
    front_area, _ = rect(2, 7, 15, 17)
    draw(c, ((lambda x, y: back_inside(x, y) and not front_area(x, y)), back_box), GREY)
    draw(c, frame_rrect(2, 7, 15, 17, 1.5, 1.5), GREY)
    return c


def minimise():
    c = Canvas(24, 24)
    c.draw(seg(6, 12, 18, 12, 1.8), GREY)
    return c


def maximise():
    c = Canvas(24, 24)
    c.draw(frame_rrect(6, 6, 18, 18, 1.5, 1.7), GREY)
    return c


def close():
    c = Canvas(24, 24)
    c.draw(union(seg(7, 7, 17, 17, 1.8), seg(17, 7, 7, 17, 1.8)), GREY)
    return c


def main_picture():
    w, h = 960, 444
    c = Canvas(w, h)
    for y in range(h):
        t = y / (h - 1)
        col = tuple(int(round(a + (b - a) * t)) for a, b in zip((34, 36, 40), DARK))
        row = [col + (255,)] * w
        c.px[y] = row
    # A monitor and a phone joined by a link, above the welcome text.
    c.draw(frame_rrect(330, 70, 560, 220, 8, 5), GREY)
    c.draw(rrect(342, 82, 548, 208, 3), (44, 52, 60))
    c.draw(rect(425, 220, 465, 246), GREY)
    c.draw(rrect(395, 244, 495, 254, 4), GREY)
    c.draw(frame_rrect(598, 88, 668, 234, 10, 5), GREY)
    c.draw(rrect(607, 100, 659, 220, 3), (44, 52, 60))
    c.draw(circle(633, 227, 2.5), GREY)
    # The mirrored picture: the same scene on both screens.
    for x0, y0, x1, y1 in ((352, 92, 538, 198), (612, 106, 654, 214)):
        c.draw(poly([(x0, y1), (x0 + (x1 - x0) * 0.35, y0 + (y1 - y0) * 0.35), (x0 + (x1 - x0) * 0.6, y1)]), ACCENT, 0.8)
        c.draw(poly([(x0 + (x1 - x0) * 0.4, y1), (x0 + (x1 - x0) * 0.7, y0 + (y1 - y0) * 0.5), (x1, y1)]), BLUE, 0.8)
        c.draw(circle(x0 + (x1 - x0) * 0.8, y0 + (y1 - y0) * 0.25, (x1 - x0) * 0.07), (240, 200, 90))
    for i, r in enumerate((14, 24, 34)):
        c.draw(ring(578, 150, r, 3, gap=(90, 270)), ACCENT, 1.0 - i * 0.25)
    return c


def menu_bg():
    c = Canvas(95, 234)
    c.draw(rrect(0, 0, 95, 234, 10), (40, 40, 40))
    c.draw(seg(14, 117, 81, 117, 1), (70, 70, 70))
    return c


def qrcode_icon():
    c = Canvas(48, 48)
    for x0, y0 in ((6, 6), (28, 6), (6, 28)):
        c.draw(frame_rrect(x0, y0, x0 + 14, y0 + 14, 2, 2.5), GREY)
        c.draw(rect(x0 + 5, y0 + 5, x0 + 9, y0 + 9), GREY)
    for x0, y0 in ((28, 28), (36, 28), (32, 34), (28, 38), (38, 38)):
        c.draw(rect(x0, y0, x0 + 4, y0 + 4), GREY)
    return c


def usb_icon():
    c = Canvas(48, 48)
    c.draw(seg(24, 10, 24, 38, 3), GREY)
    c.draw(poly([(24, 4), (30, 12), (18, 12)]), GREY)
    c.draw(union(seg(24, 30, 14, 22, 3), seg(14, 22, 14, 18, 3)), GREY)
    c.draw(circle(14, 16, 3.5), GREY)
    c.draw(union(seg(24, 26, 34, 19, 3), seg(34, 19, 34, 15, 3)), GREY)
    c.draw(rect(31, 10, 37, 16), GREY)
    c.draw(circle(24, 40, 4.5), GREY)
    return c


def screendim(on):
    c = Canvas(20, 20)
    c.draw(frame_rrect(5, 1.5, 15, 18.5, 2, 1.5), GREY)
    if on:
        c.draw(rect(6.5, 3, 13.5, 17), ACCENT, 0.9)
    else:
        c.draw(seg(4, 16, 16, 4, 1.5), GREY)
    return c


def recent():
    c = Canvas(32, 32)
    c.draw(frame_rrect(9, 9, 23, 23, 2, 2), GREY)
    return c


def home():
    c = Canvas(32, 32)
    c.draw(ring(16, 16, 7.5, 2), GREY)
    return c


def back():
    c = Canvas(32, 32)
    c.draw(union(seg(21, 9, 11, 16, 2), seg(11, 16, 21, 23, 2), seg(21, 9, 21, 23, 2)), GREY)
    return c


def record_folder():
    c = Canvas(32, 32)
    c.draw(poly([(6, 9), (13, 9), (15, 12), (26, 12), (26, 24), (6, 24)]), GREY)
    c.draw(rect(8, 14, 24, 22), (60, 60, 60))
    return c


def video_icon(recording):
    c = Canvas(32, 32)
    c.draw(frame_rrect(5, 9, 22, 23, 3, 2), GREY)
    c.draw(poly([(23, 14), (28, 11), (28, 21), (23, 18)]), GREY)
    if recording:
        c.draw(circle(13.5, 16, 4), RED)
    return c


def keyboard():
    c = Canvas(20, 20)
    c.draw(frame_rrect(1.5, 4.5, 18.5, 15.5, 2, 1.4), GREY)
    for x in (4.5, 7.5, 10.5, 13.5):
        c.draw(rect(x, 7, x + 2, 9), GREY)
    c.draw(rect(6, 11, 14, 13), GREY)
    return c


def settings():
    c = Canvas(20, 20)
    teeth = []
    for k in range(8):
        a = math.radians(k * 45)
        teeth.append(seg(10 + 6 * math.cos(a), 10 + 6 * math.sin(a), 10 + 8.2 * math.cos(a), 10 + 8.2 * math.sin(a), 2.6))
    c.draw(union(ring(10, 10, 7, 2.6), *teeth), GREY)
    return c


def triangle(up):
    c = Canvas(20, 20)
    pts = [(5, 13), (15, 13), (10, 7)] if up else [(5, 7), (15, 7), (10, 13)]
    c.draw(poly(pts), GREY)
    return c


def push_button():
    c = Canvas(29, 504)
    c.draw(rrect(0, 0, 29, 504, 8), (45, 45, 45))
    c.draw(union(seg(17, 236, 11, 252, 2), seg(11, 252, 17, 268, 2)), GREY)
    return c


def usb_connected():
    c = Canvas(38, 136)
    c.draw(rrect(11, 2, 27, 24, 3), GREY)
    c.draw(rect(14, 7, 17, 11), (60, 60, 60))
    c.draw(rect(21, 7, 24, 11), (60, 60, 60))
    c.draw(rrect(7, 24, 31, 62, 4), GREY)
    c.draw(rect(16, 62, 22, 134), GREY)
    return c


PICTURES = {
    "Solvane.png": logo,
    "usb2_0.png": lambda: badge("USB 2.0"),
    "usb3_0.png": lambda: badge("USB 3.0"),
    "usb3_1.png": lambda: badge("USB 3.1"),
    "scale_big_window.png": scale_big,
    "scale_window.png": scale_small,
    "min_window.png": minimise,
    "max_window.png": maximise,
    "close.png": close,
    "main_picture.png": main_picture,
    "menu_bg.png": menu_bg,
    "qrcode.png": qrcode_icon,
    "usb.png": usb_icon,
    "screendim_off.png": lambda: screendim(False),
    "screendim_on.png": lambda: screendim(True),
    "recent.png": recent,
    "home.png": home,
    "back.png": back,
    "record_folder.png": record_folder,
    "video_icon.png": lambda: video_icon(False),
    "video_recording.png": lambda: video_icon(True),
    "keyboard.png": keyboard,
    "settings.png": settings,
    "trangle_down.png": lambda: triangle(False),
    "trangle_up.png": lambda: triangle(True),
    "toobar_scaleWindow.png": toolbar_restore,
    "push_button.png": push_button,
    "usbConnected.png": usb_connected,
}


def main():
    save_pictures(PICTURES)


if __name__ == "__main__":
    main()
