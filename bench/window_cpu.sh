#!/usr/bin/env bash
# CPU and memory of the game in a window, the way the window budgets are read: under Xvfb (whose
# swap never waits for a refresh), the share of one core the process uses from 4 s to 10 s after
# launch, and its peak resident memory.
#   bench/window_cpu.sh [REDLINE] [ARGS...]     e.g. bench/window_cpu.sh build/release/src/redline --scene MainMenu
# Default: the release build, the money chain's main menu. Needs Xvfb (scripts/install-deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/release/src/redline}
shift || true
[ $# -gt 0 ] || set -- --chain money --scene MainMenu
display=:$((90 + RANDOM % 9))
Xvfb "$display" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
data=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$data"' EXIT
sleep 1
DISPLAY=$display "$bin" "$@" --data-dir "$data" >/dev/null 2>&1 &
game=$!
ticks() { awk '{print $14 + $15}' "/proc/$game/stat"; }
sleep 4
a=$(ticks)
t0=$(date +%s.%N)
sleep 6
b=$(ticks)
t1=$(date +%s.%N)
peak=$(awk '/VmHWM/ {print $2}' "/proc/$game/status")
kill -TERM $game
wait $game 2>/dev/null || true
python3 -c "print('cpu %.0f%% of one core, peak %d MB' % (100 * ($b - $a) / $(getconf CLK_TCK) / ($t1 - $t0), $peak / 1024))"
