#!/usr/bin/env python3
"""Checks that #include lines under src/ follow the layering of the source tree.

    tools/check_includes/check_includes.py               check src/ of this checkout; exit 1 on a finding
    tools/check_includes/check_includes.py --root DIR    check DIR/src instead
    tools/check_includes/check_includes.py --self-test   run the checker over made-up trees

The layers, lowest first: the engine (src/platform), the game (one folder per subsystem), the program
(src/app). An include may only run to the same layer or a lower one. Inside the game, a file under any
money/ folder serves the money chain of screens and one under any points/ folder the points chain: the
two never include each other, and what serves both (shared/ and the files beside money/ and points/)
includes neither, apart from the known exceptions below. The program runs either chain and may include
both. Third-party headers belong to the engine module (or the program) that links their library.
Every finding names file and line.
"""
import os
import re
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

ENGINE, GAME, APP = 0, 1, 2
LAYER_NAMES = {ENGINE: "engine", GAME: "game", APP: "program"}
# Top-level folders of src/ and their layer. A new folder must be added here (the check says so).
LAYERS = {
    "platform": ENGINE,
    "progress": GAME, "shared": GAME, "gameplay": GAME, "riding": GAME, "world": GAME,
    "frontend": GAME, "garage": GAME, "audio": GAME, "ads": GAME,
    "app": APP,
}
CHAINS = ("money", "points")

# Includes of one chain from code that serves both, kept for a reason (including file, included
# file, both relative to src/). An entry that no longer matches an include is reported, so the list
# only shrinks.
KNOWN_EXCEPTIONS = {
    ("frontend/scene_button.cpp", "frontend/money/orvo_application.hpp"):
        "SceneButton is bound in both chains' scenes; its LoadWithLoadingScreen goes through the money "
        "chain's loading screen, and only money scenes bind it",
}

# Third-party headers (by include name) and the folders under src/ whose targets link the library.
THIRD_PARTY = [
    ("Bullet", re.compile(r"^(bullet/|Bullet\w*/|LinearMath/|bt\w+\.h$)"), ("platform/physics",)),
    ("SQLite", re.compile(r"^sqlite3(ext)?\.h$"), ("platform/prefs",)),
    ("OpenAL", re.compile(r"^AL/"), ("platform/audio",)),
    ("libsndfile", re.compile(r"^sndfile\.hh?$"), ("platform/audio",)),
    ("SDL2", re.compile(r"^(SDL2/|SDL(_\w+)?\.h$)"), ("platform/input", "app")),
    ("Dear ImGui", re.compile(r"^(imgui/|imgui\w*\.h$|imconfig\.h$|backends/imgui_impl)"), ("platform/ui", "platform/sdk")),
    ("OpenGL", re.compile(r"^(GL|KHR)/"), ("platform/render", "platform/ui")),
    ("stb", re.compile(r"^(stb/)?stb_\w+\.h$"), ("platform/render",)),
    ("CLI11", re.compile(r"^CLI/"), ("app",)),
    ("zstd", re.compile(r"^zstd(_errors)?\.h$|^zdict\.h$"), ("platform/replay",)),
]

SOURCE_EXTENSIONS = (".cpp", ".hpp", ".h", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def chain_of(rel):
    parts = rel.split("/")[:-1]
    for c in CHAINS:
        if c in parts:
            return c
    return None


def under(rel, folder):
    return rel == folder or rel.startswith(folder + "/")


def resolve(src, rel, quote, name):
    """The included file relative to src/, or None when it is not one of ours."""
    candidates = []
    if quote == '"':
        candidates.append(os.path.join(os.path.dirname(rel), name))
    candidates.append(name)
    for c in candidates:
        c = os.path.normpath(c).replace(os.sep, "/")
        if not c.startswith("../") and os.path.isfile(os.path.join(src, c)):
            return c
    return None


def check_include(src, rel, quote, name):
    """Findings (without position) for one include line of src/<rel>; the second value is the matched
    known exception, if any."""
    findings = []
    layer = LAYERS[rel.split("/")[0]]
    target = resolve(src, rel, quote, name)
    if target is None:
        for lib, pattern, owners in THIRD_PARTY:
            if pattern.search(name) and not any(under(rel, o) for o in owners):
                findings.append(f"<{name}> is {lib}, which only {', '.join('src/' + o for o in owners)} links")
        return findings, None
    top = target.split("/")[0]
    if top not in LAYERS:
        return findings, None  # reported once for the folder itself
    to_layer = LAYERS[top]
    if to_layer > layer:
        findings.append(f"the {LAYER_NAMES[layer]} includes {LAYER_NAMES[to_layer]} code ({target})")
    if layer == GAME and to_layer == GAME:
        mine, theirs = chain_of(rel), chain_of(target)
        if mine and theirs and mine != theirs:
            findings.append(f"the {mine} chain includes the {theirs} chain ({target})")
        elif mine is None and theirs:
            if (rel, target) in KNOWN_EXCEPTIONS:
                return findings, (rel, target)
            findings.append(f"code that serves both chains includes the {theirs} chain ({target})")
    return findings, None


def check(root):
    src = os.path.join(root, "src")
    findings = []
    used = set()
    for top in sorted(os.listdir(src)):
        if os.path.isdir(os.path.join(src, top)) and top not in LAYERS:
            findings.append(f"src/{top}: a folder of no layer (add it to LAYERS in {os.path.relpath(__file__, ROOT)})")
    for dirpath, dirnames, filenames in os.walk(src):
        dirnames.sort()
        for fn in sorted(filenames):
            if not fn.endswith(SOURCE_EXTENSIONS):
                continue
            rel = os.path.relpath(os.path.join(dirpath, fn), src).replace(os.sep, "/")
            if "/" not in rel or rel.split("/")[0] not in LAYERS:
                continue
            with open(os.path.join(dirpath, fn), encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    found, exception = check_include(src, rel, m.group(1), m.group(2))
                    if exception:
                        used.add(exception)
                    findings += [f"src/{rel}:{number}: {x}" for x in found]
    for (a, b), reason in KNOWN_EXCEPTIONS.items():
        if (a, b) not in used:
            findings.append(f"src/{a}: the known exception for {b} is no longer needed: remove it from KNOWN_EXCEPTIONS")
    return findings


# Made-up trees: (file relative to src/, its include line, whether the line is a finding).
SELF_TEST_CASES = [
    ("platform/core/a.cpp", '#include "platform/scene/b.hpp"', False),
    ("platform/scene/b.cpp", '#include "progress/keys.hpp"', True),      # engine -> game
    ("platform/scene/c.cpp", '#include <app/app.hpp>', True),            # engine -> program, angle form
    ("platform/scene/d.cpp", '#  include "../../world/w.hpp"', True),    # engine -> game, relative path
    ("progress/keys.cpp", '#include "app/app.hpp"', True),               # game -> program
    ("progress/e.cpp", '#include "keys.hpp"', False),                    # beside the file
    ("world/money/m.cpp", '#include "gameplay/points/p.hpp"', True),     # money -> points
    ("world/points/p.cpp", '#include "world/money/m.hpp"', True),        # points -> money
    ("world/money/n.cpp", '#include "../points/p.hpp"', True),           # money -> points, relative
    ("world/money/o.cpp", '#include "gameplay/money/g.hpp"', False),     # same chain elsewhere
    ("world/money/q.cpp", '#include "shared/s.hpp"', False),             # chain -> shared
    ("shared/s.cpp", '#include "world/money/m.hpp"', True),              # shared -> a chain
    ("world/w.cpp", '#include "world/points/p.hpp"', True),              # beside the chains -> a chain
    ("frontend/scene_button.cpp", '#include "frontend/money/orvo_application.hpp"', False),  # known exception
    ("app/app.cpp", '#include "world/money/m.hpp"', False),              # the program runs either chain
    ("app/b.cpp", '#include "platform/core/a.hpp"', False),
    ("world/x.cpp", '#include <btBulletDynamicsCommon.h>', True),        # Bullet outside physics
    ("world/y.cpp", '#include <sqlite3.h>', True),
    ("platform/physics/z.cpp", '#include <BulletCollision/btX.h>', False),
    ("platform/core/t.cpp", '#include <SDL.h>', True),
    ("app/window.cpp", '#include <SDL.h>', False),
    ("platform/ui/u.cpp", '#include <backends/imgui_impl_opengl3.h>', False),
    ("riding/r.cpp", '#include <GL/glcorearb.h>', True),
    ("riding/v.cpp", '#include <glm/vec3.hpp>', False),
    ("riding/s.cpp", '#include "no/such/file.hpp"', False),              # not ours: the compiler says so
    ("riding/money/k.cpp", '// #include "gameplay/points/p.hpp"', False),
]


def self_test():
    failures = []
    with tempfile.TemporaryDirectory() as root:
        src = os.path.join(root, "src")
        targets = {"platform/scene/b.hpp", "progress/keys.hpp", "app/app.hpp", "world/w.hpp",
                   "gameplay/points/p.hpp", "world/money/m.hpp", "world/points/p.hpp",
                   "gameplay/money/g.hpp", "shared/s.hpp", "frontend/money/orvo_application.hpp",
                   "platform/core/a.hpp"}
        for rel in targets | {c[0] for c in SELF_TEST_CASES}:
            os.makedirs(os.path.dirname(os.path.join(src, rel)), exist_ok=True)
            with open(os.path.join(src, rel), "w", encoding="utf-8") as f:
                f.write("#pragma once\n")
        for rel, line, expected in SELF_TEST_CASES:
            with open(os.path.join(src, rel), "w", encoding="utf-8") as f:
                f.write("// a made-up source\n" + line + "\n")
        findings = check(root)
        for rel, line, expected in SELF_TEST_CASES:
            hit = [x for x in findings if x.startswith(f"src/{rel}:2: ")]
            if bool(hit) != expected:
                failures.append(f"{rel}: {line!r}: expected {'a finding' if expected else 'none'}, got {hit}")
        known = {f"src/{rel}:2: " for rel, _, _ in SELF_TEST_CASES}
        for x in findings:
            if not any(x.startswith(k) for k in known):
                failures.append(f"unexpected finding: {x}")
        # A folder of no layer, and an exception no include uses any more, are findings too.
        os.makedirs(os.path.join(src, "newthing"))
        os.remove(os.path.join(src, "frontend/scene_button.cpp"))
        later = check(root)
        for needle in ("src/newthing: a folder of no layer", "no longer needed"):
            if not any(needle in x for x in later):
                failures.append(f"no finding containing {needle!r}")
    for f in failures:
        print("self-test: " + f)
    print(f"self-test: {len(SELF_TEST_CASES)} cases, {'ok' if not failures else 'FAILED'}")
    return 1 if failures else 0


def main(argv):
    if "--self-test" in argv:
        return self_test()
    root = argv[argv.index("--root") + 1] if "--root" in argv else ROOT
    findings = check(root)
    for x in findings:
        print(x)
    print(f"includes: {len(findings)} finding(s)" if findings else "includes: layering holds")
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
