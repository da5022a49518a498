#!/bin/bash
# Records one session of every level with the built-in casual player and writes the state
# hash each replays to (tests/data/sessions/). The recorded-sessions test replays them: any
# change of play shows there. Run this only when a change of play is intended, and say so.
#   scripts/record_sessions.sh [BUILD_DIR]   (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
game=${1:-build/release}/apps/navalbattle
out=tests/data/sessions
levels=$(ls assets/levels/level_*.json | wc -l)
mkdir -p "$out"
: > "$out/hashes.txt.new"
for level in $(seq 1 "$levels"); do
    data=$(mktemp -d)
    "$game" --headless --data-dir "$data" --level "$level" --autoplay=casual --seed $((100 + level)) \
        --exit-on-level-end --seconds 400 --record "$out/level$level.rec" >/dev/null 2>&1
    hash=$("$game" --headless --data-dir "$data" --replay "$out/level$level.rec" --state-hash 2>/dev/null |
        sed -n 's/^state hash //p')
    rm -rf "$data"
    echo "level$level.rec $hash" >> "$out/hashes.txt.new"
done
mv "$out/hashes.txt.new" "$out/hashes.txt"
cat "$out/hashes.txt"
