#!/usr/bin/env python3
"""Writes the city fighters' models: every robot (robot body and car body), the enemies and the bosses.

Each model is the data of a "Model" template: a hierarchy of primitives with the volumes the fighters use
(the robot's camera target, near-enemy sensor, three attack volumes and special sphere, six particle slots; the
enemy's body capsule, kinematic body, detection volume, attack volume and three particle slots). The code adds
what a model leaves out (the character controller, the animators named CityRobotAnimator, CityCarAnimator and
CityEnemyAnimator, the fighter components), so a model stays plain content. Output is deterministic: the same
game data gives the same bytes.
"""

import argparse
import hashlib
import json
import os

# Robots that have no car form whatever their table row says, besides the combined ones (charType 2).
NO_CAR = {"VXR_UNIT_A"}
COMBINED = 2
# The fighters' physics layers (game/city/fighter_layers.h).
PLAYER_LAYER, ENEMY_LAYER, PLAYER_VOLUME_LAYER, ENEMY_VOLUME_LAYER = 8, 9, 10, 11


def colour(key, salt=""):
    digest = hashlib.sha256((key + salt).encode()).digest()
    return "#%02X%02X%02X" % (64 + digest[0] % 160, 64 + digest[1] % 160, 64 + digest[2] % 160)


def part(name, primitive, position, scale, color, rotation=None):
    node = {"name": name, "position": position, "scale": scale,
            "components": [{"type": "MeshRenderer", "primitive": primitive, "color": color}]}
    if rotation:
        node["rotation"] = rotation
    return node


def volume(name, position, radius, layer=None):
    node = {"name": name, "position": position,
            "components": [{"type": "SphereCollider", "radius": radius, "isTrigger": True}]}
    if layer is not None:
        node["layer"] = layer
    return node


def enemy_volume(name, position, radius):
    """An enemy's volume rides on a kinematic body of its own, so the enemy's body stays its capsule."""
    node = volume(name, position, radius, ENEMY_VOLUME_LAYER)
    node["components"].insert(0, {"type": "Rigidbody", "isKinematic": True, "useGravity": False})
    return node


# The fighters' effects, sized for a phone's screen: a few small particles each, short-lived. Only the robot's
# dust loops (while it moves); the rest are bursts that end by themselves. The enemies' effects are not drawn
# past ENEMY_EFFECT_DISTANCE from the camera, where nobody would make them out among a crowd.
ENEMY_EFFECT_DISTANCE = 40.0


def effect(color, burst=0, rate=0, lifetime=0.4, speed=2.0, size=0.25, cone=180, gravity=0.0, loop=False,
           duration=0.2, cull=0.0):
    most = burst + int(rate * lifetime + 0.999)
    system = {"type": "ParticleSystem", "playOnAwake": False, "loop": loop, "duration": duration,
              "rate": rate, "burst": burst, "maxParticles": most, "lifetime": lifetime, "speed": speed,
              "size": size, "cone": cone, "color": color}
    if gravity:
        system["gravity"] = gravity
    if cull:
        system["cullDistance"] = cull
    return system


def particles(effects):
    return {"name": "Particles", "children": [{"name": f"Particle{i}", "components": [system]}
                                              for i, system in enumerate(effects)]}


# The robot's slots: 0 dust at its feet while it moves, 1 to 3 the strikes' sparks, 4 a hit taken, 5 the change
# between robot and car.
ROBOT_EFFECTS = [
    effect("#C8B48C", rate=10, lifetime=0.5, speed=0.8, size=0.35, cone=70, loop=True, duration=1.0),
    effect("#FFD24A", burst=8, lifetime=0.3, speed=4.0, size=0.2, cone=45),
    effect("#FFD24A", burst=8, lifetime=0.3, speed=4.0, size=0.2, cone=45),
    effect("#FF8A3C", burst=8, lifetime=0.3, speed=4.0, size=0.2, cone=45),
    effect("#FFFFFF", burst=10, lifetime=0.35, speed=3.0),
    effect("#66DDFF", burst=20, lifetime=0.7, speed=2.5, size=0.35),
]
# An enemy's slots: 0 its arrival at a spot, 1 a hit it takes, 2 its fall.
ENEMY_EFFECTS = [
    effect("#FFFFFF", burst=12, lifetime=0.6, speed=2.0, size=0.3, cull=ENEMY_EFFECT_DISTANCE),
    effect("#FFD24A", burst=6, lifetime=0.3, speed=3.0, size=0.2, cull=ENEMY_EFFECT_DISTANCE),
    effect("#555555", burst=14, lifetime=0.8, speed=2.0, size=0.35, gravity=0.3, cull=ENEMY_EFFECT_DISTANCE),
]


def robot(cid, has_car):
    main, trim = colour(cid), colour(cid, "trim")
    body = {"name": "Robot", "children": [
        part("Torso", "cube", [0, 1.3, 0], [0.9, 0.9, 0.5], main),
        part("Head", "cube", [0, 2.0, 0], [0.45, 0.4, 0.4], trim),
        part("Visor", "cube", [0, 2.02, 0.2], [0.35, 0.12, 0.05], "#66DDFF"),
        part("ArmRight", "capsule", [0.6, 1.25, 0], [0.25, 0.4, 0.25], trim),
        part("ArmLeft", "capsule", [-0.6, 1.25, 0], [0.25, 0.4, 0.25], trim),
        part("LegRight", "capsule", [0.25, 0.45, 0], [0.3, 0.45, 0.3], main),
        part("LegLeft", "capsule", [-0.25, 0.45, 0], [0.3, 0.45, 0.3], main),
    ]}
    children = [body]
    if has_car:
        wheels = [part(f"Wheel{i}", "cylinder", [x, 0.35, z], [0.6, 0.15, 0.6], "#222222", [0, 0, 90])
                  for i, (x, z) in enumerate([(0.8, 1.1), (-0.8, 1.1), (0.8, -1.1), (-0.8, -1.1)])]
        children.append({"name": "Car", "active": False, "children": [
            part("Chassis", "cube", [0, 0.6, 0], [1.5, 0.5, 3.0], main),
            part("Cabin", "cube", [0, 1.05, -0.2], [1.2, 0.45, 1.4], trim),
            part("Lights", "cube", [0, 0.65, 1.5], [1.2, 0.15, 0.05], "#FFF2AA"),
        ] + wheels})
    children += [
        {"name": "CameraTarget", "tag": "PlayerCameraTarget", "position": [0, 1.5, 0]},
        {"name": "GuideArrows", "position": [0, 0.2, 0]},
        volume("Sensor", [0, 1, 0], 8.0, PLAYER_VOLUME_LAYER),
        volume("AttackRight", [0.6, 1.2, 1.2], 1.2, PLAYER_VOLUME_LAYER),
        volume("AttackLeft", [-0.6, 1.2, 1.2], 1.2, PLAYER_VOLUME_LAYER),
        volume("AttackKick", [0, 0.6, 1.4], 1.2, PLAYER_VOLUME_LAYER),
        volume("SpecialSphere", [0, 1, 0], 0.5, PLAYER_VOLUME_LAYER),
        particles(ROBOT_EFFECTS),
    ]
    return {"name": cid, "tag": "Player", "layer": PLAYER_LAYER, "children": children}


def fighter(cid, scale, boss):
    main, trim = colour(cid), colour(cid, "trim")
    look = {"name": "Look", "scale": [scale, scale, scale], "children": [
        part("Body", "capsule", [0, 1.0, 0], [0.9, 0.9, 0.9], main),
        part("Head", "sphere", [0, 1.9, 0.05], [0.55, 0.55, 0.55], trim),
        part("Eye", "cube", [0, 1.95, 0.3], [0.3, 0.08, 0.05], "#FF3030" if boss else "#FFCC00"),
        part("ClawRight", "cube", [0.55, 1.0, 0.35], [0.2, 0.2, 0.6], trim),
        part("ClawLeft", "cube", [-0.55, 1.0, 0.35], [0.2, 0.2, 0.6], trim),
    ]}
    return {"name": cid, "tag": "Enemy", "layer": ENEMY_LAYER, "components": [
        {"type": "Rigidbody", "isKinematic": True, "useGravity": False},
        {"type": "CapsuleCollider", "center": [0, 1.0 * scale, 0], "radius": 0.5 * scale, "height": 2.0 * scale}],
        "children": [
            look,
            enemy_volume("Detection", [0, 1, 0], 10.0 * (1.5 if boss else 1.0)),
            enemy_volume("AttackSphere", [0, 1.0 * scale, 1.2 * scale], 1.0 * scale),
            particles(ENEMY_EFFECTS),
        ]}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--content", default=os.path.join(here, "..", "content"))
    args = parser.parse_args()
    content = os.path.abspath(args.content)
    with open(os.path.join(content, "data", "game_data.json")) as f:
        records = json.load(f)["characterDatas"]

    models = {}
    for r in records:
        cid, kind = r["charCID"], r["charType"]
        if cid.startswith("VXR_"):
            models[cid] = robot(cid, kind != COMBINED and cid not in NO_CAR)
        elif cid.startswith("ENY_") and not cid.endswith("_CAR"):
            models[cid] = fighter(cid, 1.0, False)
        elif cid.startswith("BOS_") and kind != 0:
            models[cid] = fighter(cid, 1.8, True)

    folder = os.path.join(content, "models", "city")
    os.makedirs(folder, exist_ok=True)
    written = 0
    for cid, model in sorted(models.items()):
        data = (json.dumps(model, indent=1, sort_keys=True) + "\n").encode()
        path = os.path.join(folder, f"{cid}.json")
        if os.path.exists(path):
            with open(path, "rb") as f:
                if f.read() == data:
                    continue
        with open(path + ".tmp", "wb") as f:
            f.write(data)
        os.replace(path + ".tmp", path)
        written += 1
    print(f"{len(models)} city models, {written} written")


if __name__ == "__main__":
    main()
