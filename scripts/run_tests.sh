#!/usr/bin/env bash
# Runs every test of a configured and built tree. A run that finds no test fails.
set -euo pipefail
build=${1:-build}
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
export SDL_AUDIODRIVER=dummy
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$(nproc 2>/dev/null || echo 4)"
# The shipped assets must pass the validator.
if [ -f assets/build.json ]; then
  "$build/src/hooprunner" --validate assets
fi
