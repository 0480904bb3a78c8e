#!/usr/bin/env python3
"""Writes the content catalogue's source list and the placeholder assets it needs.

Outputs, under the content folder:
  catalogue.json            the labelled asset groups that `vexor content build` turns into a catalogue
  placeholders/textures/    small PNG pictures: frame, detail, power-up, combiner cards, mask icons and the menu's
                            milk glasses, detail card and row backgrounds, each in a colour of its own with its key
                            drawn on it
  placeholders/templates/   the JSON data of object templates (models, poses, cars, tracks, buildings, props)
  placeholders/data/        data assets nobody has written yet: server messages and the city map layouts
  ar/kivet_targets.bin      the image-target database of every printed Kivet card and the poster, written by the
                            built card tool (vexor_kivet_cards --database); without a built tool the file is kept as
                            it is, and the tests tell when it no longer matches the cards

Real content is referenced where it exists (content/data/game_data.json, content/audio/*.wav) and never copied.
The character list comes from the game data (content/data/game_data.json), or from the fixed character order
(content/data/kivet_order.json) when the game data is missing. Output is deterministic: running it twice writes the
same bytes, so the built catalogue's hashes only change when content does.

Usage: tools/make_placeholders.py [--content DIR] [--kivet-cards TOOL]
"""

import argparse
import hashlib
import json
import os
import struct
import subprocess
import sys
import zlib

# A 3x5 pixel font for the keys drawn on the pictures.
FONT = {
    "A": ["111", "101", "111", "101", "101"], "B": ["110", "101", "110", "101", "110"],
    "C": ["111", "100", "100", "100", "111"], "D": ["110", "101", "101", "101", "110"],
    "E": ["111", "100", "110", "100", "111"], "F": ["111", "100", "110", "100", "100"],
    "G": ["111", "100", "101", "101", "111"], "H": ["101", "101", "111", "101", "101"],
    "I": ["111", "010", "010", "010", "111"], "J": ["001", "001", "001", "101", "111"],
    "K": ["101", "101", "110", "101", "101"], "L": ["100", "100", "100", "100", "111"],
    "M": ["101", "111", "111", "101", "101"], "N": ["110", "101", "101", "101", "101"],
    "O": ["111", "101", "101", "101", "111"], "P": ["111", "101", "111", "100", "100"],
    "Q": ["111", "101", "101", "111", "001"], "R": ["111", "101", "110", "101", "101"],
    "S": ["111", "100", "111", "001", "111"], "T": ["111", "010", "010", "010", "010"],
    "U": ["101", "101", "101", "101", "111"], "V": ["101", "101", "101", "101", "010"],
    "W": ["101", "101", "111", "111", "101"], "X": ["101", "101", "010", "101", "101"],
    "Y": ["101", "101", "010", "010", "010"], "Z": ["111", "001", "010", "100", "111"],
    "0": ["111", "101", "101", "101", "111"], "1": ["010", "110", "010", "010", "111"],
    "2": ["111", "001", "111", "100", "111"], "3": ["111", "001", "011", "001", "111"],
    "4": ["101", "101", "111", "001", "001"], "5": ["111", "100", "111", "001", "111"],
    "6": ["111", "100", "111", "101", "111"], "7": ["111", "001", "001", "001", "001"],
    "8": ["111", "101", "111", "101", "111"], "9": ["111", "101", "111", "001", "111"],
    "_": ["000", "000", "000", "000", "111"], " ": ["000", "000", "000", "000", "000"],
}

LEVELS = ["VexorCoreGame_Level1", "VexorCoreGame_Level2", "VexorCoreGame_Level3"]
LEVEL_MUSIC = {"VexorCoreGame_Level1": "city_theme", "VexorCoreGame_Level2": "village_theme",
               "VexorCoreGame_Level3": "desert_theme"}
ENEMIES = ["ENY_SCRAPPER", "ENY_HUSK", "ENY_CRAWLER"]
RIVAL_CARS = ["ENY_UNIT_A_CAR", "ENY_UNIT_B_CAR"]
FACES = ["VXR_UNIT_A", "VXR_UNIT_B", "VXR_BLAZE", "BOS_KRAGG", "CHR_SARI"]
FINAL_BOSS = "BOS_APEX"
# The city's sound effects (tools/make_music.py): the fighters', the pickups', the props' and the altars'.
CITY_SOUNDS = ["city_hit", "city_swing", "city_step", "city_engine", "city_transform", "city_enemy_hit",
               "city_enemy_die", "city_pickup", "city_prop_hit", "city_prop_break", "city_altar_alert",
               "city_altar_open", "city_altar_hum"]


def colour_of(key):
    digest = hashlib.sha256(key.encode()).digest()
    # Bright enough for dark text to read.
    return tuple(96 + b % 160 for b in digest[:3])


def png(width, height, pixels):
    """An 8-bit RGBA PNG of rows of (r, g, b, a) tuples."""
    raw = b"".join(b"\x00" + b"".join(bytes(p) for p in row) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def picture(key, width, height):
    """A card in the key's colour with a dark border and the key written across it, wrapped at '_'."""
    background = colour_of(key) + (255,)
    ink = (24, 24, 32, 255)
    rows = [[background for _ in range(width)] for _ in range(height)]
    for x in range(width):
        rows[0][x] = rows[height - 1][x] = ink
    for y in range(height):
        rows[y][0] = rows[y][width - 1] = ink
    scale = max(1, width // 64)
    per_line = max(1, (width - 4) // (4 * scale))
    lines = []
    for word in key.upper().replace(" ", "_").split("_"):
        word = "".join(c for c in word if c in FONT)[:per_line]
        if lines and len(lines[-1]) + 1 + len(word) <= per_line:
            lines[-1] += " " + word
        elif word:
            lines.append(word)
    top = 3
    for line in lines:
        if top + 5 * scale > height - 2:
            break
        for i, c in enumerate(line):
            glyph = FONT.get(c, FONT[" "])
            for gy, bits in enumerate(glyph):
                for gx, bit in enumerate(bits):
                    if bit != "1":
                        continue
                    for sy in range(scale):
                        for sx in range(scale):
                            x = 3 + (i * 4 + gx) * scale + sx
                            y = top + gy * scale + sy
                            if 0 < x < width - 1 and 0 < y < height - 1:
                                rows[y][x] = ink
        top += 6 * scale
    return png(width, height, rows)


class Writer:
    """Writes files under the content folder, only when their bytes change, and remembers what it wrote."""

    def __init__(self, content):
        self.content = content
        self.written = 0
        self.kept = 0

    def write(self, relative, data):
        if isinstance(data, str):
            data = data.encode()
        path = os.path.join(self.content, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if os.path.exists(path):
            with open(path, "rb") as f:
                if f.read() == data:
                    self.kept += 1
                    return relative
        tmp = path + ".tmp"
        with open(tmp, "wb") as f:
            f.write(data)
        os.replace(tmp, path)
        self.written += 1
        return relative


KIVET_TARGETS = "ar/kivet_targets.bin"


def write_kivet_targets(content, tool):
    """Has the card tool write the Kivet target database (the file's bytes only change when the cards do)."""
    path = os.path.join(content, KIVET_TARGETS)
    if tool and os.access(tool, os.X_OK):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        done = subprocess.run([tool, "--content", content, "--database", path], capture_output=True, text=True)
        if done.returncode != 0:
            print(f"error: {tool} failed: {done.stderr.strip()}", file=sys.stderr)
            sys.exit(1)
    else:
        print(f"warning: no built card tool ({tool or 'none found'}); {KIVET_TARGETS} is kept as it is",
              file=sys.stderr)


def load_characters(content):
    """(id, charType, charPackagePose, charR_SPD) of every character, in the game data's order."""
    game_data = os.path.join(content, "data", "game_data.json")
    if os.path.exists(game_data):
        with open(game_data) as f:
            records = json.load(f)["characterDatas"]
        return [(r["charCID"], r["charType"], r["charPackagePose"], r["charR_SPD"]) for r in records], True
    with open(os.path.join(content, "data", "kivet_order.json")) as f:
        order = json.load(f)
    chars = [(cid, 1, 1, 40.0) for cid in order["robots"]]
    chars += [(cid, 4, 1, 0.0) for cid in order["bosses"]]
    chars += [(cid, 5, 1, 0.0) for cid in order["humans"]]
    return chars, False


def load_level_bosses(content, bosses):
    """The boss models each city level needs: its bosses from the boss table (the villain as its two forms)."""
    table = os.path.join(content, "data", "boss_table.json")
    per_level = {level: [] for level in LEVELS}
    if os.path.exists(table):
        with open(table) as f:
            for row in json.load(f)["bosses"]:
                cids = [row["cid"] + "_A", row["cid"] + "_B"] if row["cid"] == "BOS_MORDAK" else [row["cid"]]
                per_level[LEVELS[row["mapIndex"]]] += cids
    else:
        for level in LEVELS:
            per_level[level] = list(bosses)
    return per_level


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--content", default=os.path.join(here, "..", "content"))
    parser.add_argument("--kivet-cards", default=os.path.join(here, "..", "build", "ci", "tools", "kivet_cards",
                                                               "vexor_kivet_cards"),
                        help="the built card tool that writes the Kivet target database")
    args = parser.parse_args()
    content = os.path.abspath(args.content)
    out = Writer(content)
    write_kivet_targets(content, args.kivet_cards)
    # The scan scenes recognise the cards and the poster by this database.
    kivet_targets = {"name": "KivetTargets", "kind": "binary", "type": "ImageTargetDatabase", "file": KIVET_TARGETS}

    chars, from_game_data = load_characters(content)
    by_id = {c[0]: c for c in chars}
    robots = [c for c in chars if c[0].startswith("VXR_")]
    fighting_bosses = [c[0] for c in chars if c[0].startswith("BOS_") and c[0] != "BOS_MORDAK"]
    carded = [c for c in chars if not c[0].startswith("SPC_")]

    def texture(key, width, height):
        return {"name": key, "kind": "texture",
                "file": out.write(f"placeholders/textures/{key}.png", picture(key, width, height))}

    def template(key, template_name, form, cid=None, **extra):
        data = {"key": key, "form": form, "placeholder": True, "colour": "#%02x%02x%02x" % colour_of(key)}
        if cid:
            data["cid"] = cid
        data.update(extra)
        file = out.write(f"placeholders/templates/{key}.json", json.dumps(data, indent=2, sort_keys=True) + "\n")
        return {"name": key, "kind": "template", "template": template_name, "file": file}

    def race_model(key, file):
        return {"name": key, "kind": "template", "template": "Model", "file": file}
    # The city fighters' models and animators come from tools/make_city_models.py when it has written them.
    city_animators = [{"name": key, "kind": "data", "type": "AnimatorController", "file": f"animation/{file}"}
                      for key, file in [("CityRobotAnimator", "city_robot_animator.json"),
                                        ("CityCarAnimator", "city_car_animator.json"),
                                        ("CityEnemyAnimator", "city_enemy_animator.json")]]

    def city_model(cid, form):
        file = f"models/city/{cid}.json"
        if os.path.exists(os.path.join(content, file)):
            return {"name": cid, "kind": "template", "template": "Model", "file": file}
        return template(cid, "CharacterModel", form, cid)

    def audio(name):
        return {"name": name, "kind": "audio", "file": f"audio/{name}.wav"}

    def frame_keys(cid, poses):
        """The frame pictures of a character: "FRAME_<id>" always (the boss bar and the single-pose cards), and
        "FRAME_<id>_<n>" for each pose of a character with several."""
        keys = [f"FRAME_{cid}"]
        if poses > 1:
            keys += [f"FRAME_{cid}_{n}" for n in range(poses)]
        return keys

    def selection_frame(cid):
        return f"FRAME_{cid}_0" if by_id[cid][2] > 1 else f"FRAME_{cid}"

    frames = [texture(key, 64, 64) for c in carded for key in frame_keys(c[0], c[2])]
    details = [texture(f"DETAIL_{c[0]}", 128, 128) for c in carded]
    combiners = [texture(f"COMB_{c[0]}", 96, 64) for c in robots if c[1] == 2]
    powers = [texture(f"POWER_{c[0]}", 64, 96) for c in chars if c[0].startswith("CHR_")]
    # The menu's own artwork: milk glasses by energy, the deck's detail card and the leaderboard's row background.
    menu_art = [texture(f"SUSU_GELAS_{n}", 32, 40) for n in range(4)]
    menu_art += [texture("DECK_DETAIL_BG", 155, 86), texture("LEADERBOARD_ROW", 208, 12)]
    # The power-up cards' frames, normal and special.
    menu_art += [texture(f"POWERUP_{part}{kind}", 64, 64)
                 for part in ["SELECT", "BG", "NAME", "DETAIL"] for kind in ["", "_SPECIAL"]]
    import make_funzone  # noqa: E402 (it reads this module's helpers)
    funzone_art = make_funzone.write_all(out)
    poses = [template(f"{cid}_POSE", "PoseModel", "pose", cid) for cid in [c[0] for c in robots] + fighting_bosses]
    holo = template("Holo Console", "HoloConsole", "console")
    cars = [c for c in robots if c[3] > 0]

    message = {
        "showServerMessage": False, "messageDate": "2026-01-01", "hasImg": False,
        "serverInfoText": "", "serverInfoTextPos": [0, 0, 0], "serverInfoTextSize": [600, 300, 0],
        "serverInfoImgPos": [0, 0, 0], "serverInfoImgSize": [0, 0, 0],
    }
    server_message = out.write("placeholders/data/ServerMessageData.json", json.dumps(message, indent=2) + "\n")
    leaderboard_message = out.write("placeholders/data/LeaderboardMessageData.json", json.dumps(message, indent=2) + "\n")

    buildings = {
        "BossAltar": template("Boss Altar", "BossAltarBuilding", "building"),
        "MiniGameAltar": template("Mini Game Altar", "MiniGameAltarBuilding", "building"),
        "GymBuilding": template("Gym Building", "GymBuilding", "building"),
        "Spawn": template("Spawn Point", "SpawnPoint", "marker"),
    }
    arrows = [template(name, "GuideArrow", "arrow") for name in ["Arrow Boss", "Arrow Gym", "Arrow MiniGame"]]
    hotspot = template("Enemy Hotspot", "EnemyHotspot", "marker")

    per_level_bosses = load_level_bosses(content, fighting_bosses)
    boss_models = {cid: city_model(cid, "boss") for cid in fighting_bosses}
    enemy_models = [city_model(cid, "enemy") for cid in ENEMIES]
    level_groups = []
    # The city maps and their templates (tools/make_city_maps.py).
    import make_city_maps
    city_map_files, city_templates = make_city_maps.write(content)
    city_intro = {"name": "CityIntroTimeline", "kind": "data", "type": "Timeline",
                  "file": "animation/city_intro_timeline.json"}
    for level in LEVELS:
        map_file = city_map_files[level]
        assets = [{"name": f"{level}_MapData", "kind": "data", "type": "MapDataSO", "file": map_file}]
        assets += [buildings[k] for k in ["Spawn", "BossAltar", "MiniGameAltar"]] + city_templates + [city_intro]
        assets += city_animators
        assets += arrows + [hotspot, holo] + enemy_models
        bosses = per_level_bosses[level]
        assets += [boss_models[cid] for cid in bosses if cid in boss_models]
        assets += [f for f in frames if f["name"] in {f"FRAME_{cid}" for cid in bosses}]
        assets.append(audio(LEVEL_MUSIC[level]))
        assets += [audio(name) for name in CITY_SOUNDS]
        level_groups.append({"label": level, "assets": assets})

    colosseum_map = city_map_files["VexorMiniGame_Colloseum"]
    # The robot of the final battle's three-enemy mode, as the arena data names it.
    import make_final_battle
    final_enemy_mode_robot = make_final_battle.SETTINGS["enemyModeRobot"]

    game_data = ({"name": "GameData", "kind": "data", "type": "GameDataSO", "file": "data/game_data.json"}
                 if from_game_data else None)
    labels = [
        {"label": "MainMenu_Scene", "assets": ([game_data] if game_data else []) + [
            {"name": "ServerMessageData", "kind": "data", "type": "ServerMessageDataSO", "file": server_message},
            {"name": "LeaderboardMessageData", "kind": "data", "type": "ServerMessageDataSO",
             "file": leaderboard_message},
        ] + frames + details + combiners + menu_art + [audio("menu_theme")]},
        {"label": "Vexor3D_Pose", "assets": poses},
        {"label": "ScanKivets_Scene", "assets": [kivet_targets] + poses + powers + [audio("scan_theme")]},
        # The fun zone's masks, with their icons, face guide and capture button from tools/make_funzone.py.
        {"label": "FunZone_Scene", "assets": [template(f"{face}_MASK", "FaceMask", "mask", face) for face in FACES] +
                                             [{"name": key, "kind": "texture", "file": file}
                                              for key, file in funzone_art.items()] +
                                             [audio("funzone_theme")]},
        {"label": "ScanPoster_Scene", "assets": [kivet_targets, holo] +
                                                [p for p in poses if p["name"].startswith("VXR_")] +
                                                [audio("scan_theme")]},
    ] + level_groups + [
        # The karts, the city circuit and the countdown come from tools/make_city_race.py.
        {"label": "Vexor3D_RacingCar", "assets": [race_model(f"{c[0]}_CAR", f"racing/cars/{c[0]}_CAR.json")
                                                  for c in cars] +
                                                 [race_model(key, f"racing/cars/{key}.json") for key in RIVAL_CARS]},
        {"label": "VexorMiniGame_CityRace", "assets": [
            race_model("City Racing Track", "racing/city_racing_track.json"),
            {"name": "RaceCountdownTimeline", "kind": "data", "type": "Timeline",
             "file": "animation/race_countdown_timeline.json"},
            audio("race_theme"), audio("gym_cheer")]},
        {"label": "VexorMiniGame_Colloseum", "assets": [
            {"name": "VexorMiniGame_Colloseum_MapData", "kind": "data", "type": "MapDataSO", "file": colosseum_map},
            template("Arena Stage", "ArenaStage", "arena"), buildings["Spawn"], buildings["BossAltar"],
            buildings["MiniGameAltar"], hotspot, *city_templates, *city_animators, *arrows, *enemy_models,
            boss_models.get(FINAL_BOSS) or template(FINAL_BOSS, "CharacterModel", "boss", FINAL_BOSS),
            *[f for f in frames if f["name"] == f"FRAME_{FINAL_BOSS}"], audio("arena_theme"),
            *[audio(name) for name in CITY_SOUNDS]]},
        # The hill race: a car per robot, the course (tools/make_hill_race.py) and the pictures it draws.
        {"label": "VexorMiniGame_AcrobaticRace", "assets": [template(f"{c[0]}_HILL", "HillCarModel", "hill", c[0])
                                                            for c in cars] + [
            {"name": "HillRaceTrack", "kind": "data", "type": "HillTrackData", "file": "data/hill_race_track.json"},
            *[texture(key, 32, 32) for key in ("HILL_GROUND", "HILL_CAR_BODY", "HILL_WHEEL", "HILL_ROCK", "HILL_MILK",
                                               "HILL_FINISH", "HILL_BACKDROP", "HILL_CLOUD", "HILL_BALLOON")],
            audio("race_theme")]},
        # The final battle's arena, boss and normal enemies, with the arena data and animations written by
        # tools/make_final_battle.py. The three-enemy mode fights the city's enemies with their animator, with
        # its own robot whichever robot is selected.
        {"label": "VexorCoreGame_FinalBattle", "assets": [
            template("Arena Stage", "ArenaStage", "arena"),
            boss_models.get(FINAL_BOSS) or template(FINAL_BOSS, "CharacterModel", "boss", FINAL_BOSS),
            *enemy_models, *[a for a in city_animators if a["name"] == "CityEnemyAnimator"],
            city_model(final_enemy_mode_robot, "robot"),
            *[f for f in frames if f["name"] in {f"FRAME_{cid}" for cid in [FINAL_BOSS, *ENEMIES]}],
            audio("arena_theme"),
            {"name": "FinalBattleData", "kind": "data", "type": "FinalBattleData",
             "file": "data/final_battle_data.json"},
            *[{"name": name, "kind": "data", "type": "AnimatorController", "file": f"animation/{file}.json"}
              for name, file in (("FinalPlayerAnimator", "final_player_animator"),
                                 ("FinalBossAnimator", "final_boss_animator"),
                                 ("FinalIntroAnimator", "final_intro_animator"))]]},
        # The glider: its course (tools/make_glider_course.py), pictures, and the jet and crash sounds.
        {"label": "VexorMiniGame_Glider", "assets": [
            {"name": "GliderCourse", "kind": "data", "type": "GliderCourseData", "file": "data/glider_course.json"},
            *[texture(key, 32, 32) for key in ("GLIDER_PLANE", "GLIDER_PILLAR", "GLIDER_ITEM", "GLIDER_HILL")],
            audio("gym_tick"), audio("gym_end"), audio("race_theme")]},
        {"label": "Vexor_Frames", "assets": frames},
        # The dance gym's songs (tools/make_dance_songs.py), the gym sounds and the pose animator its robot dances
        # with; the loading scene loads them with the robot's pose.
        {"label": "BrivantaGym_VexorDance", "assets": [audio(f"dance_song_{i}") for i in range(5)] +
                                                      [audio(n) for n in ("gym_cheer", "gym_jingle")] + [
            {"name": "PoseModelAnimator", "kind": "data", "type": "AnimatorController",
             "file": "animation/pose_model_animator.json"}]},
        # The pump-up's sounds and the pose animator whose lifts score its points.
        {"label": "BrivantaGym_VexorPumpUp", "assets": [audio(n) for n in ("gym_tick", "gym_end", "gym_cheer",
                                                                           "gym_jingle")] + [
            {"name": "PoseModelAnimator", "kind": "data", "type": "AnimatorController",
             "file": "animation/pose_model_animator.json"}]},
        # The chain reaction's puzzle layouts (tools/make_chain_puzzles.py), its board and piece artwork and sounds.
        {"label": "BrivantaGym_VexorChainReaction", "assets": [
            {"name": "ChainPuzzles", "kind": "data", "type": "ChainPuzzleSet", "file": "data/chain_puzzles.json"}] +
            [texture(key, 100, 100) for key in ("CHAIN_NODE", "CHAIN_PIECE", "CHAIN_TRAY_SLOT", "CHAIN_START",
                                                "CHAIN_END", "CHAIN_PIECE_H", "CHAIN_PIECE_V", "CHAIN_PIECE_LU",
                                                "CHAIN_PIECE_LD", "CHAIN_PIECE_RU", "CHAIN_PIECE_RD")] +
            [texture("CHAIN_BOARD", 480, 380)] + [audio(n) for n in ("gym_tick", "gym_end", "gym_cheer")]},
        # Hand-written animation content and meshes (content/animation, content/meshes), checked by the build.
        {"label": "Vexor3D_Animation", "assets": [
            {"name": "PoseModelAnimator", "kind": "data", "type": "AnimatorController",
             "file": "animation/pose_model_animator.json"},
            {"name": "CityIntroTimeline", "kind": "data", "type": "Timeline",
             "file": "animation/city_intro_timeline.json"},
            {"name": "CrateMesh", "kind": "mesh", "file": "meshes/crate.obj"}]},
    ]
    # The groups a selected robot brings: its model, its pose, its frame picture and its large picture, each a
    # label of its own named like the one asset it holds.
    details_by_key = {d["name"]: d for d in details}
    frames_by_key = {f["name"]: f for f in frames}
    poses_by_key = {p["name"]: p for p in poses}
    for cid, _, _, _ in robots:
        labels.append({"label": cid, "assets": [city_model(cid, "robot")]})
        labels.append({"label": f"{cid}_POSE", "assets": [poses_by_key[f"{cid}_POSE"]]})
        labels.append({"label": selection_frame(cid), "assets": [frames_by_key[selection_frame(cid)]]})
        labels.append({"label": f"DETAIL_{cid}", "assets": [details_by_key[f"DETAIL_{cid}"]]})

    for label in labels:
        missing = [a["file"] for a in label["assets"] if not os.path.exists(os.path.join(content, a["file"]))]
        if missing:
            print(f"warning: {label['label']} refers to missing files: {', '.join(missing)}", file=sys.stderr)

    source = {
        "description": "The labelled asset groups of the content catalogue, built by `vexor content build`. "
                       "Generated by tools/make_placeholders.py; edit the generator, not this file.",
        "labels": labels,
    }
    out.write("catalogue.json", json.dumps(source, indent=2) + "\n")
    assets = sum(len(label["assets"]) for label in labels)
    print(f"{len(labels)} labels, {assets} assets; {out.written} files written, {out.kept} unchanged")


if __name__ == "__main__":
    main()
