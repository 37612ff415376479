#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; does nothing when they are
# all present, so it is cheap to call before every build.
set -euo pipefail

packages=(
  build-essential cmake pkg-config clang-format
  libsdl2-dev libbullet-dev nlohmann-json3-dev libfmt-dev libspdlog-dev libglm-dev
  libsqlite3-dev libstb-dev libepoxy-dev libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth libgl1-mesa-dri fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "bootstrap: installing ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
