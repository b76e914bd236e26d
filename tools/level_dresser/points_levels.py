"""The points tour's ten levels: content/levels/points/level_N.json (format in docs/level-format.md),
read and dressed for tools/points_gen.

Each level is a road of its own, in a place of its own: its course (straights, bends, climbs),
its look (content/levels/points/themes.json beside the shared looks), its marks, stops, coins and
opponents. The level manager's own table decides what each level number is (race, fuel delivery
or rescue, which opponent groups ride, the time, the reward); the files say it again so that a
designer reads a level in one place, and the dresser holds them to that table.

What a level builds goes two ways. Its heavy content (road, kerbs, lines, banks, dressing, signs,
coins, props) goes into a content file of its own, content/templates/levels/points_level_N.json,
that LevelContent builds when the level is shown. What the level manager and its rules refer to
(the marks, the pump, the patient, the cameras, the opponents) is one set in the scene, which the
scene's LevelStaging puts at the played level's places: `staged_places()` says where.
"""
import json
import math
import os

import level_dresser as ld
import roadside
import scenekit as sk
from level_dresser import LevelError, check_along, check_keys, merged, read_json, rel
from scenekit import Instance, Obj, ahead, comp, heading, side, vec

LEVELS = 10
KINDS = [None, "race", "race", "race", "rescue", "fuel", "rescue", "race", "fuel", "rescue", "race"]
KIND_NAMES = {"race": "RACE", "fuel": "FUEL", "rescue": "RESCUE"}
GROUPS_ON = {1: [], 2: [0], 3: [0, 1], 7: [0, 1], 10: [1]}  # GamePlay's table: wayPointBikes switched on
# Seconds on the clock: the level dialogs set the minutes by the level number, in threes.
TIMES_BY_NUMBER = {1: 180, 4: 180, 7: 180, 10: 180, 2: 240, 5: 240, 8: 240, 3: 180, 6: 180, 9: 180}
REWARD = 200
MARKS = {"race": ["1", "2", "3", "4"], "fuel": ["Parkingpoint", "PetrolDroppingPoint"],
         "rescue": ["InjuredPickPoint", "InjuredDropPoint"]}
STOPS = {"race": set(), "fuel": {"pump", "station_camera", "oil_tank", "depot"},
         "rescue": {"patient", "bike_at_patient", "patient_camera", "crashed_bike", "hospital"}}
# The opponents object holds four riders; the countdown sets off the first four. Riders 0 and 1 are
# the level manager's two groups (switched on by its table); riders 2 and 3 ride whichever race
# gives them a pace, shown by the staging.
RIDERS = 4
MANAGER_RIDERS = (0, 1)
# How hard the riders pull away (m/s²): they get off the line quickly and lead into the first bend.
RACER_ACCELERATION = 6.0
KEYS = {"kind", "time", "reward", "opponents_on", "name", "origin", "heading", "course", "width", "surface",
        "theme", "theme_overrides", "spawn", "marks", "coins", "hazards", "opponents", "stops"} | ld.SOUND_KEYS
REQUIRED = ("kind", "time", "reward", "name", "origin", "course", "theme", "spawn", "marks", "coins")

CONTENT_DIR = "content/templates/levels"
# What the riding camera's line of sight passes through: pick-ups, marks and opponents stand on this
# layer (the engine's "ignore raycast" layer), so the camera is not pulled in to the rider's back each
# time a coin or a check point's volume comes between them. Their rules still answer.
SEE_THROUGH = 2
SHOULDER = 4.0          # flat bank beside a raised road, each side
BANK_SLOPE = 35.0       # degrees of a raised road's side slopes
RIDE_HEIGHT = 0.6       # a bike's or an opponent's middle over the road
MAX_CHORD = 12.0        # metres: a bend is laid as straight pieces no longer than this
MAX_TURN = 5.0          # degrees a bend turns per piece
CLIMB_STEP = 10.0       # metres: a climb is laid as pieces no longer than this
SIGNED_BEND = (25.0, 110.0)  # bends turning at least this many degrees, tighter than this radius, get signs


def points_body(name, pos, scale, color, shape="box", collider=True, active=True, rot=(0, 0, 0), children=None):
    """A prop of the points scenes: a coloured shape, solid unless told otherwise."""
    comps = [comp("MeshRenderer", builtin=shape, color=vec(*color))]
    if collider:
        comps.append(comp("BoxCollider"))
    return Obj(name, comps, children, active=active, position=vec(*pos), rotation=vec(*rot), scale=vec(*scale))


def points_tpl(name, template, pos, tag=None):
    # These entries were written with the tag after the position.
    return Instance(template, name, position=vec(*pos), tag=tag, key_order=("template", "name", "position", "tag"))


def content_name(n):
    return f"points_level_{n}"


def ease(t):
    """0 to 1 with level ends: consecutive climbs and dips meet without a kink."""
    return (1 - math.cos(math.pi * t)) / 2


# ----------------------------------------------------------------------------- looks
THEME_KEYS = {"ground", "kerb", "line", "bank", "sky", "sun", "trees", "rocks", "buildings", "fields", "water",
              "lamps"}
SKY_KEYS = {"skyTop", "skyHorizon", "fogColor", "ambient", "sunColor", "fogStart", "fogEnd"}
PROP_KEYS = {"trees": {"every", "side", "clear", "from", "short_of_end", "crown", "trunk", "shape", "height"},
             "rocks": {"every", "side", "clear", "color", "size"},
             "buildings": {"every", "side", "clear", "color", "height"},
             "fields": {"every", "side", "colors", "size"},
             "water": {"rects", "color"},
             "lamps": {"every", "side", "color"}}


def load_themes():
    """The shared looks and surfaces, with the tour's own (content/levels/points/themes.json) over them."""
    themes, surfaces = ld.load_themes()
    path = os.path.join(ld.LEVELS_DIR, "points", "themes.json")
    doc = read_json(path)
    check_keys(rel(path), doc, {"themes", "surfaces"}, {"themes"})
    for name, t in doc["themes"].items():
        where = f"{rel(path)}: theme \"{name}\""
        check_keys(where, t, THEME_KEYS, ("ground", "kerb", "sky", "sun", "trees"))
        check_keys(f"{where}: sky", t["sky"], SKY_KEYS)
        check_keys(f"{where}: sun", t["sun"], {"intensity", "rotation", "color"}, ("intensity", "rotation"))
        for key, allowed in PROP_KEYS.items():
            if key in t:
                check_keys(f"{where}: {key}", t[key], allowed)
    return {**themes, **doc["themes"]}, {**surfaces, **doc.get("surfaces", {})}


# ----------------------------------------------------------------------------- the course
class Bend:
    def __init__(self, start, end, angle, radius):
        self.start, self.end, self.angle, self.radius = start, end, angle, radius


def expand_course(where, course, start_heading):
    """The centre line of a course, [x, y, z] from the level's origin, and its bends.

    A course is a list of pieces: {"straight": metres} or {"bend": degrees (right when positive),
    "radius": metres}, each with an optional "rise" (metres up, down when negative, spread along
    the piece so that it starts and ends level)."""
    if not isinstance(course, list) or not course:
        raise LevelError(f"{where}: \"course\" is a list of pieces ({{\"straight\": m}}, {{\"bend\": deg, \"radius\": m}})")
    x = z = y = 0.0
    h = float(start_heading)
    pts, bends, run = [(0.0, 0.0, 0.0)], [], 0.0
    for k, piece in enumerate(course):
        pw = f"{where}: course piece {k + 1}"
        if "straight" in piece:
            check_keys(pw, piece, {"straight", "rise"}, ("straight",))
            length = piece["straight"]
            if not isinstance(length, (int, float)) or length <= 0:
                raise LevelError(f"{pw}: \"straight\" is a length above 0")
            rise = piece.get("rise", 0)
            n = max(1, math.ceil(length / CLIMB_STEP)) if rise else 1
            y0 = y
            for i in range(1, n + 1):
                x, z = ahead((x, z), h, length / n)
                y = y0 + rise * ease(i / n)
                pts.append((x, y, z))
            run += length
        elif "bend" in piece:
            check_keys(pw, piece, {"bend", "radius", "rise"}, ("bend", "radius"))
            angle, radius = piece["bend"], piece["radius"]
            if not isinstance(angle, (int, float)) or angle == 0 or abs(angle) > 180:
                raise LevelError(f"{pw}: \"bend\" turns between -180 and 180 degrees (not 0)")
            if not isinstance(radius, (int, float)) or radius < 15:
                raise LevelError(f"{pw}: \"radius\" is at least 15 m (a bike cannot turn tighter)")
            arc = radius * math.radians(abs(angle))
            n = max(math.ceil(abs(angle) / MAX_TURN), math.ceil(arc / MAX_CHORD))
            step = angle / n
            chord = 2 * radius * math.sin(math.radians(abs(step)) / 2)
            rise = piece.get("rise", 0)
            y0, start = y, run
            for i in range(1, n + 1):
                h += step / 2
                x, z = ahead((x, z), h, chord)
                h += step / 2
                y = y0 + rise * ease(i / n)
                pts.append((x, y, z))
            run += chord * n
            bends.append(Bend(start, run, angle, radius))
        else:
            raise LevelError(f"{pw}: a piece is {{\"straight\": m}} or {{\"bend\": deg, \"radius\": m}}")
        if y < -0.001:
            raise LevelError(f"{pw}: the road goes below the ground ({y:.1f} m); the ground is the lowest it can go")
    return [(round(px, 3), round(py, 3), round(pz, 3)) for px, py, pz in pts], bends


# ----------------------------------------------------------------------------- a level
class PointsLevel:
    def __init__(self, number, path, doc, themes, surfaces):
        self.number, self.path, self.doc, self.where = number, path, doc, rel(path)
        where = self.where
        check_keys(where, doc, KEYS, REQUIRED)
        self.kind = doc["kind"]
        if self.kind != KINDS[number]:
            raise LevelError(f"{where}: \"kind\": level {number} is a {KINDS[number]} "
                             "(the level manager's table gives each level number its kind)")
        if doc["time"] != TIMES_BY_NUMBER[number]:
            raise LevelError(f"{where}: \"time\": level {number} has {TIMES_BY_NUMBER[number]} s on the clock "
                             "(the goal dialog sets the timer by the level number)")
        if doc["reward"] != REWARD:
            raise LevelError(f"{where}: \"reward\": every points level pays {REWARD}")
        if self.kind == "race" and doc.get("opponents_on") != GROUPS_ON[number]:
            raise LevelError(f"{where}: \"opponents_on\": level {number} rides with opponent groups "
                             f"{GROUPS_ON[number]} (the level manager's table)")
        if self.kind != "race" and "opponents_on" in doc:
            raise LevelError(f"{where}: \"opponents_on\": only races have opponents")
        self.name = doc["name"]
        self.time = doc["time"]
        origin = doc["origin"]
        if not (isinstance(origin, list) and len(origin) == 3):
            raise LevelError(f"{where}: \"origin\" is [x, y, z]")
        points, self.bends = expand_course(where, doc["course"], doc.get("heading", 0))
        self.road = ld.Road(origin, points)
        self.width = float(doc.get("width", 12))
        if doc["theme"] not in themes:
            raise LevelError(f"{where}: unknown theme \"{doc['theme']}\" (the themes files have {', '.join(sorted(themes))})")
        self.theme = merged(themes[doc["theme"]], doc.get("theme_overrides", {}))
        if "line" not in self.theme or "sky" not in self.theme or not isinstance(self.theme["sky"], dict):
            raise LevelError(f"{where}: theme \"{doc['theme']}\" is not one of the tour's (content/levels/points/themes.json)")
        self.piece_colors = ld.piece_surfaces(where, doc, self.road, surfaces)
        self.piece_tags = [ld.surface_tag(where, surfaces, n)
                           for n in ld.piece_surface_names(where, doc, self.road, surfaces)]
        self.music = ld.level_music(where, doc)
        kinds = [m.get("kind") for m in doc["marks"]]
        if kinds != MARKS[self.kind]:
            raise LevelError(f"{where}: \"marks\": a {self.kind} has the marks {MARKS[self.kind]}, in that order")
        for m in doc["marks"]:
            check_keys(f"{where}: marks", m, {"kind", "at"}, ("kind", "at"))
            check_along(f"{where}: marks", self.road, m["at"], m["kind"])
        if [m["at"] for m in doc["marks"]] != sorted(m["at"] for m in doc["marks"]):
            raise LevelError(f"{where}: marks must be listed in the order they are ridden")
        self.marks = doc["marks"]
        check_along(where, self.road, doc["spawn"], "the spawn point")
        if doc["spawn"] >= self.marks[0]["at"]:
            raise LevelError(f"{where}: \"spawn\": the bike starts before the first mark")
        self.spawn = doc["spawn"]
        c = doc["coins"]
        check_keys(f"{where}: coins", c, {"first", "before", "every", "zigzag"}, ("first", "before", "every"))
        if c["every"] <= 0:
            raise LevelError(f"{where}: coins: \"every\" must be above 0")
        check_along(f"{where}: coins", self.road, c["before"], "the last coin")
        self.coins = c
        stops = doc.get("stops", {})
        check_keys(f"{where}: stops", stops, STOPS[self.kind], STOPS[self.kind])
        for k, s in stops.items():
            check_keys(f"{where}: stops: {k}", s, {"at", "side"}, ("at", "side"))
            check_along(f"{where}: stops: {k}", self.road, s["at"], k)
        self.stops = stops
        hazards = doc.get("hazards", {})
        check_keys(f"{where}: hazards", hazards, {"oil"} if self.kind == "race" else set())
        if "oil" in hazards:
            check_keys(f"{where}: hazards: oil", hazards["oil"], {"at", "side"}, ("at", "side"))
            check_along(f"{where}: hazards: oil", self.road, hazards["oil"]["at"], "the oil barrels")
        self.hazards = hazards
        self.opponents = doc.get("opponents", [])
        if self.kind != "race" and self.opponents:
            raise LevelError(f"{where}: \"opponents\": only races have opponents")
        riders = []
        for o in self.opponents:
            check_keys(f"{where}: opponents", o, {"rider", "lane", "start", "top", "corner"},
                       ("rider", "lane", "start", "top", "corner"))
            if o["rider"] not in range(RIDERS) or o["rider"] in riders:
                raise LevelError(f"{where}: opponents: \"rider\" {o['rider']!r}: each of the riders 0 to {RIDERS - 1} once")
            check_along(f"{where}: opponents", self.road, o["start"], "an opponent's start")
            riders.append(o["rider"])
        if self.kind == "race":
            groups = sorted(r for r in riders if r in MANAGER_RIDERS)
            if groups != GROUPS_ON[number]:
                raise LevelError(f"{where}: opponents: riders {list(MANAGER_RIDERS)} are the level manager's groups; "
                                 f"level {number} switches on {GROUPS_ON[number]}, so give a pace to those and no other")
            if not riders:
                raise LevelError(f"{where}: opponents: a race needs riders to race")

    # --- places along the road
    def at(self, d):
        return self.road.at(d)

    def place(self, d, across=0.0, y=0.0):
        """The world position `d` metres along the road and `across` to its right, `y` above it."""
        p, h, height = self.road.at(d)
        q = side(p, h, across)
        return vec(q[0], height + y, q[1])

    def heading_at(self, d):
        return self.road.at(d)[1]

    def stop(self, key, y=0.0):
        s = self.stops[key]
        return self.place(s["at"], s["side"], y)

    def stop_heading(self, key):
        return self.heading_at(self.stops[key]["at"])

    def riders(self):
        return len(self.opponents)

    def goal(self):
        """The goal the level dialog shows for this level."""
        if self.kind == "race":
            n = self.riders()
            return f"RACE: first across the finish, ahead of {n} rider{'s' if n != 1 else ''}"
        if self.kind == "fuel":
            return "FUEL: fill up at the pump, deliver the fuel"
        return "RESCUE: pick up the injured rider, ride to hospital"


def load_levels():
    """{level number: PointsLevel}."""
    themes, surfaces = load_themes()
    folder = os.path.join(ld.LEVELS_DIR, "points")
    levels = {}
    for n in range(1, LEVELS + 1):
        path = os.path.join(folder, f"level_{n}.json")
        levels[n] = PointsLevel(n, path, read_json(path), themes, surfaces)
    known = {f"level_{n}.json" for n in range(1, LEVELS + 1)} | {"themes.json"}
    extra = sorted(set(os.listdir(folder)) - known)
    if extra:
        raise LevelError(f"content/levels/points: files for levels the tour does not have: {', '.join(extra)}")
    bounds = {n: L.road.route.bounds() for n, L in levels.items()}
    for a in levels:
        for b in levels:
            if a < b and not (bounds[a][2] + 600 < bounds[b][0] or bounds[b][2] + 600 < bounds[a][0] or
                              bounds[a][3] + 600 < bounds[b][1] or bounds[b][3] + 600 < bounds[a][1]):
                raise LevelError(f"{levels[b].where}: \"origin\": its road comes within 600 m of level {a}'s; "
                                 "a level must not see another")
    return levels


# ----------------------------------------------------------------------------- what the level builds
def mesh(shape, color):
    return comp("MeshRenderer", builtin=shape, color=vec(*color))


def solid(shape, color):
    return [mesh(shape, color), comp("BoxCollider")]


def piece_turns(road):
    pieces = road.route.pieces()
    return [0.0] + [abs((heading(b, c) - heading(a, b) + 180) % 360 - 180) for (a, b), (_, c) in zip(pieces, pieces[1:])] + [0.0]


def pitch_of(ya, yb, flat):
    return -math.degrees(math.atan2(yb - ya, flat)) or 0.0


# The wheels read the ground they roll on from its tag (the skid and rolling sounds, the dust); the
# paint is only seen. Under each piece lies its bed: the paint's footprint, solid, tagged with the
# surface's ground. It is ground, so it is called "Terrain" as the ground is: a bike that goes over on
# the road fails the level as it does beside it. Its top is where the wheels rode the road before
# there were beds (the ground's top, or a bank's), and the ground and the banks sit a millimetre lower
# instead: the wheels meet the bed, never a tie between the two, where they met the ground before (to
# the half millimetre a written place rounds a slope's bed by; on the flat, exactly). A bed a
# millimetre proud of the ground, as the money roads have, moved every contact by that much: enough
# for the keyboard rider's knife-edge line through level 5's climb to run off the raised bank.
BED_LIFT = 0.0
GROUND_DROP = 0.001
BED_DEPTH = 0.5


def road_bed(mid, y, pitch, h, width, length, tag):
    ux, uy, uz = roadside.up_vector(pitch, h)
    drop = BED_DEPTH / 2 - BED_LIFT
    return Obj("Terrain", [comp("BoxCollider")], tag=tag,
               position=vec(mid[0] - ux * drop, y - uy * drop, mid[1] - uz * drop),
               rotation=vec(pitch, h, 0), scale=vec(width, BED_DEPTH, length))


def road_pieces(L):
    """The road: a flat strip per straight piece, overlapping its neighbours where the road turns so
    the outside of a bend shows no notch; and under a raised piece its bank (flat top beside the
    road, sloping sides), which the bike rides on. The bank is ground, so it is called "Terrain":
    going over on it fails the level as going over anywhere does."""
    out, banks = [], []
    pts, w = L.road.points3, L.width
    turns = piece_turns(L.road)
    ground = L.theme.get("bank", [c * 0.85 for c in L.theme["ground"]])
    half_bank = w / 2 + SHOULDER
    for s, ((a, b), color, tag) in enumerate(zip(L.road.route.pieces(), L.piece_colors, L.piece_tags)):
        ya, yb = pts[s][1], pts[s + 1][1]
        flat = math.dist(a, b)
        h = heading(a, b)
        pitch = pitch_of(ya, yb, flat)
        length = math.hypot(flat, yb - ya)
        e0 = (w / 2) * math.tan(math.radians(turns[s]) / 2)
        e1 = (w / 2) * math.tan(math.radians(turns[s + 1]) / 2)
        mid = ahead(((a[0] + b[0]) / 2, (a[1] + b[1]) / 2), h, (e1 - e0) / 2)
        out.append(Obj(f"Road{s}", [mesh("box", color)], position=vec(mid[0], (ya + yb) / 2 + 0.01, mid[1]),
                       rotation=vec(pitch, h, 0), scale=vec(w, 0.02, length + e0 + e1)))
        out.append(road_bed(mid, (ya + yb) / 2, pitch, h, w, length + e0 + e1, tag))
        top = max(ya, yb)
        if top <= 0.05:
            continue
        b0 = half_bank * math.tan(math.radians(turns[s]) / 2)
        b1 = half_bank * math.tan(math.radians(turns[s + 1]) / 2)
        bmid = ahead(((a[0] + b[0]) / 2, (a[1] + b[1]) / 2), h, (b1 - b0) / 2)
        depth = top + 1.0
        banks.append(Obj("Terrain", solid("box", ground),
                         position=vec(bmid[0], (ya + yb) / 2 - depth / 2 - GROUND_DROP, bmid[1]),
                         rotation=vec(pitch, h, 0),
                         scale=vec(2 * half_bank, depth, length + b0 + b1)))
        # The sides slope down to the ground; wide enough to reach it at the piece's high end.
        slope = math.radians(BANK_SLOPE)
        slant = top / math.sin(slope) + 0.5
        centre_height = (ya + yb) / 2 - (slant / 2) * math.sin(slope)
        for hand in (-1, 1):
            q = side(bmid, h, hand * (half_bank + (slant / 2) * math.cos(slope)))
            banks.append(Obj("Terrain", solid("box", ground), position=vec(q[0], centre_height, q[1]),
                             rotation=vec(pitch, h, -hand * BANK_SLOPE), scale=vec(slant, 0.5, length + b0 + b1)))
    return out, banks


def centre_line(L):
    """Dashes down the middle: which way the road goes reads from afar."""
    out, d, k = [], 6.0, 0
    color = L.theme["line"]
    while d < L.road.length - 3:
        p, h, y = L.road.at(d)
        y2 = L.road.at(min(d + 1.5, L.road.length))[2]
        y1 = L.road.at(max(d - 1.5, 0))[2]
        out.append(Obj(f"Line{k}", [mesh("box", color)], position=vec(p[0], y + 0.025, p[1]),
                       rotation=vec(pitch_of(y1, y2, 3.0), h, 0), scale=vec(0.22, 0.01, 3.0)))
        d += 9.0
        k += 1
    return out


def bend_signs(L):
    """The bends a rider must slow for are told in time: a warning board before the bend on the side
    it turns to, and chevrons along its outside edge."""
    out, w = [], L.width
    lo_angle, hi_radius = SIGNED_BEND
    for k, b in enumerate(L.bends):
        if abs(b.angle) < lo_angle or b.radius > hi_radius:
            continue
        hand = 1 if b.angle > 0 else -1
        warn = max(0.0, b.start - 70)
        p, h, y = L.road.at(warn)
        q = side(p, h, hand * (w / 2 + 3))
        out.append(Obj(f"BendWarning{k}", [], [
            Obj("Post", [mesh("cylinder", (0.55, 0.55, 0.58))], position=vec(0, 1.1, 0), scale=vec(0.12, 1.1, 0.12)),
            Obj("Board", [mesh("box", (1.0, 0.8, 0.1))], position=vec(0, 2.6, 0), rotation=vec(0, 0, 45),
                scale=vec(1.3, 1.3, 0.08)),
            Obj("Arrow", [mesh("box", (0.1, 0.1, 0.1))], position=vec(0, 2.6, -0.06), rotation=vec(0, 0, -hand * 30),
                scale=vec(0.25, 1.1, 0.04)),
        ], position=vec(q[0], y, q[1]), rotation=vec(0, h, 0)))
        d, n = b.start, 0
        while d <= b.end + 1e-6:
            p, h, y = L.road.at(d)
            q = side(p, h, -hand * (w / 2 + 2.5))
            out.append(Obj(f"Chevron{k}_{n}", [], [
                Obj("Post", [mesh("cylinder", (0.9, 0.9, 0.9))], position=vec(0, 0.6, 0), scale=vec(0.1, 0.6, 0.1)),
                Obj("Board", [mesh("box", (0.85, 0.1, 0.08))], position=vec(0, 1.45, 0), scale=vec(1.5, 0.8, 0.06)),
                # A white arrowhead pointing the way the road turns: ">" for a right-hand bend.
                Obj("Stripe", [mesh("box", (0.97, 0.97, 0.97))], position=vec(0, 1.6, -0.04),
                    rotation=vec(0, 0, -hand * 32), scale=vec(0.62, 0.14, 0.02)),
                Obj("Stripe2", [mesh("box", (0.97, 0.97, 0.97))], position=vec(0, 1.3, -0.04),
                    rotation=vec(0, 0, hand * 32), scale=vec(0.62, 0.14, 0.02)),
            ], position=vec(q[0], y, q[1]), rotation=vec(0, h, 0)))
            d += 12.0
            n += 1
    return out


class Clearance:
    """How far from the road a prop must stand: the theme's clearance, and off a raised road's bank."""

    def __init__(self, L):
        self.L = L
        self.pieces = list(zip(L.road.points3, L.road.points3[1:]))

    def nearest(self, q):
        best, height = 1e9, 0.0
        for a, b in self.pieces:
            dx, dz = b[0] - a[0], b[2] - a[2]
            l2 = dx * dx + dz * dz
            t = max(0.0, min(1.0, ((q[0] - a[0]) * dx + (q[1] - a[2]) * dz) / l2)) if l2 else 0.0
            d = math.hypot(a[0] + dx * t - q[0], a[2] + dz * t - q[1])
            if d < best:
                best, height = d, a[1] + (b[1] - a[1]) * t
        return best, height

    def ok(self, q, clear):
        d, height = self.nearest(q)
        bank = self.L.width / 2 + SHOULDER + height / math.tan(math.radians(BANK_SLOPE)) + 3 if height > 0.05 else 0
        if d < max(clear, bank):
            return False
        for r in self.L.theme.get("water", {}).get("rects", []):
            ox, _, oz = self.L.doc["origin"]
            if ox + r[0] <= q[0] <= ox + r[2] and oz + r[1] <= q[1] <= oz + r[3]:
                return False
        for key in ("depot", "hospital"):
            if key in self.L.stops:
                s = self.L.stop(key)
                if math.hypot(s[0] - q[0], s[2] - q[1]) < 16:
                    return False
        return True


def along_both_sides(L, given, stagger):
    """(index, point, heading, hand) about every `every` metres, at `side` (staggered) both sides."""
    out, k = [], 0
    step = given["every"]
    d = given.get("from", 0)
    end = L.road.length - given.get("short_of_end", 0)
    while d < end:
        for hand in (-1, 1):
            dd = d + (step / 2 if hand > 0 else 0)
            if dd >= end:
                continue
            p, h, _ = L.road.at(dd)
            off = given["side"] + stagger[k % len(stagger)] * (1 if hand > 0 else 0.7)
            out.append((k, side(p, h, hand * off), h, hand))
        d += step
        k += 1
    return out


def dressing(L):
    """Trees, rocks, buildings, fields, water and lamps of the level's look, never on the road."""
    t, out = L.theme, []
    clear = Clearance(L)
    tr = t["trees"]
    height = tr.get("height", 1.0)
    for k, q, h, hand in along_both_sides(L, tr, (0, 4, 8, 2, 6)):
        if not clear.ok(q, tr.get("clear", 12)):
            continue
        size = height * (0.8 + 0.35 * ((k * 7 + (hand > 0) * 3) % 5) / 4)
        tree = Instance("tree", f"Tree{len(out)}", position=vec(q[0], size, q[1]), scale=vec(0.5 * size, 2 * size, 0.5 * size))
        if "trunk" in tr:
            tree.override("", "MeshRenderer", color=vec(*tr["trunk"]))
        if "crown" in tr or "shape" in tr:
            fields = {}
            if "crown" in tr:
                fields["color"] = vec(*tr["crown"])
            if "shape" in tr:
                fields["builtin"] = tr["shape"]
            tree.override("Crown", "MeshRenderer", **fields)
        out.append(tree)
    if "rocks" in t:
        r = t["rocks"]
        for k, q, h, hand in along_both_sides(L, r, (0, 9, 3, 14, 6)):
            if not clear.ok(q, r.get("clear", 14)):
                continue
            s = r.get("size", 2.5) * (0.6 + 0.5 * (k % 4) / 3)
            out.append(Obj(f"Rock{k}{'R' if hand > 0 else 'L'}", solid("box", r["color"]),
                           position=vec(q[0], s * 0.35, q[1]), rotation=vec(8 * (k % 3), (k * 37) % 90, 6 * (k % 2)),
                           scale=vec(s * 1.3, s, s * 1.1)))
    if "buildings" in t:
        bs = t["buildings"]
        lo, hi = bs.get("height", [6, 14])
        for k, q, h, hand in along_both_sides(L, bs, (0, 6, 12)):
            if not clear.ok(q, bs.get("clear", 20)):
                continue
            hgt = lo + ((k * 7 + (hand > 0) * 5) % 9) / 8 * (hi - lo)
            b = Instance("building", f"Building{k}{'R' if hand > 0 else 'L'}", position=vec(q[0], hgt / 2, q[1]),
                         rotation=vec(0, h, 0), scale=vec(12, hgt, 10))
            if "color" in bs:
                colors = bs["color"] if isinstance(bs["color"][0], list) else [bs["color"]]
                b.override("", "MeshRenderer", color=vec(*colors[(k + (hand > 0)) % len(colors)]))
            out.append(b)
    if "fields" in t:
        f = t["fields"]
        sx, sz = f.get("size", [36, 44])
        for k, q, h, hand in along_both_sides(L, f, (0, 10, 4)):
            if not clear.ok(q, f["side"] - sx / 2 + 1):
                continue
            colors = f["colors"]
            out.append(Obj(f"Field{k}{'R' if hand > 0 else 'L'}", [mesh("box", colors[(k + (hand > 0)) % len(colors)])],
                           position=vec(q[0], 0.03, q[1]), rotation=vec(0, h, 0), scale=vec(sx, 0.06, sz)))
    if "water" in t:
        wt = t["water"]
        ox, _, oz = L.doc["origin"]
        for k, (x0, z0, x1, z1) in enumerate(wt["rects"]):
            out.append(Obj(f"Water{k}", [mesh("box", wt["color"])],
                           position=vec(ox + (x0 + x1) / 2, 0.04, oz + (z0 + z1) / 2), scale=vec(x1 - x0, 0.08, z1 - z0)))
    if "lamps" in t:
        lp = t["lamps"]
        d, k = lp.get("every", 40) / 2, 0
        while d < L.road.length:
            p, h, y = L.road.at(d)
            hand = 1 if k % 2 else -1
            q = side(p, h, hand * lp["side"])
            out.append(Obj(f"Lamp{k}", [], [
                Obj("Post", [mesh("cylinder", (0.3, 0.3, 0.33))], position=vec(0, 3, 0), scale=vec(0.16, 3, 0.16)),
                Obj("Arm", [mesh("box", (0.3, 0.3, 0.33))], position=vec(-hand * 0.9, 5.9, 0), scale=vec(1.8, 0.12, 0.12)),
                Obj("Head", [mesh("box", lp["color"])], position=vec(-hand * 1.7, 5.75, 0), scale=vec(0.7, 0.22, 0.45)),
            ], position=vec(q[0], y, q[1]), rotation=vec(0, h, 0)))
            d += lp["every"]
            k += 1
    return out


GROUND_CELL = 80.0   # metres: the near ground is laid in squares this size
GROUND_NEAR = 420.0  # ... as far as this from the road


def near_ground(L):
    """The ground near the road, in squares of the level's ground colour. The renderer fogs and
    lights a face by its corners, so the scene's one great ground tile, whose corners lie kilometres
    away, would wear the fog's colour right up to the road; squares this small wear their own."""
    clear = Clearance(L)
    x0, z0, x1, z1 = L.road.route.bounds()
    c = GROUND_CELL
    out = []
    i0, i1 = math.floor((x0 - GROUND_NEAR) / c), math.ceil((x1 + GROUND_NEAR) / c)
    k0, k1 = math.floor((z0 - GROUND_NEAR) / c), math.ceil((z1 + GROUND_NEAR) / c)
    color = L.theme["ground"]
    for i in range(i0, i1):
        for k in range(k0, k1):
            cx, cz = (i + 0.5) * c, (k + 0.5) * c
            if clear.nearest((cx, cz))[0] > GROUND_NEAR + c * 0.71:
                continue
            out.append(Obj(f"Ground{len(out)}", [mesh("box", color)], position=vec(cx, 0.005, cz),
                           scale=vec(c + 0.02, 0.01, c + 0.02)))
    return out


def coins(L):
    c, out = L.coins, []
    zig = c.get("zigzag", 0)
    d, k = c["first"], 0
    while d < c["before"]:
        out.append(Instance("coin", f"Coin{k}", position=L.place(d, zig if k % 2 else -zig, 1.2), tag="Coin",
                            layer=SEE_THROUGH, key_order=("template", "name", "position", "tag", "layer")))
        d += c["every"]
        k += 1
    return out


def coin_count(L):
    c = L.coins
    return max(0, math.ceil((c["before"] - c["first"]) / c["every"]))


def props(L):
    """What stands at the level's stops and hazards: the fuel depot, the hospital, the crashed bike,
    the oil barrels."""
    out = []
    if L.kind == "fuel":
        out.append(Obj("Depot", solid("box", (0.6, 0.55, 0.5)), position=L.stop("depot", 3),
                       rotation=vec(0, L.stop_heading("depot"), 0), scale=vec(10, 6, 14), children=[
                           Obj("Tank", [mesh("cylinder", (0.85, 0.85, 0.8))], position=vec(0, 0.75, 0),
                               scale=vec(0.6, 0.25, 0.4))]))
    if L.kind == "rescue":
        out.append(Obj("Hospital", solid("box", (0.9, 0.9, 0.92)), position=L.stop("hospital", 5),
                       rotation=vec(0, L.stop_heading("hospital"), 0), scale=vec(14, 10, 20), children=[
                           Obj("Cross", [mesh("box", (0.9, 0.1, 0.1))], position=vec(0.51, 0.2, 0), scale=vec(0.02, 0.3, 0.08)),
                           Obj("CrossBar", [mesh("box", (0.9, 0.1, 0.1))], position=vec(0.51, 0.2, 0), scale=vec(0.02, 0.1, 0.24)),
                           Obj("CrossLeft", [mesh("box", (0.9, 0.1, 0.1))], position=vec(-0.51, 0.2, 0), scale=vec(0.02, 0.3, 0.08)),
                           Obj("CrossBarLeft", [mesh("box", (0.9, 0.1, 0.1))], position=vec(-0.51, 0.2, 0), scale=vec(0.02, 0.1, 0.24))]))
        out.append(Obj("CrashedBike", [mesh("box", (0.3, 0.3, 0.32))], position=L.stop("crashed_bike", 0.4),
                       rotation=vec(0, L.stop_heading("crashed_bike") + 30, 80), scale=vec(0.5, 0.6, 1.8)))
    if "oil" in L.hazards:
        s = L.hazards["oil"]
        out.append(Instance("oil_barrels", "OilBarrels", position=L.place(s["at"], s["side"], 0.9), tag="OilBarrel",
                            key_order=("template", "name", "position", "tag")))
    return out


def content(L):
    """The level's content file: what LevelContent builds under the level when it is shown."""
    roads, banks = road_pieces(L)
    objects = [Obj("Road", [], roads + ld.kerbs(L.road, L.width, L.theme["kerb"], y=0.02) + centre_line(L))]
    if banks:
        objects.append(Obj("Banks", [], banks))
    objects += [Obj("NearGround", [], near_ground(L)), Obj("Signs", [], bend_signs(L)), Obj("Dressing", [], dressing(L)),
                Obj("Coins", [], coins(L))]
    objects += props(L)
    return sk.Scene(objects)


def content_text(L):
    """The content file as written: compact, since it is read by the game and not by hand."""
    return sk.compact_text(content(L).to_json(sk.Style(transform_places=3)))


def sky(L):
    """The level's own sky and sun, shown with the level."""
    t = L.theme
    env = dict(t["sky"])
    sun = t["sun"]
    light = {"type": "directional", "intensity": sun["intensity"]}
    if "color" in sun:
        light["color"] = sun["color"]
    return [Obj("Environment", [comp("Environment", **env)]),
            Obj("Sun", [comp("Light", **light)], rotation=list(sun["rotation"]))]


def level_group(L):
    """The level's own object under its mission's group: its content (built when shown) and sky."""
    parts = [comp("LevelContent", content=content_name(L.number))]
    if L.music:
        parts.append(L.music)  # only the shown level's is heard
    return Obj(f"Level{L.number}", parts, sky(L), active=False)


# ----------------------------------------------------------------------------- the staged one-of-each
def mark_pose(L, m):
    return L.place(m["at"]), vec(0, L.heading_at(m["at"]), 0)


def staged_places(L):
    """[(scene path, position, rotation, show)]: where the one set of marks, stops and riders stands
    on level L."""
    out = []
    for m in L.marks:
        group = {"race": "Race", "fuel": "FuelDelivery", "rescue": "PatientRescue"}[L.kind]
        pos, rot = mark_pose(L, m)
        out.append((f"{group}/{m['kind']}", pos, rot, False))
    if L.kind == "race" and "oil" in L.hazards:
        s = L.hazards["oil"]
        out.append(("Race/Explosion", L.place(s["at"], s["side"], 1), vec(0, 0, 0), False))
    if L.kind == "fuel":
        h = L.stop_heading("pump")
        out += [("Poses/AtPump", L.stop("pump", RIDE_HEIGHT), vec(0, h, 0), False),
                ("GasStation", L.stop("pump"), vec(0, h, 0), False),
                ("StationCam", L.stop("station_camera", 4), vec(15, L.stop_heading("station_camera") - 55, 0), False),
                ("OilTank", L.stop("oil_tank", 0.5), vec(0, L.stop_heading("oil_tank"), 0), False)]
    if L.kind == "rescue":
        h = L.stop_heading("patient")
        out += [("Poses/AtPatient", L.stop("bike_at_patient", RIDE_HEIGHT), vec(0, L.stop_heading("bike_at_patient"), 0), False),
                ("Patient", L.stop("patient", 0.9), vec(0, h, 0), False),
                ("PatientCam", L.stop("patient_camera", 3), vec(12, L.stop_heading("patient_camera") - 60, 0), False)]
    for o in L.opponents:
        if o["rider"] not in MANAGER_RIDERS:
            out.append((f"Opponents/Opp{o['rider']}", L.place(o["start"], o["lane"], RIDE_HEIGHT),
                        vec(0, L.heading_at(o["start"]), 0), True))
    return out


def spawn_point(L):
    """The level's start pose, carrying its road for the tools that ride or check it."""
    return Obj(f"Level{L.number}", [ld.level_route(L.road, L.width)], position=L.place(L.spawn, 0, RIDE_HEIGHT),
               rotation=vec(0, L.heading_at(L.spawn), 0))


def paces(levels, rider):
    """Rider `rider`'s pace on each race that gives it one."""
    out = []
    for n, L in sorted(levels.items()):
        for o in L.opponents:
            if o["rider"] == rider:
                out.append({"level": n, "lane": float(o["lane"]), "start": float(o["start"]),
                            "topSpeed": float(o["top"]), "cornering": float(o["corner"])})
    return out


def first_of(levels, kind):
    return next(L for n, L in sorted(levels.items()) if L.kind == kind)


def level_json_for_tests(L):
    """The content file as JSON (what the game reads)."""
    return json.loads(content_text(L))
