#!/usr/bin/env python3
"""Draws the game's icon: a rev counter whose needle stands in the red zone, on the menus' dark
button tile, with the red line that underlines the title on the main menu.

The colours are the menus' own (tools/menu_gen), so the icon changes with the game's look. One
description of the shapes gives both the scalable SVG and the PNGs of the hicolor sizes; each PNG is
drawn from it with exact anti-aliasing by distance (no supersampling), so small sizes stay crisp.

    packaging/icon/redline_icon.py            write packaging/icons/<size>/redline.png and scalable/redline.svg
    packaging/icon/redline_icon.py --check    exit 1 when a committed file differs from what would be written
"""
import math
import os
import struct
import sys
import zlib

sys.dont_write_bytecode = True  # leave no cache beside the tools
HERE = os.path.dirname(os.path.abspath(__file__))
TOOLS = os.path.join(HERE, "..", "..", "tools")
sys.path.insert(0, os.path.join(TOOLS, "scenekit"))
sys.path.insert(0, os.path.join(TOOLS, "menu_gen"))
import menu_gen as look  # noqa: E402  the menus' palette
import scenekit as sk  # noqa: E402  write / --check

SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
OUT = "packaging/icons"

# ----------------------------------------------------------------------------- the shapes
# Coordinates are in a unit square, y pointing down. Angles are in degrees, counter-clockwise from
# the right as on a dial seen from the front (the y flip is done where points are made).
TILE_INSET = 0.03
TILE_RADIUS = 0.19
CENTRE = (0.5, 0.54)
DIAL_RADIUS = 0.31
DIAL_WIDTH = 0.085
DIAL_FROM, DIAL_TO = 225.0, -45.0  # a 270 degree sweep, open at the bottom
REDLINE_FROM = 20.0  # the red zone: the last 65 degrees of the sweep
NEEDLE_ANGLE = -8.0  # revved into the red
NEEDLE_LENGTH = 0.27
NEEDLE_WIDTH = 0.055
HUB_RADIUS = 0.062
BAR = (0.30, 0.835, 0.70, 0.885)  # x0, y0, x1, y1: the title's red line, in the dial's open bottom


def rgb(colour):
    return tuple(colour[:3])


TOP = rgb(look.BUTTON)
BOTTOM = rgb(look.BG)
DIAL = rgb(look.GREY)
RED = rgb(look.ACCENT)
NEEDLE = rgb(look.WHITE)


def point(angle, radius):
    a = math.radians(angle)
    return (CENTRE[0] + radius * math.cos(a), CENTRE[1] - radius * math.sin(a))


# ----------------------------------------------------------------------------- distances
# Each shape gives the signed distance (negative inside) from a point to its outline, in units of the
# square; a pixel's coverage is how much of the pixel lies inside, taken from that distance.
def d_rounded_rect(x, y, x0, y0, x1, y1, r):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r
    qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - r


def d_segment(x, y, ax, ay, bx, by, half_width):
    px, py, dx, dy = x - ax, y - ay, bx - ax, by - ay
    t = max(0.0, min(1.0, (px * dx + py * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - t * dx, py - t * dy) - half_width


def d_circle(x, y, cx, cy, r):
    return math.hypot(x - cx, y - cy) - r


def sweep_from(angle_from, angle):
    """How far clockwise `angle` lies from `angle_from`, in [0, 360)."""
    return (angle_from - angle) % 360.0


def d_arc(x, y, angle_from, angle_to, radius, width, caps):
    """A stroke along the dial from `angle_from` clockwise to `angle_to`; caps = (start, end), each
    "round" or "butt"."""
    dx, dy = x - CENTRE[0], CENTRE[1] - y
    ring = abs(math.hypot(dx, dy) - radius) - width / 2
    span = sweep_from(angle_from, angle_to)
    along = sweep_from(angle_from, math.degrees(math.atan2(dy, dx)))
    if along <= span:
        return ring
    # Beyond an end: the nearer one decides.
    past_end, before_start = along - span, 360.0 - along
    end_angle, cap = (angle_to, caps[1]) if past_end < before_start else (angle_from, caps[0])
    if cap == "round":
        ex, ey = point(end_angle, radius)
        return math.hypot(x - ex, y - ey) - width / 2
    # Butt: the stroke stops at the radius through the end.
    a = math.radians(end_angle)
    beyond = abs(dx * math.sin(a) - dy * math.cos(a))
    return max(ring, beyond)


def tile_colour(y):
    t = max(0.0, min(1.0, (y - TILE_INSET) / (1 - 2 * TILE_INSET)))
    return tuple(a + (b - a) * t for a, b in zip(TOP, BOTTOM))


# Drawn in this order, each over the ones before: (colour or colour-of-y, distance function).
def layers():
    tile = (TILE_INSET, TILE_INSET, 1 - TILE_INSET, 1 - TILE_INSET)
    tip = point(NEEDLE_ANGLE, NEEDLE_LENGTH)
    return [
        (tile_colour, lambda x, y: d_rounded_rect(x, y, *tile, TILE_RADIUS)),
        (DIAL, lambda x, y: d_arc(x, y, DIAL_FROM, REDLINE_FROM, DIAL_RADIUS, DIAL_WIDTH, ("round", "butt"))),
        (RED, lambda x, y: d_arc(x, y, REDLINE_FROM, DIAL_TO, DIAL_RADIUS, DIAL_WIDTH, ("butt", "round"))),
        (NEEDLE, lambda x, y: d_segment(x, y, CENTRE[0], CENTRE[1], tip[0], tip[1], NEEDLE_WIDTH / 2)),
        (RED, lambda x, y: d_circle(x, y, CENTRE[0], CENTRE[1], HUB_RADIUS)),
        (RED, lambda x, y: d_rounded_rect(x, y, *BAR, (BAR[3] - BAR[1]) / 2)),
    ]


# ----------------------------------------------------------------------------- PNG
def draw(size):
    """RGBA bytes, row by row, of the icon at `size` pixels square."""
    shapes = layers()
    pixel = 1.0 / size
    rows = []
    for j in range(size):
        y = (j + 0.5) * pixel
        row = bytearray()
        for i in range(size):
            x = (i + 0.5) * pixel
            r = g = b = a = 0.0
            for colour, distance in shapes:
                cover = max(0.0, min(1.0, 0.5 - distance(x, y) / pixel))
                if cover == 0.0:
                    continue
                c = colour(y) if callable(colour) else colour
                # Straight (not premultiplied) "over".
                out_a = cover + a * (1 - cover)
                r = (c[0] * cover + r * a * (1 - cover)) / out_a
                g = (c[1] * cover + g * a * (1 - cover)) / out_a
                b = (c[2] * cover + b * a * (1 - cover)) / out_a
                a = out_a
            row += bytes(max(0, min(255, int(round(v * 255)))) for v in (r, g, b, a))
        rows.append(bytes(row))
    return rows


def png(size):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    data = b"".join(b"\0" + row for row in draw(size))
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(data, 9)) + chunk(b"IEND", b"")


# ----------------------------------------------------------------------------- SVG
def hexcolour(c):
    return "#%02x%02x%02x" % tuple(max(0, min(255, int(round(v * 255)))) for v in c)


def n(v):
    return ("%.2f" % (v * 256)).rstrip("0").rstrip(".")


def arc_path(angle_from, angle_to):
    (x0, y0), (x1, y1) = point(angle_from, DIAL_RADIUS), point(angle_to, DIAL_RADIUS)
    large = 1 if sweep_from(angle_from, angle_to) > 180 else 0
    return f"M {n(x0)} {n(y0)} A {n(DIAL_RADIUS)} {n(DIAL_RADIUS)} 0 {large} 1 {n(x1)} {n(y1)}"


def svg():
    t0, t1 = TILE_INSET, 1 - TILE_INSET
    tip = point(NEEDLE_ANGLE, NEEDLE_LENGTH)
    stroke = f'fill="none" stroke-width="{n(DIAL_WIDTH)}"'
    return "\n".join([
        '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">',
        '  <defs>',
        '    <linearGradient id="tile" x1="0" y1="0" x2="0" y2="1">',
        f'      <stop offset="0" stop-color="{hexcolour(TOP)}"/>',
        f'      <stop offset="1" stop-color="{hexcolour(BOTTOM)}"/>',
        '    </linearGradient>',
        '  </defs>',
        f'  <rect x="{n(t0)}" y="{n(t0)}" width="{n(t1 - t0)}" height="{n(t1 - t0)}" rx="{n(TILE_RADIUS)}" '
        'fill="url(#tile)"/>',
        f'  <path d="{arc_path(DIAL_FROM, REDLINE_FROM)}" {stroke} stroke="{hexcolour(DIAL)}" stroke-linecap="round"/>',
        f'  <path d="{arc_path(REDLINE_FROM, DIAL_TO)}" {stroke} stroke="{hexcolour(RED)}" stroke-linecap="butt"/>',
        f'  <circle cx="{n(point(DIAL_TO, DIAL_RADIUS)[0])}" cy="{n(point(DIAL_TO, DIAL_RADIUS)[1])}" '
        f'r="{n(DIAL_WIDTH / 2)}" fill="{hexcolour(RED)}"/>',
        f'  <line x1="{n(CENTRE[0])}" y1="{n(CENTRE[1])}" x2="{n(tip[0])}" y2="{n(tip[1])}" '
        f'stroke="{hexcolour(NEEDLE)}" stroke-width="{n(NEEDLE_WIDTH)}" stroke-linecap="round"/>',
        f'  <circle cx="{n(CENTRE[0])}" cy="{n(CENTRE[1])}" r="{n(HUB_RADIUS)}" fill="{hexcolour(RED)}"/>',
        f'  <rect x="{n(BAR[0])}" y="{n(BAR[1])}" width="{n(BAR[2] - BAR[0])}" height="{n(BAR[3] - BAR[1])}" '
        f'rx="{n((BAR[3] - BAR[1]) / 2)}" fill="{hexcolour(RED)}"/>',
        '</svg>',
        "",
    ])


def outputs():
    files = {f"{OUT}/{s}x{s}/redline.png": png(s) for s in SIZES}
    files[f"{OUT}/scalable/redline.svg"] = svg()
    return files


if __name__ == "__main__":
    sys.exit(sk.main(outputs()))
