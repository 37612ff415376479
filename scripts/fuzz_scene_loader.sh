#!/usr/bin/env bash
# Builds the fuzz targets (libFuzzer, AddressSanitizer, UBSan; needs clang and
# libclang-rt-14-dev) with every engine and game type, seeds them with the real asset files,
# and fuzzes one of them for a while. Not part of the normal build or of CI.
#   scripts/fuzz_scene_loader.sh [SECONDS] [TARGET] [extra libFuzzer options...]
# TARGET is scene_loader_fuzz (default: scenes and templates as scenes) or asset_fuzz
# (templates, materials, clips, controllers, settings, platform config).
# HR_FUZZ_DIR (default build-fuzz) holds the build, the corpora and any crash.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
target="${2:-scene_loader_fuzz}"
[[ $# -gt 0 ]] && shift
[[ $# -gt 0 ]] && shift
out="${HR_FUZZ_DIR:-$root/build-fuzz}"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DHR_FUZZ=ON -DHR_TESTS=OFF -DHR_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build "$out" -j "${HR_FUZZ_JOBS:-2}" --target "$target"

corpus="$out/corpus-$target"
mkdir -p "$corpus"
largest=0
while IFS= read -r -d '' file; do
  rel="${file#"$root"/assets/}"
  size=$(stat -c %s "$file")
  (( size > largest )) && largest=$size
  name="$(echo "$rel" | tr '/' '_')"
  if [[ "$target" == scene_loader_fuzz ]]; then
    cp "$file" "$corpus/real_$name"
  else
    # The folder a loader claims (the first one or two components) on the first line.
    case "$rel" in
      animation/*) folder="$(echo "$rel" | cut -d/ -f1-2)" ;;
      */Materials/*|*/materials/*) folder=materials ;;
      scenes/*|build.json|layers.json) continue ;;
      *) folder="$(echo "$rel" | cut -d/ -f1)"; [[ "$folder" == Game ]] && folder=prefabs ;;
    esac
    { printf '%s\n' "$folder"; cat "$file"; } >"$corpus/real_$name"
  fi
done < <(find "$root/assets" -name '*.json' -print0)
if [[ "$target" == scene_loader_fuzz ]]; then
  cp "$root"/fuzz/seeds/*.json "$corpus/" 2>/dev/null || true
fi
# Room for the largest asset to grow: a limit below it would cut every real seed.
max_len=$(( largest * 2 > 65536 ? largest * 2 : 65536 ))

cd "$out"
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  "$out/fuzz/$target" "$corpus" -dict="$root/fuzz/scene_loader.dict" \
  -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 "$@"
