#!/usr/bin/env python3
"""Writes the kart race's content: the city circuit, the karts and the countdown.

Outputs, under the content folder:
  racing/city_racing_track.json     the "City Racing Track" model: ground, walls, waypoints, lap checkpoints, the
                                    start and finish line, the start grid, milk packs, boost pads, a fall catcher
  racing/cars/<CID>_CAR.json        a kart model for every robot with a car form and for the two rivals
  animation/race_countdown_timeline.json   the countdown's signal marks ("3", "2", "1", "GO!")

The circuit is a stadium: two straights joined by half circles, driven anticlockwise seen from above (the start
straight runs towards +x). Walls are boxes long along their own z axis, so a wall's face points along its right
axis, which is what the rivals' sensors read as a wall to steer away from. Every trigger sits on layer 2, which
the karts' rays skip. Output is deterministic.

Usage: tools/make_city_race.py [--content DIR]
"""

import argparse
import json
import math
import os

STRAIGHT = 160.0      # length of each straight
RADIUS = 95.0         # centre-line radius of the bends
ROAD = 22.0           # road width
WALL_HEIGHT = 2.0
TRIGGER_LAYER = 2
RIVALS = {"ENY_UNIT_A_CAR": "#d64545", "ENY_UNIT_B_CAR": "#4574d6"}
FINISH_X = -50.0


def r(v):
    return round(v, 4)


def centre(s):
    """Point and heading (degrees about y, 0 = +z) at distance s along the centre line from the start straight's
    middle (0, -RADIUS)."""
    half = STRAIGHT / 2
    bend = math.pi * RADIUS
    total = 2 * STRAIGHT + 2 * bend
    s %= total
    legs = [half, bend, STRAIGHT, bend, half]
    if s < legs[0]:
        return (s, -RADIUS), 90.0
    s -= legs[0]
    if s < legs[1]:
        a = -math.pi / 2 + s / RADIUS
        return (half + RADIUS * math.cos(a), RADIUS * math.sin(a)), 90.0 - math.degrees(s / RADIUS)
    s -= legs[1]
    if s < legs[2]:
        return (half - s, RADIUS), 270.0
    s -= legs[2]
    if s < legs[3]:
        a = math.pi / 2 + s / RADIUS
        return (-half + RADIUS * math.cos(a), RADIUS * math.sin(a)), 270.0 - math.degrees(s / RADIUS)
    s -= legs[3]
    return (-half + s, -RADIUS), 90.0


def length():
    return 2 * STRAIGHT + 2 * math.pi * RADIUS


def node(name, position, yaw=0.0, scale=None, tag=None, layer=None, components=None, children=None):
    n = {"name": name, "position": [r(position[0]), r(position[1]), r(position[2])], "rotation": [0.0, r(yaw), 0.0]}
    if scale:
        n["scale"] = [r(v) for v in scale]
    if tag:
        n["tag"] = tag
    if layer is not None:
        n["layer"] = layer
    if components:
        n["components"] = components
    if children:
        n["children"] = children
    return n


def trigger():
    return {"type": "BoxCollider", "isTrigger": True}


def at(s, offset=0.0, height=0.0):
    (x, z), yaw = centre(s)
    # The left of the driving direction (anticlockwise: the inside) for positive offsets.
    left = math.radians(yaw - 90)
    return (x + offset * math.sin(left), height, z + offset * math.cos(left)), yaw


def walls():
    out = []
    half = STRAIGHT / 2
    for side, radius in (("Outer", RADIUS + ROAD / 2), ("Inner", RADIUS - ROAD / 2)):
        for i, z in enumerate((-radius, radius)):
            out.append(node(f"{side}Straight{i}", (0, WALL_HEIGHT / 2, z), 90.0, (1, WALL_HEIGHT, STRAIGHT),
                            tag="Terrains", components=[{"type": "BoxCollider"},
                                                        {"type": "MeshRenderer", "color": "#8a8f99"}]))
        steps = 12
        for end, cx in enumerate((half, -half)):
            for k in range(steps):
                a0 = -math.pi / 2 + math.pi * k / steps + (math.pi if end else 0)
                a1 = a0 + math.pi / steps
                am = (a0 + a1) / 2
                chord = 2 * radius * math.sin(math.pi / steps / 2) + 0.6
                x, z = cx + radius * math.cos(am), radius * math.sin(am)
                # Long along the tangent: the wall's z axis follows the bend.
                yaw = math.degrees(math.atan2(-math.sin(am), math.cos(am))) + 180.0
                out.append(node(f"{side}Bend{end}_{k:02d}", (x, WALL_HEIGHT / 2, z), yaw, (1, WALL_HEIGHT, chord),
                                tag="Terrains", components=[{"type": "BoxCollider"},
                                                            {"type": "MeshRenderer", "color": "#8a8f99"}]))
    return out


def track():
    total = length()
    finish_s = FINISH_X  # on the start straight, x = s there
    # Waypoints every ~30 units from just past the line round to it; the last one sits on the line and is never a
    # target (a racer wraps to the first when it reaches the one before).
    count = int(total // 30)
    nodes = []
    for i in range(count + 1):
        s = finish_s + 25 + i * (total - 25) / count
        (x, _, z), yaw = at(s)
        nodes.append(node(f"N{i:02d}", (x, 2, z), yaw, (ROAD, 4, 3), tag="Node", layer=TRIGGER_LAYER,
                          components=[trigger()]))
    checkpoints = []
    for i, share in enumerate((0.25, 0.5, 0.75)):
        (x, _, z), yaw = at(finish_s + share * total)
        checkpoints.append(node(f"C{i + 1}", (x, 2, z), yaw, (ROAD, 4, 4), layer=TRIGGER_LAYER,
                                components=[trigger(), {"type": "LapObject"}]))
    (fx, _, fz), fyaw = at(finish_s)
    finish = node("FinishLine", (fx, 2, fz), fyaw, (ROAD, 4, 3), tag="FinishLine", layer=TRIGGER_LAYER,
                  components=[trigger(), {"type": "LapObject", "finishLap": True}],
                  children=[node("Stripe", (0, -1.95, 0), 0, (1, 0.02, 1),
                                 components=[{"type": "MeshRenderer", "color": "#ffffff"}])])
    grid = []
    for name, back, side in (("Player", 8, 0.0), ("UnitA", 14, 5.0), ("UnitB", 14, -5.0)):
        (x, _, z), yaw = at(finish_s - back, side)
        grid.append(node(name, (x, 0.45, z), yaw))
    milk = []
    kinds = ["SUSU_UHT_115", "SUSU_UHT_190", "SUSU_BOTOL"]
    colours = {"SUSU_UHT_115": "#f2f2f2", "SUSU_UHT_190": "#7fc8ff", "SUSU_BOTOL": "#ffe38a"}
    for i in range(24):
        s = finish_s + 40 + i * (total - 60) / 24
        kind = kinds[i % 3]
        (x, _, z), yaw = at(s, [0.0, 3.0, -3.0][i % 3])
        milk.append(node(f"Milk{i:02d}", (x, 1, z), yaw, None, layer=TRIGGER_LAYER,
                         components=[{"type": "BoxCollider", "isTrigger": True, "size": [6, 2, 3]},
                                     {"type": "RaceMilkPickup", "itemType": kind}],
                         children=[node("Pack", (0, 0, 0), 0, (0.8, 1.2, 0.8),
                                        components=[{"type": "MeshRenderer", "color": colours[kind]}])]))
    pads = []
    for i, s in enumerate((20.0, STRAIGHT / 2 + math.pi * RADIUS + STRAIGHT / 2, total - 40.0)):
        (x, _, z), yaw = at(s)
        pads.append(node(f"Boost{i}", (x, 0.5, z), yaw, None, layer=TRIGGER_LAYER,
                         components=[{"type": "BoxCollider", "isTrigger": True, "size": [8, 1, 6]},
                                     {"type": "ArcadeKartPowerup", "maxTime": 5, "cooldown": 5,
                                      "hideWhenActivated": True,
                                      "modifiers": {"TopSpeed": 10, "Acceleration": 10}}],
                         children=[node("Pad", (0, -0.48, 0), 0, (8, 0.02, 6),
                                        components=[{"type": "MeshRenderer", "color": "#ff9f1a"}])]))
    half = STRAIGHT / 2
    span = (STRAIGHT + 2 * (RADIUS + ROAD)) + 20
    return node("City Racing Track", (0, 0, 0), 0, components=[
        {"type": "TrackBehaviour", "pathRacing": "Path", "playerStartPos": "Start/Player",
         "unitAStartPos": "Start/UnitA", "unitBStartPos": "Start/UnitB"}], children=[
        node("Ground", (0, -0.5, 0), 0, (span, 1, 2 * (RADIUS + ROAD) + 20), tag="Ground",
             components=[{"type": "BoxCollider"}, {"type": "MeshRenderer", "color": "#3b3f46"}]),
        node("Infield", (0, 0.02, 0), 0, (STRAIGHT, 0.02, 2 * (RADIUS - ROAD / 2)),
             components=[{"type": "MeshRenderer", "color": "#4f8a3c"}]),
        node("Walls", (0, 0, 0), 0, children=walls()),
        node("Path", (0, 0, 0), 0, components=[{"type": "PathRacing", "nodes": [n["name"] for n in nodes]}],
             children=nodes),
        node("Checkpoints", (0, 0, 0), 0, children=checkpoints + [finish]),
        node("Start", (0, 0, 0), 0, children=grid),
        node("MilkPacks", (0, 0, 0), 0, children=milk),
        node("BoostPads", (0, 0, 0), 0, children=pads),
        node("FallCatcher", (0, -15, 0), 0, (4 * half + 4 * RADIUS, 2, 4 * RADIUS), tag="Respawn",
             layer=TRIGGER_LAYER, components=[trigger()]),
    ])


def car(key, colour, rival):
    """A kart 2.4 long: its box rides on the ground without friction, the wheel points sit at the box's floor."""
    wheels = [("WheelFL", 0.7, 0.8), ("WheelFR", -0.7, 0.8), ("WheelRL", 0.7, -0.8), ("WheelRR", -0.7, -0.8)]
    components = [
        {"type": "BoxCollider", "size": [1.6, 0.6, 2.4], "center": [0, 0.1, 0]},
        {"type": "Rigidbody", "mass": 150, "friction": 0, "angularDrag": 0.5},
        {"type": "ArcadeKart", "wheels": [w[0] for w in wheels], "centerOfMass": "CenterOfMass",
         "suspensionBody": "Body", "raycastDist": 0.5},
        {"type": "EnemyController", "sensorLength": 12, "frontSensorPosition": [0, 0.2, 1.4],
         "frontSideSensorPosition": 0.6},
    ]
    components.append({"type": "KartAnimation", "wheels": [w[0] for w in wheels], "frontWheelRadius": 0.3,
                       "rearWheelRadius": 0.3, "maxSteeringAngle": 25})
    if not rival:
        components.append({"type": "KeyboardInput"})
    children = [node("CenterOfMass", (0, -0.1, 0), 0)]
    for name, x, z in wheels:
        # A cylinder stands along its y axis: the tyre lies on its side, its axle along the kart's x.
        tyre = node("Tyre", (0, 0, 0), 0, (0.6, 0.3, 0.6),
                    components=[{"type": "MeshRenderer", "primitive": "cylinder", "color": "#202020"}])
        tyre["rotation"] = [0.0, 0.0, 90.0]
        children.append(node(name, (x, -0.15, z), 0, children=[tyre]))
    children.append(node("Body", (0, 0.2, 0), 0, children=[
        node("Shell", (0, 0, 0), 0, (1.5, 0.45, 2.3), components=[{"type": "MeshRenderer", "color": colour}]),
        node("Cabin", (0, 0.4, -0.2), 0, (1.1, 0.4, 1.1), components=[{"type": "MeshRenderer", "color": "#d0e8ff"}]),
    ]))
    return {"name": key, "tag": "Enemy" if rival else "Untagged", "components": components, "children": children}


def countdown():
    marks = [{"time": float(t), "operation": "ShowCount", "receiver": "Countdown", "string": text}
             for t, text in ((0, "3"), (1, "2"), (2, "1"), (3, "GO!"))]
    marks.append({"time": 3.8, "operation": "HideCount", "receiver": "Countdown"})
    return {"duration": 4.0, "marks": marks}


def colour_of(cid):
    import hashlib
    digest = hashlib.sha256(cid.encode()).digest()
    return "#%02x%02x%02x" % tuple(96 + b % 160 for b in digest[:3])


def write(content, relative, data):
    path = os.path.join(content, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    text = json.dumps(data, indent=1, sort_keys=False) + "\n"
    if os.path.exists(path) and open(path).read() == text:
        return 0
    with open(path, "w") as f:
        f.write(text)
    return 1


def car_robots(content):
    with open(os.path.join(content, "data", "game_data.json")) as f:
        data = json.load(f)
    return [c["charCID"] for c in data["characterDatas"] if c.get("charR_SPD", 0) > 0]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--content", default=os.path.join(here, "..", "content"))
    content = os.path.abspath(parser.parse_args().content)
    written = write(content, "racing/city_racing_track.json", track())
    for cid in car_robots(content):
        written += write(content, f"racing/cars/{cid}_CAR.json", car(f"{cid}_CAR", colour_of(cid), False))
    for key, colour in RIVALS.items():
        written += write(content, f"racing/cars/{key}.json", car(key, colour, True))
    written += write(content, "animation/race_countdown_timeline.json", countdown())
    print(f"city race content: {written} files written")


if __name__ == "__main__":
    main()
