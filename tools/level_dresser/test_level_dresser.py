#!/usr/bin/env python3
"""The level dresser's own tests (the CTest `level_dresser_unit`): level files are held to the
game's rules, and what a designer changes in a file is what changes in the scene."""
import copy
import json
import math
import os
import shutil
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import level_dresser as ld  # noqa: E402

REAL_LEVELS = ld.LEVELS_DIR


class LevelDir:
    """A copy of content/levels to edit; the dresser reads it instead of the real one."""

    def __enter__(self):
        self.dir = tempfile.mkdtemp(prefix="redline_levels_")
        shutil.copytree(REAL_LEVELS, self.dir, dirs_exist_ok=True)
        ld.LEVELS_DIR = self.dir
        return self

    def __exit__(self, *exc):
        ld.LEVELS_DIR = REAL_LEVELS
        shutil.rmtree(self.dir)

    def path(self, rel):
        return os.path.join(self.dir, rel)

    def read(self, rel):
        with open(self.path(rel)) as f:
            return json.load(f)

    def write(self, rel, doc):
        with open(self.path(rel), "w") as f:
            json.dump(doc, f)

    def edit(self, rel, change):
        doc = self.read(rel)
        change(doc)
        self.write(rel, doc)


def objects_named(obj, name):
    out = [obj] if getattr(obj, "name", None) == name else []
    for c in getattr(obj, "children", []):
        out += objects_named(c, name)
    return out


def component(obj, type_name):
    return next(c for c in obj.components if c.type == type_name)


def money_level(index):
    """The level's object, with the roots of its content files (built in the game when the level is
    shown) under it as they will stand then."""
    levels = ld.load_money_levels()
    level, _, _, contents = ld.money_level(levels[index], {})
    level.children += contents[ld.content_name(levels[index])].objects
    pickups = objects_named(level, "CoinsAndClocks")[0]
    pickups.children += contents[ld.content_name(levels[index], "_pickups")].objects
    return level


class Refusals(unittest.TestCase):
    """Each edit a designer could get wrong stops the generator, naming the file and the key."""

    CASES = [
        # (file, edit, words the message holds)
        ("money/level_01.json", lambda d: d.update(postion=[0, 0, 0]), ["level_01.json", "postion"]),
        ("money/level_01.json", lambda d: d["marks"][0].update(at=5000), ["level_01.json", "not on the road"]),
        ("money/level_01.json", lambda d: d["marks"].reverse(), ["level_01.json", "order"]),
        ("money/level_01.json", lambda d: d["marks"].pop(), ["FinishCheckpoint"]),
        ("money/level_01.json", lambda d: d["marks"][0].update(kind="Checkpoint"), ["Checkpoint"]),
        ("money/level_01.json", lambda d: d.update(theme="moon"), ["moon", "meadow"]),
        ("money/level_01.json", lambda d: d.update(surface="ice"), ["ice", "asphalt"]),
        ("money/level_01.json", lambda d: d.update(objective="Win"), ["objective", "Find & Pass"]),
        ("money/level_01.json", lambda d: d["hazards"]["water"].update(depth=3), ["water", "depth"]),
        ("money/level_01.json", lambda d: d.update(route=[[0, 0, 0], [0, 0, 0], [0, 0, 9]]), ["same place"]),
        ("money/level_02.json", lambda d: d["opponents"][2].update(name="Slowest"), ["LastBike"]),
        ("money/level_02.json", lambda d: d.update(missions=copy.deepcopy(MISSIONS)), ["missions", "[2, 3]"]),
        ("money/level_18.json", lambda d: d.update(objective="x"), ["level 18 shows no objective"]),
    ]

    def test_each_bad_edit_is_refused_with_its_reason(self):
        for rel, edit, words in self.CASES:
            with self.subTest(file=rel, words=words), LevelDir() as levels:
                levels.edit(rel, edit)
                with self.assertRaises(ld.LevelError) as err:
                    ld.load_money_levels()
                for w in words:
                    self.assertIn(w, str(err.exception))

    def test_a_stray_file_is_refused(self):
        with LevelDir() as levels:
            levels.write("money/level_20.json", {"time": 1, "reward": 1})
            with self.assertRaises(ld.LevelError) as err:
                ld.load_money_levels()
            self.assertIn("level_20.json", str(err.exception))


MISSIONS = {"offers": {"BoxesMission": 60, "CheckPointsMission": 110, "MeetRidersMission": 150},
            "boxes": {"first": 180, "every": 20}, "check_points": {"first": 190, "every": 28},
            "riders": {"first": 220, "every": 90, "side": 3}}


class Dressing(unittest.TestCase):
    def test_the_shipped_levels_load(self):
        money = ld.load_money_levels()
        self.assertEqual(len(money), ld.MONEY_SLOTS)
        self.assertEqual([L.built for L in money[:5]], [True, True, True, True, False])

    def test_moving_a_check_point_in_the_file_moves_it_in_the_scene(self):
        with LevelDir() as levels:
            before = objects_named(money_level(0), "CheckPoint")[0].position
            levels.edit("money/level_00.json", lambda d: d["marks"][0].update(at=100))
            after = objects_named(money_level(0), "CheckPoint")[0].position
        self.assertEqual((before[0], before[2]), (0, 160))
        self.assertEqual((after[0], after[2]), (0, 100))

    def test_one_arrow_per_mark(self):
        # Level 0 has three check points and the finish; one more check point makes five marks.
        with LevelDir() as levels:
            levels.edit("money/level_00.json", lambda d: d["marks"].insert(0, {"kind": "CheckPoint", "at": 50}))
            level = money_level(0)
        arrows = objects_named(level, "Arrows")[0].children
        self.assertEqual(len(arrows), 5)
        self.assertEqual([a.active for a in arrows], [True] + [False] * 4)
        self.assertEqual(len(component(level, "RoadMapArrows").fields["arrowsList"]), 5)

    def test_the_route_is_sampled_densely_with_its_corners(self):
        samples = ld.route_samples([(0, 0, 0), (0, 5, 100), (30, 5, 140)])
        self.assertIn((0, 5, 100), samples)
        self.assertEqual(samples[-1], (30, 5, 140))
        gaps = [math.dist((a[0], a[2]), (b[0], b[2])) for a, b in zip(samples, samples[1:])]
        self.assertLessEqual(max(gaps), ld.ROUTE_SAMPLE + 1e-9)

    def test_gates_span_the_roads_width(self):
        with LevelDir() as levels:
            levels.edit("money/level_00.json", lambda d: d.update(width=18))
            level = money_level(0)
        self.assertEqual(objects_named(level, "FinishCheckpoint")[0].scale, (1.5, 1, 1))
        self.assertEqual(objects_named(level, "Road0")[0].scale[0], 18)
        self.assertIsNone(objects_named(money_level(0), "CheckPoint")[0].scale)

    def test_a_mark_on_a_corner_faces_the_arriving_piece(self):
        # Level 3's second check point stands on the corner at 369.706 m (the exact corner lies at
        # 369.7056 m): rounded up it would turn to face the next piece.
        level = money_level(3)
        cp = objects_named(level, "CheckPoint")[1]
        self.assertEqual((round(cp.position[0], 3), round(cp.position[2], 3)), (9120, 320))
        self.assertAlmostEqual(cp.rotation[1], 45)

    def test_the_level_route_is_the_file_route_in_world_space_with_height(self):
        with LevelDir() as levels:
            levels.edit("money/level_01.json", lambda d: d["route"][2].__setitem__(1, 4))
            level = money_level(1)
        route = component(level, "LevelRoute").fields
        # The file's corners are among the route's samples, the raised one at its height.
        self.assertIn([3100, 4, 300], route["points"])
        self.assertEqual(route["width"], 12)
        # The road piece climbing to the raised point is pitched up towards it, and lifted.
        road1 = objects_named(level, "Road1")[0]
        self.assertLess(road1.rotation[0], 0)
        self.assertAlmostEqual(road1.position[1], 2.02)

    def test_a_money_levels_heavy_content_goes_to_its_content_files(self):
        levels = ld.load_money_levels()
        level, _, _, contents = ld.money_level(levels[3], {})
        self.assertEqual(sorted(contents), ["money_level_03", "money_level_03_pickups"])
        self.assertEqual(component(level, "LevelContent").fields["content"], "money_level_03")
        pickups = objects_named(level, "CoinsAndClocks")[0]
        self.assertEqual(component(pickups, "LevelContent").fields["content"], "money_level_03_pickups")
        self.assertEqual(pickups.children, [])
        dressing = {o.name.rstrip("0123456789LR") for o in contents["money_level_03"].objects}
        self.assertEqual(dressing, {"Road", "Kerb", "Building", "Tree"})
        self.assertEqual({o.name for o in contents["money_level_03_pickups"].objects}, {"Coin", "IncreaseTime"})
        # What the controllers and rules refer to stays in the scene.
        kept = {o.name for o in level.children}
        for name in ("CheckPoint", "FinishCheckpoint", "Arrows", "Buffalo", "BoxesMission", "BoxesList", "CoinsAndClocks"):
            self.assertIn(name, kept)
        self.assertFalse(kept & {"Road0", "Tree0", "Building0"})


def ground_of(levels):
    tiles, fence = ld.ground_and_fence([(L, L.road.route.bounds()) for L in levels],
                                       color_of=lambda L: L.theme["ground"], name_of=lambda L: "Terrain%d" % L.index)
    return [(t.position[0] - t.scale[0] / 2, t.position[2] - t.scale[2] / 2,
             t.position[0] + t.scale[0] / 2, t.position[2] + t.scale[2] / 2) for t in tiles], fence


class Ground(unittest.TestCase):
    """Wherever a bike can get to within 1.5 km of a road there is ground under it."""

    def assert_ground_around(self, roads, rects):
        for road in roads:
            for p in road.route.points:
                for k in range(36):
                    q = (p[0] + 1500 * math.cos(k * math.pi / 18), p[1] + 1500 * math.sin(k * math.pi / 18))
                    under = [r for r in rects if r[0] <= q[0] <= r[2] and r[1] <= q[1] <= r[3]]
                    self.assertTrue(under, f"no ground at {q}, 1.5 km from {p}")

    def test_money_levels_have_ground_to_the_horizon_and_a_fence(self):
        for edit in (None, lambda d: d.update(origin=[2500, 0, 4000])):  # a level moved next to its neighbour
            with self.subTest(moved=edit is not None), LevelDir() as levels:
                if edit:
                    levels.edit("money/level_01.json", edit)
                built = [L for L in ld.load_money_levels() if L.built]
                rects, fence = ground_of(built)
            self.assert_ground_around([L.road for L in built], rects)
            # The tiles meet edge to edge and never overlap (two grounds in one place would flicker).
            rects.sort()
            for a, b in zip(rects, rects[1:]):
                self.assertAlmostEqual(a[2], b[0])
            self.assertEqual(len(fence), 4)
            x0, z0 = min(r[0] for r in rects), min(r[1] for r in rects)
            x1, z1 = max(r[2] for r in rects), max(r[3] for r in rects)
            walls = {f.name: f for f in fence}
            self.assertEqual(walls["FenceWest"].position[0], x0)
            self.assertEqual(walls["FenceEast"].position[0], x1)
            self.assertEqual(walls["FenceSouth"].position[2], z0)
            self.assertEqual(walls["FenceNorth"].position[2], z1)
            self.assertGreaterEqual(walls["FenceNorth"].scale[0], x1 - x0)
            self.assertGreaterEqual(walls["FenceEast"].scale[2], z1 - z0)

    def test_the_committed_scenes_carry_that_ground(self):
        for scene, names in (("money/GamePlay.json", ["Terrain%d" % i for i in range(4)]),):
            with open(os.path.join(ld.ROOT, "content", "scenes", scene)) as f:
                doc = json.load(f)
            found = {}

            def walk(o):
                if o.get("name") in names:
                    found[o["name"]] = o
                for c in o.get("children", []):
                    walk(c)
            for o in doc["objects"]:
                walk(o)
            self.assertEqual(sorted(found), sorted(names), scene)
            rects = [(o["position"][0] - o["scale"][0] / 2, o["position"][2] - o["scale"][2] / 2,
                      o["position"][0] + o["scale"][0] / 2, o["position"][2] + o["scale"][2] / 2) for o in found.values()]
            self.assert_ground_around([L.road for L in ld.load_money_levels() if L.built], rects)


if __name__ == "__main__":
    unittest.main()
