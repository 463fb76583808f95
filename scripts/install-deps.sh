#!/usr/bin/env bash
# Installs every Debian package Tillbrook needs to build, run and test.
# Safe to run again: apt skips what is already installed. Uses sudo only
# when not running as root. `--fuzz` also installs what the fuzz preset
# needs (fuzz/README.md); the normal build does not.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config git
  # engine layer
  libsdl2-dev libsdl2-mixer-dev libepoxy-dev libfreetype-dev
  libbullet-dev librecast-dev libsqlite3-dev
  zlib1g-dev libtweeny-dev nlohmann-json3-dev libfmt-dev libspdlog-dev libglm-dev libstb-dev
  # fonts: Chinese, Vietnamese and Latin, UI icons
  fonts-noto-cjk fonts-dejavu-core fonts-font-awesome
  # Unicode Character Database: text normalisation tables (build) and their conformance test
  unicode-data bzip2
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # running a real window without a display (screenshots, CI)
  xvfb xauth xdotool
)
if [ "${1:-}" = "--fuzz" ]; then
  # clang with libFuzzer and the sanitizer runtimes (a separate package in
  # Debian 12, only recommended by clang-14)
  packages+=(clang libclang-rt-14-dev)
fi

if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
else
  command -v sudo >/dev/null 2>&1 || { echo "install-deps: not root and sudo is missing; run as root" >&2; exit 1; }
  SUDO=(sudo)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: everything is installed"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
