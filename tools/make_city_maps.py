#!/usr/bin/env python3
"""The city maps: the layouts ("<scene>_MapData") of the three city levels and the colosseum, and the templates
their entries name.

A map is a grid of roads with city blocks between them. It holds the player's start, enemy spawn points, at
least six boss altar candidates (each with its boss's and the player's start beside it), the mini-game altar
marker, the gym building, breakable props along the roads and pickups at the crossings. Everything is placed
from the scene's name with a fixed hash, so the output is the same on every run.

Run from the project root (tools/make_placeholders.py calls it for the catalogue):
    python3 tools/make_city_maps.py [--out content]
"""

import argparse
import hashlib
import json
import os

LEVELS = ["VexorCoreGame_Level1", "VexorCoreGame_Level2", "VexorCoreGame_Level3"]
COLOSSEUM = "VexorMiniGame_Colloseum"
MAP_WORDS = {"VexorCoreGame_Level1": "City", "VexorCoreGame_Level2": "Countryside",
             "VexorCoreGame_Level3": "RockyTerrain", COLOSSEUM: "Countryside"}

GRID = 48          # distance between two road centre lines
BLOCKS = 4         # city blocks per side (roads = BLOCKS + 1)
ROAD_WIDTH = 10
ALTAR_SPOTS = 6
COLOSSEUM_STAR_SCORES = [130, 260, 390]

# Template key -> (runtime template, data).
# Each template's "colour" is the colour it is drawn in ("shape" where it is not a box).
PICKUPS = {
    "Milk UHT 115": {"itemType": 0, "respawnTime": 10, "colour": "#7ec8ff"},
    "Milk UHT 190": {"itemType": 1, "respawnTime": 10, "colour": "#3f8efc"},
    "Milk Bottle": {"itemType": 2, "respawnTime": 10, "colour": "#ffffff", "shape": "cylinder"},
    "Repair Kit": {"itemType": 3, "respawnTime": 20, "colour": "#43c463"},
    "Cow": {"itemType": 4, "respawnTime": 0, "colour": "#f4efe6"},
}
PROPS = {
    "Traffic Cone": {"type": 0, "hitCount": 1, "size": [0.8, 1.2, 0.8], "colour": "#ff8a1f", "shape": "cylinder"},
    "Crate": {"type": 1, "hitCount": 1, "size": [1.6, 1.6, 1.6], "colour": "#c98b45"},
    "Kiosk": {"type": 2, "hitCount": 3, "size": [3.0, 3.0, 3.0], "colour": "#e65a5a"},
}
SCENERY = {
    "City Block": {"size": [30, 14, 30], "solid": True, "colour": "#9fb4c9"},
    "Road": {"size": [ROAD_WIDTH, 0.1, GRID * BLOCKS + ROAD_WIDTH], "solid": False, "colour": "#50555e"},
    "Arena Wall": {"size": [4, 6, 120], "solid": True, "colour": "#c19a63"},
}
BUILDINGS = {"Gym Building": ("GymBuilding", {"colour": "#ffb72b"})}
ALTAR_COLOURS = {"BossAltarBuilding": "#9b4fd1", "MiniGameAltarBuilding": "#1fc1d6"}


def templates():
    """Every template a map names, as (key, runtime template, data)."""
    rows = [(key, "CityPickup", data) for key, data in PICKUPS.items()]
    rows += [(key, "CityProp", data) for key, data in PROPS.items()]
    rows += [(key, "Scenery", data) for key, data in SCENERY.items()]
    rows += [(key, name, data) for key, (name, data) in BUILDINGS.items()]
    for word in sorted(set(MAP_WORDS.values())):
        rows.append((f"Boss Altar {word}", "BossAltarBuilding",
                     {"map": word, "colour": ALTAR_COLOURS["BossAltarBuilding"]}))
        rows.append((f"Minigame_Altar {word}", "MiniGameAltarBuilding",
                     {"map": word, "colour": ALTAR_COLOURS["MiniGameAltarBuilding"]}))
    return rows


class Placer:
    """Collects the entries of one map with their object ids."""

    def __init__(self, scene):
        self.seed = hashlib.sha256(("city-map:" + scene).encode()).digest()
        self.items = []
        self.next_id = 1
        self.draws = 0

    def rand(self, n):
        """A deterministic draw below n."""
        self.draws += 1
        digest = hashlib.sha256(self.seed + self.draws.to_bytes(4, "little")).digest()
        return int.from_bytes(digest[:4], "little") % n

    def add(self, key, name, pos, ry=0.0, scale=1.0, boss=None, player=None, selection=0):
        oid = self.next_id
        self.next_id += 1
        self.items.append({
            "templateKey": key, "objectName": name, "scale": [scale, scale, scale],
            "position": [float(pos[0]), float(pos[1]), float(pos[2])], "rotation": [0.0, float(ry), 0.0],
            "bosSpawnPos": [float(v) for v in (boss or (0, 0, 0))],
            "playerSpawnPos": [float(v) for v in (player or (0, 0, 0))],
            "bossSelection": selection, "objectID": oid,
        })
        return oid


def crossings():
    half = GRID * BLOCKS / 2
    return [(-half + GRID * i, -half + GRID * j) for i in range(BLOCKS + 1) for j in range(BLOCKS + 1)]


def city_layout(scene):
    p = Placer(scene)
    half = GRID * BLOCKS / 2
    p.add("Spawn Point", "PlayerSpawn", (0, 0.1, 0))  # just above the ground, as a character stands
    # Roads both ways, then the blocks between them; the centre block stays open as the player's square.
    for i in range(BLOCKS + 1):
        x = -half + GRID * i
        p.add("Road", "Road", (x, 0, 0))
        p.add("Road", "Road", (0, 0, x), ry=90.0)
    for i in range(BLOCKS):
        for j in range(BLOCKS):
            cx, cz = -half + GRID * (i + 0.5), -half + GRID * (j + 0.5)
            if abs(cx) < GRID and abs(cz) < GRID:
                continue
            p.add("City Block", "City Block", (cx, 0, cz), scale=0.8 + p.rand(3) * 0.1)
    # Altar candidates at the outer crossings, the boss behind and the player in front (towards the centre).
    outer = [c for c in crossings() if abs(c[0]) == half or abs(c[1]) == half]
    chosen = []
    while len(chosen) < ALTAR_SPOTS:
        c = outer[p.rand(len(outer))]
        if c not in chosen:
            chosen.append(c)
    for k, (x, z) in enumerate(chosen):
        inward = (-x / max(abs(x), 1) * 6 if abs(x) == half else 0, -z / max(abs(z), 1) * 6 if abs(z) == half else 0)
        p.add("Boss Altar", "BossAltar", (x, 0, z), ry=45.0 * k,
              boss=(x - inward[0], 0, z - inward[1]), player=(x + inward[0] * 2, 0, z + inward[1] * 2),
              selection=k % 3)
    p.add("Mini Game Altar", "MiniGameAltar", (0, 0, -half))
    gym = (GRID, 0)
    p.add("Gym Building", "GymBuilding", (gym[0], 0, gym[1]), ry=270.0)
    # Enemy spawn points on the inner crossings and half-way along the roads; none at the player's square or at the
    # gym, whose walls would shut its enemies in.
    inner = [c for c in crossings() if abs(c[0]) < half and abs(c[1]) < half and c not in ((0, 0), gym)]
    for x, z in inner[:8]:
        p.add("Enemy Hotspot", "EnemySpawn", (x, 0, z))
    # Props along the roads, pickups at the crossings near the centre.
    keys = list(PROPS)
    for n in range(18):
        along = -half + p.rand(int(GRID * BLOCKS))
        road = -half + GRID * p.rand(BLOCKS + 1)
        side = ROAD_WIDTH / 2 + 1
        pos = (road + side, 0, along) if n % 2 else (along, 0, road + side)
        p.add(keys[n % len(keys)], keys[n % len(keys)], pos, ry=float(p.rand(4) * 90))
    milk = ["Milk UHT 115", "Milk UHT 190", "Milk Bottle", "Repair Kit"]
    for n, (x, z) in enumerate(c for c in crossings() if abs(c[0]) <= GRID and abs(c[1]) <= GRID):
        # The gym stands on its crossing (12 by 16 once turned): its pickup lies on the road in front of it.
        dx = -9 if (x, z) == gym else 3
        p.add(milk[n % len(milk)], milk[n % len(milk)], (x + dx, 0, z + 3))
    p.add("Milk UHT 115", "Milk UHT 115", (4, 0, 8))
    return {"stageMap": p.items}


def colosseum_layout():
    """A walled arena: the player in the middle, enemy spawns round the edge and cows to rescue. The altar spots
    and the gym are the ones a map has; the building manager places none of them in the colosseum."""
    p = Placer(COLOSSEUM)
    p.add("Spawn Point", "PlayerSpawn", (0, 0.1, 0))  # just above the ground, as a character stands
    for ry, pos in [(0.0, (60, 0, 0)), (0.0, (-60, 0, 0)), (90.0, (0, 0, 60)), (90.0, (0, 0, -60))]:
        p.add("Arena Wall", "Arena Wall", pos, ry=ry)
    for k in range(8):
        x, z = [(40, 0), (-40, 0), (0, 40), (0, -40), (30, 30), (-30, 30), (30, -30), (-30, -30)][k]
        p.add("Enemy Hotspot", "EnemySpawn", (x, 0, z))
    for k in range(ALTAR_SPOTS):
        x, z = [(50, 50), (-50, 50), (50, -50), (-50, -50), (0, 52), (0, -52)][k]
        p.add("Boss Altar", "BossAltar", (x, 0, z), boss=(x * 0.9, 0, z * 0.9), player=(x * 0.8, 0, z * 0.8),
              selection=k % 3)
    p.add("Mini Game Altar", "MiniGameAltar", (0, 0, -50))
    p.add("Gym Building", "GymBuilding", (52, 0, 0), ry=270.0)
    for k in range(12):
        p.add("Cow", "Cow", (-24 + (k % 4) * 16, 0, -16 + (k // 4) * 16))
    for k in range(6):
        key = list(PROPS)[k % len(PROPS)]
        p.add(key, key, (-45 + k * 18, 0, 20 if k % 2 else -20))
    # The run scores that give one, two and three stars: ten, twenty and thirty enemies' worth.
    return {"stageMap": p.items, "starScores": COLOSSEUM_STAR_SCORES}


def layouts():
    maps = {scene: city_layout(scene) for scene in LEVELS}
    maps[COLOSSEUM] = colosseum_layout()
    return maps


def write(content):
    """Writes the layouts and template data under `content`; answers {scene: map file}, [template assets]."""
    files = {}
    for scene, layout in layouts().items():
        rel = f"maps/{scene}_MapData.json"
        _write(content, rel, json.dumps(layout, indent=2) + "\n")
        files[scene] = rel
    assets = []
    for key, name, data in templates():
        rel = f"maps/templates/{key}.json"
        _write(content, rel, json.dumps(dict(data, key=key), indent=2, sort_keys=True) + "\n")
        assets.append({"name": key, "kind": "template", "template": name, "file": rel})
    return files, assets


def _write(content, rel, text):
    path = os.path.join(content, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--out", default="content")
    args = parser.parse_args()
    files, assets = write(args.out)
    for scene, rel in files.items():
        with open(os.path.join(args.out, rel), encoding="utf-8") as f:
            items = json.load(f)["stageMap"]
        altars = sum(1 for i in items if i["objectName"] == "BossAltar")
        print(f"{scene}: {len(items)} objects, {altars} altar spots")
    print(f"{len(assets)} templates")


if __name__ == "__main__":
    main()
