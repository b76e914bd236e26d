"""Tests of the scene kit: references, the written layout, writing and checking files, routes."""
import contextlib
import io
import json
import math
import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import scenekit as sk  # noqa: E402
from scenekit import Component, Instance, Obj, Scene, asset, bind, comp, ref  # noqa: E402


def hud_scene():
    """A small scene using every kind of value: references by path and by object, assets, bindings."""
    gear = Obj("Gear", [comp("RectTransform"), comp("Text", text="N")])
    canvas = Obj("Canvas", [comp("Canvas")], [gear, Obj("Gear", [comp("Image")])])
    camera = Obj("Main Camera", [comp("Camera", fieldOfView=60), comp("BikeCamera", distance=6)], tag="MainCamera",
                 position=(0, 3, -6))
    gas = Obj("Accelerator", [comp("Button", onPress=[bind(camera, "BikeCamera", "BikeAccelForward", 1)],
                                   onRelease=[bind("Main Camera", "BikeCamera", "BikeHandBrake", False)])])
    canvas.add(gas)
    manager = Obj("GameManager", [comp("Flow", gearText=ref(gear, "Text"), camera=ref("Main Camera"),
                                       music=asset("menu_music"), levels=[ref(canvas), None])])
    return Scene([camera, canvas, manager])


class TemplateDir:
    """A throw-away repository root holding template files."""

    def __init__(self, templates):
        self.dir = tempfile.TemporaryDirectory()
        self.root = self.dir.name
        os.makedirs(os.path.join(self.root, "content", "templates"))
        for name, doc in templates.items():
            with open(os.path.join(self.root, "content", "templates", name + ".json"), "w") as f:
                json.dump(doc, f)

    def close(self):
        self.dir.cleanup()


BIKE = {"name": "Bike", "components": [{"type": "BikeControl"}],
        "children": [{"name": "Body", "children": [{"template": "rider", "name": "Rider"}]}]}
RIDER = {"name": "Rider", "components": [{"type": "BikeAnimation"}], "children": [{"name": "Helmet"}]}


class References(unittest.TestCase):
    def test_objects_given_as_targets_are_written_as_their_paths(self):
        doc = hud_scene().to_json(sk.Style())
        manager = doc["objects"][2]["components"][0]["fields"]
        self.assertEqual(manager["gearText"], {"object": "Canvas/Gear", "component": "Text"})
        self.assertEqual(manager["camera"], {"object": "Main Camera"})
        self.assertEqual(manager["music"], {"asset": "menu_music"})
        self.assertEqual(manager["levels"], [{"object": "Canvas"}, None])
        button = doc["objects"][1]["children"][2]["components"][0]["fields"]
        self.assertEqual(button["onPress"], [{"target": {"object": "Main Camera"}, "component": "BikeCamera",
                                              "method": "BikeAccelForward", "argument": "1"}])
        self.assertEqual(button["onRelease"][0]["argument"], "false")

    def test_finding_objects_by_path(self):
        scene = hud_scene()
        canvas = scene.objects[1]
        self.assertIs(scene.find("Canvas/Gear"), canvas.children[0])
        self.assertIs(scene.find("Canvas"), canvas)
        self.assertIs(canvas.child("Accelerator"), canvas.children[2])
        self.assertIsNone(scene.find("Canvas/Speed"))
        self.assertEqual(canvas.child("Gear").component("Text").fields, {"text": "N"})

    def test_paths_in_a_template_start_at_its_root(self):
        loop = Obj("Loop", [comp("AudioSource")])
        root = Obj("SoundController", children=[loop])
        root.add_component(comp("SoundController", audioLoop=ref(loop, "AudioSource"), self_=ref(root)))
        fields = sk.file_json(root, sk.Style())["components"][0]["fields"]
        self.assertEqual(fields, {"audioLoop": {"object": "Loop", "component": "AudioSource"}, "self_": {"object": ""}})

    def test_raw_entries_are_written_as_given_with_kit_values_converted(self):
        camera = Obj("Main Camera")
        rig = {"template": "dashboard", "name": "Rig", "overrides": {"": {"Dash": {"cam": ref(camera)}}}, "children": []}
        doc = Scene([camera, rig]).to_json(sk.Style())
        self.assertEqual(doc["objects"][1], {"template": "dashboard", "name": "Rig",
                                             "overrides": {"": {"Dash": {"cam": {"object": "Main Camera"}}}},
                                             "children": []})

    def test_an_object_no_path_reaches_cannot_be_referenced(self):
        first, second = Obj("Coin"), Obj("Coin")
        for target in (second, Obj("Elsewhere")):
            scene = Scene([Obj("Coins", children=[first, second]), Obj("Score", [comp("Score", coin=ref(target))])])
            with self.assertRaises(ValueError):
                scene.to_json(sk.Style())

    def test_resolving_finds_every_dangling_reference_and_nothing_else(self):
        tmp = TemplateDir({"bike": BIKE, "rider": RIDER})
        self.addCleanup(tmp.close)
        refs = sk.References(root=tmp.root)
        self.assertEqual(refs.problems(hud_scene().to_json(sk.Style()), in_template=False), [])
        cases = [  # (field value, or an instance's overrides; what is reported, None when it resolves)
            (ref("Bikes/Bike0/Body/Rider/Helmet"), None),
            (ref("Bikes/Bike0/Body/Rider", "BikeAnimation"), None),
            (ref("Bikes/Bike0/Extra", "Light"), None),
            (ref("Bikes/Bike0/Body/Rider/Visor"), 'no object "Bikes/Bike0/Body/Rider/Visor"'),
            (ref("Bikes/Bike0/Body", "BikeControl"), 'object "Bikes/Bike0/Body" has no BikeControl'),
            (ref("Bikes/Bike1"), 'no object "Bikes/Bike1"'),
            ([bind("Bikes/Bike0", "BikeControl", "Reset")], None),
            ([bind("Bikes/Bike0", "BikeCamera", "Reset")], 'object "Bikes/Bike0" has no BikeCamera'),
            ({"Body/Rider": {"BikeAnimation": {"myBike": ref("Bikes/Bike0")}}}, None),
            ({"Body/Rider": {"BikeAnimation": {"myBike": ref("Bikes/Bike9")}}}, 'no object "Bikes/Bike9"'),
            ({"Body/Seat": {"MeshRenderer": {}}}, 'no object "Body/Seat" in template bike'),
            ({"": {"Camera": {}}}, '"" has no Camera'),
        ]
        for value, problem in cases:
            with self.subTest(value=value):
                bike = Instance("bike", "Bike0", children=[Obj("Extra", [comp("Light")])])
                if isinstance(value, dict):
                    bike.overrides = value
                    manager = Obj("GameManager")
                else:
                    manager = Obj("GameManager", [comp("Flow", target=value)])
                doc = Scene([Obj("Bikes", children=[bike]), manager]).to_json(sk.Style())
                found = refs.problems(doc, in_template=False)
                if problem is None:
                    self.assertEqual(found, [])
                else:
                    self.assertEqual(len(found), 1, found)
                    self.assertIn(problem, found[0])

    def test_a_template_using_itself_is_refused(self):
        tmp = TemplateDir({"a": {"name": "A", "children": [{"template": "b"}]}, "b": {"name": "B", "template": "a"}})
        self.addCleanup(tmp.close)
        doc = Scene([Instance("a", "A")]).to_json(sk.Style())
        with self.assertRaises(ValueError):
            sk.References(root=tmp.root).problems(doc, in_template=False)


class Layout(unittest.TestCase):
    def test_keys_follow_the_file_format_whatever_order_they_were_given_in(self):
        a = Obj("Box", [comp("BoxCollider", size=(1, 2, 3)).disabled()], scale=(1, 1, 1), tag="Props",
                position=(0, 1, 0), active=False)
        b = Obj("Box", [Component("BoxCollider", {"size": [1, 2, 3]}, enabled=False)], position=[0, 1, 0], active=False,
                tag="Props", scale=[1, 1, 1])
        for o in (a, b):
            d = sk.file_json(o, sk.Style())
            self.assertEqual(list(d), ["name", "active", "tag", "position", "scale", "components"])
            self.assertEqual(list(d["components"][0]), ["type", "enabled", "fields"])
        self.assertEqual(sk.render(a, sk.Style()), sk.render(b, sk.Style()))
        i = Instance("coin", "Coin", scale=(2, 2, 2), overrides={"": {"Coin": {"value": 5}}}, position=(1, 2, 3))
        self.assertEqual(list(sk.file_json(i, sk.Style())), ["template", "name", "position", "scale", "overrides"])
        kept = Instance("coin", "Coin", position=(1, 2, 3), active=False,
                        key_order=("template", "name", "position", "active"))
        self.assertEqual(list(sk.file_json(kept, sk.Style())), ["template", "name", "position", "active"])

    def test_fields_keep_the_order_they_were_given_in(self):
        d = sk.file_json(Obj("X", [comp("T", b=1, a=2, c=3)]), sk.Style())
        self.assertEqual(list(d["components"][0]["fields"]), ["b", "a", "c"])

    def test_styles(self):
        o = Obj("X", position=(1, 2.00049, 1 / 3))
        cases = [
            (sk.Style(), '"position": [\n  1,\n  2.00049,\n  0.3333333333333333\n ]'),
            (sk.Style(transform_places=3), '"position": [\n  1.0,\n  2.0,\n  0.333\n ]'),
            (sk.Style(empty_components=True), '"components": []'),
            (sk.Style(text=sk.compact_text), '"position": [1,2.0005,0.3333]'),
        ]
        for style, expected in cases:
            with self.subTest(style=vars(style)):
                self.assertIn(expected, sk.render(o, style).decode())
        self.assertNotIn("components", sk.render(o, sk.Style()).decode())

    def test_compact_text(self):
        cases = [
            ({"a": [1.23456, -2, 2.5]}, '{\n  "a": [1.2346,-2,2.5]\n}'),
            ({"r": {"object": "A/B", "component": "Text"}, "n": 1},
             '{\n  "r": {"object":"A/B","component":"Text"},\n  "n": 1\n}'),
            ({"k": {"a": 1, "b": 2, "c": 3}, "l": [[1], {}]},
             '{\n  "k": {\n    "a": 1,\n    "b": 2,\n    "c": 3\n  },\n  "l": [\n    [1],\n    {}\n  ]\n}'),
            ({"t": "FREE RIDE \u00b7"}, '{"t":"FREE RIDE \u00b7"}'),
        ]
        for doc, expected in cases:
            with self.subTest(doc=doc):
                self.assertEqual(sk.compact_text(doc), expected + "\n")

    def test_halves_round_away_from_zero(self):
        self.assertEqual(sk.tidy_numbers([0.25, -0.25, 0.35, 2, True], places=1), [0.3, -0.3, 0.4, 2, True])

    def test_output_is_the_same_every_time(self):
        first = sk.render(hud_scene(), sk.Style())
        for _ in range(3):
            self.assertEqual(sk.render(hud_scene(), sk.Style()), first)


class WritingAndChecking(unittest.TestCase):
    def setUp(self):
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        self.root = tmp.name
        self.files = {"content/scenes/t/A.json": hud_scene(), "content/templates/box.json": Obj("Box"),
                      "content/textures/dot.png": b"\x89PNG"}

    def run_main(self, argv, files=None):
        out, err = io.StringIO(), io.StringIO()
        with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
            code = sk.main(files or self.files, argv, root=self.root, tool="tools/t/t.py")
        return code, out.getvalue(), err.getvalue()

    def read(self, rel):
        with open(os.path.join(self.root, rel), "rb") as f:
            return f.read()

    def test_check_names_each_missing_and_stale_file_and_writes_nothing(self):
        self.assertEqual(self.run_main([])[0], 0)
        with open(os.path.join(self.root, "content/scenes/t/A.json"), "ab") as f:
            f.write(b" ")
        os.remove(os.path.join(self.root, "content/textures/dot.png"))
        code, _, err = self.run_main(["--check"])
        self.assertEqual(code, 1)
        self.assertIn("content/scenes/t/A.json (differs)", err)
        self.assertIn("content/textures/dot.png (missing)", err)
        self.assertNotIn("box.json", err)
        self.assertFalse(os.path.exists(os.path.join(self.root, "content/textures/dot.png")))

    def test_writing_makes_the_check_pass_and_touches_only_stale_files(self):
        code, _, err = self.run_main(["--check"])
        self.assertEqual(code, 1)
        self.assertEqual(err.count("(missing)"), 3)
        code, out, _ = self.run_main([])
        self.assertEqual(code, 0)
        self.assertEqual(out.count("wrote"), 3)
        self.assertEqual(self.read("content/scenes/t/A.json"), sk.render(hud_scene(), sk.Style()))
        self.assertEqual(self.read("content/textures/dot.png"), b"\x89PNG")
        self.assertEqual(self.run_main(["--check"])[0], 0)
        self.assertEqual(self.run_main([])[1], "")

    def test_a_dangling_reference_stops_before_anything_is_written(self):
        files = dict(self.files)
        files["content/scenes/t/B.json"] = Scene([Obj("M", [comp("Flow", target=ref("Nowhere"))])])
        for argv in ([], ["--check"]):
            code, _, err = self.run_main(argv, files)
            self.assertEqual(code, 1)
            self.assertIn('content/scenes/t/B.json: object "M" Flow.target: no object "Nowhere"', err)
        self.assertFalse(os.path.exists(os.path.join(self.root, "content")))

    def test_unknown_arguments_are_refused(self):
        self.assertEqual(self.run_main(["--chek"])[0], 2)


class Routes(unittest.TestCase):
    def test_placing_along_a_route(self):
        route = sk.Route([(0, 0), (0, 100), (100, 100)])
        self.assertEqual(route.length(), 200)
        cases = [  # distance along -> (point, heading)
            (0, ((0, 0), 0)), (40, ((0, 40), 0)), (100, ((0, 100), 0)), (150, ((50, 100), 90)),
            (250, ((100, 100), 90)),
        ]
        for d, (p, h) in cases:
            with self.subTest(d=d):
                q, g = route.at(d)
                self.assertAlmostEqual(q[0], p[0])
                self.assertAlmostEqual(q[1], p[1])
                self.assertAlmostEqual(g, h)
        self.assertEqual([(p, t) for p, _, _, t in route.every(40)],
                         [((0.0, 0.0), 0.0), ((0.0, 50.0), 0.5), ((0.0, 100.0), 0.0), ((50.0, 100.0), 0.5)])
        self.assertAlmostEqual(route.distance_to((30, 60)), 30)
        self.assertAlmostEqual(route.distance_to((120, 100)), 20)
        self.assertEqual(route.bounds(), (0, 0, 100, 100))

    def test_sides_and_ahead(self):
        cases = [  # heading, point to the right 2 m, point ahead 2 m
            (0, (2, 0), (0, 2)), (90, (0, -2), (2, 0)), (180, (-2, 0), (0, -2)), (-90, (0, 2), (-2, 0)),
        ]
        for h, right, front in cases:
            with self.subTest(h=h):
                for got, want in ((sk.side((0, 0), h, 2), right), (sk.ahead((0, 0), h, 2), front)):
                    self.assertAlmostEqual(got[0], want[0])
                    self.assertAlmostEqual(got[1], want[1])
        self.assertAlmostEqual(sk.heading((0, 0), (1, 1)), 45)
        self.assertTrue(math.isclose(sk.side((0, 0), 0, -3)[0], -3))


if __name__ == "__main__":
    unittest.main()
