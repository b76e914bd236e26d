#!/bin/sh
# `redline --autoplay` with a display: the demo opens the window and the autopilot rides. After
# FRAMES frames of exactly 1/60 s the program says where the demo is; the bike must have left its
# start by at least MIN_METRES, and a screenshot of the ride is written to look at.
# usage: window_autoplay.sh REDLINE XVFB_RUN CHAIN FRAMES MIN_METRES WORKDIR
set -eu
redline=$1 xvfb=$2 chain=$3 frames=$4 min=$5 work=$6
rm -rf "$work" && mkdir -p "$work/data"
out=$("$xvfb" -a -s '-screen 0 1280x720x24' "$redline" --autoplay --chain "$chain" --frames "$frames" \
  --no-vsync --data-dir "$work/data" --screenshot "$work/ride.png" 2>"$work/stderr.txt")
echo "$out"
line=$(echo "$out" | grep "^demo: " || true)
[ -n "$line" ] || { echo "no demo line"; cat "$work/stderr.txt"; exit 1; }
echo "$line" | grep -q "riding, the bike" || { echo "the demo is not riding"; exit 1; }
metres=$(echo "$line" | sed -n 's/.*the bike \([0-9.]*\) m from its start.*/\1/p')
awk -v m="$metres" -v min="$min" 'BEGIN { exit !(m + 0 >= min + 0) }' ||
  { echo "the bike moved $metres m, less than $min"; exit 1; }
# The demo never writes to the player's store (--chain is remembered there, as it always is).
if [ -s "$work/data/prefs.sqlite" ]; then
  written=$(sqlite3 "$work/data/prefs.sqlite" "select key from prefs where key <> 'redline.chain'")
  [ -z "$written" ] || { echo "the demo wrote to the player's store: $written"; exit 1; }
fi
echo "the bike moved $metres m"
