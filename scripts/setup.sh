#!/usr/bin/env bash
# Installs the Debian packages the project builds and runs with, when any is missing.
# Safe to run again: it only calls apt-get when something is absent.
# `scripts/setup.sh --fuzz` adds clang and libFuzzer, which only the fuzz targets need.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    libsdl2-dev libsdl2-ttf-dev libgles-dev libegl-dev libpng-dev libstb-dev
    libglm-dev nlohmann-json3-dev libfmt-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    fonts-dejavu-core
    libgl1-mesa-dri xvfb xauth
    python3
)
if [ "${1:-}" = "--fuzz" ]; then
    packages+=(clang libclang-rt-dev)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
