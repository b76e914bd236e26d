#!/usr/bin/env bash
# Peak resident memory of the game per scene: in a window under Xvfb (software GL, llvmpipe), each
# scene from a fresh data folder, read 7 s after launch; the heaviest level again as a returning
# player runs it (the data folder of a first run kept, so its program cache holds the linked
# programs); then headless, the autopilot riding the money chain (redline --headless --autoplay),
# start to exit. Prints the median of RUNS of each.
#   bench/window_memory.sh [REDLINE] [PRESET] [RUNS]      PRESET: low, medium (default) or high
# With WHEN=1 each window figure also says when the peak was reached (seconds after launch, the
# median of the runs; the status file is read every 10 ms), to tell a load's passing peak from
# the memory a scene keeps.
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
    if [ "${WHEN:-0}" = 1 ]; then
        when_peak $game
    else
        sleep 7
    fi
    awk '/VmHWM/ {print int($2 / 1024)}' "/proc/$game/status"
    kill -TERM $game
    wait $game 2>/dev/null || true
}
# For 7 s, the high-water mark every 10 ms (read with shell builtins, so the sampling takes next to
# nothing from the game); the moment it last rose goes to the file named by $when_file.
when_peak() {
    local start now key value high=0 at=0
    start=${EPOCHREALTIME/./}
    while :; do
        now=${EPOCHREALTIME/./}
        [ $((now - start)) -ge 7000000 ] && break
        while read -r key value _; do
            if [ "$key" = VmHWM: ] && [ "$value" -gt "$high" ]; then
                high=$value
                at=$(((now - start) / 10000))
            fi
        done <"/proc/$1/status"
        sleep 0.01
    done
    printf '%d.%02d\n' $((at / 100)) $((at % 100)) >>"$when_file"
}
when_file=$(mktemp)
trap 'kill $xvfb 2>/dev/null || true; rm -f "$when_file"' EXIT
report() { # scene, peak
    if [ "${WHEN:-0}" = 1 ]; then
        echo "window $preset, $1: peak $2 MB, reached $(median <"$when_file") s after launch"
    else
        echo "window $preset, $1: peak $2 MB"
    fi
    : >"$when_file"
}
# The money chain's main menu, its first level, and its heaviest (the level with the most content).
for scene in "--scene MainMenu" "--level 1" "--level 18"; do
    # shellcheck disable=SC2086
    peak=$(for _ in $(seq "$runs"); do
        data=$(mktemp -d)
        window_peak "$data" --chain money $scene
        rm -rf "$data"
    done | median)
    report "money $scene" "$peak"
done
# The points chain's heaviest level.
peak=$(for _ in $(seq "$runs"); do
    data=$(mktemp -d)
    window_peak "$data" --chain points --level 9
    rm -rf "$data"
done | median)
report "points --level 9" "$peak"

peak=$(for _ in $(seq "$runs"); do
    data=$(mktemp -d)
    window_peak "$data" --chain money --level 18 >/dev/null
    window_peak "$data" --chain money --level 18
    rm -rf "$data"
done | median)
report "money --level 18, returning" "$peak"
peak=$(for _ in $(seq "$runs"); do
    data=$(mktemp -d)
    /usr/bin/time -f '%M' "$bin" --headless --autoplay --chain money --data-dir "$data" 2>&1 >/dev/null | tail -1 |
        awk '{print int($1 / 1024)}'
    rm -rf "$data"
done | median)
echo "headless autoplay, money chain: peak $peak MB"
