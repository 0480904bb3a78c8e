#!/usr/bin/env python3
"""Writes the fun zone's artwork into content/funzone/: a robot-helmet icon per mask (drawn over the face on photos
and videos too), the face guide's frame and the capture button's two faces.

Every picture is an RGBA PNG drawn from the face id alone, so a run writes the same bytes each time. The helmets are
see-through outside their outline; the face guide is see-through inside its oval.

    python3 tools/make_funzone.py [--content content]
"""

import argparse
import hashlib
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholders import FACES, Writer, png  # noqa: E402

CLEAR = (0, 0, 0, 0)


def tint(face):
    digest = hashlib.sha256(face.encode()).digest()
    # Strong colours that stand out against skin and rooms.
    base = [60 + digest[0] % 60, 60 + digest[1] % 60, 60 + digest[2] % 60]
    base[digest[3] % 3] = 200 + digest[4] % 56
    return tuple(base)


def shade(colour, k):
    return tuple(max(0, min(255, int(c * k))) for c in colour)


def helmet(face, size=128):
    """A front view of a robot helmet: a dome, a dark visor with a glowing eye line, cheek guards and a crest, in
    the face's colour; its style (crest, horns or antennae) follows the face id."""
    colour = tint(face)
    style = hashlib.sha256(face.encode()).digest()[5] % 3
    rows = [[CLEAR] * size for _ in range(size)]
    cx, cy = size / 2, size * 0.55
    rx, ry = size * 0.42, size * 0.44
    for y in range(size):
        for x in range(size):
            u, v = (x + 0.5 - cx) / rx, (y + 0.5 - cy) / ry
            inside = u * u + v * v <= 1 and v < 0.75
            if not inside:
                continue
            light = 1.15 - 0.35 * (u * u + v * v)
            rows[y][x] = shade(colour, light) + (255,)
            if -0.25 < v < 0.15 and abs(u) < 0.85:  # the visor
                rows[y][x] = (24, 28, 40, 255)
                if -0.08 < v < 0.0 and abs(u) < 0.7:  # its eye line
                    rows[y][x] = (120, 240, 255, 255)
            elif v >= 0.4 and abs(u) < 0.25:  # the mouth guard
                rows[y][x] = shade(colour, 0.6) + (255,)
    for y in range(size):
        for x in range(size):
            dx = x + 0.5 - cx
            top = cy - ry
            if style == 0 and abs(dx) < size * 0.05 and top - size * 0.12 < y < top + size * 0.2:  # a crest
                rows[y][x] = shade(colour, 1.3) + (255,)
            if style == 1:  # horns
                for side in (-1, 1):
                    hx = cx + side * rx * 0.75
                    t = (top + size * 0.15 - y) / (size * 0.2)
                    if 0 <= t <= 1 and abs(x + 0.5 - (hx + side * t * size * 0.08)) < size * 0.05 * (1 - t) + 1:
                        rows[y][x] = (230, 230, 235, 255)
            if style == 2:  # antennae with lights
                for side in (-1, 1):
                    ax = cx + side * rx * 0.5
                    if abs(x + 0.5 - ax) < 1.5 and top - size * 0.08 < y < top + size * 0.1:
                        rows[y][x] = (200, 200, 210, 255)
                    if math.hypot(x + 0.5 - ax, y + 0.5 - (top - size * 0.08)) < size * 0.04:
                        rows[y][x] = (255, 90, 90, 255)
    return png(size, size, rows)


def face_guide(width=260, height=340):
    """An oval outline with corner brackets: where the player puts the face."""
    rows = [[CLEAR] * width for _ in range(height)]
    cx, cy, rx, ry = width / 2, height / 2, width * 0.42, height * 0.44
    for y in range(height):
        for x in range(width):
            d = math.hypot((x + 0.5 - cx) / rx, (y + 0.5 - cy) / ry)
            if abs(d - 1) < 0.025:
                rows[y][x] = (255, 255, 255, 230)
            corner = (x < 30 or x >= width - 30) and (y < 30 or y >= height - 30)
            edge = x < 6 or x >= width - 6 or y < 6 or y >= height - 6
            if corner and edge:
                rows[y][x] = (255, 200, 40, 255)
    return png(width, height, rows)


def capture_button(recording, size=96):
    """A round shutter: white ring, red core (a square core while recording)."""
    rows = [[CLEAR] * size for _ in range(size)]
    c = size / 2
    for y in range(size):
        for x in range(size):
            r = math.hypot(x + 0.5 - c, y + 0.5 - c)
            if r <= size * 0.48:
                rows[y][x] = (255, 255, 255, 255)
            if r <= size * 0.40:
                rows[y][x] = (40, 40, 48, 255)
            core = (max(abs(x + 0.5 - c), abs(y + 0.5 - c)) <= size * 0.2) if recording else r <= size * 0.34
            if core:
                rows[y][x] = (230, 50, 60, 255)
    return png(size, size, rows)


def write_all(out):
    """Writes every picture; answers {key: file relative to the content folder}."""
    files = {}
    for face in FACES:
        files[f"{face}_MASKICON"] = out.write(f"funzone/{face}_MASKICON.png", helmet(face))
    files["FUNZONE_FACE_GUIDE"] = out.write("funzone/FUNZONE_FACE_GUIDE.png", face_guide())
    files["FUNZONE_CAPTURE"] = out.write("funzone/FUNZONE_CAPTURE.png", capture_button(False))
    files["FUNZONE_CAPTURE_HOLD"] = out.write("funzone/FUNZONE_CAPTURE_HOLD.png", capture_button(True))
    return files


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--content", default=os.path.join(here, "..", "content"))
    args = parser.parse_args()
    out = Writer(os.path.abspath(args.content))
    files = write_all(out)
    print(f"fun zone artwork: {len(files)} pictures ({out.written} written, {out.kept} unchanged)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
