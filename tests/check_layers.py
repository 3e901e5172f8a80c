#!/usr/bin/env python3
"""Fails when a source file includes a layer above its own, or the engine's facade outside the
layers that drive the engine.

Layers, lowest first (a file may include its own layer and any below it):
  core, audio, platform  <  playback  <  titles, stations, spectrum  <  ui, shell  <  app
The engine's facade (audio/bass.h) belongs to audio, playback and spectrum only.

Includes that break these rules today are listed, one per line, in layering_exceptions.txt as
"FILE -> LAYER" (or "FILE -> audio/bass.h"). A listed include that is gone makes the check fail
too, so the list only ever shrinks.
"""
import os
import re
import sys

RANK = {"core": 0, "audio": 0, "platform": 0, "playback": 1, "titles": 2, "stations": 2, "spectrum": 2,
        "ui": 3, "shell": 3, "app": 4}
ENGINE = "audio/bass.h"
ENGINE_USERS = {"audio", "playback", "spectrum"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/([^"]+)"', re.M)


def found(src):
    out = set()
    for folder, _, files in os.walk(src):
        for name in files:
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, os.path.dirname(src))
            parts = rel.split(os.sep)
            if len(parts) < 3 or parts[1] not in RANK:
                continue
            layer = parts[1]
            with open(path, encoding="utf-8") as f:
                text = f.read()
            for m in INCLUDE.finditer(text):
                target, header = m.group(1), m.group(1) + "/" + m.group(2)
                if target in RANK and RANK[target] > RANK[layer]:
                    out.add(f"{rel} -> {target}")
                if header == ENGINE and layer not in ENGINE_USERS:
                    out.add(f"{rel} -> {ENGINE}")
    return out


def main():
    src = os.path.abspath(sys.argv[1])
    listed_file = sys.argv[2]
    with open(listed_file, encoding="utf-8") as f:
        listed = {l.strip() for l in f if l.strip() and not l.startswith("#")}
    now = found(src)
    new = sorted(now - listed)
    gone = sorted(listed - now)
    for line in new:
        print(f"layering: {line} (a lower layer may not include a higher one)")
    for line in gone:
        print(f"layering: {line} is listed as an exception but no longer happens: "
              f"remove it from {os.path.basename(listed_file)}")
    if new or gone:
        return 1
    print(f"layering: {len(now)} known exceptions, no new ones")
    return 0


if __name__ == "__main__":
    sys.exit(main())
