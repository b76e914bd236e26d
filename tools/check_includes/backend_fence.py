#!/usr/bin/env python3
"""Checks that backend headers compile only in the engine module that wraps them.

    tools/check_includes/backend_fence.py BUILD/compile_commands.json

Each probe is a one-line source compiled (syntax only) with exactly the flags the build gives a real
file of some folder: a game file, the window runner, an engine module. A backend's header must fail
to compile outside its module, with the compiler naming it, and compile inside; the controls show
that a probe fails for the include and nothing else. Exit 1, naming the probe, when one does not.
"""
import json
import os
import re
import shlex
import subprocess
import sys

GAME = "src/world/coins_rotation.cpp"
APP = "src/app/window_runner.cpp"
CORE = "src/platform/core/world.cpp"

# (file whose compile flags the probe borrows, the include line, whether it compiles)
PROBES = [
    (GAME, "#include <btBulletDynamicsCommon.h>", False),
    (GAME, "#include <bullet/btBulletDynamicsCommon.h>", False),
    (GAME, "#include <sqlite3.h>", False),
    (GAME, "#include <AL/al.h>", False),
    (GAME, "#include <sndfile.h>", False),
    (GAME, "#include <SDL.h>", False),
    (GAME, "#include <SDL2/SDL.h>", False),
    (GAME, "#include <imgui.h>", False),
    (GAME, "#include <imgui/imgui.h>", False),
    (GAME, "#include <GL/glcorearb.h>", False),
    (GAME, "#include <stb_image.h>", False),
    (GAME, "#include <stb/stb_image.h>", False),
    (GAME, '#include "platform/physics/physics_internal.hpp"', False),  # Bullet behind it
    (GAME, '#include "platform/render/gl_api.hpp"', False),             # OpenGL behind it
    (GAME, '#include "platform/physics/physics.hpp"', True),
    (GAME, '#include "platform/render/render_components.hpp"', True),
    (GAME, "#include <glm/vec3.hpp>", True),
    (APP, "#include <SDL.h>", True),
    (APP, "#include <sqlite3.h>", False),
    (APP, "#include <btBulletDynamicsCommon.h>", False),
    (APP, "#include <imgui.h>", False),
    (APP, "#include <zstd.h>", False),
    (GAME, "#include <zstd.h>", False),
    (CORE, "#include <btBulletDynamicsCommon.h>", False),
    (CORE, "#include <SDL.h>", False),
    (CORE, "#include <imgui.h>", False),
    ("src/platform/physics/physics_world.cpp", "#include <btBulletDynamicsCommon.h>", True),
    ("src/platform/prefs/prefs_file.cpp", "#include <sqlite3.h>", True),
    ("src/platform/replay/recording.cpp", "#include <zstd.h>", True),
    ("src/platform/audio/audio_device.cpp", "#include <AL/al.h>", True),
    ("src/platform/audio/sound_data.cpp", "#include <sndfile.h>", True),
    ("src/platform/input/sdl_input.cpp", "#include <SDL.h>", True),
    ("src/platform/ui/imgui_ui.cpp", "#include <imgui.h>", True),
    ("src/platform/render/textures.cpp", "#include <stb_image.h>", True),
]

# What the compiler says about an include it refuses: not found, or a fence header's #error.
REFUSED = re.compile(r"(No such file or directory|#error)")
DROP_WITH_VALUE = {"-o", "-c", "-MT", "-MF", "-MQ"}
DROP = {"-MD", "-MMD"}


def flags_of(entry):
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    out, skip = [], False
    for a in args:
        if skip:
            skip = False
        elif a in DROP_WITH_VALUE:
            skip = True
        elif a not in DROP and a != entry["file"]:
            out.append(a)
    return out


def main(argv):
    if len(argv) != 1:
        print(__doc__.strip().splitlines()[2].strip())
        return 2
    with open(argv[0], encoding="utf-8") as f:
        db = json.load(f)
    root = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    by_file = {os.path.relpath(os.path.normpath(e["file"]), root).replace(os.sep, "/"): e for e in db}
    failures = 0
    for rel, line, compiles in PROBES:
        entry = by_file.get(rel)
        if entry is None:
            print(f"{rel}: not in {argv[0]} (the probe needs its compile flags)")
            failures += 1
            continue
        cmd = flags_of(entry) + ["-fsyntax-only", "-x", "c++", "-"]
        r = subprocess.run(cmd, input=line + "\n", capture_output=True, text=True, cwd=entry["directory"])
        errors = [x for x in r.stderr.splitlines() if "error" in x]
        if compiles and r.returncode != 0:
            print(f"{rel}: {line}: should compile, but:\n  " + "\n  ".join(errors[:3]))
            failures += 1
        elif not compiles and (r.returncode == 0 or not REFUSED.search(r.stderr)):
            got = "it compiled" if r.returncode == 0 else "failed otherwise:\n  " + "\n  ".join(errors[:3])
            print(f"{rel}: {line}: should be refused, but {got}")
            failures += 1
        else:
            first = errors[0].split("error: ", 1)[-1] if errors else "compiles"
            print(f"ok   {rel}: {line}: {first}")
    print(f"backend fence: {len(PROBES)} probes, {failures} wrong")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
