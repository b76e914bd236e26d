#!/usr/bin/env bash
# Time from launch to the first usable screen in a window: from just before the program is started
# to the swap of the first frame that shows the chain's first scene (the window runner logs "first
# frame of SCENE on screen at T s" by the monotonic clock). Under Xvfb, software GL (llvmpipe).
#   bench/first_screen.sh [REDLINE] [CHAIN] [RUNS] [CPUS]
# CHAIN: points (default; its first scene is the main menu) or money. CPUS: a taskset list such as
# 0,1 for a two-core machine (default: every core). Each figure is the median of RUNS (default 7):
#   first run   an empty data folder and an empty driver shader cache, every run
#   returning   the same data folder and driver cache, after one run that fills them
# The session's first frame shows the scene's UI over the sky's colour and the next one adds the 3D
# view ("3D view of SCENE on screen at T s"): where the log has that line, its time is printed too.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/release/src/redline}
chain=${2:-points}
runs=${3:-7}
cpus=${4:-}
display=:$((100 + RANDOM % 800))
Xvfb "$display" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
sleep 1
DISPLAY=$display python3 - "$bin" "$chain" "$runs" "$cpus" <<'PY'
import os, re, shutil, signal, statistics, subprocess, sys, tempfile, time

bin, chain, runs, cpus = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
line = re.compile(r'first frame of "[^"]+" on screen at ([0-9.]+) s')
view = re.compile(r'3D view of "[^"]+" on screen at ([0-9.]+) s')


def launch(data, cache):
    env = dict(os.environ, MESA_SHADER_CACHE_DIR=cache)
    cmd = [bin, "--chain", chain, "--data-dir", data]
    if cpus:
        cmd = ["taskset", "-c", cpus] + cmd
    start = time.monotonic()
    game = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # The log is written when the game closes: give it time to show its first screen, then ask it
    # to quit as a window manager would.
    time.sleep(2.0)
    game.send_signal(signal.SIGTERM)
    try:
        game.wait(timeout=10)
    except subprocess.TimeoutExpired:
        game.kill()
        game.wait()
    with open(os.path.join(data, "redline.log"), errors="replace") as f:
        log = f.read()
    m = line.search(log)
    if not m:
        sys.exit(f"first_screen: no first frame logged in {data}/redline.log")
    v = view.search(log)
    return 1000 * (float(m.group(1)) - start), 1000 * (float(v.group(1)) - start) if v else None


def summary(name, runs):
    for what, times in ((name, [r[0] for r in runs]), (name + ", 3D view", [r[1] for r in runs if r[1]])):
        if times:
            print(f"{what:21s} median {statistics.median(times):6.0f} ms  (min {min(times):.0f}, "
                  f"max {max(times):.0f}, {len(times)} runs)")


first = []
for _ in range(runs):
    data, cache = tempfile.mkdtemp(), tempfile.mkdtemp()
    first.append(launch(data, cache))
    shutil.rmtree(data, ignore_errors=True)
    shutil.rmtree(cache, ignore_errors=True)
data, cache = tempfile.mkdtemp(), tempfile.mkdtemp()
launch(data, cache)
returning = [launch(data, cache) for _ in range(runs)]
shutil.rmtree(data, ignore_errors=True)
shutil.rmtree(cache, ignore_errors=True)
print(f"{chain} chain, cores {cpus or 'all'}:")
summary("first run", first)
summary("returning", returning)
PY
