#!/usr/bin/env python3
"""Writes the final battle's content: the arena data and the arena's animations.

Outputs, under the content folder:
  data/final_battle_data.json          the data asset "FinalBattleData": one entry per model the arena shows (every
                                       robot, the final boss and the normal enemies) with its animation and
                                       portrait, and the arena's settings (shield, missile and shot numbers, the
                                       normal enemies' walk and reach, mode); the normal enemies keep the city's
                                       enemy animator
  animation/final_player_animator.json the robot's arena moves: walking, a four-hit combo, the charged shot and
                                       the knock-back, with the events that drive the fight
  animation/final_boss_animator.json   the boss: intro, shield, missiles, lying down and standing up
  animation/final_intro_animator.json  the intro that holds the fight for its three seconds

The character list comes from content/data/game_data.json. Output is deterministic: running it twice writes the
same bytes.

Usage: tools/make_final_battle.py [--content DIR]
"""

import argparse
import json
import os

FINAL_BOSS = "BOS_APEX"
NORMAL_ENEMIES = ["ENY_SCRAPPER", "ENY_HUSK", "ENY_CRAWLER"]

SETTINGS = {
    # The shield holds 700 before its first reset and after each: five shots at 140 break it.
    "shieldHealth": 700,
    "shotDamage": 140,
    "shotSpeed": 2.0,
    "shotTimeOff": 3.0,
    "missileDamage": 120,
    "missileSpeed": 40.0,
    "missileTurn": 2.5,
    "missileAlwaysHoming": False,
    "playerSpeed": 14.0,
    # The city's enemies walk faster in the arena, and swing from further off at the robot's wider arena body.
    "enemySpeed": 10.0,
    "enemyAttackDistance": 4.5,
    "mode": "BossState",
    "enemyModeRobot": "VXR_UNIT_A",
    "normalEnemies": NORMAL_ENEMIES,
}


def trigger(name):
    return {"name": name, "type": "trigger"}


def on_trigger(source, target, name):
    return {"from": source, "to": target, "conditions": [{"parameter": name, "mode": "if"}]}


def after(source, target):
    return {"from": source, "to": target, "exitTime": 1.0}


def event(time, function, number=None):
    e = {"time": time, "function": function}
    if number is not None:
        e["int"] = number
    return e


def player_animator():
    swings = []
    for n in range(1, 5):
        # Each swing opens its hit volume, closes it, lets the next press in, and ends the combo unless pressed on.
        swings.append({"name": f"Attack{n}", "length": 0.6, "events": [
            event(0.15, "AttackParticle", 1), event(0.3, "AttackParticle", 0), event(0.35, "EnableAttack"),
            event(0.6, "ComboReset")]})
    clips = [{"name": "Idle", "length": 1.0, "loop": True}, {"name": "Run", "length": 0.8, "loop": True}] + swings + [
        {"name": "Ranged", "length": 1.0, "events": [
            event(0.0, "StartAnimSpecific", 10), event(0.5, "StartAnimSpecific", 1), event(1.0, "ComboReset")]},
        {"name": "Knockback", "length": 0.8, "events": [event(0.8, "ComboReset")]}]
    states = [{"name": c["name"], "clip": c["name"]} for c in clips]
    transitions = [on_trigger("*", "Attack1", "DoAttack"), on_trigger("*", "Ranged", "DoAttackParticle"),
                   on_trigger("*", "Knockback", "GetKnockback")]
    transitions += [{"from": f"Attack{n}", "to": f"Attack{n + 1}",
                     "conditions": [{"parameter": "CharaAttackState", "mode": "equals", "threshold": n + 1}]}
                    for n in range(1, 4)]
    transitions += [after(f"Attack{n}", "Idle") for n in range(1, 5)]
    transitions += [after("Ranged", "Idle"), after("Knockback", "Idle"),
                    {"from": "Idle", "to": "Run",
                     "conditions": [{"parameter": "CharaMovement", "mode": "greater", "threshold": 0.1}]},
                    {"from": "Run", "to": "Idle",
                     "conditions": [{"parameter": "CharaMovement", "mode": "less", "threshold": 0.1}]}]
    return {"parameters": [{"name": "CharaMovement", "type": "float", "default": 0},
                           {"name": "CharaAttackState", "type": "int", "default": 0},
                           trigger("DoAttack"), trigger("DoAttackParticle"), trigger("GetKnockback")],
            "clips": clips, "defaultState": "Idle", "states": states, "transitions": transitions}


def boss_animator():
    clips = [{"name": "Idle", "length": 2.0, "loop": True},
             {"name": "Intro", "length": 3.0},
             {"name": "ShieldBig", "length": 1.5},
             # The missiles appear near the end of the wind-up and leave early in the throw.
             {"name": "ReadyMissile", "length": 1.0, "events": [event(0.8, "StartAnimSpecific", 3)]},
             {"name": "HoldMissile", "length": 1.0, "loop": True},
             {"name": "StartMissile", "length": 1.0, "events": [event(0.3, "StartAnimSpecific", 4)]},
             {"name": "Vulnerable", "length": 2.0, "loop": True},
             {"name": "RestoreStand", "length": 3.0}]
    states = [{"name": c["name"], "clip": c["name"]} for c in clips]
    transitions = [on_trigger("*", "Intro", "SetIntro"), on_trigger("*", "ShieldBig", "ShieldBig"),
                   on_trigger("*", "ReadyMissile", "ReadyMissile"), on_trigger("*", "StartMissile", "StartMissile"),
                   on_trigger("*", "Vulnerable", "VunerableState"), on_trigger("*", "RestoreStand", "RestoreStand"),
                   after("Intro", "Idle"), after("ShieldBig", "Idle"), after("ReadyMissile", "HoldMissile"),
                   after("StartMissile", "Idle"), after("RestoreStand", "Idle")]
    return {"parameters": [trigger(t) for t in ("SetIntro", "ShieldBig", "ReadyMissile", "StartMissile",
                                                "VunerableState", "RestoreStand")],
            "clips": clips, "defaultState": "Idle", "states": states, "transitions": transitions}


def intro_animator():
    return {"parameters": [],
            "clips": [{"name": "Intro", "length": 3.0, "events": [event(0.0, "IntroDetail", 1),
                                                                   event(3.0, "IntroDetail", 0)]},
                      {"name": "Done", "length": 1.0, "loop": True}],
            "defaultState": "Intro",
            "states": [{"name": "Intro", "clip": "Intro"}, {"name": "Done", "clip": "Done"}],
            "transitions": [after("Intro", "Done")]}


def write(content, relative, value):
    path = os.path.join(content, relative)
    data = json.dumps(value, indent=2) + "\n"
    if os.path.exists(path) and open(path, encoding="utf-8").read() == data:
        return False
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(data)
    return True


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--content", default=os.path.join(here, "..", "content"))
    content = os.path.abspath(parser.parse_args().content)
    with open(os.path.join(content, "data", "game_data.json"), encoding="utf-8") as f:
        ids = [c["charCID"] for c in json.load(f)["characterDatas"]]
    robots = [cid for cid in ids if cid.startswith("VXR_")]
    players = [{"ObjectName": cid, "controller": "FinalPlayerAnimator", "picImage": f"FRAME_{cid}"} for cid in robots]
    players.append({"ObjectName": FINAL_BOSS, "controller": "FinalBossAnimator", "picImage": f"FRAME_{FINAL_BOSS}"})
    players += [{"ObjectName": cid, "controller": "CityEnemyAnimator", "picImage": f"FRAME_{cid}"}
                for cid in NORMAL_ENEMIES if cid in ids]
    outputs = {
        "data/final_battle_data.json": {"playersData": players, "settings": SETTINGS},
        "animation/final_player_animator.json": player_animator(),
        "animation/final_boss_animator.json": boss_animator(),
        "animation/final_intro_animator.json": intro_animator(),
    }
    written = sum(write(content, relative, value) for relative, value in outputs.items())
    print(f"final battle: {len(players)} models; {written} files written, {len(outputs) - written} unchanged")


if __name__ == "__main__":
    main()
