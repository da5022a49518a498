#!/usr/bin/env bash
# Builds the browser build: installs what it needs (scripts/setup.sh --web), builds the web
# libraries once (scripts/build_web_deps.sh), then the page and the headless game for node (the
# web preset, build/web). Used by ./play --web and ./test --web.
# Usage: scripts/build_web.sh [JOBS]   (JOBS: parallel compile jobs, default: every core)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${1:-$(nproc)}
./scripts/setup.sh --web
deps=$(./scripts/build_web_deps.sh "$jobs")
# emcc's JavaScript optimiser needs Debian's acorn, which lives outside node's default path.
export NODE_PATH=/usr/share/nodejs
cmake --preset web -DNB_WEB_DEPS="$deps" >/dev/null
cmake --build --preset web -j "$jobs"
