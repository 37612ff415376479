#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Plays levels headless with the bot in two builds of the program and compares their event
# logs line for line: a change meant to make the game faster, not different, must leave them
# the same. The wall-clock "t" of each line and the build line are left out.
#
#   scripts/compare_event_logs.sh BEFORE AFTER [LEVEL...]      (default levels: 1 5)
#   RUNS=4 scripts/compare_event_logs.sh BEFORE AFTER 12
#
# BEFORE and AFTER are hooprunner programs (for instance one built from main in another
# folder and build/src/hooprunner). With RUNS=N each plays every level N times at once: a
# level whose run is not the same from one run to the next even in BEFORE (it says so) then
# passes when every log AFTER wrote is one that BEFORE wrote too. Exits 1 and prints the
# first differences when a log differs.
set -euo pipefail

if [[ $# -lt 2 ]]; then
  echo "usage: $0 BEFORE AFTER [LEVEL...]" >&2
  exit 2
fi
before=$1
after=$2
shift 2
levels=("$@")
[[ ${#levels[@]} -gt 0 ]] || levels=(1 5)

root=$(cd "$(dirname "$0")/.." && pwd)
assets=${HR_ASSETS_DIR:-$root/assets}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

play() {  # program, level, log
  local data
  data=$(mktemp -d -p "$work")
  # Long enough for any level to reach its finish and the next level to load.
  SDL_AUDIODRIVER=dummy "$1" --headless --level "$2" --autoplay 1 --autoplay-levels 1 \
    --frames 20000 --assets "$assets" --data-dir "$data" --log-level error \
    --event-log "$3" >/dev/null 2>&1 || true
}

strip() { grep -v '"event":"build"' "$1" | sed -E 's/"t":[-0-9.e+]+,//'; }

runs=${RUNS:-1}
failed=0
for level in "${levels[@]}"; do
  for ((r = 0; r < runs; ++r)); do
    play "$before" "$level" "$work/before_${level}_$r.jsonl" &
    play "$after" "$level" "$work/after_${level}_$r.jsonl" &
  done
  wait
  for ((r = 0; r < runs; ++r)); do
    for side in before after; do
      if [[ ! -s $work/${side}_${level}_$r.jsonl ]]; then
        echo "level $level: the $side program wrote no event log" >&2
        failed=1
        continue 3
      fi
      strip "$work/${side}_${level}_$r.jsonl" >"$work/${side}_${level}_$r.txt"
    done
  done
  variants=$(for f in "$work"/before_"${level}"_*.txt; do md5sum <"$f"; done | sort -u | wc -l)
  ok=1
  for ((r = 0; r < runs; ++r)); do
    matched=0
    for b in "$work"/before_"${level}"_*.txt; do
      if cmp -s "$b" "$work/after_${level}_$r.txt"; then
        matched=1
        break
      fi
    done
    if [[ $matched == 0 ]]; then
      ok=0
      diff "$work/before_${level}_0.txt" "$work/after_${level}_$r.txt" >"$work/diff_$level.txt" || true
    fi
  done
  note=""
  [[ $variants -gt 1 ]] && note=", though BEFORE itself wrote $variants different logs in $runs runs"
  if [[ $ok == 1 ]]; then
    echo "level $level: the same ($(wc -l <"$work/after_${level}_0.txt") lines$note)"
  else
    echo "level $level: the event logs differ$note:"
    head -20 "$work/diff_$level.txt"
    failed=1
  fi
done
exit $failed
