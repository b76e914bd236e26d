#!/usr/bin/env python3
"""Writes the building blocks the level dresser places (content/templates/props/*.json: buildings,
lamps, barriers, kerbs, fences, signs, trees, rocks, road markings, water, and effects), the look test
scene (a lit yard where shadows, blob shadows, sky and fog can be seen and checked by the screenshot
tests), a showcase of every prop, a side-on lineup of the five bikes, a night scene, and a road on
ground on a slab (backdrops lying on one another).

Every prop's origin is on the ground at its foot, its front faces +z, and its size is in metres as
listed in tools/README.md; scale an instance to vary it.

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


# ---------------------------------------------------------------- props
def part(name, mesh, color, position, scale, rotation=None, texture=None, shadows=True):
    fields = {"builtin": mesh, "color": list(color)}
    if texture:
        fields["texture"] = sk.asset(texture)
    if not shadows:
        fields["castShadows"] = False
    return Obj(name, [comp("MeshRenderer", **fields)], position=position, rotation=rotation, scale=scale)


def building(name, facade, width, depth, height, roof):
    """A block: facade walls, a roof slab with a parapet, a door and an awning at the front."""
    return Obj(name, children=[
        part("Walls", "box", (1, 1, 1), (0, height / 2, 0), (width, height, depth), texture=facade),
        part("Roof", "box", roof, (0, height + 0.15, 0), (width + 0.4, 0.3, depth + 0.4)),
        part("Parapet", "box", roof, (0, height + 0.55, depth / 2 + 0.1), (width + 0.4, 0.5, 0.2)),
        part("Door", "box", (0.25, 0.16, 0.1), (0, 1.1, depth / 2 + 0.02), (1.4, 2.2, 0.1)),
        part("Awning", "box", (0.75, 0.15, 0.12), (0, 2.6, depth / 2 + 0.6), (2.6, 0.1, 1.2), rotation=(-12, 0, 0)),
        part("Plinth", "box", (0.35, 0.34, 0.33), (0, 0.25, 0), (width + 0.1, 0.5, depth + 0.1)),
    ])


def lamp_post():
    """A street lamp: pole, arm and head; its light points down onto the road after dark."""
    return Obj("LampPost", children=[
        part("Base", "cylinder", (0.2, 0.21, 0.23), (0, 0.3, 0), (0.28, 0.3, 0.28)),
        part("Pole", "cylinder", (0.32, 0.33, 0.36), (0, 3.2, 0), (0.14, 3.2, 0.14)),
        part("Arm", "box", (0.32, 0.33, 0.36), (0, 6.3, 0.7), (0.08, 0.08, 1.5)),
        part("Head", "box", (0.2, 0.2, 0.22), (0, 6.25, 1.4), (0.35, 0.14, 0.6)),
        Obj("Lamp", [comp("MeshRenderer", builtin="box", color=[1, 0.92, 0.7]),
                     comp("Light", type="spot", color=[1, 0.85, 0.6], intensity=2.5, range=14, nightOnly=True)],
            position=(0, 6.16, 1.4), rotation=(90, 0, 0), scale=(0.28, 0.5, 0.03)),
    ])


def barrier():
    """A concrete road barrier 3 m long: sloped foot, upright top."""
    grey = (0.72, 0.71, 0.68)
    return Obj("Barrier", children=[
        part("Foot", "box", grey, (0, 0.18, 0), (0.6, 0.36, 3)),
        part("Top", "box", grey, (0, 0.6, 0), (0.24, 0.5, 3)),
        part("Stripe", "box", (0.95, 0.75, 0.1), (0, 0.7, 0.0), (0.25, 0.1, 3.01)),
    ])


def kerb():
    """A red and white kerb 4 m long, flush with the road edge."""
    return Obj("Kerb", children=[
        part("Red%d" % i if i % 2 == 0 else "White%d" % i, "box",
             (0.8, 0.12, 0.1) if i % 2 == 0 else (0.92, 0.92, 0.9), (0, 0.06, -1.5 + i), (0.4, 0.12, 1.0),
             shadows=False) for i in range(4)
    ])


def fence():
    """A wooden fence 4 m long: three posts and two rails."""
    wood = (0.45, 0.3, 0.16)
    posts = [part("Post%d" % i, "box", wood, (0, 0.6, -2 + 2 * i), (0.12, 1.2, 0.12)) for i in range(3)]
    rails = [part("Rail%d" % i, "box", (0.55, 0.38, 0.2), (0, 0.45 + 0.45 * i, 0), (0.05, 0.12, 4)) for i in range(2)]
    return Obj("Fence", children=posts + rails)


def road_sign(name, colour, symbol):
    """A sign on a pole, its face towards +z."""
    return Obj(name, children=[
        part("Pole", "cylinder", (0.6, 0.6, 0.63), (0, 1.2, 0), (0.07, 1.2, 0.07)),
        part("Plate", "box", colour, (0, 2.5, 0.04), (0.8, 0.8, 0.04)),
        part("Border", "box", (0.95, 0.95, 0.95), (0, 2.5, 0.03), (0.9, 0.9, 0.03)),
        part("Symbol", "box", symbol, (0, 2.5, 0.065), (0.45, 0.12, 0.01)),
    ])


def tree_pine():
    return Obj("TreePine", children=[
        part("Trunk", "cylinder", (0.35, 0.22, 0.12), (0, 1.2, 0), (0.3, 1.2, 0.3)),
        part("Lower", "cone", (0.12, 0.36, 0.14), (0, 2.6, 0), (2.6, 2.4, 2.6)),
        part("Middle", "cone", (0.14, 0.42, 0.16), (0, 3.9, 0), (2.0, 2.0, 2.0)),
        part("Top", "cone", (0.18, 0.48, 0.2), (0, 5.0, 0), (1.3, 1.6, 1.3)),
    ])


def tree_round():
    return Obj("TreeRound", children=[
        part("Trunk", "cylinder", (0.38, 0.26, 0.15), (0, 1.4, 0), (0.35, 1.4, 0.35)),
        part("Crown", "sphere", (0.24, 0.5, 0.18), (0, 3.6, 0), (3.2, 2.8, 3.2)),
        part("CrownSide", "sphere", (0.3, 0.56, 0.2), (0.9, 3.1, 0.4), (2.0, 1.8, 2.0)),
        part("CrownBack", "sphere", (0.2, 0.44, 0.15), (-0.7, 3.3, -0.6), (2.2, 2.0, 2.2)),
    ])


def bush():
    return Obj("Bush", children=[
        part("Leaves", "sphere", (0.22, 0.45, 0.16), (0, 0.5, 0), (1.6, 1.1, 1.4)),
        part("LeavesSide", "sphere", (0.28, 0.52, 0.18), (0.6, 0.4, 0.2), (1.0, 0.8, 1.0)),
    ])


def rock(name, scale, turn):
    return Obj(name, children=[
        part("Stone", "sphere", (0.52, 0.5, 0.47), (0, scale[1] * 0.35, 0), scale, rotation=(8, turn, 12)),
        part("Chip", "sphere", (0.44, 0.43, 0.41), (scale[0] * 0.45, scale[1] * 0.15, scale[2] * 0.2),
             tuple(v * 0.45 for v in scale), rotation=(20, turn + 40, 0)),
    ])


def road_marking(name, length, width=0.15, colour=(0.95, 0.95, 0.92)):
    """A painted line lying on the road (lifted 2 cm), along +z."""
    return Obj(name, children=[part("Paint", "box", colour, (0, 0.02, 0), (width, 0.01, length), shadows=False)])


def water():
    """A pond or river 10 × 10 m: a see-through surface with a lighter rim; scale it to size."""
    return Obj("Water", children=[
        part("Surface", "plane", (0.16, 0.38, 0.55, 0.78), (0, 0.05, 0), (1, 1, 1), shadows=False),
        part("Shallows", "plane", (0.35, 0.55, 0.6, 0.45), (0, 0.04, 0), (1.08, 1, 1.08), shadows=False),
    ])


# Effects: particle emitters that read at speed. Those that burst (explosion, splash, sparks) do not
# loop: activate or Play them where it happens.
def fx(name, **fields):
    return comp("ParticleSystem", **fields)


def fx_fire():
    return Obj("FxFire", [fx("Flames", emissionRate=45, startLifetime=0.8, startSpeed=1.6, startSize=0.9,
                             startColor=[1, 0.75, 0.3], gravity=[0, 2.5, 0], spreadAngle=18, maxParticles=90,
                             colorOverLifetime=True, endColor=[0.9, 0.2, 0.05, 0], endSize=0.4, additive=True)],
               [Obj("Smoke", [fx("Smoke", emissionRate=14, startLifetime=2.5, startSpeed=1.2, startSize=1.0,
                                 startColor=[0.36, 0.35, 0.34, 0.5], gravity=[0.3, 0.8, 0], spreadAngle=20,
                                 maxParticles=60, endSize=4.0)], position=(0, 1.2, 0))],
               rotation=(-90, 0, 0))


def fx_explosion():
    return Obj("FxExplosion", [fx("Fireball", loop=False, duration=0.15, emissionRate=600, startLifetime=0.7,
                                  startSpeed=7, startSize=1.4, startColor=[1, 0.9, 0.55], gravity=[0, 1.5, 0],
                                  spreadAngle=80, maxParticles=120, colorOverLifetime=True,
                                  endColor=[0.8, 0.15, 0.02, 0], endSize=2.5, additive=True)],
               [Obj("Smoke", [fx("Smoke", loop=False, duration=0.3, emissionRate=120, startLifetime=2.2, startSpeed=3,
                                 startSize=1.6, startColor=[0.3, 0.29, 0.28, 0.6], gravity=[0, 1.2, 0], spreadAngle=70,
                                 maxParticles=60, endSize=3.5)]),
                Obj("Debris", [fx("Debris", loop=False, duration=0.1, emissionRate=400, startLifetime=1.0, startSpeed=11,
                                  startSize=0.12, startColor=[1, 0.7, 0.3], gravity=[0, -9, 0], spreadAngle=75,
                                  maxParticles=40, colorOverLifetime=True, endColor=[0.3, 0.1, 0.05, 0], endSize=0.8,
                                  additive=True, stretch=0.5)])],
               rotation=(-90, 0, 0))


def fx_water_splash():
    return Obj("FxWaterSplash", [fx("Drops", emissionRate=90, startLifetime=0.7, startSpeed=4.5, startSize=0.16,
                                    startColor=[0.85, 0.93, 1, 0.85], gravity=[0, -9, 0], spreadAngle=35,
                                    maxParticles=90, endSize=0.6, stretch=0.35)],
               [Obj("Spray", [fx("Spray", emissionRate=30, startLifetime=0.9, startSpeed=1.5, startSize=0.5,
                                 startColor=[0.9, 0.95, 1, 0.5], gravity=[0, 0.2, 0], spreadAngle=50, maxParticles=40,
                                 endSize=3.0)])],
               rotation=(-60, 180, 0))


def fx_sparks():
    return Obj("FxSparks", [fx("Sparks", loop=False, duration=0.2, emissionRate=200, startLifetime=0.45, startSpeed=7,
                               startSize=0.06, startColor=[1, 0.85, 0.4], gravity=[0, -9, 0], spreadAngle=70,
                               maxParticles=60, colorOverLifetime=True, endColor=[1, 0.3, 0.05, 0], endSize=0.6,
                               additive=True, stretch=0.6)],
               rotation=(-90, 0, 0))


def fx_dust():
    return Obj("FxDust", [fx("Dust", emissionRate=25, startLifetime=1.4, startSpeed=1.2, startSize=0.7,
                             startColor=[0.7, 0.6, 0.45, 0.6], gravity=[0, 0.4, 0], spreadAngle=40, maxParticles=50,
                             endSize=3.5)],
               rotation=(-90, 0, 0))


PROPS = {
    "building_brick": building("BuildingBrick", "facade_brick", 10, 8, 12, (0.35, 0.3, 0.28)),
    "building_plaster": building("BuildingPlaster", "facade_plaster", 12, 10, 9, (0.5, 0.45, 0.4)),
    "building_glass": building("BuildingGlass", "facade_glass", 14, 12, 30, (0.3, 0.32, 0.35)),
    "lamp_post": lamp_post(),
    "barrier": barrier(),
    "kerb": kerb(),
    "fence": fence(),
    "sign_stop": road_sign("SignStop", (0.8, 0.08, 0.06), (0.95, 0.95, 0.95)),
    "sign_direction": road_sign("SignDirection", (0.1, 0.35, 0.75), (0.95, 0.95, 0.95)),
    "sign_warning": road_sign("SignWarning", (0.95, 0.75, 0.1), (0.05, 0.05, 0.05)),
    "tree_pine": tree_pine(),
    "tree_round": tree_round(),
    "bush": bush(),
    "rock_small": rock("RockSmall", (1.0, 0.7, 0.9), 20),
    "rock_large": rock("RockLarge", (2.6, 1.8, 2.2), 70),
    "marking_centre": road_marking("MarkingCentre", 3.0),
    "marking_edge": road_marking("MarkingEdge", 10.0, 0.2),
    "marking_stop": road_marking("MarkingStop", 0.5, 8.0),
    "water": water(),
    "fx_fire": fx_fire(),
    "fx_explosion": fx_explosion(),
    "fx_water_splash": fx_water_splash(),
    "fx_sparks": fx_sparks(),
    "fx_dust": fx_dust(),
}


def showcase():
    """Every prop in two rows on grass, for looking at them and at their shadows."""
    objs = [
        Obj("Main Camera", [comp("Camera", fieldOfView=55, farClipPlane=500)], tag="MainCamera",
            position=(0, 14, -38), rotation=(14, 0, 0)),
        Obj("Environment", [comp("Environment", sunDirection=[-0.5, -1, 0.45], fogStart=160, fogEnd=420)]),
        Obj("Ground", [comp("MeshRenderer", builtin="plane", texture=sk.asset("grass"), castShadows=False)],
            scale=(14, 1, 14)),
        Obj("Road", [comp("MeshRenderer", builtin="plane", texture=sk.asset("asphalt"), castShadows=False)],
            position=(0, 0.01, -14), scale=(10, 1, 0.8)),
    ]
    row_a = ["building_brick", "building_plaster", "building_glass"]
    row_b = [k for k in PROPS if k not in row_a and not k.startswith("fx_")]
    props = []
    for i, k in enumerate(row_a):
        props.append(sk.Instance("props/" + k, PROPS[k].name, position=(-22 + 22 * i, 0, 12)))
    for i, k in enumerate(row_b):
        props.append(sk.Instance("props/" + k, PROPS[k].name, position=(-26 + 3.3 * i, 0, -8)))
    for i, k in enumerate(k for k in PROPS if k.startswith("fx_")):
        props.append(sk.Instance("props/" + k, PROPS[k].name, position=(-10 + 5 * i, 0.3, -12)))
    objs.append(Obj("Props", children=props))
    return sk.Scene(objs)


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


NIGHT = dict(timeOfDay="night", sunDirection=[0.3, -1, 0.4], sunColor=[0.25, 0.3, 0.45], ambient=[0.08, 0.1, 0.16],
             skyTop=[0.02, 0.03, 0.08], skyHorizon=[0.08, 0.1, 0.18], fogColor=[0.05, 0.06, 0.1], fogStart=40,
             fogEnd=250, cloudCover=0.3, cloudColor=[0.15, 0.17, 0.25], shadowStrength=0.4, exposure=1.4)


def night():
    """Three bikes in a row at night between two street lamps: head lights and lamps light the
    ground, brake lights glow."""
    bikes = [sk.Instance("bike_%d" % i, "Bike%d" % i, position=(0, 0, 4.0 * (i - 1)))
             .override("", "Rigidbody", isKinematic=True) for i in range(3)]
    return sk.Scene([
        Obj("Main Camera", [comp("Camera", fieldOfView=60, farClipPlane=300)], tag="MainCamera",
            position=(0, 3, -14), rotation=(10, 0, 0)),
        Obj("Environment", [comp("Environment", **NIGHT)]),
        Obj("Ground", [comp("MeshRenderer", builtin="plane", texture=sk.asset("asphalt"), castShadows=False)],
            scale=(6, 1, 6)),
        Obj("Bikes", children=bikes),
        sk.Instance("props/lamp_post", "LampLeft", position=(-4, 0, 6)),
        sk.Instance("props/lamp_post", "LampRight", position=(5, 0, -4), rotation=(0, 180, 0)),
    ])


def layers():
    """A rider's view along a road that lies on ground tiles, which lie on a red slab kilometres
    across a few centimetres below them: kerbs, road and tiles must hide the slab wherever they
    cover it, near and far (the renderer draws backdrops highest first and the slab last)."""
    grey, road, kerb, red = (0.55, 0.55, 0.53), (0.15, 0.15, 0.17), (0.9, 0.9, 0.88), (0.9, 0.05, 0.05)

    def slab(name, colour, position, scale):
        return Obj(name, [comp("MeshRenderer", builtin="box", color=list(colour), castShadows=False)],
                   position=position, scale=scale)
    tiles = [slab("Ground%d" % i, grey, (x, 0, z), (140, 0.02, 140))
             for i, (x, z) in enumerate((x, z) for z in (60, 200, 340) for x in (-140, 0, 140))]
    return sk.Scene([
        Obj("Main Camera", [comp("Camera", fieldOfView=60, farClipPlane=1000)], tag="MainCamera",
            position=(0, 2, -8), rotation=(6, 0, 0)),
        Obj("Environment", [comp("Environment", sunDirection=[-0.4, -1, 0.3], fogStart=300, fogEnd=900)]),
        slab("Slab", red, (1500, -0.05, 3000), (6900, 0.001, 6900)),
        Obj("Tiles", children=tiles),
        slab("Road", road, (0, 0, 190), (8, 0.04, 420)),
        slab("KerbLeft", kerb, (-4.2, 0, 190), (0.4, 0.1, 420)),
        slab("KerbRight", kerb, (4.2, 0, 190), (0.4, 0.1, 420)),
    ])


def outputs():
    files = {"content/templates/props/%s.json" % k: v for k, v in PROPS.items()}
    files["content/scenes/test/LookTest.json"] = look_test()
    files["content/scenes/test/Lineup.json"] = lineup()
    files["content/scenes/test/PropsShowcase.json"] = showcase()
    files["content/scenes/test/Night.json"] = night()
    files["content/scenes/test/Layers.json"] = layers()
    return files


if __name__ == "__main__":
    sys.exit(sk.main(outputs(), style=STYLE))
