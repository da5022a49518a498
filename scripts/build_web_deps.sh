#!/usr/bin/env bash
# Builds the browser build's libraries (zlib, libpng, freetype, SDL2, SDL2_ttf) for WebAssembly
# from Debian's source packages, once, into build/web-deps/KEY/ and prints that folder.
#
# Debian's emscripten works offline with its system libraries prebuilt, so its ports, which would
# download these libraries, cannot be used: the sources come from `apt-get source` (deb-src
# entries: scripts/setup.sh --web adds them). KEY is a digest of this script, the compiler's
# version and the source packages' versions, so a change of any of them builds a fresh folder;
# an unchanged one is reused at once. A build that stops half way leaves no finished folder.
#
# Usage: scripts/build_web_deps.sh [JOBS]   (JOBS: parallel compile jobs, default 4)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${1:-4}

# Source package -> the name of the folder apt-get source unpacks (its upstream name).
sources=(zlib libpng1.6 freetype libsdl2 libsdl2-ttf)

emcc_version=$(emcc --version | head -n 1)
versions=""
for s in "${sources[@]}"; do
    v=$(apt-cache showsrc "$s" 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -n 1)
    if [ -z "$v" ]; then
        echo "build_web_deps: no source package $s; run scripts/setup.sh --web first" >&2
        exit 1
    fi
    versions+="$s=$v "
done
key=$( (cat "$0"; echo "$emcc_version"; echo "$versions") | sha256sum | cut -c1-16)
prefix="$root/build/web-deps/$key"
if [ -f "$prefix/.done" ]; then
    echo "$prefix"
    exit 0
fi

work="$root/build/web-deps/work-$key"
rm -rf "$work" "$prefix"
mkdir -p "$work/src"
echo "build_web_deps: building $versions(logs: $work)" >&2
# emcc's JavaScript optimiser needs Debian's acorn, which lives outside node's default path.
export NODE_PATH=/usr/share/nodejs

(cd "$work/src" && for s in "${sources[@]}"; do apt-get source -qq "$s" >>"$work/source.log" 2>&1; done) || {
    echo "build_web_deps: apt-get source failed (see $work/source.log)" >&2
    exit 1
}
srcdir() { find "$work/src" -maxdepth 1 -mindepth 1 -type d -name "$1*" | head -n 1; }

# One CMake project: configure with emscripten's toolchain, build, install into the prefix.
build() {
    local name=$1 dir=$2 log="$work/$1.log"
    shift 2
    echo "build_web_deps: $name" >&2
    emcmake cmake -S "$dir" -B "$work/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >>"$log" 2>&1 &&
        cmake --build "$work/build-$name" -j "$jobs" >>"$log" 2>&1 &&
        cmake --install "$work/build-$name" >>"$log" 2>&1 || {
        echo "build_web_deps: $name failed; the end of $log:" >&2
        tail -n 30 "$log" >&2
        return 1
    }
}

# SDL's configure alone takes a minute and a half: it runs beside the chain of the others.
build sdl2 "$(srcdir libsdl2-2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF &
sdl=$!
# zlib's CMake wants a Windows resource file that Debian's source leaves out: its own configure.
echo "build_web_deps: zlib" >&2
(cd "$(srcdir zlib-)" && emconfigure ./configure --static --prefix="$prefix" &&
    emmake make -j "$jobs" install) >>"$work/zlib.log" 2>&1 || {
    echo "build_web_deps: zlib failed; the end of $work/zlib.log:" >&2
    tail -n 30 "$work/zlib.log" >&2
    exit 1
}
build libpng "$(srcdir libpng)" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DZLIB_ROOT="$prefix"
# freetype's own copy of zlib would clash with zlib itself in one program: it uses zlib.
build freetype "$(srcdir freetype-)" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON -DZLIB_ROOT="$prefix"
wait $sdl || exit 1
build sdl2_ttf "$(srcdir libsdl2-ttf-)" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_HARFBUZZ=OFF \
    -DSDL2TTF_VENDORED=OFF -DSDL2TTF_INSTALL=ON

echo "$versions" >"$prefix/.done"
rm -rf "$work"
echo "$prefix"
