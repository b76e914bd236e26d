#!/usr/bin/env bash
# Peak resident memory of the game per scene: in a window under Xvfb (software GL, llvmpipe), each
# scene from a fresh data folder, read 7 s after launch; the heaviest level again as a returning
# player runs it (the data folder of a first run kept, so its program cache holds the linked
# programs); then headless, the autopilot riding the money chain (redline --headless --autoplay),
# start to exit. Prints the median of RUNS of each.
#   bench/window_memory.sh [REDLINE] [PRESET] [RUNS]      PRESET: low, medium (default) or high
# Needs Xvfb (scripts/install-deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/release/src/redline}
preset=${2:-medium}
runs=${3:-3}
display=:$((100 + RANDOM % 800))
Xvfb "$display" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
sleep 1
median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
# window_peak DATA ARGS...: the peak of one run with the data folder DATA.
window_peak() {
    local data=$1 game
    shift
    DISPLAY=$display "$bin" "$@" --graphics "$preset" --data-dir "$data" >/dev/null 2>&1 &
    game=$!
    sleep 7
    awk '/VmHWM/ {print int($2 / 1024)}' "/proc/$game/status"
    kill -TERM $game
    wait $game 2>/dev/null || true
}
# The money chain's main menu, its first level, and its heaviest (the level with the most content).
for scene in "--scene MainMenu" "--level 1" "--level 18"; do
    # shellcheck disable=SC2086
    peak=$(for _ in $(seq "$runs"); do
        data=$(mktemp -d)
        window_peak "$data" --chain money $scene
        rm -rf "$data"
    done | median)
    echo "window $preset, money $scene: peak $peak MB"
done
peak=$(for _ in $(seq "$runs"); do
    data=$(mktemp -d)
    window_peak "$data" --chain money --level 18 >/dev/null
    window_peak "$data" --chain money --level 18
    rm -rf "$data"
done | median)
echo "window $preset, money --level 18, returning: peak $peak MB"
peak=$(for _ in $(seq "$runs"); do
    data=$(mktemp -d)
    /usr/bin/time -f '%M' "$bin" --headless --autoplay --chain money --data-dir "$data" 2>&1 >/dev/null | tail -1 |
        awk '{print int($1 / 1024)}'
    rm -rf "$data"
done | median)
echo "headless autoplay, money chain: peak $peak MB"
