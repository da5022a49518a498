#!/usr/bin/env bash
# Installs the Debian packages the project builds and runs with, when any is missing.
# Safe to run again: it only calls apt-get when something is absent.
# `scripts/setup.sh --fuzz` adds clang and libFuzzer, which only the fuzz targets need.
# `scripts/setup.sh --sounds` adds vorbis-tools (oggenc, oggdec) and sox, which only
# scripts/make_sounds.py and listening to its loops need; the game decodes Ogg itself.
# `scripts/setup.sh --web` adds the browser build's tools: emscripten, the tools that fetch and
# unpack Debian's source packages of its libraries (scripts/build_web_deps.sh), chromium for its
# tests and node with npm for the test driver (web/package-lock.json).
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    libsdl2-dev libsdl2-ttf-dev libgles-dev libegl-dev libpng-dev libstb-dev
    libglm-dev nlohmann-json3-dev libfmt-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libgl1-mesa-dri xvfb xauth
    python3
)
web=0
case "${1:-}" in
--fuzz) packages+=(clang libclang-rt-dev) ;;
--sounds) packages+=(vorbis-tools sox) ;;
--web)
    web=1
    packages+=(emscripten dpkg-dev chromium nodejs)
    # A node from elsewhere brings its own npm; Debian's would fight it.
    command -v npm >/dev/null || packages+=(npm)
    ;;
esac

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

# The web libraries are built from Debian's own source packages, which apt fetches only with
# deb-src entries: added once, for the same suites as the machine's binary packages.
sources_added=0
if [ $web -eq 1 ] && ! grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
            $sudo tee /etc/apt/sources.list.d/navalbattle-deb-src.sources >/dev/null
    elif [ -f /etc/apt/sources.list ]; then
        sed -n 's/^deb /deb-src /p' /etc/apt/sources.list |
            $sudo tee /etc/apt/sources.list.d/navalbattle-deb-src.list >/dev/null
    fi
    sources_added=1
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -eq 0 ]; then
    [ $sources_added -eq 1 ] && $sudo apt-get update -qq
    exit 0
fi

echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
