"""What stands on and beside a money level's road, dressed from its file and its theme: the road's
pieces and what holds a raised road up (embankments, bridge decks, pillars, rails), its paint (edge
lines, centre dashes, braking bars), the warnings of its bends (signs, chevrons), jumps, patches of
ground (fields, lots, the sea), rows of props (trees, buildings, lamps and whatever a theme lines the
road with) and the level's sky.

Everything here is generic: a theme or a level file says what to put where; nothing knows which
level it dresses.
"""
import math
import os
import sys

sys.dont_write_bytecode = True  # leave no cache beside the kit
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "scenekit"))
from parts import SEE_THROUGH, box_collider, mesh  # noqa: E402
from scenekit import Instance, Obj, ahead, comp, heading, side, vec  # noqa: E402

# A road stands on the ground when it is this low; higher, it needs something under it.
RAISED = 0.05
# Raised road is held by an embankment reaching this far past each edge (the verge a rider who runs
# wide still has under him); higher than RAIL_FROM metres it is fenced by rails at the verge's edge.
VERGE = 6.0
RAIL_FROM = 1.5
RAIL_HEIGHT = 1.2
DECK_THICKNESS = 0.8
# The bends a rider is warned of: chevrons where the radius is below CHEVRON_RADIUS, a sign and
# braking bars ahead of those below SIGN_RADIUS.
CHEVRON_RADIUS = 160.0
SIGN_RADIUS = 90.0
# Where a warning sign stands ahead of its bend: the distance a rider at full speed (TOP metres a
# second) needs to brake to the bend's speed at the grip and braking a careful rider counts on, no
# nearer than SIGN_NEAREST and no farther than SIGN_FARTHEST.
TOP = 46.0
GRIP = 6.0
BRAKE = 5.0
SIGN_NEAREST = 50.0
SIGN_FARTHEST = 220.0

WHITE = (0.92, 0.92, 0.88)


class NearRoad:
    """How far a point is from a road's centre line, answered from a grid of the road's pieces."""

    CELL = 40.0

    def __init__(self, points2):
        self.segs = list(zip(points2, points2[1:]))
        self.grid = {}
        c = self.CELL
        for i, (a, b) in enumerate(self.segs):
            x0, x1 = sorted((a[0], b[0]))
            z0, z1 = sorted((a[1], b[1]))
            for gx in range(int(x0 // c), int(x1 // c) + 1):
                for gz in range(int(z0 // c), int(z1 // c) + 1):
                    self.grid.setdefault((gx, gz), []).append(i)

    def distance(self, p, limit=200.0):
        """The distance from p to the road, or `limit` when it is at least that far."""
        return self.nearest(p, limit)[0]

    def nearest(self, p, limit=200.0):
        """(distance, index of the nearest piece) from p to the road; (limit, -1) when it is at least
        that far."""
        c = self.CELL
        r = int(math.ceil(limit / c))
        cx, cz = int(p[0] // c), int(p[1] // c)
        best, seen, which = limit, set(), -1
        for gx in range(cx - r, cx + r + 1):
            for gz in range(cz - r, cz + r + 1):
                for i in self.grid.get((gx, gz), ()):
                    if i in seen:
                        continue
                    seen.add(i)
                    (ax, az), (bx, bz) = self.segs[i]
                    dx, dz = bx - ax, bz - az
                    l2 = dx * dx + dz * dz
                    t = max(0.0, min(1.0, ((p[0] - ax) * dx + (p[1] - az) * dz) / l2)) if l2 else 0.0
                    d = math.hypot(p[0] - ax - dx * t, p[1] - az - dz * t)
                    if d < best:
                        best, which = d, i
        return best, which


def spans(L, key):
    return [(s["from"], s["to"]) for s in L.doc.get(key, [])]


def within(d, ranges, pad=0.0):
    return any(a - pad <= d <= b + pad for a, b in ranges)


def up_vector(pitch, h):
    """The local up of an object turned by (pitch, h, 0)."""
    p, y = math.radians(pitch), math.radians(h)
    return math.sin(p) * math.sin(y), math.cos(p), math.sin(p) * math.cos(y)


class Piece:
    """One straight piece of the road, as the dressing needs it."""

    def __init__(self, road, s, bridges):
        a, b = road.points3[s], road.points3[s + 1]
        self.signed_turn = (road.turn_at_point(s), road.turn_at_point(s + 1))
        self.s, self.a, self.b = s, a, b
        self.a2, self.b2 = (a[0], a[2]), (b[0], b[2])
        self.flat = math.dist(self.a2, self.b2)
        self.h = heading(self.a2, self.b2)
        self.pitch = -math.degrees(math.atan2(b[1] - a[1], self.flat)) or 0.0  # never -0.0 in the files
        self.turn0 = abs(road.turn_at_point(s))
        self.turn1 = abs(road.turn_at_point(s + 1))
        self.d0, self.d1 = road.along_of_point(s), road.along_of_point(s + 1)
        self.mid2 = ((a[0] + b[0]) / 2, (a[2] + b[2]) / 2)
        self.mid_y = (a[1] + b[1]) / 2
        self.raised = max(a[1], b[1]) > RAISED
        self.bridge = within((self.d0 + self.d1) / 2, bridges)
        self.length = math.hypot(self.flat, b[1] - a[1])

    def reach(self, offset):
        """How far a strip `offset` metres off the centre line must run past each end so that the
        outside of a bend shows no gap: (before the start, past the end)."""
        return (abs(offset) * math.tan(math.radians(min(self.turn0, 150)) / 2),
                abs(offset) * math.tan(math.radians(min(self.turn1, 150)) / 2))

    def strip(self, name, offset, width, color, y=0.0, thickness=0.02, trim_inside=True, collider=False,
              height=None):
        """A strip along the piece, `offset` metres right of the centre line: at a bend it reaches
        across the gap on the outside and stops short on the inside (where it would cross the road)."""
        e0, e1 = self.reach(offset)
        if trim_inside:
            # Which side is the inside at each end.
            e0 = e0 if self._outside(offset, 0) else -e0
            e1 = e1 if self._outside(offset, 1) else -e1
        length = self.flat + e0 + e1
        if length <= 0.2:
            return None
        mid = ahead(side(self.a2, self.h, offset), self.h, -e0 + length / 2)
        t = (-e0 + length / 2) / self.flat if self.flat else 0
        yy = self.a[1] + (self.b[1] - self.a[1]) * t + y
        hgt = thickness if height is None else height
        comps = [mesh("box", color)]
        if collider:
            comps.append(box_collider((1, 1, 1)))
        return Obj(name, comps, position=(mid[0], yy + hgt / 2, mid[1]), rotation=(self.pitch, self.h, 0),
                   scale=(width, hgt, length * self.length / self.flat if self.flat else length))

    def _outside(self, offset, end):
        """Whether a strip `offset` right of the centre line is on the outside of the bend at its
        start (end 0) or its end (end 1)."""
        turn = self.signed_turn[end]
        return turn == 0 or (offset > 0) == (turn < 0)


def pieces(L):
    road, bridges = L.road, spans(L, "bridges")
    return [Piece(road, s, bridges) for s in range(len(road.points3) - 1)]


# ----------------------------------------------------------------------------- the road itself
def road_surface(L, ps):
    """The road's pieces; where the road is raised, what holds it: an embankment with its verge (and
    rails along it when high), or on a bridge a deck with rails and pillars."""
    out = []
    width = L.width
    verge_color = L.theme.get("verge", [c * 0.85 for c in L.theme["ground"]])
    rail_color = L.theme.get("rail", [0.75, 0.75, 0.72])
    for p, color, tag in zip(ps, L.piece_colors, L.piece_tags):
        # On the ground a piece overlaps the next by half the width (nothing to ride into); raised,
        # only by what the bend needs, so no piece stands proud of the next on a crest.
        if p.raised:
            e0, e1 = p.reach(width / 2)
            e0, e1 = e0 + 0.05, e1 + 0.05
        else:
            e0 = e1 = width / 2
        length = p.flat + e0 + e1
        mid = ahead(p.a2, p.h, -e0 + length / 2)
        t = (-e0 + length / 2) / p.flat
        y = p.a[1] + (p.b[1] - p.a[1]) * t
        out.append(Obj(f"Road{p.s}", [mesh("box", color)], position=(mid[0], y + 0.02, mid[1]),
                       rotation=(p.pitch, p.h, 0), scale=(width, 0.04, length * p.length / p.flat)))
        out.append(_bed(p, tag, (mid[0], y, mid[1]), width, length * p.length / p.flat))
        if not p.raised:
            continue
        if p.bridge:
            out.append(_under(p, f"Deck{p.s}", width + 2, DECK_THICKNESS, L.theme.get("deck", [0.55, 0.55, 0.56])))
            for hand, nm in ((-1, "L"), (1, "R")):
                rail = p.strip(f"Rail{p.s}{nm}", hand * (width / 2 + 0.7), 0.3, rail_color, height=RAIL_HEIGHT,
                               collider=True, trim_inside=False)
                if rail:
                    out.append(rail)
        else:
            top = max(p.a[1], p.b[1])
            out.append(_under(p, f"Embankment{p.s}", width + 2 * VERGE, top + 1.0, verge_color, extend=width / 2 + VERGE))
            if top > RAIL_FROM:
                for hand, nm in ((-1, "L"), (1, "R")):
                    rail = p.strip(f"Rail{p.s}{nm}", hand * (width / 2 + VERGE - 0.3), 0.3, rail_color,
                                   height=RAIL_HEIGHT, collider=True)
                    if rail:
                        out.append(rail)
    out += _pillars(L, ps)
    return out


# The wheels read the ground they roll on from its tag (the skid and rolling sounds, the dust). The
# paint is only seen, so under it lies its bed: the piece's footprint, solid, its top a millimetre
# over what holds the road (the ground, an embankment, a deck), carrying the surface's tag. Deep
# enough for the physics' box margins; the road rides as it did.
BED_LIFT = 0.001
BED_DEPTH = 0.5


def _bed(p, tag, centre, width, length):
    ux, uy, uz = up_vector(p.pitch, p.h)
    drop = BED_DEPTH / 2 - BED_LIFT
    return Obj(f"Bed{p.s}", [box_collider((1, 1, 1))], tag=tag,
               position=(centre[0] - ux * drop, centre[1] - uy * drop, centre[2] - uz * drop),
               rotation=(p.pitch, p.h, 0), scale=(width, BED_DEPTH, length))


def _under(p, name, width, depth, color, extend=None):
    """A solid box under a piece, its top at the road's level: an embankment or a deck."""
    e0, e1 = p.reach(extend if extend is not None else width / 2)
    e0, e1 = e0 + 0.05, e1 + 0.05
    length = p.flat + e0 + e1
    mid = ahead(p.a2, p.h, -e0 + length / 2)
    t = (-e0 + length / 2) / p.flat
    y = p.a[1] + (p.b[1] - p.a[1]) * t
    ux, uy, uz = up_vector(p.pitch, p.h)
    return Obj(name, [mesh("box", color), box_collider((1, 1, 1))],
               position=(mid[0] - ux * depth / 2, y - uy * depth / 2, mid[1] - uz * depth / 2),
               rotation=(p.pitch, p.h, 0), scale=(width, depth, length * p.length / p.flat))


def _pillars(L, ps):
    """Pillars under each bridge, about every 24 m, and the river it crosses when it asks for one."""
    out = []
    k = 0
    for n, s in enumerate(L.doc.get("bridges", [])):
        d = s["from"] + 12
        while d < s["to"] - 6:
            q, h, y = L.road.at(d)
            if y - DECK_THICKNESS > 0.5:
                for hand in (-1, 1):
                    c = side(q, h, hand * (L.width / 2 - 0.5))
                    hgt = y - DECK_THICKNESS
                    out.append(Obj(f"Pillar{k}", [mesh("cylinder", L.theme.get("deck", [0.55, 0.55, 0.56])),
                                                  comp("CapsuleCollider", radius=0.5, height=2)],
                                   position=(c[0], hgt / 2, c[1]), scale=(1.4, hgt / 2, 1.4)))
                    k += 1
            d += 24
        if s.get("river"):
            q, h, _ = L.road.at((s["from"] + s["to"]) / 2)
            span = s["to"] - s["from"]
            out.append(Obj(f"River{n}", [mesh("box", L.theme.get("water", [0.16, 0.36, 0.55]))],
                           position=(q[0], 0.03, q[1]), rotation=(0, h, 0),
                           scale=(s.get("river_length", 600), 0.04, max(4.0, span - 16))))
    return out


# ----------------------------------------------------------------------------- paint
def kerbs(L, ps):
    """A low painted strip (nothing to ride into: no collider) along each edge of the road, in the
    theme's kerb colour."""
    out = []
    for p in ps:
        for hand, nm in ((-1, "L"), (1, "R")):
            s = p.strip(f"Kerb{p.s}{nm}", hand * (L.width / 2 + 0.25), 0.5, L.theme["kerb"], y=0.0, thickness=0.06)
            if s:
                out.append(s)
    return out


def markings(L, ps):
    """Edge lines along both sides and dashes down the middle, in the theme's paint (a theme without
    "markings" has none: dirt tracks)."""
    paint = L.theme.get("markings")
    if not paint:
        return []
    out = []
    edge = paint.get("edge")
    if edge:
        for p in ps:
            for hand, nm in ((-1, "L"), (1, "R")):
                s = p.strip(f"EdgeLine{p.s}{nm}", hand * (L.width / 2 - 0.45), 0.22, edge, y=0.04)
                if s:
                    out.append(s)
    centre = paint.get("centre")
    if centre:
        dash, gap = paint.get("dash", 3.0), paint.get("gap", 7.0)
        d, k = dash, 0
        end = L.road.length - dash
        while d < end:
            q, h, y = L.road.at(d + dash / 2)
            pitch = _pitch_at(L.road, d + dash / 2)
            out.append(Obj(f"Dash{k}", [mesh("box", centre)], position=(q[0], y + 0.05, q[1]), rotation=(pitch, h, 0),
                           scale=(0.18, 0.02, dash)))
            d += dash + gap
            k += 1
    return out


def _pitch_at(road, d):
    a, b = road.height_at(max(0.0, d - 1)), road.height_at(min(road.length, d + 1))
    return -math.degrees(math.atan2(b - a, 2)) or 0.0


# ----------------------------------------------------------------------------- bends
def bend_speed(radius):
    """Metres a second a careful rider takes a bend of this radius at."""
    return math.sqrt(GRIP * radius)


def warning_distance(radius):
    """How far ahead of a bend its warning sign stands."""
    v = bend_speed(radius)
    need = (TOP * TOP - v * v) / (2 * BRAKE) + TOP * 0.25
    return max(SIGN_NEAREST, min(SIGN_FARTHEST, need))


def bend_warnings(L):
    """(content, signs): chevrons on the outside of each sharp bend and braking bars across the road
    ahead of the sharpest; the signs (which stay in the scene: the riders read them) stand at the
    right of the road ahead of those bends, where a rider at full speed must begin to brake."""
    content, signs = [], []
    chev = L.theme.get("chevron", [0.95, 0.75, 0.1])
    k = 0
    for n, b in enumerate(sorted(L.road.bends + L.road.corners, key=lambda b: b.start)):
        if b.radius >= CHEVRON_RADIUS or abs(b.turn) < 12:
            continue
        outside = -1 if b.turn > 0 else 1
        count = max(2, min(7, int(abs(b.turn) / 15) + 1))
        arrow = 1 if b.turn > 0 else -1
        for c in range(count):
            d = b.start + (b.end - b.start) * (c + 0.5) / count
            q, h, y = L.road.at(d)
            at = side(q, h, outside * (L.width / 2 + 2.2))
            content.append(Obj(f"Chevron{k}", position=(at[0], y, at[1]), rotation=(0, h, 0), children=chevron(chev, arrow)))
            k += 1
        if b.radius >= SIGN_RADIUS:
            continue
        ahead_by = warning_distance(b.radius)
        d = max(2.0, b.start - ahead_by)
        q, h, y = L.road.at(d)
        at = side(q, h, L.width / 2 + 2.5)
        signs.append(Obj("BendSign", position=(at[0], y, at[1]), rotation=(0, h, 0), children=[
            Obj("Post", [mesh("cylinder", (0.35, 0.35, 0.35))], position=(0, 1.3, 0.05), scale=(0.1, 1.3, 0.1)),
            Obj("Board", [mesh("box", chev)], position=(0, 2.9, 0), rotation=(0, 0, 45), scale=(1.3, 1.3, 0.08)),
            # A black bend in the direction the road turns.
            Obj("Arrow", [mesh("box", (0.06, 0.06, 0.06))], position=(-0.12 * arrow, 2.75, -0.05),
                rotation=(0, 0, 0), scale=(0.16, 0.75, 0.02)),
            Obj("ArrowHead", [mesh("box", (0.06, 0.06, 0.06))], position=(0.08 * arrow, 3.13, -0.05),
                rotation=(0, 0, 60 * arrow), scale=(0.16, 0.5, 0.02))]))
        # Braking bars: closer together the nearer the bend.
        gaps = [14, 12, 10, 8, 6, 5]
        d = b.start - 4
        for g, step in enumerate(gaps):
            if d < 5:
                break
            q, h, y = L.road.at(d)
            content.append(Obj(f"BrakeBar{n}_{g}", [mesh("box", WHITE)], position=(q[0], y + 0.05, q[1]),
                               rotation=(_pitch_at(L.road, d), h, 0), scale=(L.width - 1.4, 0.02, 0.7)))
            d -= step
    return content, signs


def chevron(color, arrow):
    """A chevron board on its post, the point toward the way the road turns (arrow 1: right)."""
    return [Obj("Post", [mesh("cylinder", (0.3, 0.3, 0.3))], position=(0, 0.75, 0.05), scale=(0.07, 0.75, 0.07)),
            Obj("Board", [mesh("box", color)], position=(0, 1.5, 0), scale=(1.0, 0.8, 0.06)),
            Obj("Upper", [mesh("box", (0.08, 0.08, 0.08))], position=(0, 1.64, -0.04), rotation=(0, 0, -40 * arrow),
                scale=(0.5, 0.13, 0.02)),
            Obj("Lower", [mesh("box", (0.08, 0.08, 0.08))], position=(0, 1.36, -0.04), rotation=(0, 0, 40 * arrow),
                scale=(0.5, 0.13, 0.02))]


# ----------------------------------------------------------------------------- jumps
def jumps(L):
    """A ramp across the road for each jump: it climbs `height` metres over `length` and ends
    sharply, so a fast bike takes off."""
    out = []
    for k, j in enumerate(L.doc.get("jumps", [])):
        length, hgt = j.get("length", 10.0), j.get("height", 0.9)
        d1 = j["at"]
        d0 = d1 - length
        q0, h, y0 = L.road.at(d0)
        q1, _, y1 = L.road.at(d1)
        mid = ((q0[0] + q1[0]) / 2, (q0[1] + q1[1]) / 2)
        rise = (y1 + hgt) - y0
        flat = math.dist(q0, q1)
        pitch = -math.degrees(math.atan2(rise, flat))
        depth = 1.5
        ux, uy, uz = up_vector(pitch, h)
        top_y = (y0 + y1 + hgt) / 2
        out.append(Obj(f"Ramp{k}", [mesh("box", L.theme.get("ramp", [0.85, 0.6, 0.1])), box_collider((1, 1, 1))],
                       position=(mid[0] - ux * depth / 2, top_y - uy * depth / 2, mid[1] - uz * depth / 2),
                       rotation=(pitch, h, 0), scale=(L.width - 1, depth, math.hypot(flat, rise))))
    return out


# ----------------------------------------------------------------------------- ground patches
def areas(L):
    """Patches of ground of another kind, rectangles given from the level's origin: fields, lots,
    sand; "sea" is water a bike must not ride into (it fails the level, as the lake of a ford)."""
    out = []
    ox, _, oz = L.doc.get("origin", [0, 0, 0])
    for k, a in enumerate(L.doc.get("areas", [])):
        (x0, z0), (x1, z1) = a["from"], a["to"]
        cx, cz = ox + (x0 + x1) / 2, oz + (z0 + z1) / 2
        sx, sz = abs(x1 - x0), abs(z1 - z0)
        color = a.get("color") or L.theme.get("water" if a["kind"] == "sea" else "field", [0.5, 0.5, 0.3])
        if a["kind"] == "sea":
            out.append(Obj("WaterFailed", [mesh("box", color), box_collider((1, 1, 1), trigger=True)],
                           position=(cx, 0.05, cz), scale=(sx, 0.5, sz), layer=SEE_THROUGH))
        else:
            out.append(Obj(f"Area{k}", [mesh("box", color)], position=(cx, 0.012, cz), scale=(sx, 0.02, sz)))
    return out


# ----------------------------------------------------------------------------- rows of props
# A rider who misses a bend rides on straight: nothing solid stands in this stretch ahead of it.
RUN_OFF = 130.0


def run_off_areas(L):
    """(start, heading, half width) of the ground straight ahead of each bend and sharp corner."""
    road, out = L.road, []
    half = L.width / 2 + 6
    for b in road.bends:
        if abs(b.turn) >= 10:
            p, h, _ = road.at(b.start)
            out.append((p, h, half))
    bent = [(b.start, b.end) for b in road.bends]
    for i in range(1, len(road.points3) - 1):
        d = road.along_of_point(i)
        if abs(road.turn_at_point(i)) >= 10 and not within(d, bent, 1.0):
            p, h, _ = road.at(d)
            out.append((p, h, half))
    return out


def in_run_off(q, area):
    (px, pz), h, half = area
    fx, fz = math.sin(math.radians(h)), math.cos(math.radians(h))
    dx, dz = q[0] - px, q[1] - pz
    along = dx * fx + dz * fz
    across = dx * fz - dz * fx
    return 0 <= along <= RUN_OFF and abs(across) <= half


# Where each tree template's root stands so that its trunk meets the ground.
TREE_Y = {"tree": 2, "pine": 2.2, "snow_pine": 2.2, "palm": 3.2, "cactus": 1.8, "birch": 2.5, "acacia": 2.2}
# The part of each tree template a theme's "colors" paint.
TREE_CROWN = {"tree": "Crown", "pine": "Crown", "snow_pine": "Crown", "palm": "Leaves", "birch": "Crown",
              "acacia": "Crown"}


def rows(L):
    """The theme's buildings, trees and other props in rows along both sides of the road, never on
    it, on a bridge's river or in the sea; and its lamps."""
    road, theme, out = L.road, L.theme, []
    near = NearRoad([(x, z) for x, _, z in road.points3])
    keep_clear = [(a["from"], a["to"]) for a in L.doc.get("areas", []) if a["kind"] == "sea"]
    ox, _, oz = L.doc.get("origin", [0, 0, 0])

    def in_sea(q):
        return any(min(x0, x1) + ox - 5 <= q[0] <= max(x0, x1) + ox + 5 and min(z0, z1) + oz - 5 <= q[1] <= max(z0, z1) + oz + 5
                   for (x0, z0), (x1, z1) in keep_clear)

    bridges = spans(L, "bridges")
    counters = {}
    pts = road.points3
    held = L.width / 2 + VERGE + 2

    runoffs = run_off_areas(L)

    def blocked(q, clear):
        """Too near the road, where an embankment stands beside a raised stretch of it, or in the
        run-off straight ahead of a bend."""
        d, i = near.nearest(q, max(clear, held))
        if d < clear:
            return True
        if i >= 0 and d < held and max(pts[i][1], pts[i + 1][1]) > RAISED:
            return True
        return any(in_run_off(q, r) for r in runoffs)

    def name(base):
        counters[base] = counters.get(base, -1) + 1
        return f"{base}{counters[base]}"

    def along(every, start=0.0):
        d = start
        while d < road.length:
            yield d
            d += every

    b = theme.get("buildings")
    if b:
        colors = b.get("colors", [[0.72, 0.68, 0.62]])
        lo, hi = b.get("height", [8, 26])
        size = b.get("size", [14, 14])
        n = 0
        for d in along(b["every"], b.get("from", 0)):
            p, h, y = road.at(d)
            for hand in b.get("hands", (-1, 1)):
                off = b["side"] + (n % 3) * b.get("stagger", 6)
                q = side(p, h, off * hand)
                n += 1
                if blocked(q, b["clear"]) or near.distance(q, b["clear"] + size[0]) < b["clear"] + size[0] / 2 - 1 \
                        or in_sea(q) or within(d, bridges, 20):
                    continue
                hgt = lo + (n * 7919 % 1000) / 1000 * (hi - lo)
                inst = Instance(b.get("template", "building"), name("Building"), position=(q[0], hgt / 2, q[1]), rotation=(0, h, 0),
                                scale=(size[0], hgt, size[1]))
                inst.override("", "MeshRenderer", color=vec(*colors[n % len(colors)]))
                out.append(inst)
    t = theme["trees"]
    template = t.get("template", "tree")
    for r in range(t.get("rows", 1)):
        spacing = t.get("spacing", 9)
        for k, d in enumerate(along(t["every"], (r % 2) * t["every"] / 2)):
            p, h, y = road.at(d)
            for hand in t.get("hands", (-1, 1)):
                jitter = ((k * 37 + r * 11 + (hand > 0) * 5) % 7 - 3) * t.get("jitter", 0) / 3
                q = side(p, h, (t["side"] + r * spacing + jitter) * hand)
                if blocked(q, t["clear"]) or in_sea(q) or within(d, bridges, 15):
                    continue
                tree = Instance(template, name("Tree"), position=(q[0], t.get("y", TREE_Y.get(template, 2)), q[1]))
                if "colors" in t and TREE_CROWN.get(template):
                    tree.override(TREE_CROWN[template], "MeshRenderer", color=vec(*t["colors"][(k + r) % len(t["colors"])]))
                out.append(tree)
    for row in theme.get("props", []):
        for k, d in enumerate(along(row["every"], row.get("from", 0))):
            p, h, y = road.at(d)
            for hand in row.get("hands", (-1, 1)):
                jitter = ((k * 53 + (hand > 0) * 3) % 5 - 2) * row.get("jitter", 0) / 2
                q = side(p, h, (row["side"] + jitter) * hand)
                if blocked(q, row["clear"]) or in_sea(q) or within(d, bridges, 15):
                    continue
                inst = Instance(row["template"], name(row.get("name", "Prop")), position=(q[0], row.get("y", 0), q[1]),
                                rotation=(0, h + row.get("turn", 0) + (k * 29 % 4) * row.get("spin", 0), 0))
                if "scale" in row:
                    inst.scale = tuple(row["scale"])
                if "colors" in row:
                    inst.override("", "MeshRenderer", color=vec(*row["colors"][k % len(row["colors"])]))
                out.append(inst)
    lamps = theme.get("lamps")
    if lamps:
        k = 0
        for d in along(lamps["every"], lamps.get("from", 10)):
            p, h, y = road.at(d)
            hand = 1 if k % 2 == 0 or not lamps.get("stagger", True) else -1
            q = side(p, h, hand * (L.width / 2 + lamps.get("side", 2.5)))
            head = side(p, h, hand * (L.width / 2 + lamps.get("side", 2.5) - 1.4))
            hy = y + 6.2
            out.append(Obj(f"Lamp{k}", [mesh("cylinder", (0.3, 0.3, 0.32))], position=(q[0], y + 3.1, q[1]),
                           scale=(0.18, 3.1, 0.18)))
            out.append(Obj(f"LampHead{k}", [mesh("sphere", lamps.get("color", [1, 0.9, 0.6])),
                                            comp("Light", type="point", color=vec(*lamps.get("light", [1, 0.85, 0.6]), 1),
                                                 intensity=lamps.get("intensity", 1.6), range=lamps.get("range", 18))],
                           position=(head[0], hy, head[1]), scale=(0.7, 0.35, 0.7)))
            k += 1
    return out


# ----------------------------------------------------------------------------- the sky
SKY_COLORS = ("sunColor", "ambient", "skyTop", "skyHorizon", "fogColor")
SKY_KEYS = SKY_COLORS + ("sunDirection", "fogStart", "fogEnd")


def environment(theme):
    """The Environment fields of a theme's sky."""
    s = theme["sky"]
    return {k: (vec(*s[k], 1) if k in SKY_COLORS and len(s[k]) == 3 else s[k]) for k in SKY_KEYS if k in s}


def sky(L):
    """The level's own sky and sun: shown with the level, so each level can have its own weather
    and time of day."""
    sun = L.theme["sun"]
    env = environment(L.theme)
    light = comp("Light", type="directional", intensity=sun["intensity"],
                 **({"color": vec(*sun["color"], 1)} if "color" in sun else {}))
    return Obj("Sky", [comp("Environment", **env)], children=[Obj("Sun", [light], rotation=tuple(sun["rotation"]))])
