#!/usr/bin/env bash
# Runs every test of a configured and built tree. It prints one progress line, then the
# summary and the output of each failed test; the whole ctest log is kept in
# BUILD/test.log. A run that finds no test fails.
set -euo pipefail
build=${1:-build}
log="$build/test.log"
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
export SDL_AUDIODRIVER=dummy
# Read only by a sanitizer build. Mesa's software GL driver leaks by design (its caches live
# until exit): those reports, and only those, are suppressed.
root=$(cd "$(dirname "$0")/.." && pwd)
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
jobs=${TEST_JOBS:-$(nproc 2>/dev/null || echo 4)}

# On a terminal the progress line is redrawn in place; in a CI log a line every tenth.
tty=0
[ -t 1 ] && tty=1
set +e
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$jobs" 2>&1 |
  awk -v logfile="$log" -v tty="$tty" '
    { print > logfile; fflush(logfile) }
    /^ *[0-9]+\/[0-9]+ Test +#/ {
      split($1, n, "/"); done = n[1]; total = n[2]
      if ($0 ~ /\*\*\*(Failed|Exception|Timeout|Not Run)/ && $0 !~ /Disabled/) failed++
      if (tty) {
        printf "\r  tests: %d/%d, %d failed ", done, total, failed
      } else if (int(done * 10 / total) > shown) {
        shown = int(done * 10 / total)
        printf "  tests: %d/%d, %d failed\n", done, total, failed
      }
    }
    END { if (tty && total) printf "\n" }'
status=${PIPESTATUS[0]}
set -e

# Each failed test with its output: from its result line to the next line ctest writes
# about another test.
awk '
  /^ *[0-9]+\/[0-9]+ Test +#/ {
    inFailure = ($0 ~ /\*\*\*(Failed|Exception|Timeout|Not Run)/ && $0 !~ /Disabled/)
  }
  /^ +Start +[0-9]+: / || /^[0-9]+% tests passed/ { inFailure = 0 }
  inFailure { gsub(/ \.\.\.+ /, " "); print }' "$log"
# The summary: the pass rate, the list of failures and the time.
sed -n '/^[0-9]*% tests passed/,$p' "$log" | grep -v '^Output from these tests\|^Use "--rerun-failed' || true
if [ "$status" -ne 0 ]; then
  echo "Full log: $log"
  exit "$status"
fi

# The shipped assets must pass the validator.
if [ -f assets/build.json ]; then
  "$build/src/hooprunner" --validate assets
fi
