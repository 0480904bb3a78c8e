#!/usr/bin/env python3
"""Writes the game's character content: content/data/game_data.json (the "GameData" asset: experience thresholds,
stat multipliers and every character record), content/data/boss_table.json (the nine altar bosses) and
content/data/large_robots.json (the robots framed with the wide camera orbit).

The three files come from the tables below so that names, series and ids agree. The collectible ids and their order
are read from content/data/kivet_order.json and never changed here. Run from anywhere:

    python3 tools/game_data/make_game_data.py
"""

import json
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
DATA = ROOT / "content" / "data"

# Character kinds. 1 robot (with a car form when it has car stats), 2 combined robot, 3 fighter outside the
# collection (plain enemies, race rivals, the final boss), 4 villain (its scan refills no energy), 5 human power-up
# character, 0 a scan record that is not a character of its own (the poster, the Kivet of a two-form villain).
ROBOT, COMBINED, OUTSIDER, VILLAIN, POWER_UP, SCAN_ONLY = 1, 2, 3, 4, 5, 0

# Experience needed to leave each level, indexed by level 0..10 (level 0 never occurs; results read the entry of
# level 10 for their progress bar). Multipliers: the per-level growth added in the level formula.
EXP_THRESHOLD = [100, 300, 500, 800, 1100, 1500, 2000, 2600, 3300, 4000, 5000]
PLAYER_MULTIPLIER = [0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9]
ENEMY_MULTIPLIER = [0, 0, 1, 2, 4, 5, 6, 8, 9, 10, 12]

# Robots: id, name, series, kind, pack poses, HP, ATK, DEF, SPD, car (top speed, acceleration, steering) or None,
# combination parts for combined robots, story.
ROBOTS = [
    ("VXR_UNIT_A", "Unit Alfa", 1, ROBOT, 2, 450, 35, 120, 14, None, None,
     "Robot latihan pertama dari markas Vexor. Ia tidak bisa berubah menjadi mobil, tapi selalu siap membantu teman."),
    ("VXR_UNIT_B", "Unit Beta", 1, ROBOT, 3, 420, 38, 100, 18, (42.0, 5.0, 1.5), None,
     "Saudara Unit Alfa yang bisa berubah menjadi mobil balap kecil. Gesit dan pantang menyerah."),
    ("VXR_BLAZE", "Blaze Runner", 1, ROBOT, 3, 400, 45, 80, 22, (44.5, 5.5, 1.3), None,
     "Mobil sport merah yang larinya secepat api. Blaze selalu paling depan saat kota dalam bahaya."),
    ("VXR_TORQUE", "Torque Hauler", 1, ROBOT, 1, 520, 40, 160, 12, (40.5, 4.5, 1.2), None,
     "Truk derek yang sangat kuat. Torque bisa menarik apa saja, bahkan robot musuh yang besar."),
    ("VXR_GALE", "Gale Striker", 1, ROBOT, 1, 380, 46, 70, 24, (44.0, 5.5, 1.5), None,
     "Mobil ringan yang melesat seperti angin kencang. Serangannya cepat dan tak terduga."),
    ("VXR_RIVET", "Rivet Ram", 1, ROBOT, 1, 500, 42, 150, 14, (41.0, 4.5, 1.25), None,
     "Mobil tangguh dengan bemper baja. Rivet suka menerobos pagar yang dipasang musuh."),
    ("VXR_SPARK", "Spark Dash", 1, ROBOT, 1, 360, 44, 60, 26, (43.0, 6.0, 1.6), None,
     "Mobil listrik mungil yang penuh semangat. Percikan listriknya membuat musuh terkejut."),
    ("VXR_BOULDER", "Boulder Guard", 1, ROBOT, 1, 650, 36, 260, 8, None, None,
     "Robot batu raksasa penjaga gerbang kota. Lambat, tapi hampir tidak bisa dirobohkan."),
    ("VXR_TIDAL", "Tidal Surge", 1, ROBOT, 1, 460, 40, 120, 18, (42.5, 5.0, 1.35), None,
     "Mobil amfibi yang bisa melaju di jalan maupun di air. Tidal tenang seperti ombak pagi."),
    ("VXR_NOVA", "Nova Gigas", 1, COMBINED, 1, 800, 60, 300, 16, None, ["VXR_BLAZE", "VXR_TORQUE", "VXR_GALE"],
     "Gabungan Blaze, Torque dan Gale. Saat ketiganya bersatu, lahirlah robot raksasa pelindung kota."),
    ("VXR_QUASAR", "Quasar Jet", 2, ROBOT, 1, 430, 48, 90, 22, (45.0, 5.5, 1.2), None,
     "Mobil jet dengan sayap lipat. Quasar senang berpatroli di jalan desa saat fajar."),
    ("VXR_HALO", "Halo Scout", 2, ROBOT, 1, 410, 44, 100, 20, (42.0, 5.0, 1.45), None,
     "Mobil pengintai dengan lampu sorot terang. Halo selalu tahu di mana musuh bersembunyi."),
    ("VXR_PISTON", "Piston Crusher", 2, ROBOT, 1, 560, 46, 180, 10, (40.0, 4.0, 1.1), None,
     "Traktor raksasa dengan lengan penghancur. Piston bekerja keras membantu para petani."),
    ("VXR_DYNAMO", "Dynamo Fort", 2, ROBOT, 1, 680, 40, 280, 8, None, None,
     "Robot benteng pembangkit listrik. Tubuhnya yang besar menyimpan energi untuk seluruh desa."),
    ("VXR_COMET", "Comet Racer", 2, ROBOT, 1, 440, 47, 110, 20, (43.5, 5.5, 1.4), None,
     "Mobil reli yang suka jalan berlumpur. Comet meninggalkan jejak debu seperti ekor komet."),
    ("VXR_VORTEX", "Vortex Kembar", 2, COMBINED, 1, 820, 64, 280, 18, None, ["VXR_QUASAR", "VXR_HALO"],
     "Gabungan Quasar dan Halo. Putaran sayapnya bisa membuat pusaran angin yang dahsyat."),
    ("VXR_ZEPHYR", "Zephyr Glide", 2, ROBOT, 1, 390, 50, 80, 25, (44.0, 6.0, 1.55), None,
     "Mobil ramping yang meluncur tanpa suara. Zephyr pandai menyelinap di balik barisan musuh."),
    ("VXR_TITAN", "Titan Benteng", 2, COMBINED, 1, 900, 66, 340, 12, None, ["VXR_PISTON", "VXR_DYNAMO", "VXR_COMET"],
     "Gabungan Piston, Dynamo dan Comet. Robot terkuat dari desa yang tak gentar menghadapi badai."),
    ("VXR_FLUX", "Flux Drifter", 2, ROBOT, 1, 420, 49, 90, 23, (43.0, 5.0, 1.6), None,
     "Mobil drift yang lincah di tikungan. Flux suka pamer putaran di jalan berbatu."),
    ("VXR_GEAR", "Gear Sentinel", 2, ROBOT, 1, 600, 42, 240, 10, None, None,
     "Robot penjaga yang penuh roda gigi. Gear bisa memperbaiki dirinya sendiri setelah bertarung."),
    ("VXR_ORBIT", "Orbit Lancer", 3, ROBOT, 1, 470, 52, 120, 20, (44.5, 5.5, 1.3), None,
     "Mobil penjelajah dengan tombak cahaya. Orbit datang dari pangkalan di balik awan nebula."),
    ("VXR_PULSE", "Pulse Rider", 3, ROBOT, 1, 440, 54, 100, 22, (43.5, 6.0, 1.5), None,
     "Mobil yang berdenyut cahaya biru. Setiap denyutnya memberi semangat pada teman satu tim."),
    ("VXR_RADAR", "Radar Watch", 3, ROBOT, 1, 560, 46, 220, 12, None, None,
     "Robot menara dengan antena tinggi. Radar bisa mendengar langkah musuh dari kejauhan."),
    ("VXR_SONIC", "Sonic Arrow", 3, ROBOT, 1, 400, 56, 80, 28, (45.0, 6.0, 1.15), None,
     "Mobil secepat suara yang meluncur lurus seperti anak panah."),
    ("VXR_TURBO", "Turbo Bison", 3, ROBOT, 1, 580, 50, 190, 14, (41.5, 4.5, 1.2), None,
     "Truk gurun bermesin turbo. Turbo menyeruduk bukit pasir tanpa ragu."),
    ("VXR_VOLT", "Volt Charger", 3, ROBOT, 1, 450, 55, 110, 21, (42.5, 5.5, 1.4), None,
     "Mobil bertenaga petir. Volt mengisi ulang energinya dari badai di padang batu."),
    ("VXR_WRENCH", "Wrench Kolosal", 3, ROBOT, 1, 720, 48, 300, 9, None, None,
     "Robot montir raksasa dengan kunci pas di kedua tangannya. Tak ada mesin yang tak bisa ia perbaiki."),
    ("VXR_ZENITH", "Zenith Agung", 3, COMBINED, 1, 950, 70, 360, 16, None, ["VXR_ORBIT", "VXR_PULSE", "VXR_SONIC"],
     "Gabungan Orbit, Pulse dan Sonic. Cahayanya menerangi langit malam di atas padang batu."),
    ("VXR_ECHO", "Echo Phantom", 3, ROBOT, 1, 520, 52, 200, 15, None, None,
     "Robot misterius yang bisa meniru suara apa saja. Echo membingungkan musuh dengan gemanya."),
]

# Villains and other BOS_ records: id, name, series, kind, pack poses, HP, ATK, DEF, SPD, EXP, scan value, story.
# BOS_MORDAK is the Kivet of the villain fought in two forms, BOS_MORDAK_A and BOS_MORDAK_B; the deck and the scan
# show it through BOS_MORDAK_A, so its own record is a scan record only.
VILLAINS = [
    ("BOS_KRAGG", "Kragg Besi", 1, VILLAIN, 2, 800, 30, 150, 12, 200, 250,
     "Robot preman bertangan palu dari gudang tua. Kragg ingin menguasai jalan-jalan kota."),
    ("BOS_VESPER", "Vesper Bayang", 1, VILLAIN, 1, 750, 34, 100, 18, 200, 250,
     "Penyusup licik yang bergerak dalam gelap. Vesper mencuri energi dari lampu-lampu kota."),
    ("BOS_GRIMHOLD", "Grimhold", 1, VILLAIN, 1, 950, 30, 420, 8, 220, 250,
     "Benteng berjalan yang menutup jalan raya. Perisainya sangat tebal."),
    ("BOS_SKARN", "Skarn Pasir", 2, VILLAIN, 1, 1200, 40, 200, 12, 300, 250,
     "Robot penggali yang merusak sawah dengan bor raksasanya."),
    ("BOS_MORDAK", "Mordak Vane", 3, SCAN_ONLY, 1, 0, 0, 0, 0, 0, 500,
     "Kivets Mordak Vane, penjahat yang bertarung dalam dua wujud."),
    ("BOS_MORDAK_A", "Mordak Vane", 3, VILLAIN, 1, 1200, 50, 300, 16, 450, 500,
     "Ilmuwan jahat yang menyatu dengan baju zirah robot. Mordak selalu datang bersama bayangannya."),
    ("BOS_MORDAK_B", "Bayangan Mordak", 3, VILLAIN, 1, 900, 46, 250, 20, 350, 0,
     "Wujud kedua Mordak Vane: bayangan baja yang menyerang bersama tuannya."),
    ("BOS_NYXA", "Nyxa Malam", 2, VILLAIN, 1, 1100, 44, 150, 20, 300, 250,
     "Pemburu malam bermata merah. Nyxa menyerang saat desa sedang tidur."),
    ("BOS_DRAVOK", "Dravok", 2, VILLAIN, 1, 1300, 42, 450, 12, 320, 250,
     "Panglima pasukan robot liar. Dravok memberi perintah dengan suara yang menggelegar."),
    ("BOS_ZULTH", "Zulth Batu", 3, VILLAIN, 1, 1600, 48, 500, 10, 400, 250,
     "Raksasa batu dari tebing padang gurun. Setiap langkahnya membuat tanah bergetar."),
    ("BOS_OBRAX", "Obrax Magma", 3, VILLAIN, 1, 1700, 52, 450, 12, 420, 250,
     "Robot lava dari kawah gunung. Tubuhnya panas membara."),
    ("BOS_QUELL", "Ratu Quell", 3, VILLAIN, 1, 2000, 56, 500, 16, 500, 300,
     "Pemimpin para penjahat dari balik nebula. Ratu Quell menunggu saat yang tepat untuk menyerang."),
]

# Human power-up characters: id, name, series, pack poses, HP, ATK, DEF, SPD, effect, scan value, story. The effect
# is ("RAND", n) for the any-robot power-ups of series n + 1, else (stat, percentage) pairs; an attack bonus comes
# first because the city game reads it from the first pair only.
HUMANS = [
    ("CHR_UNIT_A", "Kru Origin", 1, 1, 120, 12, 30, 10, [("RAND", 0)], 200,
     "Tim mekanik markas Origin. Mereka bisa mendampingi Vexor mana saja dari seri Origin."),
    ("CHR_UNIT_B", "Kru Stridon", 2, 1, 120, 12, 30, 10, [("RAND", 1)], 200,
     "Tim mekanik markas Stridon. Mereka bisa mendampingi Vexor mana saja dari seri Stridon."),
    ("CHR_UNIT_C", "Kru Nebula", 3, 1, 120, 12, 30, 10, [("RAND", 2)], 200,
     "Tim mekanik markas Nebula. Mereka bisa mendampingi Vexor mana saja dari seri Nebula."),
    ("CHR_SARI", "Sari", 1, 3, 100, 15, 20, 12, [("ATK", 10)], 150,
     "Pilot muda yang jago mengatur siasat. Sari membuat serangan Vexor lebih tajam."),
    ("CHR_BIMO", "Bimo", 1, 1, 140, 10, 40, 8, [("DEF", 10)], 150,
     "Montir bertubuh besar yang selalu membawa kotak perkakas. Bimo memperkuat pelindung Vexor."),
    ("CHR_LARAS", "Laras", 1, 1, 110, 8, 25, 10, [("HP", 15)], 150,
     "Dokter robot yang ramah. Laras menjaga Vexor tetap sehat di medan laga."),
    ("CHR_DIKA", "Dika", 1, 1, 100, 14, 25, 14, [("ATK", 10), ("DEF", 5)], 150,
     "Anak sekolah yang pemberani. Dika rajin berlatih bela diri setiap sore."),
    ("CHR_NADIA", "Nadia", 2, 1, 120, 10, 25, 10, [("HP", 20)], 150,
     "Ahli energi dari desa. Nadia meracik bahan bakar terbaik untuk Vexor."),
    ("CHR_RAKA", "Raka", 2, 1, 100, 16, 20, 15, [("ATK", 15)], 150,
     "Pembalap desa yang tidak kenal takut. Raka mengajari Vexor menyerang dengan cepat."),
    ("CHR_TARA", "Tara", 2, 1, 130, 9, 35, 9, [("DEF", 15), ("HP", 5)], 150,
     "Penjaga kebun yang sabar. Tara tahu cara bertahan dari serangan apa pun."),
    ("CHR_YUDA", "Yuda", 2, 1, 130, 14, 25, 13, [("ATK", 10), ("HP", 10)], 150,
     "Pemain sepak bola yang kuat. Yuda selalu bersemangat sampai peluit akhir."),
    ("CHR_WULAN", "Wulan", 3, 1, 130, 10, 45, 10, [("DEF", 20)], 150,
     "Penjelajah gurun yang tangguh. Wulan membuat perisai dari batu langka."),
    ("CHR_ARGA", "Arga", 3, 1, 110, 18, 20, 14, [("ATK", 20)], 150,
     "Pendaki tebing yang berani. Arga melatih Vexor memukul sekeras batu karang."),
    ("CHR_MEGA", "Mega", 3, 1, 140, 9, 30, 10, [("HP", 25)], 150,
     "Ilmuwan cilik yang suka meneliti bintang. Mega menemukan cara menambah daya tahan Vexor."),
    ("CHR_PUTRI", "Putri", 3, 1, 120, 15, 35, 12, [("ATK", 15), ("DEF", 10)], 150,
     "Kapten tim penyelamat. Putri selalu tenang walau musuh datang bertubi-tubi."),
    ("CHR_GILANG", "Gilang", 3, 1, 130, 18, 35, 13, [("ATK", 20), ("DEF", 10)], 150,
     "Pahlawan dari padang batu. Gilang mengenal semua rahasia para Vexor."),
]

# Records outside the collection: id, name, series, kind, HP, ATK, DEF, SPD, EXP, scan value, story. The city levels
# name their common enemy (ENY_SCRAPPER, ENY_HUSK, ENY_CRAWLER); ENY_UNIT_A and ENY_UNIT_B own the rival karts
# ("ENY_UNIT_A_CAR", "ENY_UNIT_B_CAR"); BOS_APEX is the final boss; "SPC_POSTER" is reported by the poster scan.
OTHERS = [
    ("BOS_APEX", "Raja Apex", 3, OUTSIDER, 1800, 60, 600, 14, 800, 0,
     "Penguasa terakhir dari pusat nebula. Perisainya hanya bisa ditembus oleh Vexor terkuat."),
    ("ENY_SCRAPPER", "Drone Rongsok", 1, OUTSIDER, 120, 20, 40, 10, 10, 0,
     "Drone kecil dari barang rongsokan yang disuruh Kragg mengacau kota."),
    ("ENY_HUSK", "Robot Jerami", 2, OUTSIDER, 160, 24, 120, 9, 15, 0,
     "Robot jerami yang berkeliaran di sawah atas perintah Dravok."),
    ("ENY_CRAWLER", "Kalajengking Baja", 3, OUTSIDER, 200, 28, 200, 12, 20, 0,
     "Robot kalajengking yang bersembunyi di balik batu gurun."),
    ("ENY_UNIT_A", "Pembalap Merah", 1, OUTSIDER, 150, 20, 50, 15, 10, 0,
     "Pembalap saingan bermobil merah yang selalu ingin menang di sirkuit kota."),
    ("ENY_UNIT_B", "Pembalap Biru", 1, OUTSIDER, 150, 20, 50, 15, 10, 0,
     "Pembalap saingan bermobil biru yang jago menyalip di tikungan."),
    ("SPC_POSTER", "Poster Vexor", 1, SCAN_ONLY, 0, 0, 0, 0, 0, 1000,
     "Poster promosi Vexor. Pindai poster ini untuk mendapatkan skor tambahan."),
]

# Boss altars: (map index, boss area) -> boss id. BOS_MORDAK stands at map 2, area 1; BOS_QUELL waits at no altar.
BOSS_TABLE = [
    (0, 0, "BOS_KRAGG"), (0, 1, "BOS_VESPER"), (0, 2, "BOS_GRIMHOLD"),
    (1, 0, "BOS_SKARN"), (1, 1, "BOS_NYXA"), (1, 2, "BOS_DRAVOK"),
    (2, 0, "BOS_ZULTH"), (2, 1, "BOS_MORDAK"), (2, 2, "BOS_OBRAX"),
]

LARGE_ROBOTS = [
    "VXR_TORQUE", "VXR_BOULDER", "VXR_NOVA", "VXR_PISTON", "VXR_DYNAMO", "VXR_VORTEX",
    "VXR_TITAN", "VXR_GEAR", "VXR_RADAR", "VXR_TURBO", "VXR_WRENCH", "VXR_ZENITH",
]

ROBOT_SCAN_VALUE = {ROBOT: 150, COMBINED: 400}
STARTER_SCAN_VALUE = 100


def record(nid, cid, name, origin, kind, poses, scan, hp, atk, defence, spd, exp, car, func, story):
    speed, acc, steer = car if car else (0.0, 0.0, 0.0)
    return {
        "charNID": nid, "charCID": cid, "charName": name, "charOrigin": origin, "charType": kind,
        "charPackagePose": poses, "charScanVal": scan, "charHP": hp, "charATK": atk, "charDEF": defence,
        "charSPD": spd, "charEXP": exp, "charR_SPD": speed, "charR_ACC": acc, "charR_STR": steer,
        "charFUNC": func, "charStory": story,
    }


def power_up_code(effect):
    return "_".join(["PWR"] + [f"{key}_{value}" for key, value in effect])


def build_characters(order):
    starters = set(order["robots"][: order["starters"]])
    robots = []
    for nid, row in enumerate(ROBOTS, start=101):
        cid, name, origin, kind, poses, hp, atk, defence, spd, car, parts, story = row
        scan = STARTER_SCAN_VALUE if cid in starters else ROBOT_SCAN_VALUE[kind]
        func = "_".join(["INT"] + parts) if parts else ""
        robots.append(record(nid, cid, name, origin, kind, poses, scan, hp, atk, defence, spd, 0, car, func, story))
    villains = [
        record(nid, cid, name, origin, kind, poses, scan, hp, atk, defence, spd, exp, None, "", story)
        for nid, (cid, name, origin, kind, poses, hp, atk, defence, spd, exp, scan, story) in enumerate(VILLAINS, 201)
    ]
    humans = [
        record(nid, cid, name, origin, POWER_UP, poses, scan, hp, atk, defence, spd, 0, None, power_up_code(effect),
               story)
        for nid, (cid, name, origin, poses, hp, atk, defence, spd, effect, scan, story) in enumerate(HUMANS, 301)
    ]
    others = [
        record(nid, cid, name, origin, kind, 1, scan, hp, atk, defence, spd, exp, None, "", story)
        for nid, (cid, name, origin, kind, hp, atk, defence, spd, exp, scan, story) in enumerate(OTHERS, 401)
    ]
    table = robots + villains + humans + others

    # The table follows the fixed collectible order; the two Mordak forms sit right after its Kivet record.
    ids = [c["charCID"] for c in table]
    collectibles = order["robots"] + order["bosses"] + order["humans"]
    if [i for i in ids if i in collectibles] != collectibles:
        sys.exit("the character rows do not follow content/data/kivet_order.json")
    if len(set(ids)) != len(ids):
        sys.exit("a character id appears twice")
    return table


def compact(text):
    """Puts arrays of plain values on one line, and flat objects too when the line stays within 120 columns."""
    text = re.sub(r"\[\s+([^\[\]{}]*?)\s+\]", lambda m: "[" + re.sub(r"\s*\n\s*", " ", m.group(1)) + "]", text)

    def flat_object(match):
        line = match.group(1) + "{" + re.sub(r"\s*\n\s*", " ", match.group(2)) + "}"
        return line if len(line) + 1 <= 120 else match.group(0)

    return re.sub(r"^( *)\{\s+([^\[\]{}]*?)\s+\}", flat_object, text, flags=re.M)


def write(path, doc):
    path.write_text(compact(json.dumps(doc, indent=2, ensure_ascii=False)) + "\n", encoding="utf-8")
    print(f"wrote {path.relative_to(ROOT)}")


def main():
    order = json.loads((DATA / "kivet_order.json").read_text(encoding="utf-8"))
    table = build_characters(order)
    by_id = {c["charCID"]: c for c in table}

    write(DATA / "game_data.json", {
        "description": "The GameData asset: experience needed to leave each level (levels 0 to 10), the per-level "
                       "stat growth of the player and of the enemies, and every character record. Generated by "
                       "tools/game_data/make_game_data.py.",
        "expTreshold": EXP_THRESHOLD,
        "playerStatMultiplier": PLAYER_MULTIPLIER,
        "enemyStatMultiplier": ENEMY_MULTIPLIER,
        "characterDatas": table,
    })

    def display_name(cid):
        shown = by_id.get(cid + "_A", by_id[cid]) if by_id[cid]["charType"] == SCAN_ONLY else by_id[cid]
        return shown["charName"]

    write(DATA / "boss_table.json", {
        "description": "The boss of each altar: map index 0-2 (City, Countryside, RockyTerrain), boss area 0-2 (the "
                       "map's boss-star slot). Generated by tools/game_data/make_game_data.py.",
        "bosses": [{"mapIndex": m, "bossArea": a, "cid": cid, "name": display_name(cid)} for m, a, cid in BOSS_TABLE],
    })

    write(DATA / "large_robots.json", {
        "description": "Robots framed with the wide follow-camera orbit in the city. Generated by "
                       "tools/game_data/make_game_data.py.",
        "largeRobots": LARGE_ROBOTS,
    })


if __name__ == "__main__":
    main()
