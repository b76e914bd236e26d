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


def objects_named_prefix(obj, prefix):
    out = [obj] if getattr(obj, "name", "").startswith(prefix) else []
    for c in getattr(obj, "children", []):
        out += objects_named_prefix(c, prefix)
    return out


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
        ("money/level_01.json", lambda d: d["route"][2].append(500), ["bends at route points", "smaller radii"]),
        ("money/level_01.json", lambda d: d["route"][2].__setitem__(1, -2), ["below the ground"]),
        ("money/level_01.json", lambda d: d.update(jumps=[{"at": 100, "height": 2}]), ["jumps", "at most"]),
        ("money/level_01.json", lambda d: d.update(bridges=[{"from": 50, "to": 150}]), ["bridges", "raise the route"]),
        ("money/level_01.json", lambda d: d.update(areas=[{"kind": "sea", "from": [-30, 0], "to": [-5, 100]}]),
         ["areas", "sea reaches within"]),
        ("money/level_01.json", lambda d: d.update(areas=[{"kind": "lava", "from": [-90, 0], "to": [-50, 100]}]),
         ["areas", "lava"]),
        # A road that strays far from the line between two check points: the rescue would take it for lost.
        ("money/level_01.json", lambda d: d.update(route=[[0, 0, 0], [0, 0, 200], [150, 0, 300], [0, 0, 450], [0, 0, 560]],
                                                   marks=[{"kind": "FinishCheckpoint", "at": 590}]),
         ["strays", "add a check point"]),
        ("money/level_18.json", lambda d: d.update(objective="x"), ["level 18 shows no objective"]),
        # The sounds a level names are the catalogue's: a riding piece (not a menu's), an ambience loop.
        ("money/level_01.json", lambda d: d.update(music="menu_music"), ["\"music\"", "menu_music", "gameplay_music_2"]),
        ("money/level_01.json", lambda d: d.update(music="gameplay_musik"), ["\"music\"", "gameplay_musik"]),
        ("money/level_01.json", lambda d: d.update(ambience="coin"), ["\"ambience\"", "coin", "ambience_city"]),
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
        self.assertTrue(all(L.built for L in money), "every place of the level list holds a level")
        # Each level is a place of its own: no two share a route or stand on the same ground.
        self.assertEqual(len({json.dumps(L.doc["route"]) for L in money}), ld.MONEY_SLOTS)
        self.assertEqual(len({tuple(L.doc["origin"]) for L in money}), ld.MONEY_SLOTS)
        self.assertGreaterEqual(len({L.doc["theme"] for L in money}), 6)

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
        # The climb to the raised point is eased: no step between samples climbs more than the
        # straight line between the file's points would at its steepest, none overshoots 4 m, and
        # the road pieces climbing to it are pitched up towards it and lifted.
        heights = [p[1] for p in route["points"]]
        self.assertLessEqual(max(heights), 4)
        self.assertGreaterEqual(min(heights), 0)
        climbing = [o for o in objects_named_prefix(level, "Road") if o.rotation[0] < 0]
        self.assertTrue(climbing)
        self.assertTrue(all(0.02 < o.position[1] < 4.05 for o in climbing))

    def test_the_levels_sound_is_the_files_choice(self):
        """`music` and `ambience` become the level's LevelMusic; a file naming neither leaves the
        controllers' standard loop and no ambience; one naming only the ambience keeps that loop."""
        cases = [({"music": "gameplay_music_2", "ambience": "crowd_loop"},
                  {"music": {"asset": "gameplay_music_2"}, "ambience": {"asset": "crowd_loop"}}),
                 ({"ambience": "ambience_city"}, {"ambience": {"asset": "ambience_city"}}),
                 ({}, None)]
        for sound, fields in cases:
            def edit(d):
                d.pop("music", None)
                d.pop("ambience", None)
                d.update(sound)
            level, _, _, _ = content_of(1, edit)
            with self.subTest(sound=sound):
                music = next((c for c in level.components if c.type == "LevelMusic"), None)
                if fields is None:
                    self.assertIsNone(music)
                else:
                    self.assertEqual({k: v.to_json(None) for k, v in music.fields.items()}, fields)

    def test_every_shipped_level_chooses_its_sound(self):
        for L in ld.load_money_levels():
            if L.built:
                self.assertIsNotNone(L.music, L.where)
        self.assertEqual(component(ld.money_level(ld.load_money_levels()[2], {})[0], "LevelMusic").fields["ambience"].name,
                         "crowd_loop", "the race track's crowd")

    def test_a_money_levels_heavy_content_goes_to_its_content_files(self):
        levels = ld.load_money_levels()
        level, _, _, contents = ld.money_level(levels[3], {})
        self.assertEqual(sorted(contents), ["money_level_03", "money_level_03_pickups"])
        self.assertEqual(component(level, "LevelContent").fields["content"], "money_level_03")
        pickups = objects_named(level, "CoinsAndClocks")[0]
        self.assertEqual(component(pickups, "LevelContent").fields["content"], "money_level_03_pickups")
        self.assertEqual(pickups.children, [])
        dressing = {o.name.rstrip("0123456789LR_") for o in contents["money_level_03"].objects}
        self.assertEqual(dressing, {"Road", "Bed", "Kerb", "Dash", "Tree", "Mound", "Rock", "Chevron", "BrakeBar"})
        self.assertEqual({o.name for o in contents["money_level_03_pickups"].objects}, {"Coin", "IncreaseTime"})
        # What the controllers and rules refer to stays in the scene.
        kept = {o.name for o in level.children}
        for name in ("CheckPoint", "FinishCheckpoint", "Arrows", "Buffalo", "BoxesMission", "BoxesList", "CoinsAndClocks"):
            self.assertIn(name, kept)
        self.assertFalse(kept & {"Road0", "Tree0", "Building0"})


def content_of(index, edit=None):
    """(level object, content objects) of a money level, after `edit` of its file."""
    with LevelDir() as levels:
        if edit:
            levels.edit(f"money/level_{index:02d}.json", edit)
        L = ld.load_money_levels()[index]
        world = {}
        level, _, _, contents = ld.money_level(L, world)
    return level, contents[ld.content_name(L)].objects, L, world


def rounded_level_0(d, radius=100):
    """Level 0 with its second corner rounded, the marks past it moved onto the shorter road."""
    d["route"][3].append(radius)
    d["marks"][2]["at"] = 440
    d["marks"][3]["at"] = 580
    d["coins"]["before"] = 560


class Shapes(unittest.TestCase):
    """What the file's words build: bends, heights, bridges, jumps, the sea, warnings, sky."""

    def test_a_corner_with_a_radius_becomes_an_arc_of_that_radius(self):
        level, content, L, _ = content_of(0, rounded_level_0)
        pts = component(level, "LevelRoute").fields["points"]
        (bend,) = L.road.bends
        self.assertEqual(bend.radius, 100)
        self.assertAlmostEqual(bend.turn, -math.degrees(math.atan2(60, 120)), places=3)  # back to the left
        # The arc's points stand 100 m from one centre: the corner point (60, 440) is cut off.
        self.assertNotIn([60, 0, 440], pts)
        a, _, _ = L.road.at(bend.start)
        b, _, _ = L.road.at(bend.end)
        mids = [L.road.at(bend.start + (bend.end - bend.start) * k / 8)[0] for k in range(9)]
        # The centre lies on the perpendicular bisector of the chord, 100 m from both ends.
        cx, cz = circle_centre(a, mids[4], b)
        for q in mids:
            self.assertAlmostEqual(math.dist((cx, cz), q), 100, delta=0.05)
        self.assertLess(L.road.length, 594.164)

    def test_heights_stay_as_given_and_raised_road_is_held_up(self):
        def raise_(d):
            d["route"][1][1] = 6
            d["route"][2][1] = 6
        level, content, L, _ = content_of(0, raise_)
        pts = component(level, "LevelRoute").fields["points"]
        self.assertIn([0, 6, 160], pts)
        self.assertIn([0, 6, 320], pts)
        self.assertLessEqual(max(p[1] for p in pts), 6, "no bump past the file's heights")
        names = {o.name.rstrip("0123456789LR") for o in content}
        self.assertIn("Embankment", names)
        self.assertIn("Rail", names)
        for o in content:
            if o.name.startswith(("Embankment", "Rail")):
                self.assertTrue(o.component("BoxCollider"), o.name)
            if o.name.startswith("Road"):
                self.assertIsNone(o.component("BoxCollider"), "the road is paint on what holds it")

    def test_the_wheels_roll_on_a_bed_tagged_with_the_roads_surface(self):
        """Under each piece of paint its bed, a millimetre over what holds it (the ground, an
        embankment), tagged with the ground the bikes know the surface by: tarmac skids as tarmac."""
        def raise_and_mix(d):
            d["route"][1][1] = 6
            d["route"][2][1] = 6
            d["surface"] = [{"from": 0, "surface": "asphalt"}, {"from": 100, "surface": "gravel"},
                            {"from": 400, "surface": "sand"}]
        _, content, L, _ = content_of(0, raise_and_mix)
        by_name = {o.name: o for o in content}
        pieces = [o for o in content if o.name.startswith("Road")]
        self.assertEqual(len(pieces), len(L.road.route.pieces()))
        starts = [0.0]
        for a, b in L.road.route.pieces():
            starts.append(starts[-1] + math.dist(a, b))
        expected = {"asphalt": "street", "gravel": "dirt", "sand": "sand"}
        for road in pieces:
            k = int(road.name[len("Road"):])
            bed = by_name[f"Bed{k}"]
            want = expected["sand" if starts[k] >= 400 - 1e-6 else "gravel" if starts[k] >= 100 - 1e-6 else "asphalt"]
            self.assertEqual(bed.tag, want, bed.name)
            self.assertIsNotNone(bed.component("BoxCollider"), bed.name)
            self.assertIsNone(bed.component("MeshRenderer"), "the bed is not seen")
            self.assertEqual((bed.rotation, bed.scale[0], bed.scale[2]), (road.rotation, road.scale[0], road.scale[2]))
            # Its top: a millimetre over the height the road is held at, the paint lying on that.
            up = ld.roadside.up_vector(road.rotation[0], road.rotation[1])
            top = [bed.position[i] + u * bed.scale[1] / 2 for i, u in enumerate(up)]
            held_at = (road.position[0], road.position[1] - road.scale[1] / 2, road.position[2])
            for t, h, u in zip(top, held_at, up):
                self.assertAlmostEqual(t - h, ld.roadside.BED_LIFT * u, places=5, msg=bed.name)

    def test_every_shipped_surface_names_a_ground_the_bikes_know(self):
        _, surfaces = ld.load_themes()
        for name in surfaces:
            self.assertIn(ld.surface_tag("themes.json", surfaces, name), ld.GROUND_TAGS)
        with LevelDir() as levels:
            levels.edit("themes.json", lambda d: d["surfaces"]["asphalt"].update(tag="tarmac"))
            with self.assertRaisesRegex(ld.LevelError, 'surface "asphalt" has the ground tag .tarmac.'):
                ld.load_money_levels()

    def test_a_bridge_has_a_deck_rails_pillars_and_its_river(self):
        def bridge(d):
            d["route"][1][1] = 6
            d["route"][2][1] = 6
            d["bridges"] = [{"from": 190, "to": 290, "river": True}]
        level, content, L, _ = content_of(0, bridge)
        names = [o.name for o in content]
        self.assertTrue(any(n.startswith("Deck") for n in names))
        self.assertTrue(any(n.startswith("Pillar") for n in names))
        self.assertIn("River0", names)
        decks = [o for o in content if o.name.startswith("Deck")]
        embankments_over_river = [o for o in content if o.name.startswith("Embankment") and 200 < o.position[2] < 280]
        self.assertEqual(embankments_over_river, [], "the bridge stands on pillars, not on a bank")
        self.assertTrue(all(o.component("BoxCollider") for o in decks))

    def test_a_jump_is_a_solid_ramp_rising_to_its_height(self):
        level, content, L, _ = content_of(0, lambda d: d.update(jumps=[{"at": 120, "length": 10, "height": 0.9}]))
        (ramp,) = [o for o in content if o.name.startswith("Ramp")]
        self.assertTrue(ramp.component("BoxCollider"))
        self.assertAlmostEqual(ramp.rotation[0], -math.degrees(math.atan2(0.9, 10)), places=2)
        self.assertTrue(110 < ramp.position[2] < 120)

    def test_the_sea_fails_the_level_and_nothing_stands_in_it(self):
        sea = {"kind": "sea", "from": [-400, 0], "to": [-40, 600]}
        level, content, L, _ = content_of(0, lambda d: d.update(areas=[sea]))
        (water,) = [o for o in content if o.name == "WaterFailed"]
        self.assertTrue(water.component("BoxCollider").fields.get("isTrigger"))
        for o in content:
            if o.name.startswith(("Tree", "Building")):
                self.assertFalse(-400 <= o.position[0] <= -40 and 0 <= o.position[2] <= 600, o.name)

    def test_sharp_bends_are_announced_and_gentle_ones_are_not(self):
        # Level 0's first corner, left sharp (26.6 degrees at 320 m), is announced as the bend a
        # rider makes of it; its second rounded to 40 m is announced too, rounded to 200 m it is not.
        level, content, L, _ = content_of(0, lambda d: rounded_level_0(d, 40))
        signs = objects_named(level, "BendSign")
        self.assertEqual(len(signs), 2, "the signs stay in the scene: the riders read them")
        self.assertTrue(any(o.name.startswith("Chevron") for o in content))
        self.assertTrue(any(o.name.startswith("BrakeBar") for o in content))
        (bend,) = L.road.bends
        corner_z, bend_z = 320, L.road.at(bend.start)[0][1]
        # Each sign stands ahead of its bend, at the right of the road.
        self.assertLess(signs[0].position[2], corner_z)
        self.assertLess(signs[0].position[2], signs[1].position[2])
        self.assertLess(signs[1].position[2], bend_z)
        self.assertGreater(signs[0].position[0], 6)
        level, content, L, _ = content_of(0, lambda d: rounded_level_0(d, 200))
        signs = objects_named(level, "BendSign")
        self.assertEqual(len(signs), 1)
        self.assertLess(signs[0].position[2], corner_z)
        self.assertFalse(any(o.name.startswith("BrakeBar") and o.position[2] > corner_z + 10 for o in content))

    def test_nothing_solid_stands_straight_ahead_of_a_bend(self):
        _, content, L, _ = content_of(0)
        areas = ld.roadside.run_off_areas(L)
        self.assertEqual(len(areas), 2, "level 0 turns right at 320 m and back left at 454 m")
        for o in content:
            if o.name.startswith(("Tree", "Building")):
                for a in areas:
                    self.assertFalse(ld.roadside.in_run_off((o.position[0], o.position[2]), a), o.name)

    def test_each_level_has_its_own_sky_and_the_scene_a_sky_until_one_shows(self):
        for i in (0, 9, 16):
            level, _, L, _ = content_of(i)
            (sky,) = objects_named(level, "Sky")
            self.assertEqual(component(sky, "Environment").fields.get("fogEnd"), L.theme["sky"]["fogEnd"])
            self.assertEqual(component(sky.children[0], "Light").fields["type"], "directional")
        with open(os.path.join(ld.ROOT, "content", "scenes", "money", "GamePlay.json")) as f:
            roots = [o["name"] for o in json.load(f)["objects"]]
        self.assertLess(roots.index("Levels"), roots.index("Environment"), "a shown level's sky is found first")
        self.assertNotIn("Sun", roots)

    def test_missions_and_oil_on_several_levels_each_bring_their_own(self):
        with LevelDir() as levels:
            levels.edit("money/level_01.json", lambda d: d.update(missions=copy.deepcopy(MISSIONS)))
            levels.edit("money/level_02.json", lambda d: d["hazards"].update(oil=[{"at": 300, "side": -12}]))
            built = ld.load_money_levels()
            world = {}
            objs = [ld.money_level(L, world)[0] for L in built[:4]]
        self.assertEqual(world["missions"][:2], [1, 3])
        for i in (1, 3):
            for name in ("BoxesMission", "BoxesList", "CheckPointList", "MeetPlayersList"):
                self.assertEqual(len([c for c in objs[i].children if c.name == name]), 1, (i, name))
        self.assertEqual(len(world["fire"]), 4, "two fires at each level's barrels")
        self.assertEqual(len(set(world["fire"])), 4)


def circle_centre(a, b, c):
    ax, az = a
    bx, bz = b
    cx, cz = c
    d = 2 * (ax * (bz - cz) + bx * (cz - az) + cx * (az - bz))
    ux = ((ax * ax + az * az) * (bz - cz) + (bx * bx + bz * bz) * (cz - az) + (cx * cx + cz * cz) * (az - bz)) / d
    uz = ((ax * ax + az * az) * (cx - bx) + (bx * bx + bz * bz) * (ax - cx) + (cx * cx + cz * cz) * (bx - ax)) / d
    return ux, uz


def ground_of(levels):
    tiles, fence = ld.ground_and_fence([(L, L.road.route.bounds(), L.doc["origin"][2]) for L in levels],
                                       color_of=lambda L: L.theme["ground"], name_of=lambda L: "Terrain%d" % L.index)
    return [(t.position[0] - t.scale[0] / 2, t.position[2] - t.scale[2] / 2,
             t.position[0] + t.scale[0] / 2, t.position[2] + t.scale[2] / 2) for t in tiles], fence


class LineOfSight(unittest.TestCase):
    """The riding camera pulls in when something solid stands between it and the rider, but looks
    past what a rider rides through: every volume of the money scene and its levels' content (coins,
    clocks, check points, the finish, hazard and mission volumes) and what rides or walks by stands
    on the see-through layer, which the camera's line of sight leaves out."""

    def load(self, rel):
        with open(os.path.join(ld.ROOT, rel)) as f:
            return json.load(f)

    def template_root(self, name, cache={}):
        if name not in cache:
            cache[name] = self.load(f"content/templates/{name}.json")
        return cache[name]

    def volumes(self, obj, where, inherited_layer=0):
        """(where, name, layer) of each object with a trigger or a moving body, templates expanded."""
        out = []
        root = self.template_root(obj["template"]) if "template" in obj else {}
        layer = obj.get("layer", root.get("layer", inherited_layer if not root else 0))
        comps = obj.get("components", []) + root.get("components", [])
        if any(c.get("fields", {}).get("isTrigger") or c["type"] == "PathFollower" for c in comps):
            out.append((where, obj.get("name") or root.get("name"), layer))
        for c in root.get("children", []) + obj.get("children", []):
            out += self.volumes(c, where)
        return out

    def test_the_camera_looks_past_every_volume_of_the_money_levels(self):
        files = ["content/scenes/money/GamePlay.json"] + sorted(
            "content/templates/levels/" + n for n in os.listdir(os.path.join(ld.ROOT, "content", "templates", "levels"))
            if n.startswith("money_"))
        found = []
        for rel in files:
            doc = self.load(rel)
            for o in doc["objects"] if "objects" in doc else [doc]:
                found += self.volumes(o, rel)
        names = {n for _, n, _ in found}
        for kind in ("Coin", "IncreaseTime", "CheckPoint", "ResetTIme", "FinishCheckpoint", "Box", "CheckPointList",
                     "Rider", "PoliceHornOn", "WaterSound", "WaterFailed", "RaceFinish", "LastBike", "Civilian", "Buffalo"):
            self.assertIn(kind, names)
        blocking = [(w, n) for w, n, layer in found if layer != ld.SEE_THROUGH and n != "BikeCollider"]
        self.assertEqual(blocking, [])

        cameras = [c for o in self.load("content/scenes/money/GamePlay.json")["objects"]
                   for c in o.get("components", []) if c["type"] == "BikeCamera"]
        self.assertEqual(len(cameras), 1)
        mask = cameras[0]["fields"]["lineOfSightMask"]
        self.assertTrue(mask & 1, "the camera still pulls in at buildings, rocks and the ground")
        self.assertFalse(mask & (1 << ld.SEE_THROUGH))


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
        for edit in (None, lambda d: d.update(origin=[2500, 0, 0])):  # a level moved next to its neighbour
            with self.subTest(moved=edit is not None), LevelDir() as levels:
                if edit:
                    levels.edit("money/level_01.json", edit)
                built = [L for L in ld.load_money_levels() if L.built]
                rects, fence = ground_of(built)
            self.assert_ground_around([L.road for L in built], rects)
            # The tiles never overlap (two grounds in one place would flicker) and leave no gap:
            # together they cover their bounding rectangle exactly.
            for i, a in enumerate(rects):
                for b in rects[i + 1:]:
                    overlap = max(0, min(a[2], b[2]) - max(a[0], b[0])) * max(0, min(a[3], b[3]) - max(a[1], b[1]))
                    self.assertLess(overlap, 1e-6, (a, b))
            self.assertEqual(len(fence), 4)
            x0, z0 = min(r[0] for r in rects), min(r[1] for r in rects)
            x1, z1 = max(r[2] for r in rects), max(r[3] for r in rects)
            area = sum((r[2] - r[0]) * (r[3] - r[1]) for r in rects)
            self.assertAlmostEqual(area / ((x1 - x0) * (z1 - z0)), 1, places=6)
            walls = {f.name: f for f in fence}
            self.assertEqual(walls["FenceWest"].position[0], x0)
            self.assertEqual(walls["FenceEast"].position[0], x1)
            self.assertEqual(walls["FenceSouth"].position[2], z0)
            self.assertEqual(walls["FenceNorth"].position[2], z1)
            self.assertGreaterEqual(walls["FenceNorth"].scale[0], x1 - x0)
            self.assertGreaterEqual(walls["FenceEast"].scale[2], z1 - z0)

    def test_the_committed_scenes_carry_that_ground(self):
        built = [L.index for L in ld.load_money_levels() if L.built]
        for scene, names in (("money/GamePlay.json", ["Terrain%d" % i for i in built]),):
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
