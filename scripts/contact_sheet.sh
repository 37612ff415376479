#!/usr/bin/env bash
# Draws docs/levels.png: one shot of every level of the build list at the moment that tells
# what it is about, played by the bot in a window on a virtual display (fixed steps, so the
# same frames every time), laid out in a grid with each level's number and name. Each run
# starts from a store in which the levels before it are passed, so that its display shows
# the level's own number.
# Usage: scripts/contact_sheet.sh [BUILD]
set -euo pipefail
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
game="$build/src/hooprunner"
sheet="$build/tools/hr_contact_sheet"
export SDL_AUDIODRIVER=dummy
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# level  frame  name (the frame counts from the program's start; the bot starts the run at
# about frame 110)
shots="
1  540  Over the Bridge
2  820  The Hoop Bridge
3  760  River Beam
4  680  Rolling Hills
5  910  Dune Crossing
6  1400 Lagoon Beams
7  1150 Crossroads
8  500  Snow Slalom
9  600  Candy Rush
10 600  Dusk Gauntlet
11 1175 Volcano Pass
12 1840 Grand Tour
"
levels=$(python3 -c "import json,sys; print(len(json.load(open(sys.argv[1]))['scenes']) - 1)" \
  "$root/assets/build.json")
args=()
while read -r level frame name; do
  [ -n "$level" ] || continue
  [ "$level" -le "$levels" ] || continue
  shot="$tmp/level_$level.png"
  mkdir -p "$tmp/data-$level"
  # The key-value store's own layout (engine/storage/sqlite_key_value_store.cpp).
  python3 - "$tmp/data-$level/prefs.sqlite3" "$level" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
level = int(sys.argv[2])
db.execute("CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID")
db.execute("PRAGMA user_version = 1")
values = {"globalSettingsInitialized": 1, "soundOn": 1, "vibrationOn": 1,
          "totalLevelsPassed": level - 1, "currentLevel": level - 1}
values.update({"Level_%d" % i: 1 for i in range(1, level)})
db.executemany("INSERT INTO kv (key, value) VALUES (?, ?)", values.items())
db.commit()
PY
  # After every third level passed the rate-us popup comes up over the main menu; a tap on
  # its "Later" lets the bot start the run.
  later=()
  if [ "$level" -gt 1 ] && [ $(((level - 1) % 3)) -eq 0 ]; then
    echo '{"events": [{"after": "MainMenu", "frame": 20, "tap": [0.5, 0.34]}]}' >"$tmp/later.json"
    later=(--input-script "$tmp/later.json")
  fi
  xvfb-run -a -s "-screen 0 1280x1024x24" "$game" --log-level warning --fixed-step \
    --data-dir "$tmp/data-$level" --assets "$root/assets" --level "$level" \
    --autoplay "$level" --frames "$frame" --screenshot "$shot" --at-frame "$frame" "${later[@]}"
  args+=("$shot=$level  $name")
done <<<"$shots"
[ "${#args[@]}" -eq "$levels" ] || {
  echo "contact sheet: $levels levels in the build list but ${#args[@]} shots: list each in $0" >&2
  exit 1
}
"$sheet" --out "$root/docs/levels.png" --columns 4 --tile-width 270 "${args[@]}"
echo "contact sheet: $root/docs/levels.png"
