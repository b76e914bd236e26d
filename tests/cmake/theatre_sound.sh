#!/bin/sh
# The game's own sound holds while the replay theatre it opened plays: the main menu's music is
# recorded from the window (OpenAL's wave-file writer), SAVED RUNS is opened by keyboard from the
# options and a run is watched for a few seconds, then the theatre is left. The recording must
# carry the music before, silence while the theatre was open, and the music again after.
#   theatre_sound.sh REDLINE SOURCE_DIR OUT_DIR XVFB_RUN      (runs itself again under xvfb-run)
set -eu
B=$1 SRC=$2 OUT=$3 XVFB=$4
if [ "${THEATRE_SOUND_INNER:-}" != 1 ]; then
    rm -rf "$OUT" && mkdir -p "$OUT"
    # A recorded run to watch.
    "$B" --headless --scenario "$SRC/tests/scenarios/replay/keyboard_level0.auto" --data-dir "$OUT/d" >/dev/null 2>&1
    printf '[general]\ndrivers=wave\n[wave]\nfile=%s/game.wav\n' "$OUT" >"$OUT/alsoft.conf"
    THEATRE_SOUND_INNER=1 exec "$XVFB" -a -s '-screen 0 1280x720x24' sh "$0" "$@"
fi
now() { date +%s.%N; }
keys() { for k in "$@"; do xdotool key "$k"; sleep 0.3; done; }
ALSOFT_CONF="$OUT/alsoft.conf" "$B" --chain money --scene MainMenu --data-dir "$OUT/d" --width 1280 \
    --height 720 >"$OUT/game.log" 2>&1 &
game=$!
start=$(now)
sleep 4
# OpenAL read its settings when the game started; the theatre's program, started later, finds
# none and plays on no device, so the recording holds the game's mix alone.
mv "$OUT/alsoft.conf" "$OUT/alsoft.conf.read"
xdotool mousemove 640 360
keys Right Up Return                     # OPTIONS
keys Down Down Down Down Down Return     # SAVED RUNS

theatre=""
for _ in $(seq 1 100); do
    theatre=$(pgrep -P "$game" || true)
    [ -n "$theatre" ] && break
    sleep 0.1
done
[ -n "$theatre" ] || { echo "the theatre did not open"; kill "$game"; exit 1; }
opened=$(now)
sleep 2
xdotool mousemove 640 360
keys Return                              # the newest run plays
sleep 4
keys Escape                              # back to the list
sleep 0.5
keys Escape                              # out of the theatre
for _ in $(seq 1 100); do
    kill -0 "$theatre" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$theatre" 2>/dev/null; then echo "the theatre did not close"; kill "$theatre" "$game"; exit 1; fi
closed=$(now)
sleep 4
kill -TERM "$game"
wait "$game" || true
exec python3 "$SRC/tests/cmake/theatre_sound.py" "$OUT/game.wav" "$start" "$opened" "$closed"
