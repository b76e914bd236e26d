"""The shape of a level's road: its centre line with bends rounded into arcs and heights eased into
smooth climbs, in world space, plus where its bends lie.

A route point is [x, y, z], or [x, y, z, r] to round the corner at that point into an arc of radius r
(metres). Heights stay exactly as the file gives them at its points; between points the road climbs
along a smooth curve that never overshoots them (a flat stretch stays flat, a climb starts and ends
gently), cut into short pieces wherever it is not straight.
"""
import bisect
import math

# An arc is cut into pieces turning at most this much, and no longer than ARC_PIECE metres.
ARC_STEP = 5.0
ARC_PIECE = 6.0
# Where the road's height is not straight it is cut into pieces no longer than this.
CLIMB_PIECE = 8.0
# The stretch over which a rider aiming ahead turns at a sharp corner.
CORNER_SPAN = 30.0
# Distances within this of a route point stand on it (files give distances to the millimetre).
SNAP = 0.01


class ShapeError(Exception):
    pass


def heading(a, b):
    """Degrees from a to b on the ground plane: 0 along +z, 90 along +x."""
    return math.degrees(math.atan2(b[0] - a[0], b[1] - a[1]))


def wrap(deg):
    return (deg + 180.0) % 360.0 - 180.0


def forward(h):
    r = math.radians(h)
    return math.sin(r), math.cos(r)


def side(p, h, d):
    """The point d metres to the right of p across heading h."""
    r = math.radians(h)
    return p[0] + math.cos(r) * d, p[1] - math.sin(r) * d


class Bend:
    """A rounded corner: from `start` to `end` metres along the road, radius and turn (degrees,
    right positive)."""

    def __init__(self, start, end, radius, turn, corner):
        self.start, self.end, self.radius, self.turn, self.corner = start, end, radius, turn, corner

    @property
    def middle(self):
        return (self.start + self.end) / 2


def round_corners(points2, radii, where=""):
    """The ground-plane line through `points2` with each corner given a radius replaced by an arc.

    Returns (points, kinds, bends-as-(first, last index, radius, turn, corner)): kinds[i] is the index
    of the file point a line point stands on, or None for points an arc or a cut added."""
    n = len(points2)
    cut = [0.0] * n  # how far before and after each corner its arc reaches
    turns = [0.0] * n
    for i in range(1, n - 1):
        turns[i] = wrap(heading(points2[i], points2[i + 1]) - heading(points2[i - 1], points2[i]))
        r = radii[i]
        if r and abs(turns[i]) > 0.5:
            cut[i] = r * math.tan(math.radians(abs(turns[i])) / 2)
    if radii[0] or radii[-1]:
        raise ShapeError(f"{where}: the first and last route points have no corner to round")
    for i in range(n - 1):
        length = math.dist(points2[i], points2[i + 1])
        if cut[i] + cut[i + 1] > length + 1e-6:
            raise ShapeError(f"{where}: the bends at route points {i} and {i + 1} need {cut[i] + cut[i + 1]:.1f} m "
                             f"of the {length:.1f} m between them: give them smaller radii")
    out, kinds, bends = [tuple(points2[0])], [0], []
    for i in range(1, n - 1):
        if not cut[i]:
            out.append(tuple(points2[i]))
            kinds.append(i)
            continue
        hin = heading(points2[i - 1], points2[i])
        turn = turns[i]
        fx, fz = forward(hin)
        t1 = (points2[i][0] - fx * cut[i], points2[i][1] - fz * cut[i])
        hand = 1 if turn > 0 else -1
        centre = side(t1, hin, hand * radii[i])
        steps = max(2, math.ceil(abs(turn) / ARC_STEP), math.ceil(radii[i] * math.radians(abs(turn)) / ARC_PIECE))
        first = len(out)
        for k in range(steps + 1):
            h = hin + turn * k / steps
            q = side(centre, h, -hand * radii[i])
            if math.dist(q, out[-1]) < 1e-6:
                # An arc that starts where the one before ended (a hairpin of two corners).
                first -= 0 if k else 1
                continue
            out.append(q)
            kinds.append(None)
        bends.append((first, len(out) - 1, radii[i], turn, i))
    out.append(tuple(points2[-1]))
    kinds.append(n - 1)
    return out, kinds, bends


def pchip_slopes(s, y):
    """Slopes at the knots of a monotone cubic through (s, y): a climb or a flat stays one, with no
    bump past a point (Fritsch and Carlson)."""
    n = len(s)
    d = [(y[k + 1] - y[k]) / (s[k + 1] - s[k]) for k in range(n - 1)]
    m = [0.0] * n
    m[0], m[-1] = d[0], d[-1]
    for k in range(1, n - 1):
        if d[k - 1] * d[k] <= 0:
            m[k] = 0.0
        else:
            w1 = 2 * (s[k + 1] - s[k]) + (s[k] - s[k - 1])
            w2 = (s[k + 1] - s[k]) + 2 * (s[k] - s[k - 1])
            m[k] = (w1 + w2) / (w1 / d[k - 1] + w2 / d[k])
    # A flat end stays flat: the road meets level ground there.
    if abs(d[0]) < 1e-9:
        m[0] = 0.0
    if abs(d[-1]) < 1e-9:
        m[-1] = 0.0
    return m


def hermite(s0, s1, y0, y1, m0, m1, s):
    h = s1 - s0
    t = (s - s0) / h
    return ((2 * t ** 3 - 3 * t ** 2 + 1) * y0 + (t ** 3 - 2 * t ** 2 + t) * h * m0
            + (-2 * t ** 3 + 3 * t ** 2) * y1 + (t ** 3 - t ** 2) * h * m1)


class Road:
    """A level's centre line in world space, with height: its corners rounded where the file asks,
    its heights eased. `points3` are the line's points, `route` the kit's Route on the ground plane,
    `bends` the rounded corners; `at(d)` and `height_at(d)` read it `d` metres along."""

    def __init__(self, origin, points, where="", route_class=None):
        ox, oy, oz = origin
        radii = [p[3] if len(p) > 3 else 0 for p in points]
        ground = [(ox + p[0], oz + p[2]) for p in points]
        heights = [oy + p[1] for p in points]
        line, kinds, bends = round_corners(ground, radii, where)
        # Where the file's points stand along the rounded line, for their heights; a rounded corner's
        # height belongs to the middle of its arc.
        along = [0.0]
        for a, b in zip(line, line[1:]):
            along.append(along[-1] + math.dist(a, b))
        knot_s, knot_y = [], []
        arc_of = {corner: (f, l) for f, l, _, _, corner in bends}
        for i in range(len(points)):
            if i in arc_of:
                f, l = arc_of[i]
                knot_s.append((along[f] + along[l]) / 2)
            else:
                knot_s.append(along[kinds.index(i)])
            knot_y.append(heights[i])
        self.flat = all(abs(y - knot_y[0]) < 1e-9 for y in knot_y)
        self._knots = (knot_s, knot_y, pchip_slopes(knot_s, knot_y) if len(knot_s) > 1 else [0.0])
        # Cut the line where its height curves, so each piece climbs straight.
        line2, along2 = [line[0]], [0.0]
        for a, b, s0, s1 in zip(line, line[1:], along, along[1:]):
            n = 1 if self.flat or self._straight_between(s0, s1) else max(1, math.ceil((s1 - s0) / CLIMB_PIECE))
            for k in range(1, n + 1):
                t = k / n
                line2.append((a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t))
                along2.append(s0 + (s1 - s0) * t)
        self.points3 = [(p[0], self._height(s), p[1]) for p, s in zip(line2, along2)]
        self._along = along2
        self.length = along2[-1]
        self.bends = [Bend(along[f], along[l], r, turn, corner) for f, l, r, turn, corner in bends]
        # A corner left sharp is taken as the bend a rider makes of it, aiming ahead: its turn spread
        # over CORNER_SPAN metres.
        self.corners = []
        for k, i in enumerate(kinds):
            if i is None or k == 0 or k == len(line) - 1:
                continue
            turn = wrap(heading(line[k], line[k + 1]) - heading(line[k - 1], line[k]))
            if abs(turn) >= 12:
                d = along[k]
                self.corners.append(Bend(d - CORNER_SPAN / 2, d + CORNER_SPAN / 2,
                                         CORNER_SPAN / math.radians(abs(turn)), turn, i))
        self.corner_along = knot_s  # where each file point (or its arc's middle) lies along the road
        if route_class is not None:
            self.route = route_class([(x, z) for x, _, z in self.points3])

    def _straight_between(self, s0, s1):
        """Whether the height runs straight from s0 to s1 (one piece of the knots, no curve)."""
        s, y, m = self._knots
        k = max(0, min(len(s) - 2, bisect.bisect_right(s, (s0 + s1) / 2) - 1))
        if s0 < s[k] - 1e-6 or s1 > s[k + 1] + 1e-6:
            return False
        d = (y[k + 1] - y[k]) / (s[k + 1] - s[k])
        return abs(m[k] - d) < 1e-9 and abs(m[k + 1] - d) < 1e-9

    def _height(self, d):
        s, y, m = self._knots
        if len(s) == 1 or self.flat:
            return y[0]
        if d <= s[0]:
            return y[0]
        if d >= s[-1]:
            return y[-1]
        k = min(len(s) - 2, bisect.bisect_right(s, d) - 1)
        return hermite(s[k], s[k + 1], y[k], y[k + 1], m[k], m[k + 1], d)

    def height_at(self, d):
        return self._height(d)

    def pieces3(self):
        return list(zip(self.points3, self.points3[1:]))

    def at(self, d):
        """((x, z), heading, height) `d` metres along the road. A distance within SNAP of a line
        point stands on that point, facing along the piece that arrives there: the distances in the
        files are rounded to the millimetre, and a mark on a corner must not turn with the next piece."""
        pts = self.points3
        k = bisect.bisect_left(self._along, d - SNAP)
        if k < len(pts) and abs(self._along[k] - d) < SNAP and k > 0:
            a, b = pts[k - 1], pts[k]
            return (b[0], b[2]), heading((a[0], a[2]), (b[0], b[2])), b[1]
        if d <= 0:
            a, b = pts[0], pts[1]
            return (a[0], a[2]), heading((a[0], a[2]), (b[0], b[2])), a[1]
        k = min(len(pts) - 1, max(1, bisect.bisect_left(self._along, d)))
        a, b = pts[k - 1], pts[k]
        s0, s1 = self._along[k - 1], self._along[k]
        t = min(1.0, (d - s0) / (s1 - s0)) if s1 > s0 else 0.0
        p = (a[0] + (b[0] - a[0]) * t, a[2] + (b[2] - a[2]) * t)
        return p, heading((a[0], a[2]), (b[0], b[2])), self._height(d)

    def along_of_point(self, i):
        """Metres along the road to its i-th line point."""
        return self._along[i]

    def turn_at_point(self, i):
        """The turn in degrees (right positive) the road makes at its i-th line point."""
        if i <= 0 or i >= len(self.points3) - 1:
            return 0.0
        a, b, c = self.points3[i - 1], self.points3[i], self.points3[i + 1]
        return wrap(heading((b[0], b[2]), (c[0], c[2])) - heading((a[0], a[2]), (b[0], b[2])))

    def bend_at(self, d):
        for b in self.bends:
            if b.start - SNAP <= d <= b.end + SNAP:
                return b
        return None
