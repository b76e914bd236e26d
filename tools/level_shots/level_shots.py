#!/usr/bin/env python3
"""Screenshots of the money levels, one per level, from the follow camera a few seconds in, while
the autopilot rides: docs/levels/money_NN.png.

    python3 tools/level_shots/level_shots.py                 # every level, into docs/levels/
    python3 tools/level_shots/level_shots.py 4 9 12          # only these levels
    python3 tools/level_shots/level_shots.py --out DIR --seconds 9 --rider keyboard

Each shot runs `redline --level N --chain money --autoplay --screenshot F --frames K` in a window
(under `xvfb-run` when there is no display), from a store in memory, so no progress is touched.
A run with a frame count steps the game by exactly 1/60 s a frame: the shots come out the same on
every machine.
"""
import argparse
import concurrent.futures
import os
import shutil
import subprocess
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
LEVELS = 20


def shot(binary, level, out_dir, seconds, rider, width, height):
    path = os.path.join(out_dir, f"money_{level:02d}.png")
    cmd = [binary, "--level", str(level), "--chain", "money", "--autoplay", "--rider", rider,
           "--screenshot", path, "--frames", str(int(seconds * 60)), "--width", str(width), "--height", str(height)]
    if not (os.environ.get("DISPLAY") or os.environ.get("WAYLAND_DISPLAY")):
        if not shutil.which("xvfb-run"):
            raise SystemExit("level_shots: no display and no xvfb-run (apt-get install xvfb)")
        cmd = ["xvfb-run", "-a", "-s", f"-screen 0 {max(width, 1280)}x{max(height, 720)}x24"] + cmd
    run = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if run.returncode != 0 or not os.path.exists(path):
        return level, f"failed (exit {run.returncode}):\n{run.stdout[-2000:]}"
    return level, path


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("levels", nargs="*", type=int, help="level numbers (default: all 20)")
    ap.add_argument("--out", default=os.path.join(ROOT, "docs", "levels"))
    ap.add_argument("--binary", default=os.path.join(ROOT, "build", "release", "src", "redline"))
    ap.add_argument("--seconds", type=float, default=7.0, help="game seconds from the level's start to the shot")
    ap.add_argument("--rider", default="smooth", choices=["smooth", "keyboard"])
    ap.add_argument("--width", type=int, default=640)
    ap.add_argument("--height", type=int, default=360)
    ap.add_argument("--jobs", type=int, default=4)
    a = ap.parse_args()
    levels = a.levels or list(range(LEVELS))
    if not os.path.exists(a.binary):
        sys.exit(f"level_shots: no {a.binary}; build first (cmake --build --preset release)")
    os.makedirs(a.out, exist_ok=True)
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=a.jobs) as pool:
        jobs = [pool.submit(shot, a.binary, n, a.out, a.seconds, a.rider, a.width, a.height) for n in levels]
        for j in jobs:
            level, what = j.result()
            print(f"level {level}: {os.path.relpath(what, ROOT) if what.endswith('.png') else what}")
            failed += not what.endswith(".png")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
