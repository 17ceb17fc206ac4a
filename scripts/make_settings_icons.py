#!/usr/bin/env python3
"""Draws the pictures of the settings dialog into res/image/window (sizes in
pixels):

  setting_bg.png          592 x 583  the dialog's panel (a border image)
  normal_setting.png       20 x 20   navigation: normal settings (sliders)
  record_setting.png       20 x 20   navigation: recording (camera)
  operation_setting.png    20 x 20   navigation: input (mouse)
  solvane_lib.png          20 x 20   navigation: lab (flask)
  update_version.png       20 x 20   navigation: version (circular arrow)
  button_select_bg.png    143 x 50   navigation highlight
  switch_select.png       100 x 30   "Check" button, hovered
  version_check_logo.png   99 x 149  picture of the version page

Flat shapes antialiased by supersampling; only the Python standard library
is used (the canvas and the PNG writer are in pngcanvas.py beside this
script), so the pictures can be made again on any machine:
    scripts/make_settings_icons.py [output-folder]
"""

import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pngcanvas import DARK, GREY, Canvas, circle, minus, poly, rect, ring, rrect, save_pictures, seg  # noqa: E402

EDGE = (51, 51, 51)
TITLE = (36, 36, 36)
RED = (255, 36, 66)
HIGHLIGHT = (48, 48, 48)


def setting_bg():
    c = Canvas(592, 583)
    c.draw(rrect(0, 0, 592, 583, 5), EDGE)
    c.draw(rrect(1, 1, 591, 582, 4), DARK)
    c.draw(minus(rrect(1, 1, 591, 48, 4), rect(1, 40, 591, 48)), TITLE)
    c.draw(rect(1, 40, 591, 48), TITLE)
    c.draw(rect(1, 48, 591, 49), EDGE)
    return c


def normal_setting():
    # Three slider rails with their knobs.
    c = Canvas(20, 20)
    for y, k in ((5, 13), (10, 6), (15, 11)):
        c.draw(seg(3, y, 17, y, 1.6), GREY)
        c.draw(circle(k, y, 2.4), GREY)
    return c


def record_setting():
    c = Canvas(20, 20)
    c.draw(rrect(2, 5, 13, 15, 2), GREY)
    c.draw(poly([(13.5, 10), (18, 6.5), (18, 13.5)]), GREY)
    c.draw(circle(7.5, 10, 1.8), DARK)
    return c


def operation_setting():
    # A mouse with its wheel.
    c = Canvas(20, 20)
    c.draw(minus(rrect(5, 2, 15, 18, 5), rrect(6.5, 3.5, 13.5, 16.5, 3.5)), GREY)
    c.draw(seg(10, 5, 10, 8.5, 1.6), GREY)
    return c


def solvane_lib():
    # A flask.
    c = Canvas(20, 20)
    c.draw(poly([(8, 2), (12, 2), (12, 8), (17, 17), (3, 17), (8, 8)]), GREY)
    c.draw(poly([(9.3, 3.3), (10.7, 3.3), (10.7, 8.5), (13.5, 13), (6.5, 13), (9.3, 8.5)]), DARK)
    return c


def update_version():
    # A circular arrow.
    c = Canvas(20, 20)
    c.draw(ring(10, 10, 7, 1.8, gap=(300, 350)), GREY)
    c.draw(poly([(14, 2.5), (18.5, 6.5), (13, 8)]), GREY)
    return c


def button_select_bg():
    c = Canvas(143, 50)
    c.draw(rect(0, 0, 143, 50), HIGHLIGHT)
    c.draw(rect(0, 0, 3, 50), RED)
    return c


def switch_select():
    c = Canvas(100, 30)
    c.draw(rrect(0, 0, 100, 30, 15), (236, 17, 17))
    return c


def version_check_logo():
    # A phone beside a monitor: the two sides of a casting.
    c = Canvas(99, 149)
    c.draw(minus(rrect(8, 30, 91, 90, 6), rrect(13, 35, 86, 80, 3)), GREY)
    c.draw(rect(44, 90, 55, 102), GREY)
    c.draw(rrect(30, 102, 69, 107, 2), GREY)
    c.draw(minus(rrect(60, 50, 84, 96, 4), rrect(63, 55, 81, 90, 1)), RED)
    c.draw(circle(72, 93, 1.5), RED)
    c.draw(seg(22, 58, 50, 58, 3), RED)
    c.draw(poly([(48, 52), (56, 58), (48, 64)]), RED)
    return c


PICTURES = {
    "setting_bg.png": setting_bg,
    "normal_setting.png": normal_setting,
    "record_setting.png": record_setting,
    "operation_setting.png": operation_setting,
    "solvane_lib.png": solvane_lib,
    "update_version.png": update_version,
    "button_select_bg.png": button_select_bg,
    "switch_select.png": switch_select,
    "version_check_logo.png": version_check_logo,
}


def main():
    save_pictures(PICTURES, quiet=True)


if __name__ == "__main__":
    main()
