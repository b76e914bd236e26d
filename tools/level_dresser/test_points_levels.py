#!/usr/bin/env python3
"""The points tour's level files and what they dress into (the CTest `points_levels_unit`): each
file is held to the level manager's table and to a road a bike can ride, and what a designer writes
is what the game builds."""
import json
import math
import os
import sys
import unittest

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "scenekit"))
import level_dresser as ld  # noqa: E402
import points_levels as pl  # noqa: E402
from test_level_dresser import LevelDir  # noqa: E402


def objects_named(obj, name):
    out = [obj] if getattr(obj, "name", None) == name else []
    for c in getattr(obj, "children", []):
        out += objects_named(c, name)
    return out


def walk_json(o, f):
    f(o)
    for c in o.get("children", []):
        walk_json(c, f)


def committed(rel):
    with open(os.path.join(ld.ROOT, rel)) as f:
        return json.load(f)


def scene_object(doc, path):
    names = path.split("/")
    node = next(o for o in doc["objects"] if o["name"] == names[0])
    for n in names[1:]:
        node = next(c for c in node.get("children", []) if c["name"] == n)
    return node


def component_fields(obj, type_name):
    return next(c.get("fields", {}) for c in obj["components"] if c["type"] == type_name)


class Refusals(unittest.TestCase):
    """Each edit a designer could get wrong stops the generator, naming the file and the reason."""

    CASES = [
        # (file, edit, words the message holds)
        ("level_2.json", lambda d: d.update(kind="fuel"), ["level_2.json", "is a race"]),
        ("level_2.json", lambda d: d.update(opponents_on=[0, 1]), ["opponents_on", "[0]"]),
        # The goal dialog gives level 2 four minutes, level 5 too: the clock follows the number.
        ("level_2.json", lambda d: d.update(time=180), ["time", "240"]),
        ("level_4.json", lambda d: d.update(time=240), ["time", "180"]),
        ("level_3.json", lambda d: d.update(reward=500), ["reward", "200"]),
        ("level_4.json", lambda d: d["stops"].pop("hospital"), ["stops", "hospital"]),
        ("level_1.json", lambda d: d["marks"].pop(0), ["marks", "'1', '2', '3', '4'"]),
        ("level_1.json", lambda d: d["marks"].reverse(), ["marks"]),
        ("level_5.json", lambda d: d["marks"][1].update(at=99999), ["PetrolDroppingPoint", "not on the road"]),
        ("level_1.json", lambda d: d.update(theme="moon"), ["moon", "tour_meadow"]),
        ("level_1.json", lambda d: d.update(theme="meadow"), ["meadow", "not one of the tour's"]),
        ("level_1.json", lambda d: d["course"].insert(1, {"bend": 90, "radius": 8}), ["course piece 2", "15 m"]),
        ("level_1.json", lambda d: d["course"].insert(0, {"straight": 50, "rise": -2}), ["course piece 1", "below the ground"]),
        ("level_1.json", lambda d: d["course"].insert(0, {"straight": 50, "climb": 2}), ["course piece 1", "climb"]),
        ("level_1.json", lambda d: d["course"].insert(0, {"turn": 50}), ["course piece 1", "straight"]),
        ("level_1.json", lambda d: d.update(spawn=500), ["spawn", "before the first mark"]),
        # Rider 0 is the level manager's first group, which level 2 switches on and level 1 does not.
        ("level_1.json", lambda d: d["opponents"][0].update(rider=0), ["level 1 switches on []"]),
        ("level_2.json", lambda d: d["opponents"].pop(0), ["level 2 switches on [0]"]),
        ("level_3.json", lambda d: d["opponents"][1].update(rider=d["opponents"][0]["rider"]), ["once"]),
        ("level_1.json", lambda d: d.update(opponents=[]), ["riders to race"]),
        ("level_5.json", lambda d: d.update(opponents=[{"rider": 2, "lane": 0, "start": 20, "top": 20, "corner": 4}]),
         ["only races have opponents"]),
        ("level_2.json", lambda d: d.update(origin=[-8900, 0, 300]), ["level_2.json", "within 600 m of level 1"]),
        ("level_7.json", lambda d: d.update(road_of=1), ["road_of"]),
        ("level_9.json", lambda d: d.update(music="points_menu_music"), ["\"music\"", "points_gameplay_music_2"]),
        ("level_9.json", lambda d: d.update(ambience="crash"), ["\"ambience\"", "crash"]),
    ]

    def test_each_bad_edit_is_refused_with_its_reason(self):
        for rel, edit, words in self.CASES:
            with self.subTest(file=rel, words=words), LevelDir() as levels:
                levels.edit("points/" + rel, edit)
                with self.assertRaises(ld.LevelError) as err:
                    pl.load_levels()
                for w in words:
                    self.assertIn(w, str(err.exception))

    def test_a_stray_file_is_refused(self):
        with LevelDir() as levels:
            levels.write("points/level_11.json", {"kind": "race"})
            with self.assertRaises(ld.LevelError) as err:
                pl.load_levels()
            self.assertIn("level_11.json", str(err.exception))


class Course(unittest.TestCase):
    def test_straights_and_bends_lay_the_road_where_they_say(self):
        # 100 m north, a right-hand quarter of a 50 m circle, then 20 m east.
        pts, bends = pl.expand_course("x", [{"straight": 100}, {"bend": 90, "radius": 50}, {"straight": 20}], 0)
        self.assertEqual(pts[1], (0, 0, 100))
        end = pts[-1]
        self.assertAlmostEqual(end[0], 70, delta=0.05)
        self.assertAlmostEqual(end[2], 150, delta=0.05)
        self.assertEqual(len(bends), 1)
        b = bends[0]
        self.assertEqual((b.start, b.angle, b.radius), (100, 90, 50))
        # The bend is laid in pieces no longer than the chord limit, each turning a little.
        arc = [p for p in pts[1:-1]]
        for a, c in zip(arc, arc[1:]):
            self.assertLessEqual(math.dist((a[0], a[2]), (c[0], c[2])), pl.MAX_CHORD + 1e-6)
        # Every piece's point stays on the circle about (50, 100).
        for p in arc:
            self.assertAlmostEqual(math.dist((p[0], p[2]), (50, 100)), 50, delta=0.05)
        self.assertAlmostEqual(b.end - b.start, 50 * math.pi / 2, delta=0.2)

    def test_a_left_bend_turns_left_and_the_start_heading_turns_the_whole_road(self):
        pts, _ = pl.expand_course("x", [{"bend": -90, "radius": 40}], 90)
        # Heading east, a left-hand quarter circle ends 40 m east and 40 m north.
        self.assertAlmostEqual(pts[-1][0], 40, delta=0.05)
        self.assertAlmostEqual(pts[-1][2], 40, delta=0.05)

    def test_a_climb_starts_and_ends_level(self):
        pts, _ = pl.expand_course("x", [{"straight": 100, "rise": 6}, {"straight": 50, "rise": -6}], 0)
        ys = [p[1] for p in pts]
        self.assertEqual(ys[0], 0)
        self.assertAlmostEqual(max(ys), 6)
        self.assertAlmostEqual(ys[-1], 0)
        grades = [(b[1] - a[1]) / math.dist((a[0], a[2]), (b[0], b[2])) for a, b in zip(pts, pts[1:])]
        # No kink at the foot or the crest: the grade is small where a climb starts, and changes by
        # little from one piece to the next, over the crest too.
        self.assertLess(abs(grades[0]), 0.02)
        self.assertLess(max(abs(b - a) for a, b in zip(grades, grades[1:])), 0.1)
        self.assertLess(max(abs(g) for g in grades), 0.2)


def box_top_contains(box, x, z):
    """Whether a pitched, turned box (the dresser's road-aligned boxes) lies under (x, z), and the
    height of its top face there."""
    px, py, pz = box.position
    pitch, h = math.radians(box.rotation[0]), math.radians(box.rotation[1])
    sx, sy, sz = box.scale
    # Into the box's frame: first undo the heading, then the pitch.
    dx, dz = x - px, z - pz
    along = dx * math.sin(h) + dz * math.cos(h)
    across = dx * math.cos(h) - dz * math.sin(h)
    if abs(across) > sx / 2 or abs(along) > (sz / 2) * math.cos(pitch):
        return None
    # A climbing piece has a negative pitch: its top rises ahead.
    return py + (sy / 2) / math.cos(pitch) - along * math.tan(pitch)


class Levels(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.levels = pl.load_levels()
        cls.scene = committed("content/scenes/points/GamePlay.json")

    def test_ten_levels_of_the_managers_kinds_each_a_road_and_a_look_of_its_own(self):
        self.assertEqual(sorted(self.levels), list(range(1, 11)))
        self.assertEqual([L.kind for n, L in sorted(self.levels.items())], pl.KINDS[1:])
        self.assertEqual(len({L.doc["theme"] for L in self.levels.values()}), 10)
        self.assertEqual(len({L.name for L in self.levels.values()}), 10)
        for n, L in self.levels.items():
            with self.subTest(level=n):
                self.assertGreater(L.road.length, 1000)
                # A real road: it bends, both ways.
                self.assertTrue(any(b.angle > 0 for b in L.bends) and any(b.angle < 0 for b in L.bends))

    def test_a_raised_road_has_its_bank_under_it(self):
        # Wherever the road is above the ground, a bank called "Terrain" holds it: its top within a
        # few centimetres of the road, across the road's whole width.
        for n, L in self.levels.items():
            _, banks = pl.road_pieces(L)
            for d in range(0, int(L.road.length), 5):
                p, h, y = L.road.at(d)
                if y < 0.2:
                    continue
                for across in (-L.width / 2, 0, L.width / 2):
                    q = ld.side(p, h, across)
                    tops = [t for t in (box_top_contains(b, q[0], q[1]) for b in banks) if t is not None]
                    with self.subTest(level=n, at=d, across=across):
                        self.assertTrue(tops, "no bank under the road")
                        self.assertLess(abs(max(tops) - y), 0.12)
            self.assertTrue(all(b.name == "Terrain" for b in banks))

    def test_the_road_lies_on_beds_of_its_surface(self):
        # The wheels read the road's surface from a bed under the paint: across the whole width,
        # every few metres, a solid called "Terrain" (ground, as a fall on it fails the level) with
        # the surface's ground tag, its top on the road's line.
        for n, L in self.levels.items():
            roads, _ = pl.road_pieces(L)
            beds = [r for r in roads if r.name == "Terrain"]
            self.assertEqual(len(beds), len(L.road.route.pieces()))
            tag = {"asphalt": "street", "tarmac_dark": "street", "packed_snow": "street", "red_dirt": "dirt"}[L.doc["surface"]]
            self.assertTrue(all(b.tag == tag for b in beds), (n, {b.tag for b in beds}))
            for d in range(1, int(L.road.length), 4):
                p, h, y = L.road.at(d)
                for across in (-L.width / 2 + 0.3, 0, L.width / 2 - 0.3):
                    q = ld.side(p, h, across)
                    tops = [t for t in (box_top_contains(b, q[0], q[1]) for b in beds) if t is not None]
                    with self.subTest(level=n, at=d, across=across):
                        self.assertTrue(tops, "no bed under the road")
                        self.assertLess(abs(max(tops) - y), 0.05)  # as the paint follows it
            # Each bed lies in the plane under its own piece of paint: where the paint lay on the ground
            # or a bank, the bed does, and the bank under it stands a millimetre lower.
            paints = [r for r in roads if r.name.startswith("Road")]
            for paint, bed in zip(paints, beds):
                x, _, z = paint.position
                with self.subTest(level=n, piece=paint.name):
                    under = box_top_contains(paint, x, z) - paint.scale[1]
                    # (places are written to the millimetre)
                    self.assertAlmostEqual(box_top_contains(bed, x, z) - under, pl.BED_LIFT, delta=1.2e-3)
                    self.assertEqual(list(bed.rotation), list(paint.rotation))

    def test_the_road_pieces_cover_the_centre_line(self):
        for n, L in self.levels.items():
            roads, _ = pl.road_pieces(L)
            for d in range(1, int(L.road.length), 4):
                p, h, y = L.road.at(d)
                for across in (-L.width / 2 + 0.3, L.width / 2 - 0.3):
                    q = ld.side(p, h, across)
                    with self.subTest(level=n, at=d, across=across):
                        self.assertTrue(any(box_top_contains(r, q[0], q[1]) is not None for r in roads))

    def test_sharp_bends_are_signed_before_they_come(self):
        for n, L in self.levels.items():
            signs = pl.bend_signs(L)
            for k, b in enumerate(L.bends):
                sharp = abs(b.angle) >= pl.SIGNED_BEND[0] and b.radius <= pl.SIGNED_BEND[1]
                names = [s.name for s in signs]
                with self.subTest(level=n, bend=k):
                    self.assertEqual(f"BendWarning{k}" in names, sharp)
                    if sharp:
                        self.assertGreaterEqual(sum(nm.startswith(f"Chevron{k}_") for nm in names), 2)

    def test_props_keep_clear_of_the_road(self):
        for n, L in self.levels.items():
            content = pl.content(L)
            dressing = next(o for o in content.objects if o.name == "Dressing")
            clear = pl.Clearance(L)
            for o in dressing.children:
                if o.name.startswith(("Field", "Water", "Lamp")):
                    continue
                d, _ = clear.nearest((o.position[0], o.position[2]))
                with self.subTest(level=n, prop=o.name):
                    self.assertGreater(d, L.width / 2 + 5)

    def test_each_level_is_staged_where_its_file_says(self):
        staging = component_fields(scene_object(self.scene, "Staging"), "LevelStaging")
        groups = {"race": "Race", "fuel": "FuelDelivery", "rescue": "PatientRescue"}
        self.assertEqual([r["object"] for r in staging["levels"]],
                         ["%s/Level%d" % (groups[L.kind], n) for n, L in sorted(self.levels.items())])
        for n, L in self.levels.items():
            placed = {p["object"]["object"]: p for p in staging["places"] if p["level"] == n}
            for m in L.marks:
                with self.subTest(level=n, mark=m["kind"]):
                    p = placed[f"{groups[L.kind]}/{m['kind']}"]
                    self.assertEqual(p["position"], L.place(m["at"]))
                    self.assertAlmostEqual(p["rotation"][1], L.heading_at(m["at"]), places=2)
            # The riders who are no group of the level manager are shown by the staging.
            shown = sorted(int(path[-1]) for path, p in placed.items() if p.get("show"))
            self.assertEqual(shown, sorted(o["rider"] for o in L.opponents if o["rider"] not in pl.MANAGER_RIDERS))

    def test_each_level_has_its_content_file_and_sky(self):
        for n, L in self.levels.items():
            group = "%s/Level%d" % ({"race": "Race", "fuel": "FuelDelivery", "rescue": "PatientRescue"}[L.kind], n)
            obj = scene_object(self.scene, group)
            self.assertFalse(obj.get("active", True))
            self.assertEqual(component_fields(obj, "LevelContent")["content"], pl.content_name(n))
            # The level's sound, as its file names it: only the shown level's is heard.
            self.assertEqual(component_fields(obj, "LevelMusic"),
                             {"music": {"asset": L.doc["music"]}, "ambience": {"asset": L.doc["ambience"]}})
            self.assertEqual([c["name"] for c in obj["children"]], ["Environment", "Sun"])
            doc = committed(f"{pl.CONTENT_DIR}/{pl.content_name(n)}.json")
            coins = []
            walk_json({"children": doc["objects"]}, lambda o: coins.append(o) if o.get("tag") == "Coin" else None)
            self.assertEqual(len(coins), pl.coin_count(L))
        # The scene draws the played level's sky only: none stands outside the levels.
        self.assertFalse([o for o in self.scene["objects"] if o["name"] in ("Environment", "Sun")])

    def test_every_riders_pace_and_road_are_in_the_scene(self):
        for k in range(pl.RIDERS):
            racer = component_fields(scene_object(self.scene, f"Opponents/Opp{k}"), "RouteRacer")
            self.assertEqual(racer["paces"], pl.paces(self.levels, k))
            self.assertEqual([r["object"] for r in racer["routes"]], ["SpawnPoints/Level%d" % n for n in range(1, 11)])
        # Every race has riders; the first has two, none of them the level manager's groups.
        self.assertEqual(sorted(o["rider"] for o in self.levels[1].opponents), [2, 3])

    def test_the_goals_name_each_levels_mission(self):
        goals = component_fields(scene_object(self.scene, "GameManager"), "DiaLogBoxesController")["levelGoals"]
        self.assertEqual(len(goals), 10)
        for n, L in self.levels.items():
            self.assertTrue(goals[n - 1].startswith(pl.KIND_NAMES[L.kind] + ":"), goals[n - 1])
        self.assertIn("ahead of 2 riders", goals[0])

    def test_ground_under_every_level_to_the_horizon(self):
        tiles = []
        walk_json(scene_object(self.scene, "Ground"), lambda o: tiles.append(o) if o.get("name") == "Terrain" else None)
        self.assertEqual(len(tiles), 10)
        rects = [(o["position"][0] - o["scale"][0] / 2, o["position"][2] - o["scale"][2] / 2,
                  o["position"][0] + o["scale"][0] / 2, o["position"][2] + o["scale"][2] / 2) for o in tiles]
        for L in self.levels.values():
            for p in L.road.route.points[::10]:
                for k in range(12):
                    q = (p[0] + 1500 * math.cos(k * math.pi / 6), p[1] + 1500 * math.sin(k * math.pi / 6))
                    self.assertTrue([r for r in rects if r[0] <= q[0] <= r[2] and r[1] <= q[1] <= r[3]], q)
            # The level's own tile wears its look's ground colour.
            x = L.road.route.points[0][0]
            own = next(o for o, r in zip(tiles, rects) if r[0] <= x <= r[2])
            look = next(c for c in own["children"] if c["name"] == "Look")
            self.assertEqual(component_fields(look, "MeshRenderer")["color"], ld.vec(*L.theme["ground"]))


if __name__ == "__main__":
    unittest.main()
