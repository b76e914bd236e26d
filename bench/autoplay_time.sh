#!/usr/bin/env bash
# Whole-process time of a short headless run, start-up, scene parsing and exit included: the
# autopilot riding a chain's levels (redline --headless --autoplay), N times from a fresh store;
# prints the median and the fastest wall time, and the largest peak resident memory of a run.
#   bench/autoplay_time.sh [REDLINE] [money|points] [N]
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/release/src/redline}
chain=${2:-money}
runs=${3:-11}
python3 - "$bin" "$chain" "$runs" <<'PY'
import resource, shutil, statistics, subprocess, sys, tempfile, time
bin, chain, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
times = []
for _ in range(runs):
    data = tempfile.mkdtemp()
    t = time.perf_counter()
    subprocess.run([bin, "--headless", "--autoplay", "--chain", chain, "--data-dir", data],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    times.append(time.perf_counter() - t)
    shutil.rmtree(data, ignore_errors=True)
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024  # KiB on Linux
print(f"{chain}: median {1000 * statistics.median(times):.1f} ms, fastest {1000 * min(times):.1f} ms, "
      f"peak {peak:.1f} MiB ({runs} runs)")
PY
