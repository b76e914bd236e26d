#!/usr/bin/python3
"""Draws a run's telemetry (the CSV of `redline --telemetry OUT.csv`) as one PNG page: speed, engine
speed and gear over time; the rider's throttle, brake and steering over time; the route from above,
coloured by speed, with the level's check points marked.

    tools/telemetry/telemetry_plot.py run.csv run.png [--title TEXT]
"""
import argparse
import csv
import sys

import matplotlib

matplotlib.use("Agg")  # files only: no display needed
import matplotlib.pyplot as plt  # noqa: E402
from matplotlib.collections import LineCollection  # noqa: E402

COLUMNS = ("time", "speed", "rpm", "gear", "throttle", "brake", "steer", "lean", "slip_front", "slip_back",
           "contact_front", "contact_back", "x", "y", "z", "checkpoint")


def read(path):
    """The rows as columns of floats, and the check points as (index, x, z)."""
    cols = {c: [] for c in COLUMNS}
    checkpoints = []
    with open(path, newline="") as f:
        header = None
        for line in f:
            if line.startswith("# checkpoint "):
                parts = line.split()
                checkpoints.append((int(parts[2]), float(parts[3]), float(parts[5])))
                continue
            if not line.strip():
                continue
            row = next(csv.reader([line]))
            if header is None:
                header = row
                missing = [c for c in COLUMNS if c not in header]
                if missing:
                    raise ValueError(f"{path}: not a telemetry file (no column {', '.join(missing)})")
                continue
            for name, value in zip(header, row):
                if name in cols:
                    cols[name].append(float(value))
    if not cols["time"]:
        raise ValueError(f"{path}: no frames")
    return cols, checkpoints


def plot(cols, checkpoints, out, title):
    t = cols["time"]
    fig = plt.figure(figsize=(11, 13), dpi=100)
    grid = fig.add_gridspec(4, 1, height_ratios=[1, 0.7, 0.7, 1.6], hspace=0.35)

    ax = fig.add_subplot(grid[0])
    ax.plot(t, cols["speed"], color="tab:blue", label="speed (km/h)")
    ax.set_ylabel("speed (km/h)", color="tab:blue")
    ax.set_title(title)
    rpm = ax.twinx()
    rpm.plot(t, cols["rpm"], color="tab:red", linewidth=0.8, label="engine (RPM)")
    rpm.set_ylabel("engine (RPM)", color="tab:red")
    ax.set_xlabel("game time (s)")
    ax.grid(alpha=0.3)

    gear = fig.add_subplot(grid[1], sharex=ax)
    gear.step(t, cols["gear"], where="post", color="tab:purple")
    gear.set_ylabel("gear")
    gear.grid(alpha=0.3)

    inputs = fig.add_subplot(grid[2], sharex=ax)
    inputs.plot(t, cols["throttle"], label="throttle", color="tab:green")
    inputs.plot(t, cols["brake"], label="brake / back", color="tab:orange")
    inputs.plot(t, cols["steer"], label="steer", color="tab:gray")
    inputs.set_ylim(-1.1, 1.1)
    inputs.set_ylabel("inputs")
    inputs.set_xlabel("game time (s)")
    inputs.legend(loc="upper right", fontsize="small", ncol=3)
    inputs.grid(alpha=0.3)

    route = fig.add_subplot(grid[3])
    xs, zs, speed = cols["x"], cols["z"], cols["speed"]
    points = list(zip(xs, zs))
    segments = [[points[i], points[i + 1]] for i in range(len(points) - 1)]
    lines = LineCollection(segments, cmap="viridis", linewidth=2.5)
    lines.set_array(speed[:-1] if len(speed) > 1 else speed)
    route.add_collection(lines)
    fig.colorbar(lines, ax=route, label="speed (km/h)")
    if checkpoints:
        route.scatter([c[1] for c in checkpoints], [c[2] for c in checkpoints], marker="o", s=60,
                      facecolors="none", edgecolors="red", label="check points")
        for i, x, z in checkpoints:
            route.annotate(str(i), (x, z), textcoords="offset points", xytext=(5, 5), fontsize=8, color="red")
        route.legend(loc="best", fontsize="small")
    route.scatter([xs[0]], [zs[0]], marker="^", color="black", zorder=3)
    allx = xs + [c[1] for c in checkpoints]
    allz = zs + [c[2] for c in checkpoints]
    pad = 10
    route.set_xlim(min(allx) - pad, max(allx) + pad)
    route.set_ylim(min(allz) - pad, max(allz) + pad)
    route.set_aspect("equal", adjustable="datalim")
    route.set_xlabel("x (m)")
    route.set_ylabel("z (m)")
    route.set_title("route from above (start: triangle)")
    route.grid(alpha=0.3)

    fig.savefig(out)
    plt.close(fig)


def main(argv):
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("csv")
    p.add_argument("png")
    p.add_argument("--title", default=None)
    a = p.parse_args(argv)
    try:
        cols, checkpoints = read(a.csv)
    except (OSError, ValueError) as e:
        print(f"telemetry_plot: {e}", file=sys.stderr)
        return 2
    plot(cols, checkpoints, a.png, a.title or a.csv)
    print(f"telemetry_plot: {len(cols['time'])} frames, {len(checkpoints)} check points -> {a.png}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
