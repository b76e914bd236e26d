#!/usr/bin/env bash
# Installs what Redline needs, builds it and starts the game. Without a display, it runs the built-in
# headless demo instead (the autopilot rides the levels and prints what happens).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/release/src/redline "$@"
fi
echo "run: no display found; running the headless demo (build/release/src/redline --headless --autoplay)"
exec build/release/src/redline --headless --autoplay "$@"
