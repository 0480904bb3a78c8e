#!/usr/bin/env python3
"""Writes the glider's course: content/data/glider_course.json.

Two stretches of 32 units, used over and over, each with four pairs of pillars (one from the floor, one from the
ceiling) 8 units apart and a gap of 2.6 between them; at a scroll speed of 4 a pair passes every 2 s, and the gap
centre moves by at most 1 unit from one pair to the next, which a glider climbing at 0.5 and sinking at 1 a second
can follow. An item floats between each pair and the next (ids 1, 2, 3 in turn). Output is deterministic.

Usage: tools/make_glider_course.py [--content DIR]
"""

import argparse
import json
import os

LENGTH = 32.0
SPEED = 4.0
FLOOR, CEILING = -3.6, 3.6
GAP = 2.6
PILLAR_WIDTH = 1.0
PILLARS_AT = [6.0, 14.0, 22.0, 30.0]
GAP_CENTRES = [[0.0, 0.6, -0.4, 0.4], [-0.5, 0.3, 1.0, 0.2]]


def stretch(centres, next_first):
    obstacles, items = [], []
    for i, (x, centre) in enumerate(zip(PILLARS_AT, centres)):
        low_top, high_bottom = centre - GAP / 2, centre + GAP / 2
        obstacles.append({"at": [x, round((FLOOR + low_top) / 2, 3)],
                          "size": [PILLAR_WIDTH, round(low_top - FLOOR, 3)]})
        obstacles.append({"at": [x, round((high_bottom + CEILING) / 2, 3)],
                          "size": [PILLAR_WIDTH, round(CEILING - high_bottom, 3)]})
        following = centres[i + 1] if i + 1 < len(centres) else next_first
        if x + 4 <= LENGTH:
            items.append({"at": [x + 4, round((centre + following) / 2 + 0.5, 3)], "id": 1 + i % 3})
    return {"obstacles": obstacles, "items": items}


def build():
    first, second = GAP_CENTRES
    return {"scrollSpeed": SPEED, "start": [-4.0, 0.0], "floor": FLOOR, "ceiling": CEILING,
            "stretchLength": LENGTH, "stretches": [stretch(first, second[0]), stretch(second, first[0])]}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--content", default=os.path.join(here, "..", "content"))
    args = parser.parse_args()
    path = os.path.join(os.path.abspath(args.content), "data", "glider_course.json")
    with open(path, "w", encoding="utf-8") as f:
        f.write(json.dumps(build(), indent=1) + "\n")


if __name__ == "__main__":
    main()
