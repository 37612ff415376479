#!/usr/bin/env bash
# Builds the scene-loader fuzz target with libFuzzer, AddressSanitizer and UBSan (needs clang
# and libclang-rt-14-dev), then fuzzes for a while. Not part of the normal build or of CI.
#   scripts/fuzz_scene_loader.sh [SECONDS] [extra libFuzzer options...]
# HR_FUZZ_DIR (default build-fuzz) holds the objects, the binary, the corpus and any crash.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
[[ $# -gt 0 ]] && shift
out="${HR_FUZZ_DIR:-$root/build-fuzz}"
mkdir -p "$out/obj" "$out/corpus"
cp -n "$root"/fuzz/seeds/*.json "$out/corpus/" 2>/dev/null || true

common=(-std=c++20 -g -O1 -fno-omit-frame-pointer -fsanitize=address,undefined
        -fno-sanitize-recover=undefined -I"$root" $(pkg-config --cflags spdlog)
        -DHR_FUZZ_ASSETS_DEFAULT="\"$root/fuzz/assets\"")
export HR_FUZZ_OUT="$out" HR_FUZZ_ROOT="$root"
compile() {
  local src="$1"; shift
  local obj="$HR_FUZZ_OUT/obj/$(echo "${src#"$HR_FUZZ_ROOT"/}" | tr '/' '_').o"
  clang++ "$@" -fsanitize=fuzzer-no-link -c "$src" -o "$obj"
}
export -f compile
ls "$root"/engine/core/*.cpp "$root"/engine/math/*.cpp "$root"/engine/data/*.cpp \
   "$root/fuzz/scene_loader_fuzz.cpp" |
  xargs -P "${HR_FUZZ_JOBS:-4}" -I{} bash -c 'compile "$@"' _ {} "${common[@]}"
clang++ "${common[@]}" -fsanitize=fuzzer "$out"/obj/*.o $(pkg-config --libs spdlog fmt) \
  -o "$out/scene_loader_fuzz"

cd "$out"
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  ./scene_loader_fuzz corpus -dict="$root/fuzz/scene_loader.dict" -max_total_time="$seconds" \
  -max_len=8192 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$@"
