#!/usr/bin/env bash
# Builds a configured tree quietly: one progress line, and on a failure the compiler's
# messages. The whole build output is kept in BUILD/build.log.
# Usage: scripts/build.sh BUILD JOBS [TARGET]
set -euo pipefail
build=$1
jobs=$2
target=${3:-all}
log="$build/build.log"

tty=0
[ -t 1 ] && tty=1
set +e
cmake --build "$build" -j "$jobs" --target "$target" 2>&1 |
  awk -v logfile="$log" -v tty="$tty" '
    { print > logfile; fflush(logfile) }
    /^\[ *[0-9]+%\]/ {
      pct = substr($0, 2, index($0, "%") - 2) + 0
      if (tty) printf "\r  build: %3d%% ", pct
      else if (int(pct / 25) > shown) { shown = int(pct / 25); printf "  build: %d%%\n", pct }
    }
    END { if (tty) printf "\n" }'
status=${PIPESTATUS[0]}
set -e
if [ "$status" -ne 0 ]; then
  # Everything but the progress lines: the compiler's and the linker's messages.
  grep -v '^\[ *[0-9]*%\]' "$log" || true
  echo "Full log: $log"
  exit "$status"
fi
