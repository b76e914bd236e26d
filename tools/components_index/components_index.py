#!/usr/bin/env python3
"""Writes docs/components.md: every type the registry knows, its chain, its source file and where
the content uses it.

    tools/components_index/components_index.py REDLINE          write docs/components.md
    tools/components_index/components_index.py --check REDLINE  exit 1 while docs/components.md is stale

REDLINE is the built program (e.g. build/release/src/redline); the type list comes from its
`--list-components`, so a type registered in any .cpp shows up without being named here.

A scene or template uses a type when one of its objects carries that component, directly or through
the templates it instantiates (at any depth). A component base is used wherever one of its subtypes
is, and a record type wherever a type holding it in a field is. A settings file uses the type it
names.
"""
import json
import os
import subprocess
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
CONTENT = os.path.join(ROOT, "content")
OUT = os.path.join(ROOT, "docs", "components.md")
NONE = "\u2014"  # an em dash: no entry

# The order chains are counted in at the top of the page.
CHAINS = ("engine", "shared", "money", "points", "app")


def read_registry(text):
    """Parses `redline --list-components`: {name: {source, kind, base, holds}}."""
    types = {}
    for line in text.splitlines():
        if not line.strip():
            continue
        cols = line.split("\t")
        if len(cols) != 5:
            raise ValueError("unexpected line in the type list: %r" % line)
        name, source, kind, base, holds = cols
        types[name] = {
            "source": "" if source == "-" else source,
            "kind": kind,
            "base": "" if base == "-" else base,
            "holds": [] if holds == "-" else holds.split(","),
        }
    return types


def chain_of(source):
    """The chain a source file belongs to, from its folder below src/."""
    parts = source.split("/")
    if parts[0] == "platform":
        return "engine"
    if parts[0] == "app":
        return "app"
    # A game subsystem: a money/ or points/ folder says the chain, anything beside them serves both.
    for part in parts[:-1]:
        if part in ("money", "points"):
            return part
    return "shared"


def load_json(path):
    """The parsed file, or None when it is not JSON (the test content has deliberately broken files)."""
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except (ValueError, OSError):
        return None


def walk_entry(entry, types, templates):
    """Collects the component types an object entry names and the templates it instantiates."""
    if not isinstance(entry, dict):
        return
    if isinstance(entry.get("template"), str):
        templates.add(entry["template"])
    for comp in entry.get("components") or []:
        if isinstance(comp, dict) and isinstance(comp.get("type"), str):
            types.add(comp["type"])
            # A level's content file is built under its LevelContent when the level is shown: what
            # it holds is used by the scene as surely as a template instance's.
            content = (comp.get("fields") or {}).get("content")
            if comp["type"] == "LevelContent" and isinstance(content, str):
                templates.add("levels/" + content)
    for child in entry.get("children") or []:
        walk_entry(child, types, templates)


def json_files(folder):
    """(stem, path) of the .json files directly in `folder`, sorted."""
    if not os.path.isdir(folder):
        return []
    return [(name[:-5], os.path.join(folder, name))
            for name in sorted(os.listdir(folder)) if name.endswith(".json")]


def scan_content(content):
    """{user: set of component types it uses}, users being "set/Scene", "templates/name" and
    "settings/name"; template instances are followed."""
    direct = {}    # user -> types named in its own file
    instances = {}  # user -> templates its own file instantiates
    scenes_dir = os.path.join(content, "scenes")
    sets = sorted(d for d in os.listdir(scenes_dir) if os.path.isdir(os.path.join(scenes_dir, d))) \
        if os.path.isdir(scenes_dir) else []
    for scene_set in sets:
        for stem, path in json_files(os.path.join(scenes_dir, scene_set)):
            doc = load_json(path)
            user = scene_set + "/" + stem
            direct[user], instances[user] = set(), set()
            if isinstance(doc, dict):
                for entry in doc.get("objects") or []:
                    walk_entry(entry, direct[user], instances[user])
    for folder, prefix in ((os.path.join(content, "templates"), ""),
                           (os.path.join(content, "templates", "levels"), "levels/")):
        for stem, path in json_files(folder):
            user = "templates/" + prefix + stem
            direct[user], instances[user] = set(), set()
            doc = load_json(path)
            # A template is one object; a level's content file is a list of them.
            for entry in doc.get("objects") or [] if isinstance(doc, dict) and "objects" in doc else [doc]:
                walk_entry(entry, direct[user], instances[user])
    for stem, path in json_files(os.path.join(content, "settings")):
        doc = load_json(path)
        user = "settings/" + stem
        direct[user], instances[user] = set(), set()
        if isinstance(doc, dict) and isinstance(doc.get("type"), str):
            direct[user].add(doc["type"])

    closed = {}

    def closure(user, seen):
        if user in closed:
            return closed[user]
        out = set(direct.get(user, ()))
        for name in instances.get(user, ()):
            inner = "templates/" + name
            if inner in seen:  # a cycle: the game refuses the file; list what is reachable
                continue
            out |= closure(inner, seen | {inner})
        closed[user] = out
        return out

    return {user: closure(user, {user}) for user in direct}


def implied(types):
    """{type: the types it brings along}: itself, its registered bases and the records it holds,
    and theirs in turn."""
    out = {}
    for name in types:
        todo, seen = [name], set()
        while todo:
            t = todo.pop()
            if t in seen or t not in types:
                continue
            seen.add(t)
            if types[t]["base"]:
                todo.append(types[t]["base"])
            todo.extend(types[t]["holds"])
        out[name] = seen
    return out


def sort_key(name):
    return (name.casefold(), name)


def users_by_type(types, usage):
    """{type: set of users}, from what each user carries and what those types bring along."""
    brings = implied(types)
    users_of = {name: set() for name in types}
    for user, used in usage.items():
        for t in used:
            for b in brings.get(t, ()):
                users_of[b].add(user)
    return users_of


def render(types, usage):
    users_of = users_by_type(types, usage)
    counts = {c: 0 for c in CHAINS}
    for t in types.values():
        counts[chain_of(t["source"])] = counts.get(chain_of(t["source"]), 0) + 1
    lines = [
        "# Components index",
        "",
        "Every type in the type registry: its chain (from the folder of its source file), the file that",
        "registers it, and the content that uses it. Generated by",
        "`tools/components_index/components_index.py` from `redline --list-components` and `content/`;",
        "do not edit by hand. The test `components_index_up_to_date` fails while this page is stale.",
        "",
        "A scene or template uses a type when one of its objects carries that component, directly or",
        "through the templates it instantiates. A component base is used wherever one of its subtypes is,",
        "and a record type wherever a type holding it in a field is. Scenes are named set/Scene;",
        "templates and settings files by their folder in `content/`. A %s means no content file carries" % NONE,
        "the type (code may still add it at run time, or only tests use it).",
        "",
        "%d types: %s." % (len(types), ", ".join("%d %s" % (counts[c], c) for c in counts if counts[c])),
        "",
        "| Type | Kind | Chain | Source | Scenes | Templates, settings |",
        "|---|---|---|---|---|---|",
    ]
    for name in sorted(types, key=sort_key):
        t = types[name]
        users = sorted(users_of[name], key=sort_key)
        scenes = [u for u in users if not u.startswith(("templates/", "settings/"))]
        others = [u for u in users if u.startswith(("templates/", "settings/"))]
        source = "[%s](../src/%s)" % (t["source"], t["source"]) if t["source"] else NONE
        lines.append("| `%s` | %s | %s | %s | %s | %s |" % (
            name, t["kind"], chain_of(t["source"]) if t["source"] else NONE, source,
            ", ".join(scenes) or NONE, ", ".join(others) or NONE))
    return "\n".join(lines) + "\n"


def read_text(path):
    """The file's text, or None when there is none."""
    if not os.path.exists(path):
        return None
    with open(path, encoding="utf-8") as f:
        return f.read()


def list_components(redline):
    try:
        run = subprocess.run([redline, "--list-components"], capture_output=True, text=True, check=False)
    except OSError as e:
        raise SystemExit("components_index: cannot run %s: %s" % (redline, e))
    if run.returncode != 0:
        raise SystemExit("components_index: %s --list-components failed (%d):\n%s"
                         % (redline, run.returncode, run.stderr))
    return run.stdout


def main(argv, content=CONTENT, out=OUT):
    check = "--check" in argv
    args = [a for a in argv if a != "--check"]
    if len(args) != 1 or args[0].startswith("-"):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    want = render(read_registry(list_components(args[0])), scan_content(content))
    have = read_text(out)
    if have == want:
        return 0
    if check:
        print("components_index: %s is out of date (run tools/components_index/components_index.py "
              "build/release/src/redline)" % os.path.relpath(out, ROOT))
        return 1
    with open(out, "w", encoding="utf-8") as f:
        f.write(want)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
