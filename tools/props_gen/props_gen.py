#!/usr/bin/env python3
"""Writes the look test scene: a lit yard where shadows, blob shadows, sky and fog can be seen and
checked by the screenshot tests.

    python3 tools/props_gen/props_gen.py           # write the files that changed
    python3 tools/props_gen/props_gen.py --check   # exit 1 naming each missing or stale file
"""
import os
import sys

sys.dont_write_bytecode = True  # leave no cache beside the kit
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scenekit"))
import scenekit as sk  # noqa: E402
from scenekit import Obj, comp  # noqa: E402

STYLE = sk.Style(transform_places=3)


def solid(name, mesh, color, position, scale, rotation=None, blob=None):
    comps = [comp("MeshRenderer", builtin=mesh, color=list(color))]
    if blob:
        comps.append(comp("BlobShadow", radius=blob[0], length=blob[1], groundOffset=blob[2]))
    return Obj(name, comps, position=position, rotation=rotation, scale=scale)


def look_test():
    """A pale yard under a high sun: a tall pillar throws its shadow across the ground to the left
    of the camera, a low box stands on its own blob shadow, and a wall and a ball catch light."""
    return sk.Scene([
        Obj("Main Camera", [comp("Camera", fieldOfView=60, farClipPlane=400)], tag="MainCamera",
            position=(0, 7, -12), rotation=(28, 0, 0)),
        Obj("Environment", [comp("Environment", timeOfDay="day", sunDirection=[-0.5, -1, 0.25], fogStart=150,
                                 fogEnd=380, cloudCover=0.5)]),
        Obj("Ground", [comp("MeshRenderer", builtin="plane", color=[0.82, 0.8, 0.74], castShadows=False)],
            scale=(12, 1, 12)),
        # A strip of asphalt at the front right, so the picture has the grain of a real ground.
        Obj("Apron", [comp("MeshRenderer", builtin="plane", texture=sk.asset("asphalt"), castShadows=False)],
            position=(8, 0.01, -4.5), scale=(1, 1, 0.4)),
        solid("Pillar", "box", (0.85, 0.3, 0.2), (1.5, 2.5, 4), (0.8, 5, 0.8)),
        solid("Crate", "box", (0.25, 0.45, 0.85), (-3.5, 0.5, 1), (1, 1, 1.6), blob=(0.9, 2.2, 0.5)),
        solid("Ball", "sphere", (0.95, 0.85, 0.2), (4.5, 1, 0), (2, 2, 2)),
        solid("Wall", "box", (0.7, 0.7, 0.72), (0, 1.5, 14), (16, 3, 0.5)),
    ])


def lineup():
    """The five bikes side by side, seen from their right: how the roster reads at a glance."""
    # Held where they stand: nothing here is ridden.
    bikes = [sk.Instance("bike_%d" % i, "Bike%d" % i, position=(0, 0, 3.0 * (i - 2)))
             .override("", "Rigidbody", isKinematic=True) for i in range(5)]
    return sk.Scene([
        Obj("Main Camera", [comp("Camera", fieldOfView=40, farClipPlane=300)], tag="MainCamera",
            position=(12, 2.2, 0), rotation=(6, -90, 0)),
        Obj("Environment", [comp("Environment", sunDirection=[-0.6, -1, 0.35], fogStart=150, fogEnd=380)]),
        Obj("Ground", [comp("MeshRenderer", builtin="plane", texture=sk.asset("asphalt"), castShadows=False)],
            scale=(6, 1, 6)),
        Obj("Bikes", children=bikes),
    ])


def outputs():
    return {"content/scenes/test/LookTest.json": look_test(), "content/scenes/test/Lineup.json": lineup()}


if __name__ == "__main__":
    sys.exit(sk.main(outputs(), style=STYLE))
