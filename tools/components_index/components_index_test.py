#!/usr/bin/env python3
"""Checks the components index generator on a small content tree of its own."""
import json
import os
import stat
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import components_index as ci  # noqa: E402

# What `redline --list-components` would print for the types below.
REGISTRY = "\n".join("\t".join(cols) for cols in [
    ("Body", "platform/physics/body.cpp", "component base", "-", "-"),
    ("Box", "platform/physics/box.cpp", "component", "Body", "Shape"),
    ("Shape", "platform/physics/box.cpp", "record", "-", "Size"),
    ("Size", "platform/physics/box.cpp", "record", "-", "-"),
    ("Bike", "riding/bike.cpp", "component", "-", "-"),
    ("Shop", "garage/money/shop.cpp", "component", "-", "-"),
    ("Dialog", "gameplay/points/ui/dialog.cpp", "component", "-", "-"),
    ("Probe", "app/probe.cpp", "component", "-", "-"),
    ("Brand", "ads/brand.cpp", "record", "-", "-"),
    ("Unused", "world/unused.cpp", "component", "-", "-"),
]) + "\n"


def obj(name, *types, children=(), template=None):
    o = {"name": name, "components": [{"type": t} for t in types]}
    if template:
        o["template"] = template
    if children:
        o["children"] = list(children)
    return o


# A content tree: a scene using a template that uses another, one that adds a component beside an
# instance, a broken scene file, a template no scene uses, and a settings file.
FILES = {
    "scenes/money/Garage.json": {"objects": [obj("Shop", "Shop"), obj("Car", template="bike")]},
    "scenes/points/Level.json": {"objects": [obj("Root", children=[obj("Deep", template="crate")])]},
    "scenes/points/Menu.json": {"objects": [obj("Top", "Dialog", template="empty")]},
    "scenes/test/Broken.json": '{ "objects": [ { "name": "X", } ] }',
    "templates/bike.json": obj("Bike", "Bike", children=[obj("Wheel", template="crate")]),
    "templates/crate.json": obj("Crate", "Box"),
    "templates/empty.json": obj("Empty"),
    "templates/spare.json": obj("Spare", "Probe"),
    "settings/Brand Ids.json": {"type": "Brand", "fields": {}},
}


def write_tree(root):
    for rel, doc in FILES.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(doc if isinstance(doc, str) else json.dumps(doc))


class GeneratorTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.content = os.path.join(self.tmp.name, "content")
        write_tree(self.content)
        self.types = ci.read_registry(REGISTRY)

    def tearDown(self):
        self.tmp.cleanup()

    def test_chain_from_source_folder(self):
        for source, chain in [
            ("platform/physics/box.cpp", "engine"),
            ("app/probe.cpp", "app"),
            ("garage/money/shop.cpp", "money"),
            ("gameplay/points/ui/dialog.cpp", "points"),
            ("riding/bike.cpp", "shared"),
            ("shared/money_format.cpp", "shared"),  # a file named money is not a money/ folder
        ]:
            self.assertEqual(ci.chain_of(source), chain, source)

    def test_users_follow_templates_bases_and_records(self):
        users = ci.users_by_type(self.types, ci.scan_content(self.content))
        garage_crate = {"money/Garage", "points/Level", "templates/bike", "templates/crate"}
        for name, want in [
            ("Box", garage_crate),          # two templates deep in Garage, one in Level
            ("Body", garage_crate),         # the base of Box
            ("Shape", garage_crate),        # held by Box
            ("Size", garage_crate),         # held by Shape, which Box holds
            ("Bike", {"money/Garage", "templates/bike"}),
            ("Shop", {"money/Garage"}),
            ("Dialog", {"points/Menu"}),    # a component beside a template instance
            ("Probe", {"templates/spare"}),  # a template no scene uses is listed on its own
            ("Brand", {"settings/Brand Ids"}),
            ("Unused", set()),
        ]:
            self.assertEqual(users[name], want, name)

    def test_written_page_and_check(self):
        redline = os.path.join(self.tmp.name, "redline")
        with open(redline, "w", encoding="utf-8") as f:
            f.write("#!/bin/sh\n[ \"$1\" = --list-components ] || exit 9\ncat <<'EOF'\n%sEOF\n" % REGISTRY)
        os.chmod(redline, os.stat(redline).st_mode | stat.S_IXUSR)
        out = os.path.join(self.tmp.name, "components.md")

        self.assertEqual(ci.main(["--check", redline], self.content, out), 1)  # missing page
        self.assertFalse(os.path.exists(out))
        self.assertEqual(ci.main([redline], self.content, out), 0)
        page = ci.read_text(out)
        self.assertEqual(ci.main(["--check", redline], self.content, out), 0)
        ci.main([redline], self.content, out)
        self.assertEqual(ci.read_text(out), page)  # the same twice

        rows = [line for line in page.splitlines() if line.startswith("| `")]
        self.assertEqual([r.split("`")[1] for r in rows],
                         ["Bike", "Body", "Box", "Brand", "Dialog", "Probe", "Shape", "Shop", "Size", "Unused"])
        self.assertIn("| `Shop` | component | money | [garage/money/shop.cpp](../src/garage/money/shop.cpp) "
                      "| money/Garage | \u2014 |", rows)
        self.assertIn("| `Box` | component | engine | [platform/physics/box.cpp](../src/platform/physics/box.cpp) "
                      "| money/Garage, points/Level | templates/bike, templates/crate |", rows)
        self.assertIn("| `Unused` | component | shared | [world/unused.cpp](../src/world/unused.cpp) "
                      "| \u2014 | \u2014 |", rows)

        # New content makes the page stale.
        with open(os.path.join(self.content, "scenes/points/Menu.json"), "w", encoding="utf-8") as f:
            json.dump({"objects": [obj("Top", "Dialog", "Unused")]}, f)
        self.assertEqual(ci.main(["--check", redline], self.content, out), 1)
        self.assertEqual(ci.read_text(out), page)  # --check never writes

    def test_failing_program_is_an_error(self):
        with self.assertRaises(SystemExit):
            ci.list_components(os.path.join(self.tmp.name, "no-such-program"))
        with self.assertRaises(ValueError):
            ci.read_registry("Box\tplatform/physics/box.cpp\tcomponent\n")


if __name__ == "__main__":
    unittest.main()
