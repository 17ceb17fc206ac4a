#!/usr/bin/python3
"""Small picture and payload helpers of the end-to-end tests (standard
library only; images are read through ImageMagick's PPM output).

  picture_check.py colours SHOT X Y W H
      0 when the box shows the phone's test picture: each of its six bar
      colours (red, green, yellow, blue, magenta, cyan) covers at least 3 %
      of the box.
  picture_check.py crop SHOT OUT X1 Y1 W1 H1 [X2 Y2 W2 H2 ...]
      writes the part of the screenshot that holds all the boxes, with a
      margin, as a PNG.
  picture_check.py find SHOT X Y W H R G B
      prints "x y", the middle of the pixels of colour R G B inside the box,
      relative to it (a button seen on screen); 1 when there are none.
  picture_check.py decrypt HEX
      prints the wireless QR payload: HEX decrypted with AES-128-CBC under
      the default local key pair of config.ini.
"""
import subprocess
import sys

KEY = b"5d2e7c9f04a1b6e3"
IV = b"Pw4nHt81dY6qRz3c"

BARS = {
    "red": (255, 0, 0),
    "green": (0, 255, 0),
    "yellow": (255, 255, 0),
    "blue": (0, 0, 255),
    "magenta": (255, 0, 255),
    "cyan": (0, 255, 255),
}


def read_ppm(path, x, y, w, h):
    data = subprocess.run(["convert", path, "-crop", f"{w}x{h}+{x}+{y}", "+repage", "ppm:-"],
                          check=True, capture_output=True).stdout
    # P6\n<w> <h>\n255\n<bytes>
    parts = data.split(b"\n", 3)
    width, height = map(int, parts[1].split())
    return width, height, parts[3]


def colours(path, x, y, w, h):
    width, height, pixels = read_ppm(path, int(x), int(y), int(w), int(h))
    counts = {name: 0 for name in BARS}
    total = width * height
    for i in range(0, len(pixels), 3):
        r, g, b = pixels[i], pixels[i + 1], pixels[i + 2]
        for name, (br, bg, bb) in BARS.items():
            # testsrc2's bars are limited-range colours; allow for the range
            # and the scaling.
            if abs(r - br) < 70 and abs(g - bg) < 70 and abs(b - bb) < 70:
                counts[name] += 1
                break
    shares = {name: counts[name] / total for name in counts}
    print(" ".join(f"{name}={share:.1%}" for name, share in shares.items()))
    return 0 if all(share >= 0.03 for share in shares.values()) else 1


def crop(path, out, *boxes):
    values = list(map(int, boxes))
    rects = [values[i:i + 4] for i in range(0, len(values), 4)]
    margin = 24
    x0 = max(0, min(r[0] for r in rects) - margin)
    y0 = max(0, min(r[1] for r in rects) - margin)
    x1 = max(r[0] + r[2] for r in rects) + margin
    y1 = max(r[1] + r[3] for r in rects) + margin
    subprocess.run(["convert", path, "-crop", f"{x1 - x0}x{y1 - y0}+{x0}+{y0}", "+repage", out], check=True)
    return 0


def find(path, x, y, w, h, r, g, b):
    width, height, pixels = read_ppm(path, int(x), int(y), int(w), int(h))
    want = (int(r), int(g), int(b))
    xs, ys = [], []
    for i in range(0, len(pixels), 3):
        if all(abs(pixels[i + k] - want[k]) < 12 for k in range(3)):
            xs.append((i // 3) % width)
            ys.append((i // 3) // width)
    if not xs:
        return 1
    print((min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2)
    return 0


def decrypt(text):
    result = subprocess.run(["openssl", "enc", "-d", "-aes-128-cbc", "-K", KEY.hex(), "-iv", IV.hex()],
                            input=bytes.fromhex(text), capture_output=True)
    if result.returncode != 0:
        return 1
    print(result.stdout.decode("utf-8"))
    return 0


def main():
    command = sys.argv[1]
    if command == "colours":
        return colours(*sys.argv[2:7])
    if command == "crop":
        return crop(sys.argv[2], sys.argv[3], *sys.argv[4:])
    if command == "find":
        return find(*sys.argv[2:10])
    if command == "decrypt":
        return decrypt(sys.argv[2])
    return 2


if __name__ == "__main__":
    sys.exit(main())
