#!/usr/bin/env python3
"""Writes the money chain's level scene and loading screens; the levels come from content/levels/money/.

    python3 tools/level_gen/level_gen.py          # write content/
    python3 tools/level_gen/level_gen.py --check  # exit 1 when a committed file differs

Every level is a file of its own (docs/level-format.md): a route of road points with its marks,
pick-ups and hazards, dressed by tools/level_dresser. A level is changed by editing its file, never
the generated scene.
"""
import os
import sys

sys.dont_write_bytecode = True  # leave no cache beside the kit
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "scenekit"))
sys.path.insert(0, os.path.join(HERE, "..", "level_dresser"))
import scenekit as sk  # noqa: E402
from scenekit import Instance, Obj, asset, bind, comp, ref, vec  # noqa: E402
import level_dresser as ld  # noqa: E402
from level_dresser import box_collider, mesh  # noqa: E402  (the props share the levels' look)

# Placements are computed, so the files hold them to the millimetre.
STYLE = sk.Style(transform_places=3)
BIKES = 4                 # the roster: the first four bike templates
# The rider shop's skins (textures written by tools/menu_gen), swapped onto the rider template's
# suit and helmet materials when the level starts.
RIDER_SKINS = 5
ROAD_WIDTH = 12.0         # the check point and finish gates span this road
SEE_THROUGH = ld.SEE_THROUGH  # pick-ups, marks and other volumes: the riding camera looks past them
# What the riding camera's line of sight is blocked by: the default layer (buildings, rocks,
# embankments, the ground), not what stands on SEE_THROUGH.
LINE_OF_SIGHT = 1


# ----------------------------------------------------------------------------- templates
def templates():
    t = {}
    t["coin"] = Obj("Coin", tag="coin", layer=SEE_THROUGH, components=[
        mesh("cylinder", (1.0, 0.82, 0.1)), comp("SphereCollider", isTrigger=True, radius=1.6),
        comp("CoinsRotation")], scale=(0.9, 0.12, 0.9))
    t["time_clock"] = Obj("IncreaseTime", layer=SEE_THROUGH, components=[
        mesh("sphere", (0.2, 0.6, 1.0)), comp("SphereCollider", isTrigger=True, radius=1.3),
        comp("CoinsRotation")])
    t["check_point"] = Obj("CheckPoint", layer=SEE_THROUGH, components=[box_collider((ROAD_WIDTH + 2, 6, 3), trigger=True, center=(0, 3, 0))],
                           children=[
                               Obj("PostLeft", [mesh("cylinder", (0.1, 0.8, 0.2))], position=(-ROAD_WIDTH / 2 - 1, 2.5, 0), scale=(0.4, 2.5, 0.4)),
                               Obj("PostRight", [mesh("cylinder", (0.1, 0.8, 0.2))], position=(ROAD_WIDTH / 2 + 1, 2.5, 0), scale=(0.4, 2.5, 0.4)),
                               Obj("Banner", [mesh("box", (0.1, 0.8, 0.2))], position=(0, 5.2, 0), scale=(ROAD_WIDTH + 2, 0.6, 0.2))])
    t["finish"] = Obj("FinishCheckpoint", layer=SEE_THROUGH, components=[box_collider((ROAD_WIDTH + 2, 6, 3), trigger=True, center=(0, 3, 0))],
                      children=[
                          Obj("PostLeft", [mesh("cylinder", (0.9, 0.9, 0.9))], position=(-ROAD_WIDTH / 2 - 1, 3, 0), scale=(0.5, 3, 0.5)),
                          Obj("PostRight", [mesh("cylinder", (0.9, 0.9, 0.9))], position=(ROAD_WIDTH / 2 + 1, 3, 0), scale=(0.5, 3, 0.5)),
                          Obj("Banner", [mesh("box", (0.05, 0.05, 0.05))], position=(0, 6, 0), scale=(ROAD_WIDTH + 2, 1, 0.2))]
                      # A chequered band across the banner, seen from both ways.
                      + [Obj(f"Square{row}_{k}", [mesh("box", (0.95, 0.95, 0.95))],
                             position=(-ROAD_WIDTH / 2 - 0.5 + (2 * k + row % 2 + 0.5) * (ROAD_WIDTH + 2) / 14, 5.75 + 0.5 * row, 0),
                             scale=((ROAD_WIDTH + 2) / 14, 0.5, 0.24))
                         for row in range(2) for k in range(7)])
    t["road_arrow"] = Obj("RoadArrow", components=[mesh("cone", (1.0, 0.3, 0.0))], rotation=(180, 0, 0), scale=(1.5, 2.5, 1.5))
    t["building"] = Obj("Building", components=[mesh("box", (0.72, 0.68, 0.62)), box_collider((1, 1, 1))])
    t["tree"] = Obj("Tree", components=[mesh("cylinder", (0.45, 0.3, 0.15)), comp("CapsuleCollider", radius=0.5, height=2)],
                    scale=(0.5, 2, 0.5),
                    children=[Obj("Crown", [mesh("cone", (0.15, 0.5, 0.18))], position=(0, 1.6, 0), scale=(6, 1.6, 6))])
    # Roadside props the themes line their roads with (docs/level-format.md, "props"). Large ones
    # are solid; signs, fences and small things are only seen.
    t["pine"] = Obj("Pine", components=[mesh("cylinder", (0.4, 0.27, 0.15)), comp("CapsuleCollider", radius=0.5, height=2)],
                    scale=(0.45, 2.2, 0.45),
                    children=[Obj("Crown", [mesh("cone", (0.1, 0.34, 0.16))], position=(0, 1.35, 0), scale=(9, 2.6, 9)),
                              Obj("Top", [mesh("cone", (0.12, 0.4, 0.18))], position=(0, 2.3, 0), scale=(6, 1.6, 6))])
    t["snow_pine"] = Obj("SnowPine", components=[mesh("cylinder", (0.35, 0.25, 0.15)),
                                                 comp("CapsuleCollider", radius=0.5, height=2)],
                         scale=(0.45, 2.2, 0.45),
                         children=[Obj("Crown", [mesh("cone", (0.12, 0.3, 0.18))], position=(0, 1.35, 0), scale=(9, 2.6, 9)),
                                   Obj("Snow", [mesh("cone", (0.95, 0.96, 0.98))], position=(0, 2.3, 0), scale=(6.2, 1.6, 6.2))])
    t["palm"] = Obj("Palm", components=[mesh("cylinder", (0.55, 0.42, 0.25)), comp("CapsuleCollider", radius=0.5, height=2)],
                    scale=(0.35, 3.2, 0.35),
                    children=[Obj("Leaves", [mesh("sphere", (0.2, 0.55, 0.2))], position=(0, 1.05, 0), scale=(16, 0.5, 16))])
    t["birch"] = Obj("Birch", components=[mesh("cylinder", (0.92, 0.92, 0.88)), comp("CapsuleCollider", radius=0.5, height=2)],
                     scale=(0.35, 2.5, 0.35),
                     children=[Obj("Crown", [mesh("sphere", (0.45, 0.65, 0.25))], position=(0, 1.05, 0), scale=(12, 1.7, 12)),
                               Obj("Band", [mesh("cylinder", (0.15, 0.15, 0.15))], position=(0, 0.2, 0), scale=(1.02, 0.04, 1.02))])
    t["acacia"] = Obj("Acacia", components=[mesh("cylinder", (0.4, 0.3, 0.2)), comp("CapsuleCollider", radius=0.5, height=2)],
                      scale=(0.4, 2.2, 0.4),
                      children=[Obj("Crown", [mesh("sphere", (0.35, 0.45, 0.18))], position=(0, 1.05, 0), scale=(22, 0.9, 22))])
    t["termite_mound"] = Obj("TermiteMound", components=[mesh("cone", (0.62, 0.42, 0.26))], scale=(2.2, 3.2, 2.2))
    t["bush"] = Obj("Bush", components=[mesh("sphere", (0.22, 0.45, 0.2))], scale=(2.6, 1.6, 2.6))
    t["rock"] = Obj("Rock", components=[mesh("sphere", (0.5, 0.44, 0.38)), box_collider((0.8, 0.8, 0.8))],
                    scale=(7, 4, 6))
    t["cliff"] = Obj("Cliff", components=[mesh("box", (0.62, 0.36, 0.24)), box_collider((1, 1, 1))], scale=(18, 30, 22))
    t["cactus"] = Obj("Cactus", components=[mesh("capsule", (0.3, 0.5, 0.25))], scale=(0.6, 1.8, 0.6),
                      children=[Obj("Arm", [mesh("capsule", (0.3, 0.5, 0.25))], position=(0.9, 0.1, 0), scale=(0.7, 0.45, 0.7))])
    t["house"] = Obj("House", components=[mesh("box", (0.85, 0.8, 0.7)), box_collider((1, 1, 1))], scale=(9, 5, 8),
                     children=[Obj("Roof", [mesh("box", (0.55, 0.2, 0.15))], position=(0, 0.55, 0), rotation=(0, 0, 45),
                                   scale=(0.72, 0.72 * 9 / 5, 1.06)),
                               Obj("Door", [mesh("box", (0.35, 0.22, 0.12))], position=(0, -0.3, 0.51), scale=(0.14, 0.4, 0.02)),
                               Obj("Window", [mesh("box", (0.6, 0.75, 0.9))], position=(0.3, 0.05, 0.51),
                                   scale=(0.18, 0.25, 0.02))])
    t["warehouse"] = Obj("Warehouse", components=[mesh("box", (0.6, 0.62, 0.64)), box_collider((1, 1, 1))],
                         scale=(30, 9, 18),
                         children=[Obj("Roof", [mesh("box", (0.42, 0.45, 0.5))], position=(0, 0.52, 0), scale=(1.02, 0.05, 1.02)),
                                   Obj("Door", [mesh("box", (0.8, 0.5, 0.1))], position=(0, -0.2, 0.505), scale=(0.25, 0.6, 0.02))])
    t["tank"] = Obj("Tank", components=[mesh("cylinder", (0.8, 0.8, 0.78)), comp("CapsuleCollider", radius=0.5, height=2)],
                    scale=(14, 6, 14),
                    children=[Obj("Band", [mesh("cylinder", (0.75, 0.2, 0.1))], position=(0, 0.5, 0), scale=(1.01, 0.06, 1.01))])
    t["container"] = Obj("Container", components=[mesh("box", (0.7, 0.25, 0.15)), box_collider((1, 1, 1))], scale=(2.5, 2.6, 6.1))
    t["crane"] = Obj("Crane", components=[mesh("box", (0.95, 0.7, 0.1))], scale=(1.2, 26, 1.2),
                     children=[Obj("Jib", [mesh("box", (0.95, 0.7, 0.1))], position=(0, 0.48, 4), scale=(0.8, 0.04, 22)),
                               Obj("Cab", [mesh("box", (0.3, 0.3, 0.3))], position=(0, 0.44, 0.6), scale=(2.6, 0.1, 3))])
    t["hay_bale"] = Obj("HayBale", components=[mesh("cylinder", (0.85, 0.72, 0.35))], rotation=(0, 0, 90), scale=(1.6, 0.7, 1.6))
    t["fence"] = Obj("Fence", children=[
        Obj("Rail", [mesh("box", (0.55, 0.42, 0.28))], position=(0, 0.9, 0), scale=(0.08, 0.1, 10)),
        Obj("LowRail", [mesh("box", (0.55, 0.42, 0.28))], position=(0, 0.45, 0), scale=(0.08, 0.1, 10)),
        Obj("Post0", [mesh("box", (0.45, 0.33, 0.2))], position=(0, 0.55, -4.8), scale=(0.15, 1.1, 0.15)),
        Obj("Post1", [mesh("box", (0.45, 0.33, 0.2))], position=(0, 0.55, 0), scale=(0.15, 1.1, 0.15)),
        Obj("Post2", [mesh("box", (0.45, 0.33, 0.2))], position=(0, 0.55, 4.8), scale=(0.15, 1.1, 0.15))])
    t["billboard"] = Obj("Billboard", children=[
        Obj("Leg", [mesh("cylinder", (0.3, 0.3, 0.3))], position=(0, 3, 0), scale=(0.3, 3, 0.3)),
        Obj("Board", [mesh("box", (0.9, 0.3, 0.15))], position=(0, 7, 0), scale=(10, 4, 0.3)),
        Obj("Stripe", [mesh("box", (1.0, 0.85, 0.2))], position=(0, 7.6, -0.2), scale=(9, 0.8, 0.05))])
    # A tower: a building with rows of windows round it (lit at night, glass by day).
    t["tower"] = Obj("Tower", components=[mesh("box", (0.72, 0.68, 0.62)), box_collider((1, 1, 1))],
                     children=[Obj(f"Windows{k}", [mesh("box", (1.0, 0.85, 0.45))], position=(0, -0.42 + k * 0.12, 0),
                                   scale=(1.01, 0.035, 1.01)) for k in range(8)])
    t["glass_tower"] = Obj("GlassTower", components=[mesh("box", (0.72, 0.68, 0.62)), box_collider((1, 1, 1))],
                           children=[Obj(f"Windows{k}", [mesh("box", (0.35, 0.45, 0.55))], position=(0, -0.42 + k * 0.12, 0),
                                         scale=(1.01, 0.05, 1.01)) for k in range(8)])
    t["snow_bank"] = Obj("SnowBank", components=[mesh("sphere", (0.93, 0.95, 0.98))], scale=(6, 1.4, 4))
    t["oil_barrels"] = Obj("OilBarrels", components=[mesh("cylinder", (0.7, 0.1, 0.05)), comp("CapsuleCollider", radius=0.5, height=2)],
                           scale=(1.2, 0.9, 1.2))
    t["box"] = Obj("Box", layer=SEE_THROUGH, components=[mesh("box", (0.6, 0.42, 0.2)), box_collider((1.6, 1.6, 1.6), trigger=True),
                                      comp("CoinsRotation")])
    # A flat disc on the road; its volume stands 2 m up from the road (40 of the disc's 5 cm), as a
    # rider rides through it, its middle clear of the road's bed and what holds it.
    t["mission_check_point"] = Obj("CheckPointList", layer=SEE_THROUGH, components=[
        mesh("cylinder", (0.9, 0.2, 0.8)), box_collider((6, 40, 2), trigger=True, center=(0, 18, 0))], scale=(1, 0.05, 1))
    t["meet_rider"] = Obj("Rider", layer=SEE_THROUGH, components=[
        mesh("capsule", (0.9, 0.5, 0.1)), comp("Animator"), box_collider((4, 3, 4), trigger=True)], scale=(0.6, 0.9, 0.6))
    t["sound_controller"] = Obj("SoundController", components=[comp("SoundController",
        menuMusic=asset("menu_music"), btnClickSound=asset("button_click"), ingameMusic=asset("gameplay_music"),
        gameOverMusic=asset("game_over"), gameComplete=asset("game_complete"), cashCountSound=asset("coin"),
        checkPointSound=asset("check_point"), fireWorkSound=asset("fireworks"), coinsPick=asset("coin"),
        blastSound=asset("explosion"), deathSound=asset("death"), policeBikeHorn=asset("police_horn_loop"),
        buffaloSound=asset("buffalo"), waterSound=asset("water_loop"), timerSound=asset("timer_warning"),
        audioLoop=ref("Loop", "AudioSource"), audioPlayOneShoot=ref("OneShot", "AudioSource"))],
        children=[Obj("Loop", [comp("AudioSource", playOnAwake=False, loop=True, volume=0.6, group="Music")]),
                  Obj("OneShot", [comp("AudioSource", playOnAwake=False, loop=False, volume=1)])])
    return t


# ----------------------------------------------------------------------------- UI
def rect(anchor, pos, size, pivot=None):
    f = {"anchorMin": vec(*anchor), "anchorMax": vec(*anchor), "anchoredPosition": vec(*pos), "sizeDelta": vec(*size)}
    if pivot:
        f["pivot"] = vec(*pivot)
    return comp("RectTransform", **f)


def stretch():
    return comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0])


def text(name, s, anchor, pos, size, font=28, active=True, color=(1, 1, 1)):
    return Obj(name, [rect(anchor, pos, size), comp("Text", text=s, fontSize=font, color=vec(*color))], active=active)


GM = "GameManager"
CAM = "Main Camera"


def choice(n):
    return [bind(GM, "GamePlayController", "gamePlayControl", n)]


def hud():
    """The riding HUD in the style the free ride and the points chain share: solid controls with a
    dark rim (readable over grass, sand, asphalt and sky alike), a round gauge with speed, "km/h",
    gear and a labelled nitro bar, the clock and the coins on backdrops, and every panel a card
    inside the screen at 16:9, 16:10 and 4:3 (no wider than 900 across, buttons in rows of three)."""
    ink = (0.06, 0.07, 0.09)
    card = [0.09, 0.1, 0.13, 0.94]

    def held(method, on, off):
        return dict(press=[bind(CAM, "BikeCamera", method, on)], release=[bind(CAM, "BikeCamera", method, off)])

    def control(name, label, anchor, pos, size, colour, font=24, click=None, press=None, release=None, active=True,
                keys=None, click_keys=None):
        """A riding control: the dark rim is the button's own image (what takes the touch), the
        colour a face inset on it, the label bold on top."""
        f = {}
        if click:
            f["onClick"] = click
        if press:
            f["onPress"] = press
        if release:
            f["onRelease"] = release
        comps = [rect(anchor, pos, size), comp("Image", color=vec(*ink, 0.9), shape="RoundedRect"), comp("Button", **f)]
        if keys:
            comps.append(comp("ButtonShortcut", keys=keys))
        if click_keys:
            comps.append(comp("ButtonShortcut", keys=click_keys, clickOnRelease=True))
        face = Obj("Face", [comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[-8, -8]),
                            comp("Image", color=vec(*colour, 1), shape="RoundedRect", raycastTarget=False)])
        label_obj = Obj("Label", [rect((0.5, 0.5), (0, 0), size), comp("Text", text=label, fontSize=font, color=[1, 1, 1],
                                                                         bold=True)])
        return Obj(name, comps, children=[face, label_obj], active=active)

    def backdrop(name, anchor, pos, size, colour=None):
        return Obj(name, [rect(anchor, pos, size), comp("Image", color=colour or [*ink, 0.78], shape="RoundedRect",
                                                        raycastTarget=False)])

    def dialog(name, title, buttons, extra=None, centre_y=0.55, height=330):
        """A dimmed screen with a card: the title at its top, its text in the middle and its
        buttons along its bottom, three to a row."""
        rows = (len(buttons) + 2) // 3
        height = height + 90 * (rows - 1)
        kids = [Obj("Card", [rect((0.5, centre_y), (0, 0), (900, height)), comp("Image", color=card, shape="RoundedRect")]),
                Obj("Band", [rect((0.5, centre_y), (0, height / 2 - 8), (900, 16)),
                             comp("Image", color=[0.93, 0.26, 0.16, 1], shape="RoundedRect")]),
                text("Title", title, (0.5, centre_y), (0, height / 2 - 60), (860, 60), font=38)]
        for i, (bn, label, n) in enumerate(buttons):
            row, col = divmod(i, 3)
            in_row = min(3, len(buttons) - 3 * row)
            kids.append(control(bn, label, (0.5, centre_y), ((col - (in_row - 1) / 2) * 250,
                                                            -height / 2 + 60 + 90 * (rows - 1 - row)), (230, 70),
                                (0.93, 0.26, 0.16) if i == 0 else (0.24, 0.27, 0.34), font=26, click=choice(n) if isinstance(n, int) else n,
                                # Enter and the pad reach these through the panel's focus ring.
                                ))
        kids += extra or []
        return Obj(name, [stretch(), comp("Image", color=[0, 0, 0, 0.45])], children=kids, active=False)

    green, red, blue, grey = (0.13, 0.6, 0.25), (0.75, 0.16, 0.12), (0.15, 0.42, 0.85), (0.24, 0.27, 0.34)
    kids = [
        # The clock at the top, the coins at the top right, each on a backdrop.
        backdrop("TimerBox", (0.5, 1), (0, -40), (220, 64)),
        text("Minutes", "00", (0.5, 1), (-40, -40), (70, 50), font=36),
        text("Colon", ":", (0.5, 1), (0, -40), (20, 50), font=36),
        text("Seconds", "00", (0.5, 1), (40, -40), (70, 50), font=36),
        backdrop("CoinBox", (1, 1), (-150, -40), (220, 56)),
        Obj("CoinIcon", [rect((1, 1), (-230, -40), (34, 34)), comp("Image", color=[1, 0.8, 0.22, 1], shape="Coin",
                                                                    raycastTarget=False)]),
        text("Reward", "0", (1, 1), (-130, -40), (150, 50), font=30, color=(1, 0.85, 0.2)),
        # The dashboard: a round gauge at the bottom, between the steering and the pedals.
        Obj("Dashboard", [rect((0.5, 0), (0, 116), (176, 176))], children=[
            Obj("Dial", [stretch(), comp("Image", color=[*ink, 0.82], shape="Circle")]),
            Obj("Ring", [comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[-18, -18]),
                         comp("Image", color=[0.85, 0.87, 0.92, 1], shape="Ring")]),
            text("Speed", "0", (0.5, 0.5), (0, -6), (150, 56), font=40),
            text("SpeedUnit", "km/h", (0.5, 0.5), (0, -38), (120, 24), font=16, color=(0.75, 0.78, 0.85)),
            text("Gear", "N", (0.5, 0.5), (0, 40), (80, 40), font=28),
            Obj("Needle", [rect((0.5, 0.5), (0, 0), (7, 72), pivot=(0.5, 0)), comp("Image", color=[1, 0.32, 0.1, 1], shape="Needle")]),
            backdrop("NitroBack", (0.5, 0), (0, -10), (236, 22)),
            Obj("NitroBar", [rect((0.5, 0), (0, -10), (220, 12)), comp("Image", color=[0.2, 0.7, 1, 1])]),
            text("NitroLabel", "NITRO", (0.5, 0), (-160, -10), (80, 24), font=16, color=(0.75, 0.85, 1))]),
        control("Accelerator", "GAS", (1, 0), (-100, 110), (150, 130), green, font=30, **held("BikeAccelForward", 1, 0),
                keys=["up", "w", "joystick right trigger"]),
        control("Brake", "BRAKE", (1, 0), (-265, 90), (140, 100), red, font=26, **held("BikeAccelBack", -1, 0),
                keys=["down", "s", "joystick left trigger"]),
        Obj("PlayerControls", [rect((0, 0), (200, 100), (380, 160))], children=[
            control("Left", "<", (0, 0.5), (90, 0), (150, 130), grey, font=44, **held("BikeSteer", -1, 0), keys=["left", "a"]),
            control("Right", ">", (1, 0.5), (-90, 0), (150, 130), grey, font=44, **held("BikeSteer", 1, 0),
                    keys=["right", "d"])]),
        control("HandBrake", "HAND", (1, 0), (-265, 215), (120, 70), grey, **held("BikeHandBrake", "true", "false"),
                keys=["space", "joystick button 0"]),
        control("Reset", "RESET", (0, 1), (80, -40), (130, 56), grey, click=[bind(CAM, "BikeCamera", "RestBike")],
                click_keys=["r", "joystick button 4"]),
        control("CameraSwitch", "CAMERA", (0, 1), (220, -40), (130, 56), grey,
                click=[bind(CAM, "BikeCamera", "CameraSwitch")], click_keys=["c", "joystick button 3"]),
        control("PoliceLights", "SIREN", (0, 1), (360, -40), (130, 56), grey,
                click=[bind(CAM, "BikeCamera", "PoliceLightSwitch")], click_keys=["l", "joystick button 5"]),
        control("Pause", "II", (1, 1), (-45, -110), (70, 70), grey, font=28, click=choice(0),
                click_keys=["p", "joystick button 7"]),
    ]
    kids += [control(f"Nitro{b}", "NITRO", (1, 0), (-100, 255), (150, 80), blue, font=26, **held("BikeShift", "true", "false"),
                     active=False, keys=["left shift", "right shift", "joystick button 2"]) for b in range(BIKES)]
    kids += [Obj(f"Tilt{b}", [rect((0.5, 0.5), (0, 0), (10, 10)), comp("tiltControl")], active=False) for b in range(BIKES)]
    kids += [Obj("SwipeControl", [comp("RectTransform", anchorMin=[0, 0], anchorMax=[0.6, 0.7], sizeDelta=[0, 0]),
                                  comp("Image", color=[1, 1, 1, 0.05]), comp("Swipe")], active=False),
             text("SwipeRight", "swipe right to steer right  >>", (0.3, 0.5), (0, 0), (600, 60), active=False),
             text("SwipeLeft", "<<  swipe left to steer left", (0.3, 0.5), (0, 0), (600, 60), active=False),
             text("RemainingPointsShow", "", (0.5, 0.65), (0, 0), (300, 90), font=60, active=False, color=(1, 0.9, 0.2))]
    # Panels: the objective sits high, so its card and button stay clear of the rider.
    kids += [
        Obj("LoadingScreen", [stretch(), comp("Image", color=[0, 0, 0, 0.9])], active=False,
            children=[text("Label", "Loading...", (0.5, 0.5), (0, 0), (400, 80), font=40)]),
        dialog("ObjectivePanel", "Objective", [("Close", "OK", 11)],
               [text("ObjectiveText", "", (0.5, 0.7), (0, 10), (840, 90), font=28)], centre_y=0.7, height=240),
        dialog("PausePanel", "Paused", [("Resume", "RESUME", 1), ("Retry", "RETRY", 21), ("Home", "HOME", 3),
                                       ("Buttons", "BUTTONS", 4), ("Tilt", "TILT", 5), ("SwipeMode", "SWIPE", 6),
                                       ("Options", "OPTIONS", [bind("Canvas/OptionsPanel", "OptionsPanel", "Open")]),
                                       ("Help", "HELP", [bind("Canvas/HelpPanel", "HelpPanel", "Open")])]),
        dialog("LevelCompletePanel", "Level Complete", [("Next", "NEXT", 10), ("Replay", "REPLAY", 2),
                                                       ("Home", "HOME", 3), ("Rate", "RATE", 20)] + watch_button(),
               [text("RewardLabel", "Reward", (0.5, 0.55), (-80, 40), (200, 60)),
                text("LevelReward", "0", (0.5, 0.55), (80, 40), (200, 60), color=(1, 0.85, 0.2))]),
        dialog("UpgradesPanel", "Free upgrade: more power, shift and brakes", [("Take", "TAKE", 7), ("Decline", "NO THANKS", 8)]),
        dialog("SuccessfullyUpgradePanel", "Bike upgraded!", [("Ok", "OK", 9)]),
        dialog("LevelFailedPanel", "Level Failed", [("Retry", "RETRY", 21), ("Home", "HOME", 3)]),
        dialog("BoxesPanel", "Collect 20 boxes for 5000 coins?", [("Decline", "NO", 13), ("Accept", "YES", 14)]),
        dialog("CheckPointsPanel", "Pass 15 check points for 5000 coins?", [("Decline", "NO", 16), ("Accept", "YES", 17)]),
        dialog("MeetPlayersPanel", "Meet 4 riders for 5000 coins?", [("Decline", "NO", 18), ("Accept", "YES", 19)]),
        dialog("CongratulationPanel", "Mission complete! +5000", [("Ok", "OK", 15)]),
    ]
    # The options panel (a template of tools/menu_gen), reached from the pause panel.
    kids.append(Instance("options_panel", "OptionsPanel", active=False))
    kids.append(Instance("help_panel", "HelpPanel", active=False))
    # The first ride's hint (RideHint shows it), at the top under the HUD's top row (the clock, the
    # pause button): clear of the riding controls along the bottom and of the rider in the middle.
    kids.append(Obj("RideHint", [rect((0.5, 1), (0, -186), (1000, 56)), comp("Image", color=[0.05, 0.06, 0.09, 0.85])],
                    children=[text("Text", "", (0.5, 0.5), (0, 0), (980, 50), font=24)], active=False))
    kids.append(focus_ring())
    add_theatre_link(kids)
    return Obj("Canvas", [comp("Canvas")], children=kids)


WATCH = "Canvas/LevelCompletePanel/Watch"


def watch_button():
    """WATCH on the completion panel: the run just finished, in the replay theatre."""
    return [("Watch", "WATCH", [bind(WATCH, "TheatreLink", "Watch")])]


def add_theatre_link(kids):
    """The WATCH button carries the `TheatreLink` its click calls."""
    panel = next(k for k in kids if isinstance(k, Obj) and k.name == "LevelCompletePanel")
    next(c for c in panel.children if isinstance(c, Obj) and c.name == "Watch").add_component(comp("TheatreLink"))


# The panels by keyboard and gamepad (lowest first: a later panel lies above an earlier one), each
# with the button Escape or B presses while it is open; the outcome panels leave Escape to the back
# key. The loading screen before the pause takes the keys too, so a second pause cannot be asked.
PANEL_KEYS = [("LoadingScreen", None), ("ObjectivePanel", "Close"), ("PausePanel", "Resume"),
              ("LevelCompletePanel", None), ("UpgradesPanel", "Decline"), ("SuccessfullyUpgradePanel", "Ok"),
              ("LevelFailedPanel", None), ("BoxesPanel", "Decline"), ("CheckPointsPanel", "Decline"),
              ("MeetPlayersPanel", "Decline"), ("CongratulationPanel", "Ok"), ("OptionsPanel", "Box/BackButton"),
              ("HelpPanel", "Box/BackButton")]


def focus_ring():
    """The ring the keyboard focus draws around a panel's button (placed by `MenuKeys`)."""
    return Obj("FocusRing", [rect((0, 0), (0, 0), (100, 100), pivot=(0, 0)),
                             comp("Image", color=[1.0, 0.85, 0.3, 1.0], shape="Outline", raycastTarget=False)],
               active=False)


def panel_keys():
    return comp("MenuKeys", first=None, focusRing=ref("Canvas/FocusRing", "RectTransform"),
                modals=[ref(f"Canvas/{p}") for p, _ in PANEL_KEYS],
                backButtons=[ref(f"Canvas/{p}/{b}", "Button") if b else None for p, b in PANEL_KEYS],
                panelsOnly=True)


def gameplay_scene(level_contents):
    """The money GamePlay scene; the levels' content files are added to `level_contents`."""
    world_objects = {}
    slots = ld.load_money_levels()
    built = [L for L in slots if L.built]
    levels, starts = [], []
    for L in built:
        lv, start, h, contents = ld.money_level(L, world_objects)
        level_contents.update({f"content/templates/levels/{name}.json": c for name, c in contents.items()})
        levels.append(lv)
        starts.append(Obj(f"Start{L.index}", position=start, rotation=(0, h, 0)))
    # The ground is there from the first frame: the bike waits on it before the level is shown. It
    # reaches far past every road, fenced at its edge, so no bike can ride off the world.
    # Levels whose origins share a z stand in one row of ground tiles.
    tiles, fence = ld.ground_and_fence([(L, L.road.route.bounds(), L.doc.get("origin", [0, 0, 0])[2]) for L in built],
                                       color_of=lambda L: L.theme["ground"], name_of=lambda L: f"Terrain{L.index}")
    ground = tiles + fence
    # Each level brings its own sky and sun (shown with it); until one is shown the scene's own sky,
    # the first level's, stands. It comes after the levels, so that a level's sky, once shown, is the
    # one the scene finds first.
    sky = ld.roadside.environment(built[0].theme)
    # The controller's mission fields name the first level with missions; every level that offers
    # them carries its own objects, which the controller takes up when it shows that level.
    mission_level = world_objects["missions"][0]
    mpath = f"Levels/Level{mission_level}"
    bikes = []
    for b in range(BIKES):
        bikes.append(Instance(f"bike_{b}", f"Bike{b}", active=False, tag="BikePlayer", position=(0, 0.6, 0),
                              children=[Obj("BikeCollider", tag="BikePlayer", components=[
                          box_collider((0.7, 1.0, 1.9), center=(0, 0.7, 0)), comp("CollisionDetection")], children=[
                          Obj("Blood", [comp("ParticleSystem", emissionRate=60, startColor=[0.6, 0, 0, 1])], active=False),
                          Obj("WaterSpray", [comp("ParticleSystem", emissionRate=80, startColor=[0.7, 0.8, 1, 0.8])],
                              position=(0, 0.2, -1), active=False)])]))
    gm = comp("GamePlayController",
              levelsList=[ref(f"Levels/Level{L.index}") if L.built else None for L in slots],
              levelsTimerList=[float(L.time) for L in slots],
              levelCompletePoints=[L.reward for L in slots],
              instantiateBikePosition=[ref(f"StartPoses/Start{L.index}") for L in built],
              noseButtons=[ref(f"Canvas/Nitro{b}") for b in range(BIKES)],
              tiltControls=[ref(f"Canvas/Tilt{b}") for b in range(BIKES)],
              riderBodyMaterials=[asset(f"rider_suit_{i}") for i in range(RIDER_SKINS)],
              riderHelmetMaterials=[asset(f"rider_helmet_{i}") for i in range(RIDER_SKINS)],
              PlayerBodyMaterial=asset("rider_suit_0"),
              PlayerHelmetMaterial=asset("rider_helmet_0"),
              LoadingScreen=ref("Canvas/LoadingScreen"),
              levelCompletePanel=ref("Canvas/LevelCompletePanel"),
              levelFailedPanel=ref("Canvas/LevelFailedPanel"),
              gamePausePanel=ref("Canvas/PausePanel"),
              objectivePanel=ref("Canvas/ObjectivePanel"),
              upGradesPanel=ref("Canvas/UpgradesPanel"),
              seccessfullyUpgradePanel=ref("Canvas/SuccessfullyUpgradePanel"),
              boxesPanel=ref("Canvas/BoxesPanel"),
              checkPointsPanel=ref("Canvas/CheckPointsPanel"),
              meetPlayersPanel=ref("Canvas/MeetPlayersPanel"),
              congratulationPanel=ref("Canvas/CongratulationPanel"),
              objectiveText=ref("Canvas/ObjectivePanel/ObjectiveText", "Text"),
              minutesText=ref("Canvas/Minutes", "Text"),
              secondsText=ref("Canvas/Seconds", "Text"),
              rewardText=ref("Canvas/Reward", "Text"),
              remainingPointsText=ref("Canvas/RemainingPointsShow", "Text"),
              remainingPointsTextShow=ref("Canvas/RemainingPointsShow"),
              playerControls=ref("Canvas/PlayerControls"),
              accelaratorButton=ref("Canvas/Accelerator"),
              swipeControl=ref("Canvas/SwipeControl"),
              swipeRight=ref("Canvas/SwipeRight"),
              swipeLeft=ref("Canvas/SwipeLeft"),
              coinsAndClocks=ref(f"{mpath}/CoinsAndClocks"),
              boxesList=ref(f"{mpath}/BoxesList"),
              checkPointList=ref(f"{mpath}/CheckPointList"),
              meetPlayersList=ref(f"{mpath}/MeetPlayersList"),
              boxesMission=ref(f"{mpath}/BoxesMission"),
              checkPointsMission=ref(f"{mpath}/CheckPointsMission"),
              riderMeetMission=ref(f"{mpath}/MeetRidersMission"),
              fireParticles=[ref(p) for p in world_objects["fire"]],
              bloodParticles=[ref(f"Bikes/Bike{b}/BikeCollider/Blood") for b in range(BIKES)],
              waterParticles=[ref(f"Bikes/Bike{b}/BikeCollider/WaterSpray") for b in range(BIKES)])
    roster = comp("BikeSwitch", Bikes=[ref(f"Bikes/Bike{b}") for b in range(BIKES)], MyCamera=ref(CAM))
    objects = [
        Instance("sound_controller", "SoundController", position=(0, 0, 0)),
        Obj(CAM, [comp("Camera", fieldOfView=60, farClipPlane=800), comp("AudioListener"),
                  comp("BikeCamera", distance=6, height=1.6, Angle=12, lineOfSightMask=LINE_OF_SIGHT,
                       BikeUI={"tachometerNeedle": ref("Canvas/Dashboard/Needle", "Image"),
                               "barShiftGUI": ref("Canvas/Dashboard/NitroBar", "Image"),
                               "speedText": ref("Canvas/Dashboard/Speed", "Text"),
                               "GearText": ref("Canvas/Dashboard/Gear", "Text")})],
            tag="MainCamera", position=(0, 3, -6)),
        Obj("Levels", children=levels),
        Obj("Environment", [comp("Environment", **sky)]),
        Obj("StartPoses", children=starts),
        Obj("Ground", children=ground),
        Obj("FireParticles", children=world_objects["fire_objects"]),
        Obj("Bikes", children=bikes),
        hud(),
        Obj(GM, [gm, roster, comp("GamePlaySceneBackHandler"), comp("RoadRescue"), panel_keys(),
                 comp("RideHint", hint=ref("Canvas/RideHint"), hintText=ref("Canvas/RideHint/Text", "Text"),
                      panels=ref(GM, "MenuKeys"))]),
    ]
    return sk.Scene(objects)


def loading_canvas(extra_texts):
    kids = [Obj("Background", [stretch(), comp("Image", color=[0.05, 0.05, 0.08, 1])]),
            Obj("LoadingIndicator", [rect((0.5, 0.5), (0, 80), (90, 90)), comp("Image", color=[1, 0.5, 0.1, 1], shape="Spinner")]),
            Obj("LoadingScreen", [stretch()], active=False, children=[
                Obj("Bar", [rect((0.5, 0.5), (0, -60), (700, 26)), comp("Slider")]),
                text("ProgressText", "0%", (0.5, 0.5), (0, -110), (300, 50), font=30)])]
    kids += extra_texts
    return Obj("Canvas", [comp("Canvas")], children=kids)


def loader_fields():
    return dict(LoadingIndicator=ref("Canvas/LoadingIndicator", "Image"), LoadingScreen=ref("Canvas/LoadingScreen"),
                slider=ref("Canvas/LoadingScreen/Bar", "Slider"), ProgressText=ref("Canvas/LoadingScreen/ProgressText", "Text"))


def start_loading_scene():
    return sk.Scene([
        Obj("Main Camera", [comp("Camera")], tag="MainCamera"),
        Instance("sound_controller", "SoundController", position=(0, 0, 0)),
        loading_canvas([text("Title", "REDLINE", (0.5, 0.5), (0, 220), (800, 120), font=80, color=(1, 0.3, 0.1)),
                        text("UserMessage", "", (0.5, 0.5), (0, -180), (900, 50), font=26, color=(1, 0.8, 0.3))]),
        Obj("Loader", [comp("OrvoStartLoading", SceneToLoad="MainMenu", DelayTimeToLoadScene=1.0,
                            UserMessage=ref("Canvas/UserMessage", "Text"), **loader_fields())]),
    ])


def in_game_loading_scene():
    return sk.Scene([
        Obj("Main Camera", [comp("Camera")], tag="MainCamera"),
        loading_canvas([text("Title", "Loading", (0.5, 0.5), (0, 220), (800, 100), font=60)]),
        Obj("Loader", [comp("OrvoInGameLoading", **loader_fields())]),
    ])


def splash_scene():
    return sk.Scene([
        Obj("Main Camera", [comp("Camera")], tag="MainCamera"),
        Obj("Canvas", [comp("Canvas")], children=[
            Obj("Background", [stretch(), comp("Image", color=[0, 0, 0, 1])]),
            text("Title", "REDLINE", (0.5, 0.5), (0, 0), (800, 140), font=96, color=(1, 0.3, 0.1))]),
        Obj("Splash", [comp("Splash")]),
    ])


# ----------------------------------------------------------------------------- output
def outputs():
    files = {f"content/templates/{name}.json": t for name, t in templates().items()}
    files["content/scenes/money/GamePlay.json"] = gameplay_scene(files)
    files["content/scenes/money/OrvoStartLoading.json"] = start_loading_scene()
    files["content/scenes/money/OrvoInGameLoading.json"] = in_game_loading_scene()
    files["content/scenes/money/Splash.json"] = splash_scene()
    return files


def orphan_level_contents(files):
    """Content files of money levels that no level file writes any more (a level made an empty slot)."""
    folder = os.path.join(ld.ROOT, "content", "templates", "levels")
    names = sorted(os.listdir(folder)) if os.path.isdir(folder) else []
    return [f"content/templates/levels/{n}" for n in names
            if n.startswith("money_") and f"content/templates/levels/{n}" not in files]


if __name__ == "__main__":
    try:
        files = outputs()
    except ld.LevelError as e:
        sys.exit(f"level_gen: {e}")
    status = sk.main(files, style=STYLE)
    for rel in orphan_level_contents(files):
        if "--check" in sys.argv[1:]:
            print(f"{rel}: no level writes it any more")
            status = 1
        else:
            os.remove(os.path.join(ld.ROOT, rel))
            print(f"removed {rel}")
    sys.exit(status)
