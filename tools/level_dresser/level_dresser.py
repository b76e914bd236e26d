"""The level dresser: reads the level files (content/levels/, format in docs/level-format.md) and
dresses them into scene objects with the scene kit: roads, kerbs, ground, fences, trees, buildings,
pick-ups, hazards and the marks the rules react to.

The dresser only reads the level files; the generators (tools/level_gen for the money chain,
tools/points_gen for the points chain) call it and write the scenes. A level file that asks for
something the game cannot do (an unknown key, a mark past the end of the road, a theme that does not
exist) stops the generator with a message naming the file and the key.
"""
import json
import math
import os
import sys

sys.dont_write_bytecode = True  # leave no cache beside the kit
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "scenekit"))
import scenekit as sk  # noqa: E402
from scenekit import Instance, Obj, ahead, comp, heading, ref, side, vec  # noqa: E402
sys.path.insert(0, HERE)
import road_shape  # noqa: E402
import roadside  # noqa: E402
from parts import SEE_THROUGH, box_collider, mesh  # noqa: E402,F401  (the generators dress their props alike)

ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
LEVELS_DIR = os.path.join(ROOT, "content", "levels")
MONEY_SLOTS = 20   # the money level list has room for every level; unbuilt ones are empty slots
POINTS_LEVELS = 10

# Ground reaches this far past the outermost road of a chain in every direction, and a fence stands
# at its edge: a bike that leaves the road always has ground under it and never rides off the world.
GROUND_MARGIN = 2000.0
SNAP = 0.01
FENCE_HEIGHT = 3.0


class LevelError(Exception):
    pass


def rel(path):
    return os.path.relpath(path, ROOT)


def read_json(path):
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except OSError as e:
        raise LevelError(f"{rel(path)}: cannot read the file ({e.strerror})")
    except ValueError as e:
        raise LevelError(f"{rel(path)}: malformed JSON: {e}")


def check_keys(where, d, allowed, required=()):
    """A typo in a level file is an error, never a silent default."""
    if not isinstance(d, dict):
        raise LevelError(f"{where}: expected an object")
    for k in d:
        if k not in allowed:
            raise LevelError(f"{where}: unknown key \"{k}\" (known: {', '.join(sorted(allowed))})")
    for k in required:
        if k not in d:
            raise LevelError(f"{where}: \"{k}\" is missing")


# ----------------------------------------------------------------------------- themes
# What a theme can say (docs/level-format.md): colours of the ground, kerbs, verges, rails, bridge
# decks, water, fields, chevrons and ramps; the sky and sun; paint; rows of trees, buildings, lamps
# and other props.
THEME_KEYS = {"ground", "sky", "sun", "trees", "buildings", "kerb", "verge", "rail", "deck", "water", "field",
              "markings", "lamps", "props", "chevron", "ramp"}


def load_themes():
    path = os.path.join(LEVELS_DIR, "themes.json")
    doc = read_json(path)
    check_keys(rel(path), doc, {"themes", "surfaces"}, {"themes", "surfaces"})
    for name, t in doc["themes"].items():
        check_keys(f"{rel(path)}: theme \"{name}\"", t, THEME_KEYS, {"ground", "sky", "sun", "trees", "kerb"})
    return doc["themes"], doc["surfaces"]


def merged(base, over):
    out = dict(base)
    for k, v in over.items():
        out[k] = merged(out[k], v) if isinstance(v, dict) and isinstance(out.get(k), dict) else v
    return out


# ----------------------------------------------------------------------------- the road
def Road(origin, points, where=""):
    """A level's centre line in world space, with height (road_shape.Road, with the kit's Route on
    the ground plane)."""
    return road_shape.Road(origin, points, where, route_class=sk.Route)


def load_route(where, level):
    route = level["route"]
    if not isinstance(route, list) or len(route) < 2:
        raise LevelError(f"{where}: \"route\" needs at least two points [x, y, z]")
    for p in route:
        if not (isinstance(p, list) and len(p) in (3, 4) and all(isinstance(v, (int, float)) for v in p)):
            raise LevelError(f"{where}: route point {p!r} is not [x, y, z] or [x, y, z, bend radius]")
        if p[1] < 0:
            raise LevelError(f"{where}: route point {p!r} lies below the ground (heights start at 0)")
        if len(p) == 4 and p[3] < 0:
            raise LevelError(f"{where}: route point {p!r} has a negative bend radius")
    for a, b in zip(route, route[1:]):
        if math.dist((a[0], a[2]), (b[0], b[2])) == 0:
            raise LevelError(f"{where}: two route points in a row stand at the same place ({a!r})")
    origin = level.get("origin", [0, 0, 0])
    try:
        return Road(origin, route, where)
    except road_shape.ShapeError as e:
        raise LevelError(str(e))


def check_along(where, road, d, what):
    if not isinstance(d, (int, float)) or d < 0 or d > road.length + 1e-3:
        raise LevelError(f"{where}: {what} at {d!r} m is not on the road (0 to {road.length:.3f} m)")


# ----------------------------------------------------------------------------- the look of the props
ROUTE_SAMPLE = 20.0  # metres between the centre-line samples a level's LevelRoute carries


def route_samples(points):
    """The centre line sampled at most ROUTE_SAMPLE apart on the ground, corners kept."""
    out = [points[0]]
    for a, b in zip(points, points[1:]):
        n = max(1, math.ceil(math.dist((a[0], a[2]), (b[0], b[2])) / ROUTE_SAMPLE))
        out += [tuple(a[k] + (b[k] - a[k]) * j / n for k in range(3)) for j in range(1, n + 1)]
    return out


def level_route(road, width):
    """The road as data for the tools that ride or check the level."""
    return comp("LevelRoute", points=[vec(*p) for p in route_samples(road.points3)], width=float(width))


def surface_color(where, surfaces, name):
    if name not in surfaces:
        raise LevelError(f"{where}: unknown surface \"{name}\" (themes.json has {', '.join(sorted(surfaces))})")
    return surfaces[name]["color"]


def piece_surface_names(where, level, road, surfaces):
    """The surface of each straight piece: `surface` is a name, or a list of {"from": d, "surface": name}
    (a piece takes the surface standing at its start)."""
    given = level.get("surface", "asphalt")
    if isinstance(given, str):
        given = [{"from": 0, "surface": given}]
    for s in given:
        check_keys(f"{where}: surface", s, {"from", "surface"}, {"from", "surface"})
        surface_color(where, surfaces, s["surface"])
    out, start = [], 0.0
    for a, b in road.route.pieces():
        name = [s["surface"] for s in given if s["from"] <= start + 1e-6][-1:] or [given[0]["surface"]]
        out.append(name[0])
        start += math.dist(a, b)
    return out


def piece_surfaces(where, level, road, surfaces):
    """The colour of each straight piece's surface."""
    return [surface_color(where, surfaces, n) for n in piece_surface_names(where, level, road, surfaces)]


# The ground tags the bikes know (their `hitGround` entries: the skid and rolling sounds, the dust).
GROUND_TAGS = {"street", "dirt", "sand", "grass"}


def surface_tag(where, surfaces, name):
    """The ground tag a wheel reads from a surface: which skid and rolling sound it makes."""
    tag = surfaces[name].get("tag")
    if tag not in GROUND_TAGS:
        raise LevelError(f"{where}: surface \"{name}\" has the ground tag {tag!r} (known: {', '.join(sorted(GROUND_TAGS))})")
    return tag


def scene_sky(levels):
    """The sky and sun of a scene that holds these levels. A scene draws one sky, so every level in
    it has to ask for the same one."""
    first = levels[0]
    for L in levels[1:]:
        for key in ("sky", "sun"):
            if L.theme[key] != first.theme[key]:
                raise LevelError(f"{L.where}: its theme's \"{key}\" differs from {first.where}'s; the levels share "
                                 "one scene and so one sky and sun")
    return first.theme["sky"], first.theme["sun"]


def kerbs(road, width, color, y=0.03):
    """A low painted strip along each edge of each piece (nothing to ride into: no collider). At a
    corner both strips stop short by how far the inner one would reach across the next piece."""
    out, pieces, pts = [], road.route.pieces(), road.points3
    turns = [0.0] + [abs((heading(b, c) - heading(a, b) + 180) % 360 - 180) for (a, b), (_, c) in zip(pieces, pieces[1:])] + [0.0]
    for s, (a, b) in enumerate(pieces):
        h = heading(a, b)
        length = math.dist(a, b)
        trim0 = (width / 2 + 0.5) * math.tan(math.radians(turns[s]) / 2)
        trim1 = (width / 2 + 0.5) * math.tan(math.radians(turns[s + 1]) / 2)
        if length - trim0 - trim1 <= 0.5:
            continue
        mid = ahead(a, h, trim0 + (length - trim0 - trim1) / 2)
        ya, yb = pts[s][1], pts[s + 1][1]
        pitch = -math.degrees(math.atan2(yb - ya, length)) or 0.0
        for hand, name in ((-1, "L"), (1, "R")):
            q = side(mid, h, hand * (width / 2 + 0.25))
            out.append(Obj(f"Kerb{s}{name}", [mesh("box", color)], position=(q[0], (ya + yb) / 2 + y, q[1]),
                           rotation=(pitch, h, 0), scale=(0.5, 0.06, length - trim0 - trim1)))
    return out


# ----------------------------------------------------------------------------- ground and fences
def ground_and_fence(tiles, color_of, name_of, y=-0.5):
    """Ground tiles, one per level, sharing one rectangle that reaches GROUND_MARGIN past every road,
    and a fence round the whole rectangle.

    `tiles` are (key, road bounds (x0, z0, x1, z1)) or (key, bounds, row): levels of one row stand
    side by side along x, rows one after another along z. Neighbouring tiles meet halfway between
    their roads (rows halfway between the rows' roads), so the tiles never overlap and leave no gap."""
    tiles = [t if len(t) == 3 else (t[0], t[1], 0) for t in tiles]
    x0 = min(b[0] for _, b, _ in tiles) - GROUND_MARGIN
    x1 = max(b[2] for _, b, _ in tiles) + GROUND_MARGIN
    z0 = min(b[1] for _, b, _ in tiles) - GROUND_MARGIN
    z1 = max(b[3] for _, b, _ in tiles) + GROUND_MARGIN
    rows = sorted({r for _, _, r in tiles})
    reach = {r: (min(b[1] for _, b, rr in tiles if rr == r), max(b[3] for _, b, rr in tiles if rr == r)) for r in rows}
    for a, b in zip(rows, rows[1:]):
        if reach[a][1] >= reach[b][0]:
            raise LevelError(f"levels of ground row {a} reach past those of row {b} along z: move the rows apart")
    row_edges = [z0] + [(reach[a][1] + reach[b][0]) / 2 for a, b in zip(rows, rows[1:])] + [z1]
    ground = []
    for r_index, r in enumerate(rows):
        ordered = sorted([t for t in tiles if t[2] == r], key=lambda t: t[1][0])
        edges = [x0] + [(a[1][2] + b[1][0]) / 2 for a, b in zip(ordered, ordered[1:])] + [x1]
        za, zb = row_edges[r_index], row_edges[r_index + 1]
        for k, (key, _, _) in enumerate(ordered):
            a, b = edges[k], edges[k + 1]
            ground.append(Obj(name_of(key), [mesh("box", color_of(key)), box_collider((1, 1, 1))],
                              position=((a + b) / 2, y, (za + zb) / 2), scale=(b - a, 1, zb - za)))
    fence = []
    cx, cz, w, d = (x0 + x1) / 2, (z0 + z1) / 2, x1 - x0, z1 - z0
    for name, pos, scale in (("North", (cx, FENCE_HEIGHT / 2, z1), (w, FENCE_HEIGHT, 1)),
                             ("South", (cx, FENCE_HEIGHT / 2, z0), (w, FENCE_HEIGHT, 1)),
                             ("East", (x1, FENCE_HEIGHT / 2, cz), (1, FENCE_HEIGHT, d)),
                             ("West", (x0, FENCE_HEIGHT / 2, cz), (1, FENCE_HEIGHT, d))):
        fence.append(Obj(f"Fence{name}", [mesh("box", (0.5, 0.45, 0.4)), box_collider((1, 1, 1))],
                         position=pos, scale=scale))
    return ground, fence


# ----------------------------------------------------------------------------- the level's sound
SOUNDS = os.path.join(ROOT, "content", "sounds", "catalogue.tsv")
# What a level file may name: `music`, a riding piece (a music loop of the catalogue, not a menu's),
# and `ambience`, a loop heard under it (the town, the open country, a crowd).
SOUND_KEYS = {"music", "ambience"}


def sound_catalogue():
    """{sound name: (kind, what it is)} from content/sounds/catalogue.tsv."""
    out = {}
    with open(SOUNDS, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            file, kind, _, about = line.rstrip("\n").split("\t", 3)
            out[os.path.splitext(file)[0]] = (kind, about)
    return out


def riding_pieces(catalogue):
    return sorted(n for n, (kind, about) in catalogue.items() if kind == "music" and "riding" in about)


def ambiences(catalogue):
    return sorted(n for n, (kind, about) in catalogue.items() if n.startswith(("ambience_", "crowd_")) and kind == "loop")


def level_music(where, doc):
    """The level's LevelMusic, from its file's `music` and `ambience`; None when it names neither
    (the sound controller's standard riding loop, no ambience)."""
    if not (SOUND_KEYS & set(doc)):
        return None
    catalogue = sound_catalogue()
    fields = {}
    for key, allowed in (("music", riding_pieces(catalogue)), ("ambience", ambiences(catalogue))):
        if key not in doc:
            continue
        if doc[key] not in allowed:
            raise LevelError(f"{where}: \"{key}\": \"{doc[key]}\" is not a {'riding piece' if key == 'music' else 'ambience'} "
                             f"of content/sounds (known: {', '.join(allowed)})")
        fields[key] = sk.asset(doc[key])
    return comp("LevelMusic", **fields)


# ----------------------------------------------------------------------------- money levels
MONEY_KEYS = {"origin", "route", "width", "surface", "theme", "theme_overrides", "time", "reward", "objective",
              "marks", "time_pickups", "coins", "hazards", "opponents", "race_finish", "missions", "bridges", "jumps",
              "areas"} | SOUND_KEYS
AREA_KINDS = {"field", "lot", "sand", "snow", "sea"}
# A jump's ramp may rise no higher than a rider's body over the road (the level checker's rule).
JUMP_HIGHEST = 1.1
# The road rescue takes a rider more than 40 m from the straight line between the check point he
# passed and the next for lost: the road itself keeps this much nearer, leaving room to run wide.
RESCUE_REACH = 28.0
MONEY_UNBUILT_KEYS = {"time", "reward", "objective"}
MONEY_MARKS = {"CheckPoint": "check_point", "ResetTIme": "check_point", "FinishCheckpoint": "finish"}
# The objective panel's text is chosen by the level's index (GamePlayController's table); a file
# says which text its players read, and the dresser holds it to that.
MONEY_OBJECTIVES = ["Collect All the Check Points & Go on Finish Line within Given Time",
                    "Find & Pass Through the Check Points Before The Time Run's Out",
                    "Complete Level at Least on 2nd Position"] + \
    ["Find & Pass Through All Check Points Including Finish Check Point Within Given Time"] * 13
HAZARD_KEYS = {"police": {"horn_on", "horn_off", "bike_at", "bike_side"},
               "civilians": {"at", "side", "walk"},
               "water": {"at", "lake_side"},
               "oil": {"at", "side"},
               "bomb": {"at", "side"},
               "buffalo": {"at", "offset", "walk"}}


class MoneyLevel:
    def __init__(self, index, path, doc, themes, surfaces):
        self.index, self.path, self.doc = index, path, doc
        self.where = rel(path)
        self.built = "route" in doc
        check_keys(self.where, doc, MONEY_KEYS if self.built else MONEY_UNBUILT_KEYS, ("time", "reward"))
        self.time, self.reward = doc["time"], doc["reward"]
        want = MONEY_OBJECTIVES[index] if index < len(MONEY_OBJECTIVES) else None
        if doc.get("objective") != want:
            raise LevelError(f"{self.where}: \"objective\": level {index} shows "
                             + (f"\"{want}\"" if want else "no objective panel (leave the key out)")
                             + " (GamePlayController chooses the text by the level's index)")
        if not self.built:
            return
        check_keys(self.where, doc, MONEY_KEYS, ("route", "theme", "marks", "coins"))
        self.road = load_route(self.where, doc)
        self.width = float(doc.get("width", 12))
        if doc["theme"] not in themes:
            raise LevelError(f"{self.where}: unknown theme \"{doc['theme']}\" (themes.json has {', '.join(sorted(themes))})")
        self.theme = merged(themes[doc["theme"]], doc.get("theme_overrides", {}))
        self.piece_colors = piece_surfaces(self.where, doc, self.road, surfaces)
        self.piece_tags = [surface_tag(self.where, surfaces, n)
                           for n in piece_surface_names(self.where, doc, self.road, surfaces)]
        marks = doc["marks"]
        for m in marks:
            check_keys(f"{self.where}: marks", m, {"kind", "at"}, ("kind", "at"))
            if m["kind"] not in MONEY_MARKS:
                raise LevelError(f"{self.where}: mark kind \"{m['kind']}\" (known: {', '.join(MONEY_MARKS)})")
            check_along(f"{self.where}: marks", self.road, m["at"], m["kind"])
        if [m["at"] for m in marks] != sorted(m["at"] for m in marks):
            raise LevelError(f"{self.where}: marks must be listed in the order they are ridden")
        if not marks or marks[-1]["kind"] != "FinishCheckpoint" or \
                sum(m["kind"] == "FinishCheckpoint" for m in marks) != 1:
            raise LevelError(f"{self.where}: the last mark, and only it, is the \"FinishCheckpoint\"")
        self.marks = marks
        self.music = level_music(self.where, doc)
        for c in doc.get("time_pickups", []):
            check_along(f"{self.where}: time_pickups", self.road, c, "a time pick-up")
        check_keys(f"{self.where}: coins", doc["coins"], {"first", "every", "before"}, ("first", "every", "before"))
        if doc["coins"]["every"] <= 0:
            raise LevelError(f"{self.where}: coins: \"every\" must be above 0")
        hazards = doc.get("hazards", {})
        check_keys(f"{self.where}: hazards", hazards, set(HAZARD_KEYS))
        for kind, given in hazards.items():
            for s in listed(given):
                check_keys(f"{self.where}: hazards: {kind}", s, HAZARD_KEYS[kind], HAZARD_KEYS[kind] - {"walk"})
                for k in ("at", "horn_on", "horn_off", "bike_at"):
                    if k in s:
                        check_along(f"{self.where}: hazards: {kind}", self.road, s[k], k)
        self.hazards = hazards
        self.opponents = doc.get("opponents", [])
        for o in self.opponents:
            check_keys(f"{self.where}: opponents", o, {"name", "speed", "lane", "start"}, ("name", "speed", "lane", "start"))
        if bool(self.opponents) != ("race_finish" in doc):
            raise LevelError(f"{self.where}: a race has \"opponents\" and a \"race_finish\"; give both or neither")
        if self.opponents and "LastBike" not in [o["name"] for o in self.opponents]:
            raise LevelError(f"{self.where}: a race needs an opponent named \"LastBike\" (the one whose finish fails the level)")
        self.check_bridges_jumps_areas()
        self.check_rescue_reach()
        self.missions = doc.get("missions")
        if self.missions:
            check_keys(f"{self.where}: missions", self.missions, {"offers", "boxes", "check_points", "riders"},
                       ("offers", "boxes", "check_points", "riders"))
            check_keys(f"{self.where}: missions: offers", self.missions["offers"],
                       {"BoxesMission", "CheckPointsMission", "MeetRidersMission"},
                       ("BoxesMission", "CheckPointsMission", "MeetRidersMission"))


    def check_bridges_jumps_areas(self):
        doc, road = self.doc, self.road
        for b in doc.get("bridges", []):
            check_keys(f"{self.where}: bridges", b, {"from", "to", "river", "river_length"}, ("from", "to"))
            check_along(f"{self.where}: bridges", road, b["from"], "a bridge's start")
            check_along(f"{self.where}: bridges", road, b["to"], "a bridge's end")
            if b["to"] <= b["from"]:
                raise LevelError(f"{self.where}: bridges: a bridge ends after it starts")
            low = min(road.height_at(b["from"] + (b["to"] - b["from"]) * k / 10) for k in range(11))
            if low < 2:
                raise LevelError(f"{self.where}: bridges: the road over the bridge from {b['from']} m is {low:.1f} m "
                                 "high at its lowest; raise the route there (a bridge stands 2 m up at least)")
        for j in doc.get("jumps", []):
            check_keys(f"{self.where}: jumps", j, {"at", "length", "height"}, ("at",))
            check_along(f"{self.where}: jumps", road, j["at"], "a jump")
            check_along(f"{self.where}: jumps", road, j["at"] - j.get("length", 10), "a jump's run-up")
            if not 0 < j.get("height", 0.9) <= JUMP_HIGHEST:
                raise LevelError(f"{self.where}: jumps: a ramp rises more than 0 and at most {JUMP_HIGHEST} m")
        near = roadside.NearRoad([(x, z) for x, _, z in road.points3])
        ox, _, oz = doc.get("origin", [0, 0, 0])
        for a in doc.get("areas", []):
            check_keys(f"{self.where}: areas", a, {"kind", "from", "to", "color"}, ("kind", "from", "to"))
            if a["kind"] not in AREA_KINDS:
                raise LevelError(f"{self.where}: areas: kind \"{a['kind']}\" (known: {', '.join(sorted(AREA_KINDS))})")
            if a["kind"] == "sea":
                (x0, z0), (x1, z1) = a["from"], a["to"]
                for fx in range(11):
                    for fz in range(11):
                        q = (ox + x0 + (x1 - x0) * fx / 10, oz + z0 + (z1 - z0) * fz / 10)
                        if near.distance(q, 40) < self.width / 2 + 15 - 1e-6:
                            raise LevelError(f"{self.where}: areas: the sea reaches within {self.width / 2 + 15:.0f} m "
                                             "of the road; keep it clear of a rider running wide")

    def check_rescue_reach(self):
        """The road between two check points stays near the straight line joining them: the road
        rescue puts back a rider who is far from that line for long."""
        road = self.road
        stops = [(0.0, "the start")] + [(m["at"], f"the {m['kind']} at {m['at']} m") for m in self.marks]
        for (d0, n0), (d1, n1) in zip(stops, stops[1:]):
            a, _, _ = road.at(d0)
            b, _, _ = road.at(d1)
            worst, where_ = 0.0, d0
            d = d0
            while d < d1:
                q, _, _ = road.at(d)
                dist = sk.Route([a, b]).distance_to(q) if a != b else math.dist(a, q)
                if dist > worst:
                    worst, where_ = dist, d
                d += 5
            if worst > RESCUE_REACH:
                raise LevelError(f"{self.where}: marks: the road strays {worst:.0f} m (at {where_:.0f} m) from the straight "
                                 f"line from {n0} to {n1}; the road rescue would put back a rider keeping to it "
                                 f"(at most {RESCUE_REACH:.0f} m: add a check point between)")


def listed(given):
    """A hazard given once or as a list."""
    return given if isinstance(given, list) else [given]


def load_money_levels():
    themes, surfaces = load_themes()
    levels = []
    for i in range(MONEY_SLOTS):
        path = os.path.join(LEVELS_DIR, "money", f"level_{i:02d}.json")
        levels.append(MoneyLevel(i, path, read_json(path), themes, surfaces))
    extra = sorted(set(os.listdir(os.path.join(LEVELS_DIR, "money"))) - {f"level_{i:02d}.json" for i in range(MONEY_SLOTS)})
    if extra:
        raise LevelError(f"content/levels/money: files the level list has no slot for: {', '.join(extra)}")
    built = [L for L in levels if L.built]
    if [L.index for L in built] != list(range(len(built))):
        raise LevelError("content/levels/money: built levels come first (the bike start poses are listed in order)")
    return levels


def mover(name, body, collider, path, speed, loop, pos, children=None):
    """Something that rides or walks a path: opponents, civilians, animals."""
    return Obj(name, body + [comp("Rigidbody", isKinematic=True, useGravity=False), collider,
                             comp("PathFollower", path=ref(path), speed=speed, loop=loop)],
               position=pos, children=children, layer=SEE_THROUGH)


def civilian(path, pos):
    return mover("Civilian", [mesh("capsule", (0.2, 0.3, 0.8)), comp("Animator")],
                 comp("CapsuleCollider", isTrigger=True, radius=0.4, height=1.8), path, 1.5, True, pos)


def buffalo(path, pos):
    return mover("Buffalo", [mesh("box", (0.25, 0.18, 0.12)), comp("Animator")],
                 box_collider((1.4, 1.5, 2.8), trigger=True), path, 2.5, True, pos)


def opponent(name, path, speed, pos):
    return mover(name, [mesh("box", (0.15, 0.15, 0.15))], box_collider((0.8, 1.2, 2.0), trigger=True), path, speed, False, pos,
                 children=[Obj("Rider", [mesh("capsule", (0.9, 0.9, 0.1))], position=(0, 1.1, 0), scale=(0.5, 0.6, 0.5))])


GATE_WIDTH = 12.0  # the road the check point and finish templates span


def gate_scale(width):
    """A check point or finish on a road of another width is stretched across it."""
    return None if width == GATE_WIDTH else (width / GATE_WIDTH, 1, 1)


def money_pickups(L):
    """Coins along the centre line and the time pick-ups."""
    coins, c = [], L.doc["coins"]
    dd = c["first"]
    while dd < c["before"]:
        p, _, y = L.road.at(dd)
        coins.append(Instance("coin", "Coin", position=(p[0], y + 1.2, p[1])))
        dd += c["every"]
    for d in L.doc.get("time_pickups", []):
        p, _, y = L.road.at(d)
        coins.append(Instance("time_clock", "IncreaseTime", position=(p[0], y + 1.4, p[1])))
    return coins


def content_name(L, part=""):
    """The resource name of a money level's content file (content/templates/levels/<name>.json)."""
    return f"money_level_{L.index:02d}{part}"


def money_level(L, world_objects):
    """A money level: (its object for the scene, start position, start heading, {content name:
    content scene}); `world_objects` collects what the scene keeps outside the level (the fire of
    the oil barrels, the mission level's index).

    The level's heavy content, the roads, kerbs, trees and buildings, and the coins and time
    pick-ups, goes into content files of their own that LevelContent builds when the level is
    shown; what the controllers and the rules refer to stays in the scene."""
    i, road, width = L.index, L.road, L.width
    ps = roadside.pieces(L)
    warnings, signs = roadside.bend_warnings(L)
    dressing = (roadside.road_surface(L, ps) + roadside.kerbs(L, ps) + roadside.markings(L, ps) + warnings
                + roadside.jumps(L) + roadside.areas(L) + roadside.rows(L))
    contents = {content_name(L): sk.Scene(dressing), content_name(L, "_pickups"): sk.Scene(money_pickups(L))}
    # The level's own sky, and the warnings of its sharp bends (riders read where those stand).
    kids = [roadside.sky(L)]
    if signs:
        kids.append(Obj("BendSigns", children=signs))
    # Check points, time resets and the finish, with one arrow per target.
    arrows = []
    for m in L.marks:
        p, h, y = road.at(m["at"])
        kids.append(Instance(MONEY_MARKS[m["kind"]], m["kind"], position=(p[0], y, p[1]), rotation=(0, h, 0),
                             scale=gate_scale(width)))
        arrows.append((p, h, y))
    # The arrows were written with their state after the transform.
    arrow_keys = ("template", "name", "position", "rotation", "scale", "active")
    arrow_objs = []
    for a, (p, h, y) in enumerate(arrows):
        arrow_objs.append(Instance("road_arrow", f"Arrow{a}", position=(p[0], y + 7, p[1]), rotation=(180, h, 0), active=(a == 0),
                                   key_order=arrow_keys))
    kids.append(Obj("Arrows", children=arrow_objs))
    kids += money_hazards(L, world_objects)
    if L.missions:
        kids += money_missions(L, world_objects)
    # Each level's pick-ups spin only while the level is shown; the group is the mission's to hide.
    kids.append(Obj("CoinsAndClocks", [comp("LevelContent", content=content_name(L, "_pickups"))]))
    parts = [comp("RoadMapArrows", arrowsList=[ref(a) for a in arrow_objs]), level_route(road, width),
             comp("LevelContent", content=content_name(L))]
    if L.music:
        parts.append(L.music)
    level = Obj(f"Level{i}", parts, children=kids, active=False)
    p0 = road.points3[0]
    return level, (p0[0], p0[1] + 0.6, p0[2]), road.route.heading_at_point(0), contents


def money_hazards(L, world_objects):
    road, width, hz, kids = L.road, L.width, L.hazards, []
    for s in listed(hz.get("police", [])):
        for nm, dd in (("PoliceHornOn", s["horn_on"]), ("PoliceHornOff", s["horn_off"])):
            p, h, y = road.at(dd)
            kids.append(Obj(nm, [box_collider((width + 4, 6, 4), trigger=True, center=(0, 3, 0))],
                            position=(p[0], y, p[1]), rotation=(0, h, 0), layer=SEE_THROUGH))
        p, h, y = road.at(s["bike_at"])
        q = side(p, h, s["bike_side"])
        kids.append(Obj("PoliceBike", [mesh("box", (0.1, 0.1, 0.6))], position=(q[0], y + 0.6, q[1]), rotation=(0, h, 0),
                        scale=(0.8, 1.2, 2)))
    # On the pavement of the straights, well clear of the corners a rider might run wide on.
    for c, s in enumerate(hz.get("civilians", [])):
        p, h, y = road.at(s["at"])
        a0 = side(p, h, s["side"])
        a1 = ahead(a0, h, s.get("walk", 30))
        path = Obj(f"CivilianPath{c}", children=[Obj("P0", position=(a0[0], y + 0.9, a0[1])),
                                                 Obj("P1", position=(a1[0], y + 0.9, a1[1]))])
        kids.append(path)
        kids.append(civilian(path, (a0[0], y + 0.9, a0[1])))
    for s in listed(hz.get("water", [])):
        p, h, y = road.at(s["at"])
        # The ford's volume reaches from its water up to a rider's knees, its middle clear of the
        # road's bed and the ground.
        kids.append(Obj("WaterSound", [mesh("box", (0.2, 0.45, 0.8)), box_collider((1, 2, 1), trigger=True, center=(0, 0.5, 0))],
                        position=(p[0], y + 0.05, p[1]), rotation=(0, h, 0), scale=(width + 8, 0.6, 24),
                        layer=SEE_THROUGH))
        lake = side(p, h, s["lake_side"])
        kids.append(Obj("WaterFailed", [mesh("box", (0.1, 0.3, 0.7)), box_collider((1, 1, 1), trigger=True)],
                        position=(lake[0], y + 0.05, lake[1]), rotation=(0, h, 0), scale=(40, 0.8, 60),
                        layer=SEE_THROUGH))
    for s in listed(hz.get("oil", [])):
        p, h, y = road.at(s["at"])
        verge = side(p, h, s["side"])
        for b in range(3):
            q = ahead(verge, h, (b - 1) * 2.5)
            kids.append(Instance("oil_barrels", "OilBarrels", position=(q[0], y + 0.9, q[1])))
        # The fire is one scene-wide group (the rule lights all of it): a pair at each level's barrels.
        fires = world_objects.setdefault("fire_objects", [])
        for k in range(2):
            n = len(fires)
            q = ahead(verge, h, (k * 2 - 1) * 2)
            fire = comp("ParticleSystem", emissionRate=40, startColor=[1, 0.5, 0.1, 1], gravity=[0, 2, 0], startLifetime=1.2)
            fires.append(Obj(f"Fire{n}", [fire], position=(q[0], y + 1, q[1]), active=False))
            world_objects.setdefault("fire", []).append(f"FireParticles/Fire{n}")
    if L.opponents:
        kids += race(L)
    crates = 0
    for n, s in enumerate(listed(hz.get("bomb", []))):
        p, h, y = road.at(s["at"])
        q = side(p, h, s["side"])
        bomb = Obj("Bomb" if n == 0 else f"Bomb{n}", [mesh("sphere", (0.1, 0.1, 0.1)), comp("SphereCollider", radius=0.5)],
                   position=(q[0], y + 0.6, q[1]), scale=(1.2, 1.2, 1.2))
        bomb.add_component(comp("BombEffect", bomb=ref(bomb), power=400, radius=8, upForce=1))
        kids.append(bomb)
        for k in range(4):
            kids.append(Obj(f"Crate{crates}", [mesh("box", (0.55, 0.4, 0.2)), comp("Rigidbody", mass=20), box_collider((1, 1, 1))],
                            position=(q[0] + (k % 2) * 2 - 1, y + 0.5, q[1] + (k // 2) * 2 - 1)))
            crates += 1
    for n, s in enumerate(listed(hz.get("buffalo", []))):
        p, h, y = road.at(s["at"])
        base = (p[0] + s["offset"][0], p[1] + s["offset"][1])
        walk = s.get("walk", 30)
        path = Obj("BuffaloPath" if n == 0 else f"BuffaloPath{n}",
                   children=[Obj("P0", position=(base[0], y + 0.75, base[1] - walk)),
                             Obj("P1", position=(base[0], y + 0.75, base[1] + walk))])
        kids.append(path)
        kids.append(buffalo(path, (base[0], y + 0.75, base[1] - walk)))
    return kids


# An opponent's path keeps a point where the road has turned this much since the last one kept (a
# bend's 5-degree pieces are ridden as 15-degree ones), or where it climbs or falls.
PATH_TURN = 14.0


def path_points(points3):
    """The road's points an opponent's path needs: its ends, and enough of each bend and climb."""
    out, turned = [points3[0]], 0.0
    for k in range(1, len(points3) - 1):
        a, b, c = points3[k - 1], points3[k], points3[k + 1]
        turned += road_shape.wrap(heading((b[0], b[2]), (c[0], c[2])) - heading((a[0], a[2]), (b[0], b[2])))
        climbs = abs((c[1] - b[1]) * math.dist((a[0], a[2]), (b[0], b[2])) - (b[1] - a[1]) * math.dist((b[0], b[2]), (c[0], c[2]))) > 0.05
        if abs(turned) >= PATH_TURN or climbs:
            out.append(b)
            turned = 0.0
    out.append(points3[-1])
    return out


def race(L):
    """The opponents of a race, each riding the road `lane` metres right of its centre line, and the
    volume past the end whose reaching by "LastBike" fails the level."""
    road, width, kids = L.road, L.width, []
    pts3 = path_points(road.points3)
    points = [(x, z) for x, _, z in pts3]
    heads = [heading(points[0], points[1])] + [heading(a, b) for a, b in zip(points, points[1:])]
    for o in L.opponents:
        lane = o["lane"]
        # Along a bend the lane keeps its distance from the centre line: across the mean of the
        # headings into and out of each point.
        lanes = []
        for j, p in enumerate(points):
            hin, hout = heads[j], heads[min(j + 1, len(heads) - 1)]
            mean = hin + road_shape.wrap(hout - hin) / 2
            lanes.append(side(p, mean, lane))
        start = ahead(lanes[0], heads[0], o["start"])
        ahead_of_end = ahead(lanes[-1], heads[-1], 30)
        ys = [p[1] for p in pts3]
        path = Obj(f"{o['name']}Path", children=[Obj(f"P{j}", position=(q[0], y + 0.6, q[1]))
                                                 for j, (q, y) in enumerate(zip(lanes[1:] + [ahead_of_end], ys[1:] + ys[-1:]))])
        kids.append(path)
        kids.append(opponent(o["name"], path, o["speed"], (start[0], ys[0] + 0.6, start[1])))
    h = heads[-1]
    q = ahead(points[-1], h, L.doc["race_finish"]["past_end"])
    kids.append(Obj("RaceFinish", [box_collider((width + 16, 6, 3), trigger=True, center=(0, 3, 0)),
                                   comp("OpponentBikesCollision")], position=(q[0], pts3[-1][1], q[1]), rotation=(0, h, 0),
                      layer=SEE_THROUGH))
    return kids


# The mission counts are the rules' (20 boxes, 15 check points, 4 riders): a file sets only where
# the objects stand.
MISSION_COUNTS = {"boxes": 20, "check_points": 15, "riders": 4}


def money_missions(L, world_objects):
    road, width, m, kids = L.road, L.width, L.missions, []
    for nm, dd in m["offers"].items():
        p, h, y = road.at(dd)
        kids.append(Obj(nm, [mesh("box", (0.95, 0.85, 0.1, 0.35)), box_collider((1, 1, 1), trigger=True)],
                        position=(p[0], y + 1.5, p[1]), rotation=(0, h, 0), scale=(width, 3, 2), layer=SEE_THROUGH))
    world_objects.setdefault("missions", []).append(L.index)
    for key, keys in (("boxes", {"first", "every"}), ("check_points", {"first", "every"}), ("riders", {"first", "every", "side"})):
        check_keys(f"{L.where}: missions: {key}", m[key], keys, keys)
        last = m[key]["first"] + m[key]["every"] * (MISSION_COUNTS[key] - 1)
        check_along(f"{L.where}: missions: {key}", road, last, f"the last of {MISSION_COUNTS[key]} {key}")
    boxes, cps, riders = [], [], []
    for k in range(MISSION_COUNTS["boxes"]):
        p, h, y = road.at(m["boxes"]["first"] + k * m["boxes"]["every"])
        boxes.append(Instance("box", "Box", position=(p[0], y + 1, p[1])))
    for k in range(MISSION_COUNTS["check_points"]):
        p, h, y = road.at(m["check_points"]["first"] + k * m["check_points"]["every"])
        cps.append(Instance("mission_check_point", "CheckPointList", position=(p[0], y + 0.1, p[1]), rotation=(0, h, 0)))
    for k in range(MISSION_COUNTS["riders"]):
        p, h, y = road.at(m["riders"]["first"] + k * m["riders"]["every"])
        q = side(p, h, m["riders"]["side"])
        riders.append(Instance("meet_rider", "Rider", position=(q[0], y + 0.9, q[1])))
    kids.append(Obj("BoxesList", children=boxes, active=False))
    kids.append(Obj("CheckPointList", children=cps, active=False))
    kids.append(Obj("MeetPlayersList", children=riders, active=False))
    return kids


# ----------------------------------------------------------------------------- points levels
# The points tour's levels are read and dressed by points_levels.py beside this file: each is a road
# of its own, built from the same pieces (roads, kerbs, ground, the level's route).
