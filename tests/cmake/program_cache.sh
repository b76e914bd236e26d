#!/bin/sh
# The window's program cache: a first run stores its linked programs in the data folder's cache, the
# next takes them back, and one that finds every entry damaged refuses them all, builds from source
# again and draws the same picture.
#   program_cache.sh REDLINE XVFB_RUN WORKDIR
set -eu
redline=$1
xvfb_run=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
data=$work/data
run() {
    "$xvfb_run" -a -s '-screen 0 1280x720x24' "$redline" --scene RenderTest --chain test --frames 8 --no-vsync \
        --data-dir "$data" --screenshot "$work/$1.png" >/dev/null 2>&1
}
cache_line() { grep 'renderer: program cache:' "$data/redline.log" || true; }
fail() {
    echo "program_cache: $*"
    exit 1
}

run first
if grep -q 'hands out no program binaries' "$data/redline.log"; then
    echo "program_cache: this driver hands out no program binaries; nothing to keep"
    exit 0
fi
stored=$(ls "$data/cache/programs" 2>/dev/null | grep -c '\.glprog$' || true)
[ "$stored" -gt 0 ] || fail "the first run stored no program ($(cache_line))"
cache_line | grep -q ' 0 taken, [1-9][0-9]* stored, 0 refused' || fail "first run: $(cache_line)"

run second
cache_line | grep -q " $stored taken, 0 stored, 0 refused" || fail "second run: $(cache_line), $stored entries"
cmp -s "$work/first.png" "$work/second.png" || fail "programs from the cache draw another picture"

# Every entry damaged in a different way: cut short, one byte changed, another file's content.
n=0
for entry in "$data"/cache/programs/*.glprog; do
    case $((n % 3)) in
    0) head -c 20 "$entry" >"$entry.cut" && mv "$entry.cut" "$entry" ;;
    1) printf 'X' | dd of="$entry" bs=1 seek=60 conv=notrunc 2>/dev/null ;;
    2) printf 'not a program' >"$entry" ;;
    esac
    n=$((n + 1))
done
run damaged
cache_line | grep -q " 0 taken, $stored stored, $stored refused" || fail "damaged entries: $(cache_line)"
cmp -s "$work/first.png" "$work/damaged.png" || fail "programs rebuilt after damaged entries draw another picture"
echo "program_cache: $stored programs stored, taken back, and rebuilt from damaged entries"
