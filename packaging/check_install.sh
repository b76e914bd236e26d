#!/usr/bin/env bash
# Installs the build into a fresh prefix outside the build and source trees (cmake --install) and
# checks the installed game as a player would meet it: the files are where the layout puts them, the
# menu entry and the software centre's metadata validate, the manual page is found, and the
# installed program, knowing nothing of the source tree, runs the headless demo, an automation file
# and (given a virtual display) a window, keeping the player's data in the data folder and writing
# nothing under the prefix.
#
#   packaging/check_install.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(realpath "$1")
source=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/redline-install-XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() {
  echo "install check: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || fail "cmake --install failed: $(cat "$work/install.log")"

# The layout.
for f in bin/redline share/redline/scenes/catalogue.json share/applications/redline.desktop \
  share/icons/hicolor/256x256/apps/redline.png share/icons/hicolor/scalable/apps/redline.svg \
  share/man/man6/redline.6.gz share/doc/redline/README.md share/doc/redline/docs/controls.md; do
  [ -e "$prefix/$f" ] || fail "$f is not installed"
done
[ -x "$prefix/bin/redline" ] || fail "bin/redline is not executable"
(cd "$source/content" && find . -type f | sort) >"$work/content.want"
(cd "$prefix/share/redline" && find . -type f | sort) >"$work/content.got"
diff -u "$work/content.want" "$work/content.got" >&2 || fail "share/redline differs from content/"
[ "$(ls "$prefix"/share/metainfo/*.metainfo.xml | wc -l)" -eq 1 ] || fail "not exactly one metainfo file"

# The desktop's view of it.
desktop-file-validate "$prefix/share/applications/redline.desktop" || fail "the menu entry does not validate"
appstreamcli validate-tree --no-net "$prefix" >"$work/appstream.log" 2>&1 ||
  fail "the installed tree does not validate: $(cat "$work/appstream.log")"
[ "$(MANPATH="$prefix/share/man" man -w redline)" = "$prefix/share/man/man6/redline.6.gz" ] ||
  fail "man does not find redline(6) in the prefix"

# Running it: from a folder of its own, in an environment without the developer's settings, so that
# nothing but the installed tree can supply the content.
snapshot() { (cd "$prefix" && find . -printf '%p %s %T@ %m\n' | sort); }
snapshot >"$work/before"
home=$work/home
mkdir -p "$home" "$work/cwd"
run() {
  (cd "$work/cwd" && env -u REDLINE_CONTENT_DIR -u XDG_DATA_HOME HOME="$home" "$prefix/bin/redline" "$@")
}
run --headless --autoplay >"$work/autoplay.log" 2>&1 || fail "--headless --autoplay failed: $(tail -20 "$work/autoplay.log")"
grep -q "level 1: complete" "$work/autoplay.log" || fail "the demo finished no level: $(tail -20 "$work/autoplay.log")"
[ -f "$home/.local/share/redline/prefs.sqlite" ] || fail "the demo kept no progress in ~/.local/share/redline"
scenario=$source/tests/scenarios/frontend/money_chain_end_to_end.auto
run --headless --scenario "$scenario" >"$work/scenario.log" 2>&1 || fail "$scenario failed: $(tail -20 "$work/scenario.log")"
if command -v xvfb-run >/dev/null; then
  shot=$work/shot.png
  # A window on a virtual display, to see the textures and fonts the installed game reads.
  (cd "$work/cwd" && env -u REDLINE_CONTENT_DIR -u XDG_DATA_HOME HOME="$home" xvfb-run -a -s '-screen 0 1280x720x24' \
    "$prefix/bin/redline" --chain money --scene MainMenu --frames 10 --no-vsync --screenshot "$shot") \
    >"$work/window.log" 2>&1 || fail "the window run failed: $(tail -20 "$work/window.log")"
  [ -s "$shot" ] || fail "the window run wrote no screenshot"
  log=$home/.local/share/redline/redline.log
  grep -q "window: " "$log" 2>/dev/null || fail "the window run kept no log in ~/.local/share/redline"
  # A second session starts a new log and keeps the first one's beside it.
  mv "$log" "$work/first.log"
  echo "an earlier session" >"$log"
  (cd "$work/cwd" && env -u REDLINE_CONTENT_DIR -u XDG_DATA_HOME HOME="$home" xvfb-run -a -s '-screen 0 1280x720x24' \
    "$prefix/bin/redline" --chain money --scene MainMenu --frames 1 --no-vsync) >>"$work/window.log" 2>&1 ||
    fail "the second window run failed: $(tail -20 "$work/window.log")"
  [ "$(cat "$log.1")" = "an earlier session" ] || fail "the earlier session's log was not kept as redline.log.1"
  grep -q "window: " "$log" && ! grep -q "an earlier session" "$log" || fail "the second session did not start a new log"
fi
snapshot >"$work/after"
diff -u "$work/before" "$work/after" >&2 || fail "running the game changed files under the prefix"
echo "install check: the installed game runs from $prefix and writes only to the player's data folder"
