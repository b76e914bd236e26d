#!/usr/bin/env python3
"""Writes the game's five motorbikes as template files and the riding test track.

    python3 tools/bikegen/bikegen.py           # write content/templates/bike_0.json .. bike_4.json,
                                               # rider.json, the shops' display models (showroom_*.json)
                                               # and content/scenes/test/TestTrack.json
    python3 tools/bikegen/bikegen.py --check   # exit 1 naming each file that differs

Every bike shares one layout (names below are what the camera, rider and roster refer to) and
differs in look, size and tuning:

  Bike                      Rigidbody, chassis BoxCollider, BikeControl, SkidMarks (PoliceLight)
    Body                    the visible body (MainBody); its pivot is the rear tyre's contact
      AxleFront/WheelFront  suspension part and spinning wheel (SphereCollider for crashes)
      AxleBack/WheelBack
      Handlebar             turns with the front steer angle; LeftGrip, RightGrip under it
      LeftPeg, RightPeg     foot rests
      Rider                 the rider template, seated; BikeAnimation grips the points above
      BrakeLight, NitroFlameL, NitroFlameR, frame parts
    EventPoint              the rider's obstacle probe, ahead of the front wheel
    Sounds/EngineIdle, EngineLow, EngineHigh, Crash, Nitro, Gear, Click, Wind
    WheelParticleTemplate   (inactive) the surface dust copied onto each wheel
    CameraViews/Chase, Cockpit, Side

Numbers the bikes are tuned with are floats in the files (1000.0), counts and switches stay
integers; everything is written to 4 decimals.
"""
import math
import os
import struct
import sys

sys.dont_write_bytecode = True  # leave no cache beside the kit
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scenekit"))
import scenekit as sk  # noqa: E402
from scenekit import Component, Instance, Obj, asset, comp, ref  # noqa: E402

# Floats to 4 decimals, short arrays and references on one line.
STYLE = sk.Style(text=sk.compact_text)

DEGREES = 57.2957795   # per radian
RADIANS = 0.0174532925  # per degree


def f32(x):
    """`x` as the nearest single-precision float: the engine keeps these numbers in floats, and the
    steering geometry and the hairpin are worked out in them, so their last written digit is the one
    single precision gives."""
    return struct.unpack("f", struct.pack("f", x))[0]


def v3(x, y, z):
    return [float(x), float(y), float(z)]


def rgb(c):
    return [float(v) for v in c]


class Bike:
    """One bike of the roster: its look, size and tuning."""

    def __init__(self, label, style, body, accent, seat, frame, wheelbase, radius, distance, mass, bikePower,
                 shiftPower, brakePower, maxSteerAngle, maxTurn, maxWheelie, speedWheelie, slipBrake, springs, dampers,
                 stiffness, shiftUpRPM, shiftDownRPM, idleRPM, gears, limitForward, limitBackward, centreY, wheelMass):
        self.label, self.style = label, style
        self.body, self.accent, self.seat, self.frame = body, accent, seat, frame
        self.wheelbase = float(wheelbase)  # metres between the axles
        self.radius = float(radius)        # tyre radius
        self.distance = float(distance)    # suspension travel
        self.mass = float(mass)
        self.bikePower, self.shiftPower, self.brakePower = float(bikePower), float(shiftPower), float(brakePower)
        self.maxSteerAngle, self.maxTurn = float(maxSteerAngle), float(maxTurn)
        self.maxWheelie, self.speedWheelie, self.slipBrake = float(maxWheelie), float(speedWheelie), float(slipBrake)
        self.springs, self.dampers, self.stiffness = float(springs), float(dampers), float(stiffness)
        self.shiftUpRPM, self.shiftDownRPM, self.idleRPM = float(shiftUpRPM), float(shiftDownRPM), float(idleRPM)
        self.gears = [float(g) for g in gears]
        self.limitForward, self.limitBackward = float(limitForward), float(limitBackward)
        self.centreY = float(centreY)      # height of the riding centre of mass above the ground
        self.wheelMass = float(wheelMass)  # per wheel; light wheels spin up and grip again quickly


# The roster, cheapest first (the money chain sells the first four, the points chain all five).
BIKES = [
    Bike("Scout", "street", (0.80, 0.10, 0.08), (0.95, 0.95, 0.95), (0.12, 0.12, 0.12), (0.25, 0.25, 0.27),
         wheelbase=1.40, radius=0.31, distance=0.36, mass=1000, bikePower=120, shiftPower=150, brakePower=8000,
         maxSteerAngle=30, maxTurn=1.5, maxWheelie=40, speedWheelie=30, slipBrake=3, springs=35000, dampers=4000,
         stiffness=2.0, shiftUpRPM=3200, shiftDownRPM=1300, idleRPM=700, gears=[-10, 9, 6, 4.5, 3, 2.5],
         limitForward=200, limitBackward=60, centreY=0.05, wheelMass=300),
    Bike("Trail", "dirt", (0.20, 0.65, 0.15), (0.95, 0.95, 0.90), (0.10, 0.10, 0.10), (0.55, 0.55, 0.58),
         wheelbase=1.46, radius=0.34, distance=0.45, mass=950, bikePower=115, shiftPower=145, brakePower=7000,
         maxSteerAngle=34, maxTurn=1.6, maxWheelie=50, speedWheelie=36, slipBrake=3, springs=32000, dampers=3800,
         stiffness=2.2, shiftUpRPM=3000, shiftDownRPM=1200, idleRPM=750, gears=[-10, 10, 7, 5, 3.6, 2.9],
         limitForward=180, limitBackward=60, centreY=0.08, wheelMass=280),
    Bike("Blade", "sport", (0.10, 0.25, 0.80), (1.00, 0.85, 0.10), (0.08, 0.08, 0.10), (0.20, 0.20, 0.22),
         wheelbase=1.42, radius=0.31, distance=0.34, mass=1050, bikePower=140, shiftPower=180, brakePower=9000,
         maxSteerAngle=28, maxTurn=1.7, maxWheelie=35, speedWheelie=28, slipBrake=3, springs=38000, dampers=4200,
         stiffness=2.5, shiftUpRPM=3400, shiftDownRPM=1400, idleRPM=800, gears=[-10, 9, 6.2, 4.6, 3.4, 2.6, 2.1],
         limitForward=230, limitBackward=60, centreY=0.04, wheelMass=300),
    Bike("Brute", "cruiser", (0.07, 0.07, 0.08), (0.80, 0.80, 0.85), (0.35, 0.18, 0.08), (0.60, 0.60, 0.65),
         wheelbase=1.60, radius=0.34, distance=0.38, mass=1300, bikePower=140, shiftPower=170, brakePower=10000,
         maxSteerAngle=26, maxTurn=1.2, maxWheelie=25, speedWheelie=20, slipBrake=3, springs=42000, dampers=5000,
         stiffness=1.8, shiftUpRPM=3000, shiftDownRPM=1200, idleRPM=650, gears=[-10, 8.5, 5.8, 4.3, 3, 2.4],
         limitForward=190, limitBackward=55, centreY=0.03, wheelMass=360),
    Bike("Patrol", "police", (0.95, 0.95, 0.97), (0.10, 0.20, 0.70), (0.10, 0.10, 0.12), (0.25, 0.25, 0.28),
         wheelbase=1.50, radius=0.32, distance=0.36, mass=1150, bikePower=135, shiftPower=165, brakePower=9000,
         maxSteerAngle=30, maxTurn=1.4, maxWheelie=35, speedWheelie=26, slipBrake=3, springs=38000, dampers=4300,
         stiffness=2.0, shiftUpRPM=3200, shiftDownRPM=1300, idleRPM=700, gears=[-10, 9, 6, 4.5, 3, 2.5],
         limitForward=210, limitBackward=60, centreY=0.05, wheelMass=320),
]

# Each bike's engine (content/sounds/engine_<kind>_idle|low|high): a twin for the street bike, a
# single for the trail bike, a four for the sport bike, a V-twin for the cruiser, a V4 for the patrol.
ENGINE_BY_STYLE = {"street": "twin", "dirt": "single", "sport": "four", "cruiser": "vtwin", "police": "v4"}

# Where the wheel colliders hang below the wheel centres (the bike's set-up lowers them so).
COLLIDER_DROP = 0.17


# ---------------------------------------------------------------- parts
def mesh_part(name, mesh, color, pos, scale, rot=None):
    return Obj(name, [comp("MeshRenderer", builtin=mesh, color=rgb(color))], position=pos, rotation=rot, scale=scale)


def empty_at(name, pos, rot=None):
    return Obj(name, position=pos, rotation=rot)


def sound(name, clip, loop, play_on_awake, volume):
    return Obj(name, [comp("AudioSource", clip=asset(clip), playOnAwake=play_on_awake, loop=loop, volume=volume)])


# How each style dresses its wheels and cycle parts.
TYRE_WIDTH = {"street": 0.14, "dirt": 0.12, "sport": 0.17, "cruiser": 0.2, "police": 0.15}
RIM_COLOUR = {"street": (0.12, 0.12, 0.13), "dirt": (0.75, 0.75, 0.78), "sport": (0.95, 0.8, 0.1),
              "cruiser": (0.85, 0.86, 0.9), "police": (0.55, 0.56, 0.6)}
CHROME = (0.85, 0.86, 0.9)
RUBBER = (0.05, 0.05, 0.05)
AMBER = (1.0, 0.55, 0.05)


def wheel(axle_name, wheel_name, b, z, wy):
    """A tyre with a profile (tread, bulging sidewall), a rim with spokes and a hub, and a brake
    disc; the dirt bike's tyres carry knobs. All of it spins with the wheel."""
    d, tw = 2 * b.radius, TYRE_WIDTH[b.style]
    rim = RIM_COLOUR[b.style]
    wire = b.style in ("dirt", "cruiser")
    # Seen from the side: the black tyre, its sidewall, a band of rim, a dark wheel face with the
    # spokes over it, the hub and the brake disc in front.
    parts = [
        mesh_part("Tyre", "cylinder", RUBBER, v3(0, 0, 0), v3(d, tw * 0.4, d), v3(0, 0, 90)),
        mesh_part("Sidewall", "cylinder", (0.09, 0.09, 0.1), v3(0, 0, 0), v3(d * 0.86, tw * 0.48, d * 0.86),
                  v3(0, 0, 90)),
        mesh_part("Rim", "cylinder", rim, v3(0, 0, 0), v3(d * 0.68, tw * 0.5, d * 0.68), v3(0, 0, 90)),
        mesh_part("WheelFace", "cylinder", (0.06, 0.06, 0.07), v3(0, 0, 0), v3(d * 0.58, tw * 0.52, d * 0.58),
                  v3(0, 0, 90)),
        mesh_part("Hub", "cylinder", CHROME, v3(0, 0, 0), v3(0.1, tw * 0.6, 0.1), v3(0, 0, 90)),
        mesh_part("Disc", "cylinder", (0.5, 0.5, 0.52), v3(-tw * 0.56, 0, 0), v3(d * 0.36, 0.006, d * 0.36),
                  v3(0, 0, 90)),
    ]
    spokes = 6 if wire else 3
    for i in range(spokes):
        parts.append(mesh_part("Spoke%d" % i, "box", CHROME if wire else rim, v3(0, 0, 0),
                               v3(tw * 1.08, d * 0.6, 0.014 if wire else 0.05),
                               v3(180.0 * i / spokes, 0, 0)))
    if b.style == "dirt":
        for i in range(10):
            a = 2 * math.pi * i / 10
            parts.append(mesh_part("Knob%d" % i, "box", RUBBER, v3(0, b.radius * math.cos(a), b.radius * math.sin(a)),
                                   v3(tw * 1.1, 0.05, 0.06), v3(-36.0 * i, 0, 0)))
    w = Obj(wheel_name, [Component("SphereCollider", {"radius": b.radius}, enabled=False)], parts)
    return Obj(axle_name, children=[w], position=v3(0, wy, z))


def flame(name, x, y, z):
    # The nitro flame: a white-blue core that leaves fast, streaks and goes orange as it dies (the
    # controller sets its rate).
    return Obj(name, [comp("ParticleSystem", emissionRate=0, startLifetime=0.22, startSpeed=6, startSize=0.2,
                           startColor=[0.55, 0.75, 1.0], gravity=v3(0, 0.8, 0), spreadAngle=7, maxParticles=80,
                           colorOverLifetime=True, endColor=[1.0, 0.45, 0.1, 0.0], endSize=2.2, additive=True,
                           stretch=0.12)],
               position=v3(x, y, z), rotation=v3(0, 180, 0))


def crash_sparks(wy, wb):
    # Sparks off the bike at every knock it takes: hot, fast, falling, streaking.
    return Obj("CrashSparks", [comp("ParticleSystem", playOnAwake=False, emissionRate=0, startLifetime=0.45,
                                    startSpeed=7, startSize=0.06, startColor=[1.0, 0.85, 0.4], gravity=v3(0, -9, 0),
                                    spreadAngle=70, maxParticles=96, colorOverLifetime=True,
                                    endColor=[1.0, 0.3, 0.05, 0.0], endSize=0.6, additive=True, stretch=0.6)],
               position=v3(0, wy * 0.4, wb * 0.5), rotation=v3(-90, 0, 0))


def exhaust(b, wy, wb):
    """Header, silencer and tip; the flame nozzles sit at the tips."""
    wb = b.wheelbase
    pipe = CHROME if b.style in ("cruiser", "police", "street") else (0.2, 0.2, 0.22)
    if b.style == "dirt":   # up and along the tail
        return [mesh_part("Header", "cylinder", (0.5, 0.45, 0.4), v3(0.16, wy + 0.12, wb * 0.4), v3(0.07, 0.22, 0.07),
                          v3(60, 0, 0)),
                mesh_part("Exhaust", "cylinder", (0.25, 0.25, 0.27), v3(0.17, wy + 0.38, wb * 0.1), v3(0.12, 0.26, 0.12),
                          v3(-75, 0, 0))], (0.17, wy + 0.44, wb * -0.1)
    if b.style == "sport":  # short and high beside the tail
        return [mesh_part("Header", "cylinder", pipe, v3(0.14, wy - 0.08, wb * 0.42), v3(0.07, 0.2, 0.07), v3(90, 0, 0)),
                mesh_part("Exhaust", "cone", (0.22, 0.22, 0.25), v3(0.2, wy + 0.12, wb * 0.12), v3(0.16, 0.42, 0.16),
                          v3(-70, 0, 0))], (0.2, wy + 0.2, wb * -0.05)
    if b.style == "cruiser":  # two long straight pipes low on the right
        return [mesh_part("Exhaust", "cylinder", pipe, v3(0.24, wy - 0.08, wb * 0.22), v3(0.09, wb * 0.3, 0.09),
                          v3(90, 0, 0)),
                mesh_part("ExhaustUpper", "cylinder", pipe, v3(0.24, wy + 0.05, wb * 0.24), v3(0.08, wb * 0.28, 0.08),
                          v3(88, 0, 0))], (0.24, wy - 0.06, wb * 0.22 - wb * 0.3)
    return [mesh_part("Header", "cylinder", pipe, v3(0.15, wy - 0.08, wb * 0.45), v3(0.06, 0.16, 0.06), v3(90, 0, 0)),
            mesh_part("Exhaust", "cylinder", pipe, v3(0.2, wy - 0.02, wb * 0.18), v3(0.13, wb * 0.18, 0.13), v3(84, 0, 0)),
            mesh_part("ExhaustTip", "cylinder", (0.15, 0.15, 0.16), v3(0.2, wy - 0.01, wb * 0.18 - wb * 0.18),
                      v3(0.1, 0.02, 0.1), v3(84, 0, 0))], (0.2, wy - 0.01, wb * 0.18 - wb * 0.2)


def common_parts(b, wy):
    wb = b.wheelbase
    grey, dark = (0.3, 0.3, 0.32), (0.14, 0.14, 0.15)
    return [
        mesh_part("Engine", "box", grey, v3(0, wy + 0.02, wb * 0.5), v3(0.30, 0.32, 0.40)),
        mesh_part("CylinderHead", "box", (0.45, 0.45, 0.47), v3(0, wy + 0.22, wb * 0.56), v3(0.34, 0.12, 0.26), v3(-15, 0, 0)),
        mesh_part("EngineCover", "cylinder", CHROME, v3(0.16, wy - 0.02, wb * 0.48), v3(0.2, 0.02, 0.2), v3(0, 0, 90)),
        mesh_part("Frame", "box", b.frame, v3(0, wy + 0.28, wb * 0.52), v3(0.10, 0.10, wb * 0.55), v3(-12, 0, 0)),
        mesh_part("SwingArm", "box", b.frame, v3(0.12, wy, wb * 0.2), v3(0.05, 0.07, wb * 0.42)),
        mesh_part("SwingArmL", "box", b.frame, v3(-0.12, wy, wb * 0.2), v3(0.05, 0.07, wb * 0.42)),
        mesh_part("Shock", "cylinder", b.accent, v3(0, wy + 0.2, wb * 0.3), v3(0.06, 0.14, 0.06), v3(-30, 0, 0)),
        mesh_part("Plate", "box", (0.92, 0.92, 0.88), v3(0, wy + 0.3, -0.2), v3(0.18, 0.1, 0.01), v3(-15, 0, 0)),
        mesh_part("IndicatorRL", "box", AMBER, v3(-0.12, wy + 0.4, -0.13), v3(0.06, 0.03, 0.03)),
        mesh_part("IndicatorRR", "box", AMBER, v3(0.12, wy + 0.4, -0.13), v3(0.06, 0.03, 0.03)),
        mesh_part("PegL", "cylinder", dark, v3(-0.24, wy + 0.02, wb * 0.4), v3(0.03, 0.06, 0.03), v3(0, 0, 90)),
        mesh_part("PegR", "cylinder", dark, v3(0.24, wy + 0.02, wb * 0.4), v3(0.03, 0.06, 0.03), v3(0, 0, 90)),
    ]


def body_parts(b, wy):
    """The frame and engine all bikes share, the exhaust, and what gives each bike its silhouette:
    a naked street bike, a tall dirt bike, a faired sport bike, a long low cruiser, a tourer."""
    wb = b.wheelbase
    parts = common_parts(b, wy)
    pipes, _ = exhaust(b, wy, wb)
    parts += pipes
    if b.style == "street":
        parts += [
            mesh_part("Tank", "sphere", b.body, v3(0, wy + 0.47, wb * 0.62), v3(0.36, 0.26, 0.5)),
            mesh_part("TankStripe", "box", b.accent, v3(0, wy + 0.6, wb * 0.62), v3(0.08, 0.01, 0.4)),
            mesh_part("Seat", "box", b.seat, v3(0, wy + 0.43, wb * 0.32), v3(0.28, 0.10, 0.55)),
            mesh_part("Tail", "box", b.body, v3(0, wy + 0.47, wb * 0.04), v3(0.22, 0.1, 0.38), v3(-12, 0, 0)),
            mesh_part("SidePanel", "box", b.accent, v3(0.12, wy + 0.32, wb * 0.28), v3(0.02, 0.12, 0.3)),
            mesh_part("SidePanelL", "box", b.accent, v3(-0.12, wy + 0.32, wb * 0.28), v3(0.02, 0.12, 0.3)),
            mesh_part("FrontFender", "box", b.body, v3(0, wy + b.radius + 0.05, wb), v3(0.16, 0.03, 0.36), v3(6, 0, 0)),
        ]
    elif b.style == "dirt":
        parts += [
            mesh_part("Tank", "sphere", b.body, v3(0, wy + 0.52, wb * 0.64), v3(0.28, 0.22, 0.4)),
            mesh_part("Shroud", "box", b.body, v3(0.15, wy + 0.46, wb * 0.7), v3(0.02, 0.2, 0.3), v3(-20, 0, 0)),
            mesh_part("ShroudL", "box", b.body, v3(-0.15, wy + 0.46, wb * 0.7), v3(0.02, 0.2, 0.3), v3(-20, 0, 0)),
            mesh_part("Seat", "box", b.seat, v3(0, wy + 0.58, wb * 0.36), v3(0.22, 0.08, 0.75)),
            mesh_part("RearFender", "box", b.accent, v3(0, wy + 0.55, wb * -0.02), v3(0.18, 0.03, 0.5), v3(-14, 0, 0)),
            mesh_part("NumberPlate", "box", b.accent, v3(0, wy + 0.62, wb * 0.88), v3(0.26, 0.22, 0.03), v3(-20, 0, 0)),
            mesh_part("Number", "box", RUBBER, v3(0, wy + 0.62, wb * 0.89), v3(0.06, 0.14, 0.035), v3(-20, 0, 0)),
            mesh_part("SideNumber", "box", b.accent, v3(0.13, wy + 0.42, wb * 0.12), v3(0.02, 0.16, 0.24), v3(-14, 0, 0)),
            mesh_part("FrontFender", "box", b.body, v3(0, wy + b.radius + 0.12, wb + 0.05), v3(0.16, 0.03, 0.5), v3(8, 0, 0)),
        ]
    elif b.style == "sport":
        parts += [
            mesh_part("Fairing", "box", b.body, v3(0, wy + 0.38, wb * 0.72), v3(0.40, 0.42, 0.62), v3(-18, 0, 0)),
            mesh_part("Nose", "sphere", b.body, v3(0, wy + 0.5, wb * 0.9), v3(0.34, 0.3, 0.34)),
            mesh_part("BellyPan", "box", b.body, v3(0, wy - 0.1, wb * 0.5), v3(0.32, 0.1, 0.5), v3(5, 0, 0)),
            mesh_part("Screen", "box", (0.35, 0.45, 0.55), v3(0, wy + 0.66, wb * 0.86), v3(0.3, 0.02, 0.24),
                      v3(-50, 0, 0)),
            mesh_part("Tank", "sphere", b.body, v3(0, wy + 0.5, wb * 0.58), v3(0.34, 0.22, 0.4)),
            mesh_part("Seat", "box", b.seat, v3(0, wy + 0.47, wb * 0.3), v3(0.26, 0.08, 0.42), v3(-6, 0, 0)),
            mesh_part("Tail", "box", b.body, v3(0, wy + 0.54, wb * 0.06), v3(0.22, 0.14, 0.42), v3(-12, 0, 0)),
            mesh_part("TailTip", "cone", b.body, v3(0, wy + 0.58, wb * -0.12), v3(0.2, 0.16, 0.12), v3(-100, 0, 0)),
            mesh_part("Stripe", "box", b.accent, v3(0.205, wy + 0.38, wb * 0.7), v3(0.01, 0.1, 0.55), v3(-18, 0, 0)),
            mesh_part("StripeL", "box", b.accent, v3(-0.205, wy + 0.38, wb * 0.7), v3(0.01, 0.1, 0.55), v3(-18, 0, 0)),
            mesh_part("HeadlightL", "box", (1.0, 0.97, 0.85), v3(-0.08, wy + 0.47, wb * 0.97), v3(0.09, 0.05, 0.03),
                      v3(-20, 0, 0)),
            mesh_part("HeadlightR", "box", (1.0, 0.97, 0.85), v3(0.08, wy + 0.47, wb * 0.97), v3(0.09, 0.05, 0.03),
                      v3(-20, 0, 0)),
            mesh_part("FrontFender", "box", b.accent, v3(0, wy + b.radius + 0.04, wb), v3(0.16, 0.03, 0.3), v3(6, 0, 0)),
        ]
    elif b.style == "cruiser":
        parts += [
            mesh_part("Tank", "sphere", b.body, v3(0, wy + 0.42, wb * 0.62), v3(0.38, 0.26, 0.62)),
            mesh_part("TankBadge", "box", b.accent, v3(0, wy + 0.45, wb * 0.62), v3(0.39, 0.06, 0.12)),
            mesh_part("Seat", "box", b.seat, v3(0, wy + 0.32, wb * 0.34), v3(0.38, 0.1, 0.5)),
            mesh_part("Backrest", "box", b.seat, v3(0, wy + 0.52, wb * 0.12), v3(0.3, 0.3, 0.06), v3(-10, 0, 0)),
            mesh_part("SissyBar", "box", CHROME, v3(0, wy + 0.5, wb * 0.1), v3(0.34, 0.4, 0.025), v3(-10, 0, 0)),
            mesh_part("Saddlebag", "box", b.seat, v3(0.26, wy + 0.15, wb * 0.1), v3(0.14, 0.28, 0.42)),
            mesh_part("SaddlebagL", "box", b.seat, v3(-0.26, wy + 0.15, wb * 0.1), v3(0.14, 0.28, 0.42)),
            mesh_part("Chrome", "cylinder", b.accent, v3(0, wy + 0.05, wb * 0.55), v3(0.34, 0.08, 0.34), v3(0, 0, 90)),
            mesh_part("VTwinFront", "cylinder", CHROME, v3(0, wy + 0.22, wb * 0.62), v3(0.16, 0.14, 0.16), v3(30, 0, 0)),
            mesh_part("VTwinRear", "cylinder", CHROME, v3(0, wy + 0.22, wb * 0.44), v3(0.16, 0.14, 0.16), v3(-30, 0, 0)),
            mesh_part("RearFender", "box", b.body, v3(0, wy + b.radius + 0.05, wb * 0.02), v3(0.24, 0.05, 0.62),
                      v3(-8, 0, 0)),
            mesh_part("FrontFender", "box", b.body, v3(0, wy + b.radius + 0.04, wb), v3(0.22, 0.06, 0.5)),
            mesh_part("ForwardPegL", "cylinder", CHROME, v3(-0.3, wy + 0.05, wb * 0.66), v3(0.03, 0.07, 0.03),
                      v3(0, 0, 90)),
            mesh_part("ForwardPegR", "cylinder", CHROME, v3(0.3, wy + 0.05, wb * 0.66), v3(0.03, 0.07, 0.03), v3(0, 0, 90)),
        ]
    elif b.style == "police":
        parts += [
            mesh_part("Fairing", "box", b.body, v3(0, wy + 0.42, wb * 0.74), v3(0.46, 0.46, 0.5), v3(-15, 0, 0)),
            mesh_part("Screen", "box", (0.4, 0.5, 0.6), v3(0, wy + 0.78, wb * 0.84), v3(0.38, 0.02, 0.34),
                      v3(-62, 0, 0)),
            mesh_part("Tank", "sphere", b.body, v3(0, wy + 0.46, wb * 0.58), v3(0.36, 0.24, 0.42)),
            mesh_part("Seat", "box", b.seat, v3(0, wy + 0.43, wb * 0.34), v3(0.32, 0.1, 0.5)),
            mesh_part("Panier", "box", b.body, v3(0.28, wy + 0.3, wb * 0.08), v3(0.16, 0.3, 0.45)),
            mesh_part("PanierL", "box", b.body, v3(-0.28, wy + 0.3, wb * 0.08), v3(0.16, 0.3, 0.45)),
            mesh_part("PanierStripe", "box", b.accent, v3(0.365, wy + 0.3, wb * 0.08), v3(0.01, 0.08, 0.45)),
            mesh_part("PanierStripeL", "box", b.accent, v3(-0.365, wy + 0.3, wb * 0.08), v3(0.01, 0.08, 0.45)),
            mesh_part("TopBox", "box", b.body, v3(0, wy + 0.6, wb * -0.05), v3(0.36, 0.26, 0.34)),
            mesh_part("Stripe", "box", b.accent, v3(0.235, wy + 0.36, wb * 0.72), v3(0.01, 0.12, 0.5), v3(-15, 0, 0)),
            mesh_part("StripeL", "box", b.accent, v3(-0.235, wy + 0.36, wb * 0.72), v3(0.01, 0.12, 0.5), v3(-15, 0, 0)),
            mesh_part("CrashBar", "cylinder", CHROME, v3(0, wy + 0.12, wb * 0.7), v3(0.04, 0.3, 0.04), v3(0, 0, 90)),
            mesh_part("FrontFender", "box", b.body, v3(0, wy + b.radius + 0.05, wb), v3(0.18, 0.04, 0.4), v3(6, 0, 0)),
        ]
    return parts


def handlebar(b, wy):
    wb = b.wheelbase
    bar_y = f32(wy + f32(0.72 if b.style == "dirt" else (0.5 if b.style == "sport" else 0.62)))
    bar_z = f32(f32(wb) * f32(0.84))
    half_width = 0.4 if b.style == "cruiser" else (0.26 if b.style == "sport" else 0.33)
    # The fork runs from the bars down to the front axle.
    dy, dz = f32(wy - bar_y), f32(f32(wb) - bar_z)
    length = f32(math.sqrt(f32(f32(dy * dy) + f32(dz * dz))))
    # Tilted back from the vertical: a positive turn about x would lean the top forward.
    rake = f32(-f32(math.atan2(dz, -dy)) * f32(DEGREES))
    fork = (0.2, 0.2, 0.22) if b.style == "sport" else (0.7, 0.7, 0.72)
    lower = (0.85, 0.7, 0.2) if b.style == "dirt" else (0.25, 0.25, 0.27)
    parts = [
        mesh_part("Bar", "cylinder", (0.15, 0.15, 0.15), v3(0, 0, 0), v3(0.04, half_width, 0.04), v3(0, 0, 90)),
        mesh_part("ForkL", "cylinder", fork, v3(-0.09, dy / 2, dz / 2), v3(0.05, length / 2, 0.05), v3(rake, 0, 0)),
        mesh_part("ForkR", "cylinder", fork, v3(0.09, dy / 2, dz / 2), v3(0.05, length / 2, 0.05), v3(rake, 0, 0)),
        # The sliders: the thicker lower half of each fork leg, down to the axle.
        mesh_part("SliderL", "cylinder", lower, v3(-0.09, dy * 0.78, dz * 0.78), v3(0.075, length * 0.2, 0.075),
                  v3(rake, 0, 0)),
        mesh_part("SliderR", "cylinder", lower, v3(0.09, dy * 0.78, dz * 0.78), v3(0.075, length * 0.2, 0.075),
                  v3(rake, 0, 0)),
        mesh_part("Clamp", "box", (0.3, 0.3, 0.32), v3(0, -0.04, 0.01), v3(0.26, 0.04, 0.1)),
        mesh_part("GripL", "cylinder", RUBBER, v3(-half_width + 0.05, 0, 0), v3(0.05, 0.06, 0.05), v3(0, 0, 90)),
        mesh_part("GripR", "cylinder", RUBBER, v3(half_width - 0.05, 0, 0), v3(0.05, 0.06, 0.05), v3(0, 0, 90)),
        mesh_part("Clocks", "box", (0.1, 0.1, 0.11), v3(0, 0.05, 0.02), v3(0.16, 0.06, 0.08), v3(-30, 0, 0)),
        empty_at("LeftGrip", v3(-half_width, 0, 0)),
        empty_at("RightGrip", v3(half_width, 0, 0)),
    ]
    if b.style not in ("sport", "police"):
        # A round lamp in a shell of its own (the faired bikes have theirs in the fairing).
        parts += [
            mesh_part("LampShell", "sphere", CHROME if b.style == "cruiser" else b.frame, v3(0, -0.12, 0.12),
                      v3(0.2, 0.2, 0.16)),
            mesh_part("Headlight", "cylinder", (1.0, 0.95, 0.75), v3(0, -0.12, 0.19), v3(0.16, 0.015, 0.16),
                      v3(90, 0, 0)),
            mesh_part("IndicatorFL", "box", AMBER, v3(-0.16, -0.1, 0.12), v3(0.06, 0.03, 0.03)),
            mesh_part("IndicatorFR", "box", AMBER, v3(0.16, -0.1, 0.12), v3(0.06, 0.03, 0.03)),
        ]
    else:
        parts.append(mesh_part("Headlight", "box", (1.0, 0.95, 0.75), v3(0, -0.18, 0.2), v3(0.18, 0.06, 0.02)))
    if b.style == "dirt":
        parts += [mesh_part("GuardL", "box", b.accent, v3(-half_width + 0.04, 0.01, 0.06), v3(0.08, 0.05, 0.12)),
                  mesh_part("GuardR", "box", b.accent, v3(half_width - 0.04, 0.01, 0.06), v3(0.08, 0.05, 0.12))]
    else:
        # Mirrors on stalks, out past the grips.
        for side, x in (("L", -1), ("R", 1)):
            parts += [mesh_part("MirrorStalk" + side, "cylinder", (0.15, 0.15, 0.16), v3(x * (half_width - 0.08), 0.1, 0.0),
                                v3(0.015, 0.1, 0.015), v3(0, 0, -x * 25)),
                      mesh_part("Mirror" + side, "box", (0.1, 0.1, 0.11), v3(x * (half_width - 0.01), 0.2, 0.0),
                                v3(0.12, 0.07, 0.025))]
    # The head light lights the road ahead after dark.
    beam = Obj("HeadlightBeam", [comp("Light", type="spot", color=[1, 0.93, 0.78], intensity=2.2, range=22,
                                      nightOnly=True)], position=v3(0, -0.12, 0.25), rotation=v3(10, 0, 0))
    parts.append(beam)
    return Obj("Handlebar", children=parts, position=v3(0, bar_y, bar_z))


def police_bar(wy, wb):
    def lamp(name, x, y, z, c):
        o = mesh_part(name, "box", c, v3(x, y, z), v3(0.12, 0.07, 0.07))
        return o.add_component(comp("Light", type="point", color=rgb(c), intensity=0, range=6))
    red, blue = (1, 0.08, 0.05), (0.1, 0.25, 1)
    return Obj("LightBar", children=[
        lamp("RedLamp", -0.1, 0, 0, red), lamp("BlueLamp", 0.1, 0, 0, blue),
        lamp("RedLampFront", -0.14, -0.28, wb * 0.88, red), lamp("BlueLampFront", 0.14, -0.28, wb * 0.88, blue),
        sound("Siren", "police_horn_loop", True, False, 0.8),
    ], position=v3(0, wy + 0.72, wb * 0.02))


def hit_ground(tag, dust, skid, roll, c):
    return {"tag": tag, "grounded": dust, "brakeSound": asset(skid), "groundSound": asset(roll),
            "brakeColor": rgb(c) + [0.8]}


def sound_ref(name):
    return ref("Sounds/" + name, "AudioSource")


def make_bike(b, index):
    wb = b.wheelbase
    # Wheel centres sit so that the suspension rests at half travel with the tyres on the ground;
    # the root's origin is the ground under the middle of the wheelbase, so a bike placed on the
    # ground stands on its wheels. The visible body's pivot is the rear tyre's contact patch, which
    # is where a wheelie turns about.
    wy = f32(f32(f32(COLLIDER_DROP) + f32(0.5 * f32(b.distance))) + f32(b.radius))
    half = wb / 2

    body = Obj("Body", position=v3(0, 0, -half))
    body.add(wheel("AxleFront", "WheelFront", b, wb, wy), wheel("AxleBack", "WheelBack", b, 0, wy))
    body.add(*body_parts(b, wy))
    body.add(handlebar(b, wy))
    peg_y, peg_z = wy + 0.02, wb * 0.4
    body.add(empty_at("LeftPeg", v3(-0.22, peg_y, peg_z)), empty_at("RightPeg", v3(0.22, peg_y, peg_z)))
    brake_light = mesh_part("BrakeLight", "box", (0.6, 0.02, 0.02), v3(0, wy + 0.42, -0.12), v3(0.14, 0.06, 0.03))
    brake_light.add_component(comp("Light", type="point", color=[1, 0.05, 0.03], intensity=0, range=1.2))
    body.add(brake_light)
    _, tip = exhaust(b, wy, wb)
    # Both flames leave from the silencer's tip (the left one on the other side where there are pipes
    # on both).
    left_x = -tip[0] if b.style in ("street", "police") else tip[0] - 0.05
    body.add(flame("NitroFlameL", left_x, tip[1], tip[2]), flame("NitroFlameR", tip[0], tip[1], tip[2]))
    body.add(crash_sparks(wy, wb))
    if b.style == "police":
        body.add(police_bar(wy, wb))

    # The rider, seated; the rider template's own paths stay its own, ours reach the bike's parts.
    seat_y = wy + (0.36 if b.style == "cruiser" else (0.62 if b.style == "dirt" else 0.5))
    rider = Instance("rider", "Rider", position=v3(0, seat_y, wb * 0.36))
    rider.override("", "BikeAnimation", myBike=ref(""), eventPoint=ref("EventPoint"), IKPoints={
        "rightHand": ref("Body/Handlebar/RightGrip"), "leftHand": ref("Body/Handlebar/LeftGrip"),
        "rightFoot": ref("Body/RightPeg"), "leftFoot": ref("Body/LeftPeg")})
    body.add(rider)

    engine = "engine_" + ENGINE_BY_STYLE[b.style]
    sounds = Obj("Sounds", children=[
        sound("EngineIdle", engine + "_idle", True, True, 0.1),
        sound("EngineLow", engine + "_low", True, True, 0.1),
        sound("EngineHigh", engine + "_high", True, True, 0.0),
        sound("Crash", "crash", False, False, 1.0),
        sound("Nitro", "nitro_loop", True, False, 0.0),
        sound("Gear", "gear_change", False, False, 0.8),
        sound("Click", "button_click", False, False, 1.0),
        sound("Wind", "wind_loop", True, True, 0.0),
    ])

    # The surface's dust or spray behind each wheel (the controller sets its colour per surface): it
    # billows out to three times its size as it thins.
    dust = Obj("WheelParticleTemplate", [comp("ParticleSystem", emissionRate=40, emissionEnabled=False, startLifetime=0.9,
                                              startSpeed=1.6, startSize=0.45, gravity=v3(0, 0.6, 0), spreadAngle=45,
                                              maxParticles=120, endSize=3.0)],
               active=False, rotation=v3(-60, 180, 0))

    views = Obj("CameraViews", children=[
        empty_at("Chase", v3(0, 2.4, -5.5), v3(14, 0, 0)),
        empty_at("Cockpit", v3(0, wy + 1.05, wb * 0.05 - half), v3(8, 0, 0)),
        empty_at("Side", v3(3.6, 1.3, 0.2), v3(6, -90, 0)),
    ])

    setting = {
        "hitGround": [hit_ground("street", False, "skid_street", "dust_street", (0.8, 0.8, 0.8)),
                      hit_ground("dirt", True, "skid_dirt", "dust_dirt", (0.45, 0.33, 0.2)),
                      hit_ground("sand", True, "skid_sand", "dust_sand", (0.86, 0.76, 0.52)),
                      hit_ground("grass", True, "skid_grass", "dust_grass", (0.32, 0.45, 0.2))],
        "bikerMan": ref("Body/Rider"),
        "cameraSwitchView": [ref("CameraViews/Chase"), ref("CameraViews/Cockpit"), ref("CameraViews/Side")],
        "MainBody": ref("Body"),
        "bikeSteer": ref("Body/Handlebar"),
        "maxWheelie": b.maxWheelie, "speedWheelie": b.speedWheelie, "slipBrake": b.slipBrake,
        "springs": b.springs, "dampers": b.dampers,
        "bikePower": b.bikePower, "shiftPower": b.shiftPower, "brakePower": b.brakePower,
        "shiftCentre": v3(0, b.centreY, 0),
        "maxSteerAngle": b.maxSteerAngle, "maxTurn": b.maxTurn,
        "shiftDownRPM": b.shiftDownRPM, "shiftUpRPM": b.shiftUpRPM, "idleRPM": b.idleRPM,
        "stiffness": b.stiffness,
        "automaticGear": True,
        "gears": b.gears,
        "LimitBackwardSpeed": b.limitBackward, "LimitForwardSpeed": b.limitForward,
    }
    control = comp(
        "BikeControl",
        controlMode="touch",
        bikeWheels={"wheels": {"wheelFront": ref("Body/AxleFront/WheelFront"), "wheelBack": ref("Body/AxleBack/WheelBack"),
                               "AxleFront": ref("Body/AxleFront"), "AxleBack": ref("Body/AxleBack")},
                    "setting": {"Radius": b.radius, "Weight": b.wheelMass, "Distance": b.distance}},
        bikeLights={"brakeLights": [ref("Body/BrakeLight", "Light")]},
        bikeSounds={"IdleEngine": sound_ref("EngineIdle"), "LowEngine": sound_ref("EngineLow"),
                    "HighEngine": sound_ref("EngineHigh"), "lowCrash": sound_ref("Crash"), "nitro": sound_ref("Nitro"),
                    "switchGear": sound_ref("Gear"), "btnClickSound": sound_ref("Click"), "wind": sound_ref("Wind")},
        bikeParticles={"brakeParticlePrefab": ref("WheelParticleTemplate"),
                       "shiftParticle1": ref("Body/NitroFlameL", "ParticleSystem"),
                       "shiftParticle2": ref("Body/NitroFlameR", "ParticleSystem"),
                       "crashSparks": ref("Body/CrashSparks", "ParticleSystem")},
        bikeSetting=setting)

    comps = [
        comp("Rigidbody", mass=b.mass, drag=0.02, angularDrag=0.05),
        # The chassis reaches below the wheel colliders' ray origins, so a landing that bottoms out the
        # suspension rests on the chassis with the rays still above the ground, never below it.
        comp("BoxCollider", center=v3(0, wy + 0.05, 0.02), size=v3(0.42, 0.6, wb * 0.9)),
        control,
        comp("SkidMarks", width=0.2 if b.style == "cruiser" else 0.16, color=[0.04, 0.04, 0.04, 0.62]),
        # Where the preset has no shadow map: a patch the length of the bike under it.
        comp("BlobShadow", radius=0.42, length=wb + 0.9, groundOffset=0.0),
    ]
    if b.style == "police":
        comps.append(comp("PoliceLight",
                          redLights=[ref("Body/LightBar/RedLamp", "Light"), ref("Body/LightBar/RedLampFront", "Light")],
                          blueLights=[ref("Body/LightBar/BlueLamp", "Light"), ref("Body/LightBar/BlueLampFront", "Light")],
                          siren=ref("Body/LightBar/Siren", "AudioSource")))

    probe = empty_at("EventPoint", v3(0, 0.5, half + b.radius + 0.05))
    return Obj("Bike%d" % index, comps, [body, probe, sounds, dust, views], tag="Player")


# ---------------------------------------------------------------- the rider
#
# Five rag-doll bodies carry the physics (their colliders, masses and places are what the riding and
# crash tests rely on): Torso (with the Head), LeftArm, RightArm, LeftLeg, RightLeg. The pieces a
# player sees hang under them: each body holds a frame that undoes its scale, so the pieces under it
# are measured in metres and turned freely; they follow the body when it leans or flies. The suit
# and helmet pieces wear the "rider_suit_0" and "rider_helmet_0" materials, which the level points at
# the chosen rider's skin.

SUIT, HELMET = asset("rider_suit_0"), asset("rider_helmet_0")
LEATHER, VISOR, SOLE = (0.1, 0.1, 0.11), (0.05, 0.07, 0.1), (0.03, 0.03, 0.03)


def skinned(name, mesh, material, pos, scale, rot=None):
    return Obj(name, [comp("MeshRenderer", builtin=mesh, color=[1, 1, 1], material=material)], position=pos,
               rotation=rot, scale=scale)


def unscaled(scale, children):
    """A frame that undoes its body's scale: the pieces under it are placed in metres."""
    return Obj("Pieces", children=children, scale=v3(*(round(1.0 / s, 6) for s in scale)))


def rag_body(name, mass, pos, rot, scale, pieces, children=()):
    body = Obj(name, [comp("Rigidbody", mass=mass, isKinematic=True),
                      comp("CapsuleCollider", radius=0.5, height=2, direction=1)],
               [unscaled(scale, pieces), *children], position=pos, rotation=rot, scale=scale)
    return body


def slope(dy, dz):
    """The turn about x that lays a shape's up axis along (0, dy, dz)."""
    return math.atan2(dz, dy) * DEGREES


def arm(side, standing=False):
    """Shoulder at the body's top, hand at the grip below and ahead: upper arm, elbow, forearm,
    cuff and glove, the elbow bent a little out. Standing, the arm hangs at the side."""
    x = -1 if side == "Left" else 1
    out = 0.025 * x
    place, turn = (v3(0.26 * x, 0.27, -0.04), v3(-3, 0, 9 * x)) if standing else (v3(0.265 * x, 0.37, 0.385), v3(-49, 0, 10 * x))
    return rag_body(side + "Arm", 4, place, turn, (0.1, 0.385, 0.1), [
        skinned("UpperArm", "capsule", SUIT, v3(out * 0.5, 0.19, 0), v3(0.11, 0.2, 0.11)),
        skinned("Elbow", "sphere", HELMET, v3(out, 0.0, -0.01), v3(0.1, 0.1, 0.1)),
        skinned("Forearm", "capsule", SUIT, v3(out * 0.5, -0.17, 0), v3(0.095, 0.18, 0.095)),
        mesh_part("Cuff", "cylinder", LEATHER, v3(0, -0.3, 0), v3(0.1, 0.035, 0.1)),
        mesh_part("Glove", "sphere", LEATHER, v3(0, -0.37, 0.01), v3(0.09, 0.12, 0.075)),
    ])


def leg(side, standing=False):
    """Hip at the seat, foot on the peg below: the thigh runs forward to the knee against the tank,
    the shin back down to the boot. Standing (the shops' rider), the knee is straight."""
    x = -1 if side == "Left" else 1
    knee, hip, foot = ((0.0, 0.02) if standing else (0.0, 0.22)), (0.25, 0.0), (-0.25, 0.0)   # (y, z) in the leg's frame
    thigh_mid = ((hip[0] + knee[0]) / 2, (hip[1] + knee[1]) / 2)
    shin_mid = ((foot[0] + knee[0]) / 2, (foot[1] + knee[1]) / 2)
    thigh_len = math.hypot(hip[0] - knee[0], hip[1] - knee[1])
    shin_len = math.hypot(foot[0] - knee[0], foot[1] - knee[1])
    place, turn = (v3(0.11 * x, -0.24, 0.0), v3(0, 0, 2 * x)) if standing else (v3(0.18 * x, -0.24, 0.05), v3(-4, 0, 4 * x))
    return rag_body(side + "Leg", 10, place, turn, (0.14, 0.25, 0.14), [
        skinned("Thigh", "capsule", SUIT, v3(0.01 * x, thigh_mid[0], thigh_mid[1]), v3(0.15, thigh_len / 2, 0.15),
                v3(slope(hip[0] - knee[0], hip[1] - knee[1]), 0, 0)),
        skinned("Knee", "sphere", HELMET, v3(0.02 * x, knee[0], knee[1] + 0.02), v3(0.12, 0.12, 0.11)),
        skinned("Shin", "capsule", SUIT, v3(0.01 * x, shin_mid[0], shin_mid[1]), v3(0.12, shin_len / 2, 0.12),
                v3(slope(knee[0] - foot[0], knee[1] - foot[1]), 0, 0)),
        mesh_part("BootShaft", "cylinder", LEATHER, v3(0, -0.2, 0.02), v3(0.12, 0.07, 0.12)),
        mesh_part("Boot", "box", LEATHER, v3(0, -0.27, 0.06), v3(0.1, 0.09, 0.25)),
        mesh_part("Sole", "box", SOLE, v3(0, -0.315, 0.06), v3(0.11, 0.02, 0.26)),
    ])


def make_rider(standing=False):
    torso_scale, head_scale = (0.36, 0.36, 0.3), (0.75, 0.75, 0.9)
    head_world = tuple(t * h for t, h in zip(torso_scale, head_scale))
    head = Obj("Head", [comp("MeshRenderer", builtin="sphere", color=[1, 1, 1], material=HELMET)], [
        Obj("Pieces", children=[
            mesh_part("Visor", "sphere", VISOR, v3(0, 0.01, 0.075), v3(0.2, 0.11, 0.14)),
            skinned("ChinBar", "box", HELMET, v3(0, -0.085, 0.085), v3(0.17, 0.06, 0.08), v3(-20, 0, 0)),
            mesh_part("Crest", "box", (0.95, 0.95, 0.95), v3(0, 0.128, -0.01), v3(0.03, 0.02, 0.24)),
        ], scale=v3(*(round(1.0 / s, 6) for s in head_world))),
    ], position=v3(0, 1.45, 0.15), scale=v3(*head_scale))
    torso = Obj("Torso", [comp("MeshRenderer", builtin="capsule", color=[1, 1, 1], material=SUIT),
                          comp("Rigidbody", mass=40, isKinematic=True),
                          comp("CapsuleCollider", radius=0.5, height=2, direction=1)], [
        head,
        unscaled(torso_scale, [
            mesh_part("Collar", "cylinder", LEATHER, v3(0, 0.33, 0.01), v3(0.2, 0.03, 0.18)),
            skinned("BackHump", "sphere", HELMET, v3(0, 0.16, -0.11), v3(0.24, 0.36, 0.1)),
            skinned("Shoulders", "capsule", SUIT, v3(0, 0.24, 0), v3(0.16, 0.25, 0.16), v3(0, 0, 90)),
            mesh_part("Belt", "cylinder", LEATHER, v3(0, -0.24, 0), v3(0.35, 0.04, 0.29)),
        ]),
    ], position=v3(0, 0.38, -0.05), rotation=v3(2 if standing else 28, 0, 0), scale=v3(*torso_scale))
    comps = [
        comp("Animator", leanBone=ref("Torso"), leanParameter="right", leanDegrees=18),
        comp("AudioSource", clip=asset("crash"), playOnAwake=False, loop=False, volume=1),
        comp("BikeAnimation", player=ref(""), crashSound=ref("", "AudioSource"), RestTime=5, ikActive=True),
    ]
    return Obj("Rider", comps, [torso, arm("Left", standing), arm("Right", standing), leg("Left", standing),
                                leg("Right", standing)])


# ---------------------------------------------------------------- the shops' display models
#
# The shops and menus turn the bikes and the rider on their turntables: the same shapes as the
# templates ride with, and nothing else (no bodies, colliders, controls, sounds, lights or
# particles), so a display model never falls, rides or makes a sound. The rider stands, feet on the
# turntable; the shops dress him in each skin by the pieces that wear "rider_suit_0" and
# "rider_helmet_0".

def showroom(o):
    """The visible part of `o`: its mesh renderers, under the same names and places."""
    if isinstance(o, Instance) or not o.active:
        return None  # the bike's seated rider (a shop shows its own) and the parts that start hidden
    kids = [k for k in (showroom(c) for c in o.children) if k is not None]
    meshes = [c for c in o.components if isinstance(c, Component) and c.type == "MeshRenderer"]
    if not meshes and not kids:
        return None
    return Obj(o.name, meshes, kids, position=o.position, rotation=o.rotation, scale=o.scale)


# Standing, the rider's feet are this far below the rider's origin (the seat).
STANDING_HEIGHT = 0.575


def showroom_rider():
    rider = showroom(make_rider(standing=True))
    return Obj("Rider", children=[Obj("Figure", children=rider.children, position=v3(0, STANDING_HEIGHT, 0))])


# ---------------------------------------------------------------- the riding test track
#
# A long straight north from the start line, a right-hand hairpin onto a return straight, a paved
# apron west of the start for turning circles with a ramp, two props ("Props", "OilDrum") and a
# wall, and dirt, sand and a ford (a "WaterSound" volume) east of the straight. Every ground piece
# is a 10 x 10 plane scaled to size (a flat mesh, so wheel rays meet it exactly) tagged with its
# surface kind. All five bikes wait on the start line; Bike0 has the controls and the camera.

def surface(name, tag, texture, x, y, z, sx, sz, yaw=0.0):
    return Obj(name, [
        comp("MeshCollider", vertices=[v3(-5, 0, -5), v3(-5, 0, 5), v3(5, 0, 5), v3(5, 0, -5)],
             triangles=[0, 1, 2, 0, 2, 3]),
        comp("MeshRenderer", builtin="plane", texture=asset(texture), castShadows=False),
    ], tag=tag, position=v3(x, y, z), rotation=v3(0, yaw, 0) if yaw != 0 else None, scale=v3(sx / 10, 1, sz / 10))


def solid_box(name, tag, x, y, z, sx, sy, sz, mesh, color, rot=None):
    # These entries were written with the tag after the position.
    return Obj(name, [comp("BoxCollider"), comp("MeshRenderer", builtin=mesh, color=rgb(color))], tag=tag,
               position=v3(x, y, z), rotation=rot, scale=v3(sx, sy, sz),
               key_order=("name", "position", "tag", "rotation", "scale", "components"))


def make_track():
    objs = [Obj("Environment", [comp("Environment", sunDirection=v3(-0.4, -1, 0.35), fogStart=120, fogEnd=700)])]
    # Grass all round, below the paved and loose surfaces.
    pieces = [surface("Grass", "grass", "grass", 0, -0.05, 700, 900, 1700)]
    # The straight, in 100 m pieces so the asphalt keeps its grain.
    pieces += [surface("Straight%d" % i, "street", "asphalt", 0, 0, -50 + 100.0 * i + 50, 30, 100) for i in range(16)]
    # The hairpin: 12 pieces round a 60 m radius from the straight's end to the return straight.
    cx, cz, r = 70.0, 1550.0, 70.0
    for i in range(12):
        angle = 180.0 - 15.0 * (i + 0.5)
        theta = f32(angle * f32(RADIANS))
        x, z = f32(cx + f32(r * f32(math.cos(theta)))), f32(cz + f32(r * f32(math.sin(theta))))
        pieces.append(surface("Bend%d" % i, "street", "asphalt", x, 0.002, z, 30, 20, 180.0 - angle))
    pieces += [surface("Return%d" % i, "street", "asphalt", 140, 0, 1500 - 100.0 * i - 50, 30, 100) for i in range(12)]
    # The apron for turning circles, ramp and props.
    pieces.append(surface("Apron", "street", "asphalt", -130, 0, 150, 200, 400))
    # Loose ground east of the straight.
    pieces += [surface("Dirt", "dirt", "dirt", 60, 0.01, 75, 90, 150),
               surface("Sand", "sand", "sand", 60, 0.01, 225, 90, 150),
               surface("FordBed", "dirt", "dirt", 60, 0.01, 340, 90, 80)]
    objs.append(Obj("Track", children=pieces))

    # The ford: shallow water over the dirt; riding in it is what the level rules call "WaterSound".
    objs.append(Obj("WaterSound", [comp("BoxCollider", isTrigger=True)], position=v3(60, 0.5, 340), scale=v3(90, 1, 80)))
    objs.append(Obj("Water", [comp("MeshRenderer", builtin="plane", color=[0.2, 0.45, 0.8, 0.7], castShadows=False)],
                    position=v3(60, 0.12, 340), scale=v3(9, 1, 8)))

    # A ramp on the apron: a 12 degree wedge, 8 m long, 1.7 m high at its lip.
    length, lip = 8.0, 1.7
    slope = math.atan2(lip, length) * DEGREES
    deck = math.sqrt(length * length + lip * lip)
    objs.append(Obj("Ramp", [comp(
        "MeshCollider",
        vertices=[v3(-3, 0, 0), v3(3, 0, 0), v3(3, lip, length), v3(-3, lip, length), v3(-3, 0, length), v3(3, 0, length)],
        triangles=[0, 3, 2, 0, 2, 1, 3, 4, 5, 3, 5, 2, 0, 4, 3, 1, 2, 5])], [
        mesh_part("Deck", "box", (0.55, 0.45, 0.3), v3(0, lip / 2 - 0.05, length / 2), v3(6, 0.1, deck), v3(-slope, 0, 0)),
        mesh_part("Back", "box", (0.4, 0.32, 0.2), v3(0, lip / 2, length - 0.05), v3(6, lip, 0.1)),
    ], tag="street", position=v3(-130, 0, 200)))
    # Props in the riding lanes of the apron, and a wall across its far end.
    objs.append(solid_box("Crate", "Props", -70, 0.6, 120, 1.2, 1.2, 1.2, "box", (0.6, 0.42, 0.2)))
    objs.append(solid_box("Drum", "OilDrum", -100, 0.5, 120, 0.8, 1.0, 0.8, "cylinder", (0.75, 0.1, 0.08)))
    objs.append(solid_box("Wall", None, -130, 2, 345, 200, 4, 1, "box", (0.6, 0.6, 0.62)))
    # Cones marking the turning circle on the apron.
    for i in range(8):
        a = i * 0.785398
        objs.append(Obj("Cone%d" % i, [comp("MeshRenderer", builtin="cone", color=[1, 0.45, 0])],
                        position=v3(-160 + 30 * math.cos(a), 0.35, 60 + 30 * math.sin(a)), scale=v3(0.4, 0.7, 0.4)))

    # The bikes on the start line, and the camera rig with the dashboard and on-screen controls.
    bikes = []
    for i in range(len(BIKES)):
        bike = Instance("bike_%d" % i, "Bike%d" % i, position=v3(-12.0 + 6.0 * i, 0, 0))
        bike.override("", "BikeControl", noseButton=ref("BikeRig/Dashboard/Nitro", "Button"))
        if i == 0:
            bike.override("", "BikeControl", activeControl=True)
        bikes.append(bike)
    objs.append(Obj("Bikes", children=bikes))
    objs.append(Instance("dashboard", "BikeRig").override("Main Camera", "BikeCamera", target=ref("Bikes/Bike0")))
    return sk.Scene(objs)


def outputs():
    files = {"content/templates/bike_%d.json" % i: make_bike(b, i) for i, b in enumerate(BIKES)}
    files["content/scenes/test/TestTrack.json"] = make_track()
    files["content/templates/rider.json"] = make_rider()
    for i, b in enumerate(BIKES):
        files["content/templates/showroom_bike_%d.json" % i] = showroom(make_bike(b, i))
    files["content/templates/showroom_rider.json"] = showroom_rider()
    return files


if __name__ == "__main__":
    sys.exit(sk.main(outputs(), style=STYLE))
