#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need.
# Safe to run again: packages already present are left alone.
set -euo pipefail
packages=(
  g++
  cmake
  ninja-build
  pkg-config
  libgtest-dev
  libbenchmark-dev
  lua5.4
  python3
  bc
  time
  libsdl2-dev
  libfreetype-dev
  libfontconfig-dev
  fonts-dejavu-core
  libpng-dev
  zlib1g-dev
  libsdl2-image-dev
  libxmp-dev
  libvorbis-dev
  xvfb
  libunicorn-dev
  libcapstone-dev
  libsqlite3-dev
  libreadline-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq "${missing[@]}"
