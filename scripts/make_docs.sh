#!/usr/bin/env bash
# Draws the pictures of docs/ again: the GL tests that check them (run with HR_DOCS_DIR,
# which makes them write their frames), the picture-only DocsPicture tests, and the game's
# own screenshots. Drawn by Mesa: off screen, and the levels' looks in a window under a
# virtual X display (xvfb-run), as a player sees them, banner included.
# Usage: scripts/make_docs.sh [BUILD]
set -euo pipefail
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
docs="$root/docs"
export HR_DOCS_DIR="$docs"
export HR_ASSETS="$root/assets"
export SDL_AUDIODRIVER=dummy
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

for t in "$build"/tests/test_*; do
  [ -x "$t" ] || continue
  # Only the programs that have picture tests print anything beyond "0 tests".
  "$t" --gtest_filter='DocsPicture*:Gl*:-DocsPictureFitFat*' --gtest_brief=1 >"$tmp/out.txt" 2>&1 || {
    cat "$tmp/out.txt"
    echo "make docs: $(basename "$t") failed" >&2
    exit 1
  }
done

# The fit-and-fat bodies and the reaching arm, drawn under the virtual display like the game.
xvfb-run -a -s "-screen 0 1280x1024x24" "$build/tests/test_game_player" \
  --gtest_filter='DocsPictureFitFat*' --gtest_brief=1 >"$tmp/out.txt" 2>&1 || {
  cat "$tmp/out.txt"
  echo "make docs: the fit-and-fat pictures failed" >&2
  exit 1
}
game="$build/src/hooprunner"
# HR_DOCS_JOBS shots are taken at a time (1 unless set): each is a process of its own with
# its own data directory, so the pictures do not depend on it.
jobs_max=${HR_DOCS_JOBS:-1}
run() {
  while [ "$(jobs -rp | wc -l)" -ge "$jobs_max" ]; do sleep 0.2; done
  ("$@" || echo "$*" >>"$tmp/failed") &
}
shot() {  # shot FILE FRAME [options...]: one frame of the game, fresh progress
  local file=$1 frame=$2
  shift 2
  "$game" --log-level warning --data-dir "$tmp/data-$file" --frames "$frame" \
    --screenshot "$docs/$file" --at-frame "$frame" "$@"
}
window() {  # window FILE FRAME [options...]: the same in a window on a virtual display
  local file=$1 frame=$2
  shift 2
  # Fixed 1/60 s steps, as headless: frame N is the same moment however slow the machine.
  xvfb-run -a -s "-screen 0 1280x1024x24" "$game" --log-level warning --fixed-step \
    --data-dir "$tmp/data-$file" --frames "$frame" --screenshot "$docs/$file" \
    --at-frame "$frame" "$@"
}
echo '{"events": [{"frame": 90, "tap": [0.125, 0.919]}]}' >"$tmp/gear.json"
echo '{"events": [{"frame": 150, "tap": [0.5, 0.4]}]}' >"$tmp/start.json"
run shot menus_loading.png 30 --headless
run shot menus_main_settings.png 120 --headless --input-script "$tmp/gear.json"
run shot menus_level_waiting.png 120 --headless
for k in 1 2 3; do
  run window "look_level${k}_start.png" 140 --level "$k"
  run window "look_level${k}_run.png" 400 --level "$k" --input-script "$tmp/start.json"
done
echo '{"events": [{"frame": 420, "tap": [0.5, 0.45]}]}' >"$tmp/run.json"
xshot() {  # xshot FILE FRAME [options...]: a headless frame drawn under a virtual display
  local file=$1 frame=$2
  shift 2
  xvfb-run -a -s "-screen 0 1280x1024x24" "$game" --headless --log-level warning \
    --data-dir "$tmp/data-$file" --frames "$frame" --screenshot "$docs/$file" \
    --at-frame "$frame" --input-script "$tmp/run.json" "$@"
}
# sshot FILE FRAME SCRIPT [options...]: the same with an input script of its own.
sshot() {
  local file=$1 frame=$2 script=$3
  shift 3
  xvfb-run -a -s "-screen 0 1280x1024x24" "$game" --headless --log-level warning \
    --data-dir "$tmp/data-$file" --frames "$frame" --screenshot "$docs/$file" \
    --at-frame "$frame" --input-script "$script" "$@"
}
echo '{"events": [{"frame": 420, "tap": [0.5, 0.4]}]}' >"$tmp/alone.json"
python3 - "$tmp" <<'PY'
import json, sys
tmp = sys.argv[1]
# A finger down at the middle on frame 180, moved a step a frame to the right edge and held.
fall = [{"frame": 150, "tap": [0.5, 0.4]}, {"frame": 180, "down": [0.5, 0.3]}] + [
    {"frame": 180 + i, "move": [round(0.5 + 0.45 * i / 40, 4), 0.3]} for i in range(1, 41)]
json.dump({"events": fall}, open(tmp + "/fall.json", "w"))
# The careful run: a third of the screen to the left before level 1's first wall, held, and
# back once past it.
careful = [{"frame": 420, "tap": [0.5, 0.4]}, {"frame": 650, "down": [0.5, 0.3]}]
careful += [{"frame": 650 + i, "move": [round(0.5 - i / 30, 4), 0.3]} for i in range(1, 11)]
careful += [{"frame": 760 + i, "move": [round(0.5 - (10 - i) / 30, 4), 0.3]} for i in range(1, 11)]
careful += [{"frame": 771, "up": [0.5, 0.3]}]
json.dump({"events": careful}, open(tmp + "/careful.json", "w"))
# Level 1's dance stage: a swipe across the dancers as the character reaches them.
dance = [{"frame": 420, "tap": [0.5, 0.4]},
         {"frame": 2650, "drag": {"from": [0.01, 0.6], "to": [0.75, 0.63], "frames": 40}}]
json.dump({"events": dance}, open(tmp + "/dance.json", "w"))
PY
run sshot character_waiting.png 140 "$tmp/start.json" --level 1
run sshot character_run.png 1010 "$tmp/start.json" --level 1
run sshot character_fall.png 600 "$tmp/fall.json" --level 1
run sshot character_restart.png 800 "$tmp/fall.json" --level 1
run sshot obstacles_track.png 930 "$tmp/alone.json" --level 1
run sshot obstacles_diamonds.png 700 "$tmp/careful.json" --level 1
run sshot fever_hoop.png 1420 "$tmp/careful.json" --level 1
run sshot finish_dance_collecting.png 2700 "$tmp/dance.json" --level 1
# A block stack smashed in fever: a copy of the assets whose level 1 enters fever at 2
# hoops and has its block stack 24 m along the middle of the road.
cp -r "$root/assets" "$tmp/assets"
python3 - "$tmp/assets/scenes/level_1.json" <<'PY'
import json, sys
path = sys.argv[1]
level = json.load(open(path))
changed = set()
def walk(objects):
    for o in objects:
        if o.get("name") == "BlockStack_1":
            for c in o.get("components", []):
                if c["type"] == "PathPlacement":
                    c["fields"].update({"_distance": 24, "_offset": 0})
                    changed.add("block stack")
        for override in o.get("overrides", []):
            if override.get("component") == "PlayerFeverMode":
                override["fields"]["_feverModeHoopsCount"] = 2
                changed.add("fever count")
        walk(o.get("children", []))
walk(level["objects"])
missing = {"block stack", "fever count"} - changed
if missing:
    sys.exit("make docs: level 1 has no " + " and no ".join(sorted(missing)) + " to change")
json.dump(level, open(path, "w"))
PY
run sshot fever_smash.png 590 "$tmp/alone.json" --level 1 --assets "$tmp/assets"
run xshot track_borders_curve.png 1560 --level 1
run xshot track_balance.png 850 --level 1
run xshot track_shortcut.png 1135 --level 2
run xshot fitfat_level3.png 1000 --level 3
# Level 1's rotating swing, a drag to the right just after the grab.
echo '{"events": [{"frame": 420, "tap": [0.5, 0.45]}, {"frame": 2130, "drag": {"from": [0.5, 0.3], "to": [0.75, 0.3], "frames": 8}}]}' >"$tmp/swing.json"
run xshot swing_rotating.png 2175 --level 1 --input-script "$tmp/swing.json"
# Level 2's swing chain mid-swing over its pool.
run xshot swing_chain.png 1645 --level 2
# Level 2's collector gate as its triggers take their chunks, then as its doors open.
run xshot swing_collector.png 690 --level 2
run xshot swing_collector_open.png 738 --level 2
# Level 3's gate with a box: the first chunk's hoops on their way into it.
run xshot swing_collector_box.png 610 --level 3
# Level 2's platform finish as the character reaches the risen platforms, and the
# end-of-level menu after it, its meters filled.
run xshot finish_platforms.png 2532 --level 2
run xshot finish_end_level_menu.png 2690 --level 2
# The shop with its preview: the cash filled (debug mode's C key), the shop opened again so
# that its unlock button sees the cash, then three random unlocks.
cat >"$tmp/shop.json" <<'EOF'
{"events": [{"after": "MainMenu", "frame": 10, "tap": [0.815, 0.919]},
  {"after": "ShopMenu", "frame": 20, "key": "C"}, {"after": "ShopMenu", "frame": 40, "tap": [0.1157, 0.9245]},
  {"after": "MainMenu", "frame": 100, "tap": [0.815, 0.919]},
  {"after": "ShopMenu", "frame": 120, "tap": [0.2685, 0.0833]},
  {"after": "ShopMenu", "frame": 160, "tap": [0.2685, 0.0833]},
  {"after": "ShopMenu", "frame": 200, "tap": [0.2685, 0.0833]}]}
EOF
run xvfb-run -a -s "-screen 0 1280x1024x24" "$game" --headless --log-level warning --debug \
  --data-dir "$tmp/data-shop" --frames 536 --screenshot "$docs/shop.png" --at-frame 536 \
  --input-script "$tmp/shop.json" --level 1
wait
if [ -s "$tmp/failed" ]; then
  echo "make docs: these screenshots failed:" >&2
  cat "$tmp/failed" >&2
  exit 1
fi
echo "make docs: pictures written to $docs"
