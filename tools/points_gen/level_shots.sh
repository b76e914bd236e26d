#!/bin/sh
# Writes docs/levels/points_N.png, one picture of each of the tour's ten levels as a player sees it:
# from the riding camera, ten seconds in (four after the start countdown), with the autopilot
# riding. It needs a display; without one it runs under a virtual one (xvfb-run, software GL).
#
#     tools/points_gen/level_shots.sh [build/release/src/redline]
set -eu
cd "$(dirname "$0")/../.."
redline=${1:-build/release/src/redline}
mkdir -p docs/levels
run() {
    if [ -n "${DISPLAY:-}" ]; then "$@"; else xvfb-run -a -s "-screen 0 1280x720x24" "$@"; fi
}
for n in 1 2 3 4 5 6 7 8 9 10; do
    store=$(mktemp -d)
    run "$redline" --autoplay --level "$n" --chain points --frames 600 --no-vsync --width 1280 --height 720 \
        --screenshot "docs/levels/points_$n.png" --data-dir "$store" >/dev/null 2>&1
    rm -rf "$store"
    echo "wrote docs/levels/points_$n.png"
done
