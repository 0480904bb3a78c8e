#!/usr/bin/env python3
"""Writes the chain-reaction gym's puzzle layouts into content/data/chain_puzzles.json, each proven solvable.

The board is a grid of nodes one world unit apart; the fixed start and end pieces sit three quarters of a unit
outside an edge node, so that their short cable rays (offset 0.25, length 0.2) and those of the pieces on the
nodes (offset 0.5, length 0.2) meet the neighbouring cable ends (0.8 wide on pieces, 0.4 on start and end). Every
piece lists the sides its cable end opens and the node it belongs on (`solution`), which the game never reads:
the generator proves each layout with it, and the demo's bot plays it.

Proof: the pieces are put on their solution nodes and the charge is run as the game runs it, one cable at a time
from the start cable, a cable taking the charge from a connected neighbour it looks at (its open side faces it);
the layout is kept only when the charge reaches the end cable, every piece is used, no two share a node and the
pieces fit the tray. Output is the same on every run.

    python3 tools/make_chain_puzzles.py [--out content]
"""

import argparse
import json
from pathlib import Path

COLUMNS = 4
ROWS = 3
SPACING = 1.0
BOARD_TOP_LEFT = (-1.5, 3.0)  # node (0, 0); rows go down
EDGE_OFFSET = 0.75  # from an edge node to the start or end piece
TRAY = [(-2.1 + 1.4 * c, -2.6 - 1.3 * r) for r in range(2) for c in range(4)]

STEP = {"left": (-1, 0), "right": (1, 0), "up": (0, 1), "down": (0, -1)}
OPPOSITE = {"left": "right", "right": "left", "up": "down", "down": "up"}
SPRITE = {
    frozenset({"left", "right"}): "CHAIN_PIECE_H",
    frozenset({"up", "down"}): "CHAIN_PIECE_V",
    frozenset({"left", "up"}): "CHAIN_PIECE_LU",
    frozenset({"left", "down"}): "CHAIN_PIECE_LD",
    frozenset({"right", "up"}): "CHAIN_PIECE_RU",
    frozenset({"right", "down"}): "CHAIN_PIECE_RD",
}

# Each layout: the start (node it faces, the side of that node it sits on), the cells of the path in order, the
# end (node, side), and extra pieces (sides, node) that fill the board without carrying the charge.
LAYOUTS = [
    {"start": ((0, 1), "left"), "path": [(0, 1), (1, 1), (2, 1), (3, 1)], "end": ((3, 1), "right"),
     "extra": [({"up", "down"}, (1, 0)), ({"left", "up"}, (2, 2))]},
    {"start": ((0, 0), "up"), "path": [(0, 0), (0, 1), (1, 1), (2, 1), (2, 2)], "end": ((2, 2), "down"),
     "extra": [({"left", "right"}, (3, 0))]},
    {"start": ((3, 2), "right"), "path": [(3, 2), (2, 2), (1, 2), (1, 1), (1, 0), (0, 0)], "end": ((0, 0), "left"),
     "extra": [({"right", "down"}, (3, 0))]},
]


def node_id(cell):
    return str(cell[1] * COLUMNS + cell[0])


def node_position(cell):
    return (BOARD_TOP_LEFT[0] + cell[0] * SPACING, BOARD_TOP_LEFT[1] - cell[1] * SPACING)


def offset(position, side, distance):
    dx, dy = STEP[side]
    return (round(position[0] + dx * distance, 4), round(position[1] + dy * distance, 4))


def side_between(a, b):
    """The side of cell `a` on which cell `b` lies."""
    d = (b[0] - a[0], a[1] - b[1])  # rows grow downwards, y upwards
    for side, step in STEP.items():
        if step == d:
            return side
    raise ValueError(f"cells {a} and {b} are not neighbours")


def build(index, layout):
    start_cell, start_side = layout["start"]
    end_cell, end_side = layout["end"]
    path = layout["path"]
    if path[0] != start_cell or path[-1] != end_cell:
        raise ValueError(f"layout {index}: the path must run from the start's node to the end's node")
    pieces = []
    for i, cell in enumerate(path):
        before = start_side if i == 0 else side_between(cell, path[i - 1])
        after = end_side if i == len(path) - 1 else side_between(cell, path[i + 1])
        pieces.append({"sides": sorted({before, after}), "cell": cell})
    pieces += [{"sides": sorted(sides), "cell": cell} for sides, cell in layout["extra"]]
    start = {"position": offset(node_position(start_cell), start_side, EDGE_OFFSET),
             "sides": [OPPOSITE[start_side]]}
    end = {"position": offset(node_position(end_cell), end_side, EDGE_OFFSET), "sides": [OPPOSITE[end_side]]}
    prove(index, start, end, pieces)
    return {
        "name": f"Puzzle{index}",
        "start": {"x": start["position"][0], "y": start["position"][1], "sides": start["sides"]},
        "end": {"x": end["position"][0], "y": end["position"][1], "sides": end["sides"]},
        # The tray shows the pieces by shape, not in the order the charge takes them.
        "pieces": sorted(({"sides": p["sides"], "sprite": SPRITE[frozenset(p["sides"])],
                           "solution": node_id(p["cell"])} for p in pieces),
                         key=lambda p: (p["sprite"], int(p["solution"]))),
    }


def prove(index, start, end, pieces):
    """Runs the charge over the solution as the game does; raises when the layout cannot be solved with it."""
    if len(pieces) > len(TRAY):
        raise ValueError(f"layout {index}: {len(pieces)} pieces do not fit a tray of {len(TRAY)}")
    cells = [p["cell"] for p in pieces]
    if len(set(cells)) != len(cells):
        raise ValueError(f"layout {index}: two pieces share a node")
    for cell in cells:
        if not (0 <= cell[0] < COLUMNS and 0 <= cell[1] < ROWS):
            raise ValueError(f"layout {index}: node {cell} is off the board")
    # Cable ends by position: start, end and each piece on its node.
    cables = [("start", start["position"], set(start["sides"]), 0.25, 0.2),
              ("end", end["position"], set(end["sides"]), 0.25, 0.2)]
    cables += [(f"piece {i}", node_position(p["cell"]), set(p["sides"]), 0.5, 0.4) for i, p in enumerate(pieces)]

    def hit(origin, side, length):
        """The cable end whose box the ray meets first (the ray's own origin inside a box does not count)."""
        dx, dy = STEP[side]
        best = None
        for name, (cx, cy), _, _, half in cables:
            for k in range(1, 101):  # samples along the ray
                t = length * k / 100
                x, y = origin[0] + dx * t, origin[1] + dy * t
                inside = abs(x - cx) <= half + 1e-9 and abs(y - cy) <= half + 1e-9
                origin_inside = abs(origin[0] - cx) <= half and abs(origin[1] - cy) <= half
                if inside and not origin_inside:
                    if best is None or t < best[0]:
                        best = (t, name)
                    break
        return best[1] if best else None

    neighbours = {}
    for name, position, sides, ray_offset, _ in cables:
        neighbours[name] = {s: hit(offset(position, s, ray_offset), s, 0.2) for s in sides}
    connected = {"start"}
    changed = True
    while changed:
        changed = False
        for name, _, _, _, _ in cables:
            if name in connected:
                continue
            if any(n in connected for n in neighbours[name].values() if n):
                connected.add(name)
                changed = True
    if "end" not in connected:
        raise ValueError(f"layout {index}: the charge never reaches the end")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--out", default=str(Path(__file__).resolve().parent.parent / "content"))
    args = parser.parse_args()
    nodes = [{"id": node_id((c, r)), "x": node_position((c, r))[0], "y": node_position((c, r))[1]}
             for r in range(ROWS) for c in range(COLUMNS)]
    data = {
        "description": "The chain-reaction gym's puzzle layouts. Generated by tools/make_chain_puzzles.py; edit the "
                       "generator, not this file.",
        "nodes": nodes,
        "tray": [{"x": round(x, 4), "y": round(y, 4)} for x, y in TRAY],
        "puzzles": [build(i, layout) for i, layout in enumerate(LAYOUTS)],
    }
    out = Path(args.out) / "data" / "chain_puzzles.json"
    out.parent.mkdir(parents=True, exist_ok=True)
    out.write_text(json.dumps(data, indent=2) + "\n")


if __name__ == "__main__":
    main()
