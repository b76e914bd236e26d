#!/usr/bin/env python3
"""Writes the screenshots the docs and the README show: every menu and its panels and every built
level of both scene sets, the riding HUD's panels and key hints, the bike lineup and the props, into
docs/screenshots/ at 640x360 (small files; the game lays its screens out for any size).

    python3 tools/screenshots/screenshots.py                 # all of them
    python3 tools/screenshots/screenshots.py main_menu pause # only these
    python3 tools/screenshots/screenshots.py --list          # the names
    python3 tools/screenshots/screenshots.py --size 1024x768 --out /tmp/shots   # at another size
    python3 tools/screenshots/screenshots.py --screens --out /tmp/shots         # at 16:9, 16:10 and 4:3
                                                                                 # (NAME_WxH.png each)

Each picture is a window run of the game under a virtual X display (xvfb-run, software GL) for a
fixed number of frames, with keys pressed at given frames where a panel has to be opened, so the
pictures repeat from run to run. Money levels the chain lists but has not built yet are left out.
"""
import argparse
import concurrent.futures
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
OUT = os.path.join(ROOT, "docs", "screenshots")
WIDTH, HEIGHT = 640, 360
# The screens every panel is looked at on: 16:9, 16:10 and 4:3.
SCREENS = [(1280, 720), (1280, 800), (1024, 768)]


def shot(name, chain, frames, scene=None, level=None, presses=(), graphics="medium"):
    return dict(name=name, chain=chain, frames=frames, scene=scene, level=level, presses=list(presses),
                graphics=graphics)


def built_money_levels():
    """The money levels that are built: one data file each where the levels are files, else the
    level generator's descriptions."""
    folder = os.path.join(ROOT, "content", "levels", "money")
    if os.path.isdir(folder):
        return sorted(int(f[6:8]) for f in os.listdir(folder) if f.startswith("level_") and f.endswith(".json"))
    sys.dont_write_bytecode = True
    sys.path.insert(0, os.path.join(ROOT, "tools", "level_gen"))
    try:
        import level_gen  # noqa: E402
        return list(range(len(level_gen.LEVELS)))
    except (ImportError, AttributeError):
        return list(range(4))
    finally:
        sys.path.pop(0)


def shots():
    s = []
    # The money chain's screens, in the order a player meets them.
    for name, scene, frames in [("money_loading", "OrvoStartLoading", 4), ("money_main_menu", "MainMenu", 30),
                                ("money_mode_selection", "ModeSelection", 30),
                                ("money_level_selection", "LevelSelection", 30),
                                ("money_bike_shop", "BikeSelection", 30), ("money_rider_shop", "RiderSelection", 30),
                                ("money_daily_reward", "TimeManagerDailyReward", 30), ("money_free_ride", "FreeMode", 240),
                                ("money_quick_ride", "JeepSelection", 30)]:
        s.append(shot(name, "money", frames, scene=scene))
    # The main menu's panels, opened by keys from the PLAY button the focus starts on (the first key
    # shows the focus ring where it is).
    for name, keys in [("money_settings", ["down", "down"]), ("money_options", ["down", "right", "up", "up"]),
                       ("money_help", ["down", "right", "up", "up", "right"])]:
        s.append(shot(name, "money", 40, scene="MainMenu", presses=walk(keys)))
    s.append(shot("money_exit", "money", 40, scene="MainMenu", presses=walk(["down"] * 5)))
    for n in built_money_levels():
        s.append(shot("money_level_%02d" % n, "money", 300, level=n))
    # The riding HUD: its objective card, the pause card, and the key hints while keys ride.
    s.append(shot("hud_objective", "money", 300, level=1))
    s.append(shot("hud_pause", "money", 330, level=1, presses=["return@150", "p@190"]))
    s.append(shot("hud_key_hints", "money", 330, level=1, presses=["return@150", "up@200-330"]))
    # The points chain's screens and its ten levels.
    for name, scene, frames in [("points_main_menu", "MainMenu", 30), ("points_mode_selection", "ModeSelection", 30),
                                ("points_bike_shop", "BikeSelection", 30),
                                ("points_level_selection", "LevelSelection", 30),
                                ("points_free_ride", "GamePlayFreeMode", 240)]:
        s.append(shot(name, "points", frames, scene=scene))
    s.append(shot("points_options", "points", 40, scene="MainMenu", presses=walk(["down", "down", "down"])))
    s.append(shot("points_exit", "points", 40, scene="MainMenu", presses=walk(["down"] * 5)))
    # A points level paused: RIDE closes its goals, the countdown runs out, then the pause key.
    s.append(shot("points_pause", "points", 480, level=1, presses=["return@150", "p@420"]))
    for n in range(1, 11):
        s.append(shot("points_level_%02d" % n, "points", 300, level=n))
    # The look: the five bikes, the props, and the three graphics presets on one level.
    s.append(shot("look_bikes", "test", 30, scene="Lineup"))
    s.append(shot("look_props", "test", 60, scene="PropsShowcase"))
    s.append(shot("look_night", "test", 30, scene="Night"))
    for g in ("low", "medium", "high"):
        s.append(shot("graphics_%s" % g, "money", 330, level=1, presses=["return@150", "up@200-330"], graphics=g))
    return s


def recompressed(png):
    """The same picture with its pixel data deflated at the strongest level (lossless; about a third
    smaller than the game's quick writer leaves it, which keeps the docs' pictures small)."""
    assert png[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    chunks, pos = [], 8
    while pos < len(png):
        n, = struct.unpack(">I", png[pos:pos + 4])
        chunks.append((png[pos + 4:pos + 8], png[pos + 8:pos + 8 + n]))
        pos += 12 + n
    pixels = zlib.decompress(b"".join(body for kind, body in chunks if kind == b"IDAT"))
    out, written = [png[:8]], False
    for kind, body in chunks:
        if kind == b"IDAT":
            if written:
                continue
            body, written = zlib.compress(pixels, 9), True
        out.append(struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    return b"".join(out)


def walk(keys, first=10):
    """Key taps a frame apart from frame `first`, then Enter: the focus ring's way to a button."""
    return ["%s@%d" % (k, first + 2 * i) for i, k in enumerate(keys)] + ["return@%d" % (first + 2 * len(keys))]


def take(binary, wanted, out, size=(WIDTH, HEIGHT), suffix=""):
    """Runs one shot; returns (name, ok, message)."""
    with tempfile.TemporaryDirectory() as data:
        png = os.path.join(data, "shot.png")
        cmd = ["xvfb-run", "-a", "-s", "-screen 0 1280x800x24", binary, "--chain", wanted["chain"],
               "--frames", str(wanted["frames"]), "--no-vsync", "--width", str(size[0]), "--height", str(size[1]),
               "--graphics", wanted["graphics"], "--screenshot", png, "--data-dir", os.path.join(data, "store")]
        cmd += ["--scene", wanted["scene"]] if wanted["scene"] else ["--level", str(wanted["level"])]
        for p in wanted["presses"]:
            cmd += ["--press", p]
        r = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, timeout=300)
        if r.returncode != 0 or not os.path.exists(png):
            why = (r.stderr.strip().splitlines() or ["exit %d" % r.returncode])[-1]
            return wanted["name"] + suffix, False, why
        with open(png, "rb") as f, open(os.path.join(out, wanted["name"] + suffix + ".png"), "wb") as g:
            g.write(recompressed(f.read()))
        return wanted["name"] + suffix, True, ""


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("names", nargs="*", help="only these shots")
    ap.add_argument("--binary", default=os.path.join(ROOT, "build", "release", "src", "redline"))
    ap.add_argument("--out", default=OUT)
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--list", action="store_true")
    ap.add_argument("--size", default="%dx%d" % (WIDTH, HEIGHT), help="WIDTHxHEIGHT of the window")
    ap.add_argument("--screens", action="store_true", help="each shot at 1280x720, 1280x800 and 1024x768")
    a = ap.parse_args(argv)
    try:
        size = tuple(int(v) for v in a.size.lower().split("x"))
        assert len(size) == 2 and size[0] <= 1280 and size[1] <= 800
    except (ValueError, AssertionError):
        ap.error("--size is WIDTHxHEIGHT, at most 1280x800 (the virtual display's size)")
    todo = [s for s in shots() if not a.names or s["name"] in a.names]
    if a.list:
        print("\n".join(s["name"] for s in todo))
        return 0
    if not shutil.which("xvfb-run"):
        print("screenshots: xvfb-run is needed (scripts/install-deps.sh installs it)", file=sys.stderr)
        return 2
    os.makedirs(a.out, exist_ok=True)
    failed = 0
    runs = [(s, screen, "_%dx%d" % screen) for s in todo for screen in SCREENS] if a.screens else \
        [(s, size, "") for s in todo]
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, a.jobs)) as pool:
        for name, ok, why in pool.map(lambda r: take(a.binary, r[0], a.out, r[1], r[2]), runs):
            if ok:
                print("wrote %s.png" % os.path.relpath(os.path.join(a.out, name), ROOT))
            else:
                print("failed %s: %s" % (name, why), file=sys.stderr)
                failed += 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
