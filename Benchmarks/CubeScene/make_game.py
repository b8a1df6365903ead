#!/usr/bin/env python3
"""Writes the cube-scene game for the game builder:
make_game.py <cubes> <true|false> <game.json> [<quality level>].

The scene is the one cube-scene-raw draws: <cubes> unit cubes in a square grid 1.5 apart, all
turned the same way, a camera that sees the whole grid, one directional light, flat ambient
light, and a 64 x 64 checker texture (written beside the game as checker.png) on the built-in
diffuse shader. The second argument is the game's dynamic batching setting; the fourth the name
of the default quality level the game starts on ("Fastest" to "Fantastic", "Fast" when left
out), or "default" for a game without a "quality" entry (the player's own default)."""
import json
import math
import os
import struct
import sys
import zlib


def write_checker(path):
    rows = b""
    for y in range(64):
        row = bytearray(b"\0")  # no filter
        for x in range(64):
            light = ((x // 8) + (y // 8)) % 2 == 0
            row += bytes((230, 200, 120, 255) if light else (60, 90, 160, 255))
        rows += bytes(row)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", 64, 64, 8, 6, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(rows)))
        out.write(chunk(b"IEND", b""))


def main():
    levels = ("Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic", "default")
    if len(sys.argv) not in (4, 5) or (len(sys.argv) == 5 and sys.argv[4] not in levels) or sys.argv[2] not in ("true", "false") or not sys.argv[1].isdigit() or int(sys.argv[1]) < 1:
        sys.exit("usage: make_game.py <cubes above 0> <true|false> <game.json> [%s]" % "|".join(levels))
    cubes, batching, path = int(sys.argv[1]), sys.argv[2] == "true", sys.argv[3]
    quality = sys.argv[4] if len(sys.argv) == 5 else "Fast"
    write_checker(os.path.join(os.path.dirname(os.path.abspath(path)), "checker.png"))
    side = math.ceil(math.sqrt(cubes))
    spacing = 1.5
    distance = side * spacing * 0.5 / math.tan(math.radians(30)) + 2.0
    objects = [
        {"name": "Camera", "tag": "MainCamera", "components": [
            {"type": "Transform", "position": [0, 0, -distance]},
            {"type": "Camera", "clearFlags": "solidColor", "backgroundColor": [0.05, 0.05, 0.1, 1]}]},
        {"name": "Sun", "components": [
            {"type": "Transform", "rotation": [0.40822, -0.23457, 0.10938, 0.87543]},
            {"type": "Light", "lightType": "directional", "color": [1, 0.95, 0.8, 1], "intensity": 1}]},
    ]
    for cube in range(cubes):
        x = (cube % side - (side - 1) * 0.5) * spacing
        y = (cube // side - (side - 1) * 0.5) * spacing
        objects.append({"name": "Cube%d" % cube, "components": [
            {"type": "Transform", "position": [x, y, 0], "rotation": [0.2798, 0.3647, 0.1159, 0.8806]},
            {"type": "MeshFilter", "mesh": "Cube"},
            {"type": "MeshRenderer", "materials": ["Materials/Checker"]}]})
    game = {
        "companyName": "Kavri Benchmarks",
        "productName": "Cubes",
        "settings": {"defaultScreenWidth": 640, "defaultScreenHeight": 480, "defaultIsFullScreen": False,
                     "displayResolutionDialog": 0, "runInBackground": True,
                     "enableDynamicBatching": batching},
        "textures": [{"file": "checker.png", "path": "Art/Checker", "mipmaps": False}],
        "materials": [{"path": "Materials/Checker", "shader": "Kavri/Diffuse",
                       "colors": {"_Color": [1, 1, 1, 1]}, "textures": {"_MainTex": {"texture": "Art/Checker"}}}],
        "scenes": [{"name": "Main",
                    "renderSettings": {"ambientMode": "flat", "ambientSkyColor": [0.2, 0.2, 0.2, 1]},
                    "objects": objects}],
    }
    if quality != "default":
        game["quality"] = {"current": quality}
    with open(path, "w") as out:
        json.dump(game, out)


if __name__ == "__main__":
    main()
