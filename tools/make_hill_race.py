#!/usr/bin/env python3
"""Writes the hill race's course: content/data/hill_race_track.json.

The ground is a chain of points every 2 units from x -20 to 830 over rolling hills that grow a little towards the
end, closed by a wall. Each rock waits on a crest at most 12 units before a valley with a notch in it; once its
spawner, 60 units before the crest, wakes it as the car passes, it rolls down into the notch, deeper than the rock
and narrower than the car's wheel base, where a car that keeps driving passes over it, while a car that catches it
on the way loses. Milk packs float over the ground every 30 units (ids 1, 2, 3 in turn: 80, 120
and 140 calories). The finish line is at x 800. Clouds drift high over the course and balloons bob over some
crests. Output is deterministic.

Usage: tools/make_hill_race.py [--content DIR]
"""

import argparse
import json
import math
import os

STEP = 2.0
LEFT, RIGHT = -20.0, 830.0
FINISH = 800.0
START = (0.0, 0.0)
PIT_WIDTH, PIT_DEPTH = 1.3, 1.6
ROCK_RADIUS = 0.45
ROCK_COUNT = 4
# A rock waits on a crest at most this far before its pit, and wakes when the car is this far behind it.
CREST_TO_PIT = 12.0
SPAWNER_LEAD = 60.0
ITEM_EVERY = 30.0
ITEM_HEIGHT = 1.0


def height(x):
    """The rolling ground; flat around the start."""
    if x < 12:
        return 0.0
    grow = 1 + (x - 12) / 800
    t = x - 12
    return round(grow * (1.4 * math.sin(t / 16) + 0.6 * math.sin(t / 6.5)) - 0.0, 3)


def local_extrema(xs):
    minima, maxima = [], []
    for i in range(1, len(xs) - 1):
        a, b, c = height(xs[i - 1]), height(xs[i]), height(xs[i + 1])
        if b < a and b <= c:
            minima.append(xs[i])
        if b > a and b >= c:
            maxima.append(xs[i])
    return minima, maxima


def build():
    xs = [LEFT + STEP * i for i in range(int((RIGHT - LEFT) / STEP) + 1)]
    minima, maxima = local_extrema(xs)
    # Rock traps: valleys after x 100, well apart, with a crest before each.
    pits = []
    for m in minima:
        if 100 <= m <= FINISH - 40 and (not pits or m - pits[-1] >= 120):
            crest = max((c for c in maxima if c < m), default=None)
            if crest is not None and m - crest <= CREST_TO_PIT and crest - SPAWNER_LEAD > START[0] + 20:
                pits.append(m)
        if len(pits) == ROCK_COUNT:
            break
    ground = []
    for x in xs:
        y = height(x)
        if x in pits:
            # A notch narrower than the wheel base: the far lip comes before the next ground point.
            lip = x + PIT_WIDTH
            ground += [[x, y], [x + 0.05, y - PIT_DEPTH], [lip - 0.05, y - PIT_DEPTH], [lip, height(lip)]]
        else:
            ground.append([x, y])
    ground = [[round(x, 3), round(y, 3)] for x, y in ground]
    # A wall past the end keeps everything on the course.
    ground.append([RIGHT + 0.5, ground[-1][1] + 6])

    rocks = []
    for p in pits:
        crest = max(c for c in maxima if c < p)
        rocks.append({"spawner": round(crest - SPAWNER_LEAD, 3), "at": [crest, round(height(crest) + ROCK_RADIUS + 0.1, 3)],
                      "radius": ROCK_RADIUS})
    items = []
    x, n = 20.0, 0
    while x < FINISH - 10:
        if not any(p - 6 < x < p + 6 for p in pits):
            items.append({"at": [x, round(height(x) + ITEM_HEIGHT, 3)], "id": 1 + n % 3})
            n += 1
        x += ITEM_EVERY
    # Clouds high over the course every 45 units, a balloon over every fourth crest.
    decorations = []
    for i, x in enumerate(range(int(LEFT) + 10, int(RIGHT), 45)):
        decorations.append({"kind": "cloud", "at": [float(x), round(7.5 + 1.5 * math.sin(i * 1.7), 3)],
                            "size": round(1.2 + 0.4 * (i % 3), 3)})
    for c in maxima[2::4]:
        if START[0] + 20 < c < FINISH:
            decorations.append({"kind": "balloon", "at": [c, round(height(c) + 5, 3)], "size": 0.8})
    return {"ground": ground, "start": list(START), "finish": FINISH, "items": items, "rocks": rocks,
            "decorations": decorations}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--content", default=os.path.join(here, "..", "content"))
    args = parser.parse_args()
    path = os.path.join(os.path.abspath(args.content), "data", "hill_race_track.json")
    text = json.dumps(build(), separators=(",", ":")) + "\n"
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
