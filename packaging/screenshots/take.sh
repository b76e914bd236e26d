#!/usr/bin/env bash
# Renders the software centre's screenshots (packaging/screenshots/*.png, named in the AppStream
# metadata) with the game itself, in a virtual X display at 1280x720 with a fresh store. Run after
# a build when the screens change; the images are published under <home page>/screenshots/.
set -euo pipefail
cd "$(dirname "$0")/../.."
program=${1:-build/release/src/redline}
out=packaging/screenshots
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
shoot() { # name chain scene
  xvfb-run -a -s '-screen 0 1280x720x24' "$program" --chain "$2" --scene "$3" --frames 120 --no-vsync \
    --width 1280 --height 720 --data-dir "$data/$1" --screenshot "$out/$1.png" >/dev/null 2>&1
  echo "wrote $out/$1.png"
}
shoot main-menu money MainMenu
shoot bike-shop points BikeSelection
shoot level money GamePlay
