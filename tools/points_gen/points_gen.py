#!/usr/bin/env python3
"""Writes the points chain's scenes (main menu, mode screen, bike shop, level screen, the level and
the free ride), the points chain's sound controller template and the riding camera rig with its
dashboard (content/templates/dashboard.json, which the free ride and the test track ride with too).

The menus share the money chain's look: the UI helpers come from tools/menu_gen.

    tools/points_gen/points_gen.py            write content/scenes/points/*.json
    tools/points_gen/points_gen.py --check    exit 1 when a committed file differs from what would be written
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # leave no cache beside the kit and the menu generator
sys.path.insert(0, os.path.join(HERE, "..", "scenekit"))
sys.path.insert(0, os.path.join(HERE, "..", "menu_gen"))
sys.path.insert(0, os.path.join(HERE, "..", "level_dresser"))
import scenekit as sk  # noqa: E402
import level_dresser as ld  # noqa: E402  (the level files, dressed)
import points_levels as pl  # noqa: E402  (the tour's ten levels)
from scenekit import Component, Instance, Obj, Scene, asset, bind, comp, ref, vec  # noqa: E402
import menu_gen as mg  # noqa: E402  (the shared look of the menus)
from menu_gen import (ACCENT, BUTTON, GOLD, GREEN, GREY, PANEL, WHITE, button, camera, canvas,  # noqa: E402
                      dialog, environment, image, light, menu_keys, rect, text, title)

BIKES = 5                       # the points shop sells bikes 0..4; every level holds all five
PRICES = [0, 1000, 1200, 1500, 2000]
BIKE_NAMES = ["STREET 250", "ENDURO 450", "SUPERMOTO 690", "HYPERSPORT 1000", "PATROL 1200"]
POWERS = [2, 3, 3, 4, 5]        # bars of the power display
GOALS = {1: "RACE: beat the riders to the finish", 2: "FUEL: fill up at the pump, deliver the fuel",
         3: "RESCUE: pick up the injured rider, ride to hospital"}


def sound_controller_scr_template():
    return Obj("SoundControllerScr", [comp(
        "SoundControllerScr", menuMusic=asset("points_menu_music"), btnClickSound=asset("button_click"),
        ingameMusic=asset("points_gameplay_music"), gameOverMusic=asset("game_over"), gameComplete=asset("game_complete"),
        cashCountSound=asset("coin"), checkPointSound=asset("check_point"), explosionSound=asset("explosion"),
        counterSound=asset("countdown"), audioLoop=ref("Loop", "AudioSource"),
        audioPlayOneShoot=ref("OneShot", "AudioSource"))], [
        Obj("Loop", [comp("AudioSource", playOnAwake=False, loop=True, volume=0.6, group="Music")]),
        Obj("OneShot", [comp("AudioSource", playOnAwake=False, loop=False, volume=1)]),
    ])


def with_component(obj, component):
    obj.add_component(component)
    return obj


def sound():
    return Instance("sound_controller_scr", "SoundControllerScr")


def back_key(scene_name):
    return comp("SelectionScreenBackHandler", BackSceneName=scene_name, ShowBannerInThisScene=False)


# ---------------------------------------------------------------- menus

def main_menu():
    go = lambda name: bind("Menu", "SceneButton", "LoadDirect", name)
    exit_panel = lambda method: bind("Canvas/ExitPanel", "PanelSwitch", method)
    ui = canvas(title("REDLINE", "POINTS TOUR") + [
        button("PlayButton", "PLAY", (-330, 60), (420, 96), [go("ModeSelection")], ACCENT, 44),
        button("MoneyTourButton", "MONEY TOUR", (-330, -45), (420, 64),
               [bind("Menu", "ChainSwitch", "SwitchChain", "money")]),
        mg.with_icon(button("OptionsButton", "OPTIONS", (-330, -125), (420, 64), [mg.open_options()]), "Gear"),
        button("HelpButton", "HELP", (-435, -205), (210, 64), [mg.open_help()]),
        button("CreditsButton", "CREDITS", (-225, -205), (200, 64), [mg.open_credits()]),
        button("ExitButton", "EXIT", (-330, -285), (420, 64), [exit_panel("Show")]),
        text("Hint", "Click, or use the arrow keys and Enter.", (0, 24), (1000, 30), 18, GREY, anchor=(0.5, 0)),
        with_component(dialog("ExitPanel", "Leave the road for now?", [
            button("YesButton", "YES", (-120, -90), (200, 70), [bind("Menu", "MenuQuit", "Quit")], ACCENT),
            button("NoButton", "NO", (120, -90), (200, 70), [exit_panel("Hide")])]), comp("PanelSwitch")),
        mg.options_panel(),
        mg.help_panel(),
        mg.credits_panel(),
    ], backdrop=0.0)
    menu = Obj("Menu", [comp("SceneButton"), comp("ChainSwitch"), comp("MenuQuit"),
                        menu_keys("Canvas/PlayButton",
                                  ["Canvas/ExitPanel", "Canvas/OptionsPanel", "Canvas/HelpPanel", "Canvas/CreditsPanel"],
                                  backs={"Canvas/ExitPanel": "Canvas/ExitPanel/Box/NoButton",
                                         "Canvas/OptionsPanel": mg.OPTIONS_BACK, "Canvas/HelpPanel": mg.HELP_BACK,
                                         "Canvas/CreditsPanel": mg.CREDITS_BACK}),
                        comp("DemoIdle")])
    showcase = Obj("Showcase", [comp("modelRotation")], [
        mg.part("Plate", mg.CYLINDER, [0.2, 0.22, 0.28, 1], (0, -0.05, 0), (2.6, 0.05, 2.6)),
        mg.bike_model("Bike", 4, True),
    ], position=[0.45, 0, 0])
    return Scene([camera([0, 1.4, -5.2], [8, 0, 0]), light(), environment(), sound(), menu, showcase, ui])


def mode_selection():
    ctl = lambda method, arg=None: bind("Screen", "ModeSelction", method, arg)
    ui = canvas(title("CHOOSE A MODE", "pick one, then GO") + [
        button("LevelsButton", "LEVELS", (-250, 40), (420, 240), [ctl("NextSceneSelect", 0)], ACCENT, 44,
               children=[text("Info", "ten missions against the clock", (0, -84), (400, 40), 20, WHITE)]),
        button("FreeRideButton", "FREE RIDE", (250, 40), (420, 240), [ctl("NextSceneSelect", 1)], BUTTON, 44,
               children=[text("Info", "no timer, just ride", (0, -84), (400, 40), 20, GREY)]),
        button("GoButton", "GO", (-40, 40), (260, 90), [ctl("nextSceneEnableButton")], GREEN, 40, anchor=(1, 0)),
        button("BackButton", "BACK", (40, 40), (220, 80), [ctl("BackForMainMenu")], BUTTON, 32, anchor=(0, 0)),
    ])
    screen = Obj("Screen", [comp("ModeSelction"), back_key("MainMenu"),
                            menu_keys("Canvas/LevelsButton", [])])
    return Scene([camera([0, 1.5, -5], [10, 0, 0]), light(), environment(), sound(), screen, ui])


# The level screen's tiles, tinted by their state when the screen starts (TourBoard).
DONE_TILE = [0.12, 0.42, 0.22, 1]
LOCKED_TILE = [0.16, 0.17, 0.22, 1]


def level_selection():
    go = lambda name: bind("Screen", "SceneButton", "LoadDirect", name)
    levels = pl.load_levels()
    rows = []
    for n, L in sorted(levels.items()):
        col, row = (n - 1) % 5, (n - 1) // 5
        # Five to a row, 1080 across: inside a 4:3 screen too.
        rows.append(image("Level%d" % n, (-440 + col * 220, 95 - row * 175), (200, 150), LOCKED_TILE, children=[
            text("Number", str(n), (0, 38), (190, 56), 44, WHITE, bold=True),
            text("Name", L.name, (0, -4), (194, 30), 19, WHITE),
            text("Kind", pl.KIND_NAMES[L.kind], (0, -32), (190, 28), 19, GOLD),
            text("State", "LOCKED", (0, -58), (190, 26), 17, GREY, bold=True),
            mg.icon("Lock", "Lock", (76, 50), 30, [0.85, 0.87, 0.92, 0.95]),
        ]))
    ui = canvas(title("THE TOUR", "ten levels, one after the other: each win opens the next") + [
        Obj("Levels", [rect((0, -10), (1090, 400))], rows),
        text("NextLine", "", (0, 150), (1000, 40), 24, WHITE, anchor=(0.5, 0)),
        button("BikesButton", "CHOOSE A BIKE", (-40, 40), (340, 90), [go("BikeSelection")], ACCENT, 34, anchor=(1, 0)),
        button("BackButton", "BACK", (40, 40), (220, 80), [go("ModeSelection")], BUTTON, 32, anchor=(0, 0)),
    ])
    board = comp("TourBoard",
                 tiles=[ref("Canvas/Levels/Level%d" % n, "Image") for n in range(1, 11)],
                 states=[ref("Canvas/Levels/Level%d/State" % n, "Text") for n in range(1, 11)],
                 names=[L.name for n, L in sorted(levels.items())],
                 kinds=[pl.KIND_NAMES[L.kind] for n, L in sorted(levels.items())],
                 locks=[ref("Canvas/Levels/Level%d/Lock" % n) for n in range(1, 11)],
                 nextLine=ref("Canvas/NextLine", "Text"),
                 doneColor=DONE_TILE, nextColor=ACCENT, lockedColor=LOCKED_TILE)
    screen = Obj("Screen", [comp("SceneButton"), board, back_key("ModeSelection"), menu_keys("Canvas/BikesButton", [])])
    return Scene([camera([0, 1.5, -5], [10, 0, 0]), light(), environment(), sound(), screen, ui])


def bike_selection():
    press = lambda choice: bind("Shop", "BikeSelection", "OnPress", choice)
    cards, powers, buy, price_tags = [], [], [], []
    for i in range(BIKES):
        tag_binding = [bind("Shop", "BikeSelection", "ClickedBikeNo", i)] if i > 0 else []
        tag = button("PriceTag", "FREE" if i == 0 else "SEE  %d" % PRICES[i], (0, -62), (190, 44), tag_binding,
                     GREEN if i == 0 else GOLD, 20, label_color=[0.1, 0.08, 0.02, 1], interactable=i > 0)
        card = button("Card", BIKE_NAMES[i], (0, 0), (200, 84), [press(i)], BUTTON, 18)
        # Five cards 1080 across: inside a 4:3 screen too.
        cards.append(image("_%d" % i, (-436 + i * 218, 0), (210, 96), [0.5, 0.5, 0.5, 1], children=[card, tag]))
        price_tags.append("Canvas/BikePanel/Cards/_%d/PriceTag" % i)
        bars = "".join("|" for _ in range(POWERS[i] * 3))
        powers.append(text("Power%d" % i, "POWER  " + bars, (60, -196), (300, 40), 24, GOLD, "MiddleLeft",
                           anchor=(0, 1), active=i == 0))
        buy.append(button("Buy%d" % i, "BUY FOR %d" % PRICES[i], (0, 250), (360, 76),
                          [press(7)]
                          if i > 0 else [], GOLD, 28, anchor=(0.5, 0), label_color=[0.1, 0.08, 0.02, 1], active=False))
    goals = [
        text("GoalImage1", GOALS[1], (0, 40), (560, 60), 26, WHITE, active=False),
        text("GoalImage2", GOALS[2], (0, 40), (560, 60), 26, WHITE, active=False),
        text("GoalImage3", GOALS[3], (0, 60), (560, 60), 26, WHITE, active=False),
        text("_2ndGoalImage3", "mind the time: the clock keeps running", (0, 10), (560, 40), 20, GREY, active=False),
    ]
    ui = canvas(title("CHOOSE YOUR BIKE", "Choose a bike: click its card, then PLAY") + [
        image("Balance", (-30, -30), (260, 64), PANEL, anchor=(1, 1), pivot=(1, 1), children=[
            mg.icon("CoinIcon", "Coin", (-95, 0), 40, GOLD),
            text("Points", "0", (25, 0), (180, 56), 32, GOLD, "MiddleLeft", bold=True)]),
        Obj("BikePanel", [rect(stretch=True)], [
            Obj("Cards", [rect((0, 110), (1090, 120), anchor=(0.5, 0))], cards),
            image("InfoBox", (40, -180), (330, 110), PANEL, anchor=(0, 1)),
            Obj("Powers", [rect(stretch=True)], powers),
            Obj("BuyButtons", [rect(stretch=True)], buy),
            text("PriceLabel", "PRICE", (60, -240), (100, 40), 22, GREY, "MiddleLeft", anchor=(0, 1)),
            text("Price", "0", (160, -240), (180, 40), 26, GOLD, "MiddleLeft", anchor=(0, 1), bold=True),
            button("PlayButton", "PLAY", (-40, 250), (240, 80), [press(5)], ACCENT, 36, anchor=(1, 0)),
            button("BackButton", "BACK", (40, 250), (200, 70), [press(6)], BUTTON, 30, anchor=(0, 0)),
        ]),
        dialog("BuyDialogBox", "Buy this bike with your points?", [
            button("YesButton", "BUY", (-120, -90), (200, 70), [press(9)], GREEN),
            button("NoButton", "CANCEL", (120, -90), (200, 70), [press(8)])]),
        dialog("SuccessfullyPurchasePanel", "Purchased! It is yours.", [
            button("OkButton", "OK", (0, -90), (220, 70), [press(8)], GREEN)]),
        dialog("NotEnoughCash", "Not enough points yet.\nWin levels and pick up coins.", [
            button("OkButton", "OK", (0, -90), (220, 70), [press(8)], ACCENT)]),
        dialog("GoalDialogBox", "", [
            Obj("Goals", [rect(stretch=True)], goals),
            button("StartButton", "START", (0, -100), (240, 70), [press(10)], GREEN)]),
        Obj("Loading", [rect(stretch=True), comp("Image", color=[0.02, 0.02, 0.04, 0.96], shape="Rect")], [
            text("LoadingLabel", "LOADING", (0, 0), (600, 60), 40, WHITE, bold=True)], active=False),
    ], backdrop=0.0)
    bike = lambda i: "Showroom/Model%d" % i
    shop = Obj("Shop", [
        Component("BikeSelection", dict(
            **{"_%d" % i: ref("Canvas/BikePanel/Cards/_%d" % i) for i in range(BIKES)},
            GoalDialogBox=ref("Canvas/GoalDialogBox"),
            GoalImage1=ref("Canvas/GoalDialogBox/Box/Goals/GoalImage1"),
            GoalImage2=ref("Canvas/GoalDialogBox/Box/Goals/GoalImage2"),
            GoalImage3=ref("Canvas/GoalDialogBox/Box/Goals/GoalImage3"),
            bikesList=[ref(bike(i)) for i in range(BIKES)],
            bikes=ref("Canvas/BikePanel"),
            powers=[ref("Canvas/BikePanel/Powers/Power%d" % i) for i in range(BIKES)],
            _2ndGoalImage3=ref("Canvas/GoalDialogBox/Box/Goals/_2ndGoalImage3"),
            Loading=ref("Canvas/Loading"),
            User_Points_Text=ref("Canvas/Balance/Points", "Text"),
            BikePriceText=ref("Canvas/BikePanel/Price", "Text"),
            BuyDialogBox=ref("Canvas/BuyDialogBox"),
            successfullyPurchasePanel=ref("Canvas/SuccessfullyPurchasePanel"),
            notEnoughCash=ref("Canvas/NotEnoughCash"),
            Purchased_buyBtnsArray=[ref(p) for p in price_tags],
            buyBtns=[ref("Canvas/BikePanel/BuyButtons/Buy%d" % i) for i in range(BIKES)],
            choiceText=ref("Canvas/Subtitle", "Text"))),
        back_key("ModeSelection"),
        menu_keys("Canvas/BikePanel/Cards/_0/Card", ["Canvas/BuyDialogBox", "Canvas/SuccessfullyPurchasePanel",
                                                "Canvas/NotEnoughCash", "Canvas/GoalDialogBox"],
                  backs={"Canvas/BuyDialogBox": "Canvas/BuyDialogBox/Box/NoButton",
                         "Canvas/SuccessfullyPurchasePanel": "Canvas/SuccessfullyPurchasePanel/Box/OkButton",
                         "Canvas/NotEnoughCash": "Canvas/NotEnoughCash/Box/OkButton"}),
    ])
    models = [mg.bike_model("Model%d" % i, i, i == 0) for i in range(BIKES)]
    showroom = Obj("Showroom", [comp("ModelBikesRotation")], [
        mg.part("Plate", mg.CYLINDER, [0.2, 0.22, 0.28, 1], (0, -0.05, 0), (2.6, 0.05, 2.6))] + models,
        position=[0, 0.25, 0])
    return Scene([camera([0, 1.6, -4.8], [12, 0, 0]), light(), environment(), sound(), shop, showroom, ui])


# ---------------------------------------------------------------- the riding camera and its dashboard

def dashboard_template():
    """The camera rig of the points chain's levels, the free ride and the test track: the riding
    camera and the dashboard, in the one HUD style of the money levels: solid controls with a dark
    rim (readable over grass, sand, asphalt and sky alike), a round gauge on a dark dial with speed,
    "km/h", gear and a labelled nitro bar. The gauge sits left of centre, so the bike stays in view.
    While keys or a gamepad ride, the controls with a shortcut show as key hints."""
    ink = [0.06, 0.07, 0.09]
    cam = "Main Camera"

    def place(anchor, pos, size, pivot=None, stretch_inset=None):
        if stretch_inset is not None:
            return comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], anchoredPosition=[0, 0],
                        sizeDelta=[stretch_inset, stretch_inset])
        f = dict(anchorMin=list(anchor), anchorMax=list(anchor), anchoredPosition=list(pos), sizeDelta=list(size))
        if pivot:
            f["pivot"] = list(pivot)
        return comp("RectTransform", **f)

    def shape(color, kind):
        return comp("Image", color=color, shape=kind, raycastTarget=False)

    def label(name, value, anchor, pos, size, font, color=WHITE, bold=False):
        f = dict(text=value, fontSize=font, color=color)
        if bold:
            f["bold"] = True
        return Obj(name, [place(anchor, pos, size), Component("Text", f)])

    def held(method, on, off):
        return {"onPress": [bind(cam, "BikeCamera", method, on)], "onRelease": [bind(cam, "BikeCamera", method, off)]}

    def control(name, text_, anchor, pos, size, colour, font, events, keys=None, click_keys=None):
        """The dark rim is the button's own image (what takes the touch), the colour a face inset
        on it, the label bold on top."""
        comps = [place(anchor, pos, size), comp("Image", color=ink + [0.9], shape="RoundedRect"),
                 Component("Button", events)]
        if keys:
            comps.append(comp("ButtonShortcut", keys=keys))
        if click_keys:
            comps.append(comp("ButtonShortcut", keys=click_keys, clickOnRelease=True))
        return Obj(name, comps, [
            Obj("Face", [place(None, None, None, stretch_inset=-8), shape(list(colour) + [1], "RoundedRect")]),
            Obj("Label", [place(None, None, None, stretch_inset=0),
                          Component("Text", dict(text=text_, fontSize=font, bold=True, color=WHITE))])])

    green, red, blue, grey = (0.13, 0.6, 0.25), (0.75, 0.16, 0.12), (0.15, 0.42, 0.85), (0.24, 0.27, 0.34)
    gauge_x, gauge_y = 450, 116
    low_left = (0, 0)
    dashboard = Obj("Dashboard", [comp("Canvas", sortingOrder=1, referenceResolution=[1280, 720])], [
        Obj("Tachometer", [place(low_left, (gauge_x, gauge_y), (176, 176)), shape(ink + [0.82], "Circle")], [
            Obj("Ring", [place(None, None, None, stretch_inset=-18), shape([0.85, 0.87, 0.92, 1], "Ring")]),
            Obj("Needle", [place((0.5, 0.5), (0, 0), (7, 72), pivot=(0.5, 0)), shape([1, 0.32, 0.1, 1], "Needle")],
                rotation=[0, 0, 175]),
        ]),
        label("Speed", "0", low_left, (gauge_x, gauge_y - 6), (150, 56), 40, bold=True),
        label("SpeedUnit", "km/h", low_left, (gauge_x, gauge_y - 38), (120, 24), 16, [0.75, 0.78, 0.85, 1]),
        label("Gear", "N", low_left, (gauge_x, gauge_y + 40), (80, 40), 28, bold=True),
        Obj("NitroBar", [place(low_left, (gauge_x, 18), (236, 22)), shape(ink + [0.78], "RoundedRect")], [
            Obj("Fill", [comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], anchoredPosition=[0, 0],
                              sizeDelta=[-10, -10], pivot=[0, 0.5]), shape([0.2, 0.7, 1, 1], "RoundedRect")])]),
        label("NitroLabel", "NITRO", low_left, (gauge_x - 160, 18), (80, 24), 16, [0.75, 0.85, 1, 1], bold=True),
        control("Accelerate", "GAS", (1, 0), (-100, 110), (150, 130), green, 30, held("BikeAccelForward", 1, 0),
                keys=["up", "w", "joystick right trigger"]),
        control("Brake", "BRAKE", (1, 0), (-265, 90), (140, 100), red, 26, held("BikeAccelBack", -1, 0),
                keys=["down", "s", "joystick left trigger"]),
        control("Nitro", "NITRO", (1, 0), (-100, 255), (150, 80), blue, 26, held("BikeShift", True, False),
                keys=["left shift", "right shift", "joystick button 2"]),
        control("HandBrake", "HAND", (1, 0), (-265, 215), (120, 70), grey, 24, held("BikeHandBrake", True, False),
                keys=["space", "joystick button 0"]),
        control("Left", "<", low_left, (90, 90), (150, 130), grey, 44, held("BikeSteer", -1, 0), keys=["left", "a"]),
        control("Right", ">", low_left, (250, 90), (150, 130), grey, 44, held("BikeSteer", 1, 0), keys=["right", "d"]),
        # The riding actions' keys, as on the money levels (G and E, which the bike camera reads itself,
        # keep working beside them).
        control("Reset", "RESET", (1, 1), (-75, -45), (130, 56), grey, 20, {"onClick": [bind(cam, "BikeCamera", "RestBike")]},
                click_keys=["r", "joystick button 4"]),
        control("CameraSwitch", "CAMERA", (1, 1), (-215, -45), (130, 56), grey, 20,
                {"onClick": [bind(cam, "BikeCamera", "CameraSwitch")]}, click_keys=["c", "joystick button 3"]),
        control("PoliceLight", "SIREN", (1, 1), (-355, -45), (130, 56), grey, 20,
                {"onClick": [bind(cam, "BikeCamera", "PoliceLightSwitch")]}, click_keys=["l", "joystick button 5"]),
    ])
    ui = {"tachometerNeedle": ref("Dashboard/Tachometer/Needle", "Image"),
          "barShiftGUI": ref("Dashboard/NitroBar/Fill", "Image"),
          "speedText": ref("Dashboard/Speed", "Text"), "GearText": ref("Dashboard/Gear", "Text")}
    camera_obj = Obj(cam, [comp("Camera", fieldOfView=60, nearClipPlane=0.1, farClipPlane=800), comp("AudioListener"),
                           comp("BikeCamera", smooth=0.3, distance=5, height=1, Angle=20, lineOfSightMask=1, BikeUI=ui)],
                     tag="MainCamera", position=[0, 3, -6], rotation=[20, 0, 0])
    return Obj("BikeRig", [], [camera_obj, dashboard])


# ---------------------------------------------------------------- the level

body, tpl = pl.points_body, pl.points_tpl  # the level's props and the scene's share one look


def held(method, on, off):
    return {"onPress": [bind("BikeRig/Main Camera", "BikeCamera", method, on)],
            "onRelease": [bind("BikeRig/Main Camera", "BikeCamera", method, off)]}


def nitro_override():
    """The nitro button also tells the roster, which shows the chosen bike's flames while it is held."""
    b = held("BikeShift", True, False)
    b["onPress"].append(bind("GameManager", "InitiallizingObjectsOnGamePlay", "Onpress", 1))
    b["onRelease"].append(bind("GameManager", "InitiallizingObjectsOnGamePlay", "Onpress", 2))
    return {"Dashboard/Nitro": {"Button": b}}


def dlg(choice):
    return bind("GameManager", "DiaLogBoxesController", "OnPress", choice)


HUD_INK = [0.06, 0.07, 0.09, 0.9]
HUD_GREY = [0.24, 0.27, 0.34, 1]


def small_button(name, label, pos, size, bindings, color=HUD_GREY, anchor=(0.5, 0.5), active=True, interactable=True):
    """A HUD button in the dashboard's style: a dark rim (the button's own image, what takes the
    touch) with the colour as a face inset on it, readable over any ground."""
    b = button(name, label, pos, size, bindings, HUD_INK, 24, anchor=anchor, active=active, interactable=interactable)
    b.children.insert(0, Obj("Face", [rect(stretch=True), comp("Image", color=color, shape="RoundedRect",
                                                                 raycastTarget=False)]))
    b.children[0].components[0].fields["sizeDelta"] = [-8, -8]
    return b


# Keys that click the level's HUD buttons as a finger would: the pause as on the money chain's
# levels, and one key for the two control-mode buttons (only the one that can act takes it, so the
# key switches between buttons and tilt).
PAUSE_KEYS = ["p", "joystick button 7"]
MODE_KEYS = ["t"]


def with_keys(obj, keys):
    obj.add_component(comp("ButtonShortcut", keys=keys, clickOnRelease=True))
    return obj


def watch_button():
    """WATCH on the completion dialog, in the box's top right corner: the run just finished, in the
    replay theatre (the `TheatreLink` on the button)."""
    path = "Canvas/OnCompleteDialogBox/Box/WatchButton"
    return with_component(button("WatchButton", "WATCH", (225, 112), (130, 50), [bind(path, "TheatreLink", "Watch")],
                                 BUTTON, 22), comp("TheatreLink"))


def hud(free):
    kids = []
    if not free:
        kids += [
            image("TimerBox", (0, -20), (180, 64), PANEL, anchor=(0.5, 1), pivot=(0.5, 1), children=[
                text("Timer", "3:00", (0, 0), (170, 56), 36, WHITE, bold=True)]),
            with_keys(small_button("PauseButton", "II", (-30, -110), (80, 70), [dlg(3)], anchor=(1, 1)), PAUSE_KEYS),
            small_button("GoalsButton", "GOAL", (-120, -110), (90, 70), [dlg(5)], anchor=(1, 1)),
            with_keys(small_button("TiltButton", "TILT", (30, -110), (110, 60),
                                   [bind("GameManager", "DiaLogBoxesController", "tiltControler")], anchor=(0, 1)),
                      MODE_KEYS),
            with_keys(small_button("ButtonsButton", "BUTTONS", (150, -110), (130, 60),
                                   [bind("GameManager", "DiaLogBoxesController", "buttonControler")], anchor=(0, 1),
                                   interactable=False), MODE_KEYS),
        ]
        for b in range(BIKES):
            gp = lambda choice, b=b: bind("Bikes/Bike%d" % b, "GamePlay", "OnPress", choice)
            kids.append(Obj("PumpControls%d" % b, [rect(stretch=True)], [
                text("Caption", "PETROL STATION", (0, -60), (700, 60), 40, WHITE, anchor=(0.5, 1), bold=True),
                button("FillButton", "FILL UP", (-140, 80), (240, 84), [gp(1)], GOLD, 30, anchor=(0.5, 0),
                       label_color=[0.1, 0.08, 0.02, 1]),
                button("DoneButton", "DONE", (140, 80), (240, 84), [gp(2)], GREEN, 30, anchor=(0.5, 0)),
            ], active=False))
        kids += [
            # The goals stand at the left, between the mode buttons and the gauge, so the rider in
            # the middle of the screen shows while the player reads them (at 4:3 too); the screen
            # is dimmed less than under the other dialogs for the same reason. A long goal takes two lines.
            dialog("GoalsDialogBox", "", [
                text("GoalImage1", GOALS[1], (0, 70), (430, 64), 24, WHITE, active=False),
                text("GoalImage2", GOALS[2], (0, 70), (430, 64), 24, WHITE, active=False),
                text("GoalImage3", GOALS[3], (0, 70), (430, 64), 24, WHITE, active=False),
                text("_2ndGoalImage1", "3 minutes on the clock", (0, 15), (430, 36), 21, GREY, active=False),
                text("_2ndGoalImage2", "4 minutes on the clock", (0, 15), (430, 36), 21, GREY, active=False),
                text("_2ndGoalImage3", "3 minutes on the clock", (0, 15), (430, 36), 21, GREY, active=False),
                button("OkButton", "RIDE", (0, -80), (220, 70), [dlg(6)], GREEN)],
                   active=True, size=(470, 300), anchor=(0, 0.5), pos=(16, 15), dim=0.35),
            dialog("PauseDialogBox", "Paused: the clock keeps running", [
                button("ResumeButton", "RESUME", (-210, -130), (180, 70), [dlg(4)], GREEN),
                button("RetryButton", "RETRY", (0, -130), (180, 70), [dlg(7)]),
                button("MenuButton", "MENU", (210, -130), (180, 70), [dlg(1)]),
                button("OptionsButton", "OPTIONS", (-120, -40), (200, 56), [mg.open_options()], BUTTON, 24),
                button("HelpButton", "HELP", (120, -40), (200, 56), [mg.open_help()], BUTTON, 24)],
                   size=(660, 400)),
            dialog("LevelFailed", "Time is up!", [
                button("RetryButton", "RETRY", (-120, -90), (200, 70), [dlg(7)], ACCENT),
                button("MenuButton", "MENU", (120, -90), (200, 70), [dlg(1)])]),
            dialog("OnCompleteDialogBox", "Level complete!", [
                text("RewardLabel", "POINTS +", (-60, -10), (200, 50), 30, GREY),
                text("Reward", "0", (80, -10), (160, 50), 34, GOLD, "MiddleLeft", bold=True),
                button("NextButton", "NEXT", (-200, -90), (180, 70), [dlg(2)], GREEN),
                button("RetryButton", "RETRY", (0, -90), (180, 70), [dlg(7)]),
                button("MenuButton", "MENU", (200, -90), (180, 70), [dlg(1)]),
                watch_button()]),
            dialog("LevelFailedDialogBox", "You came off the road.", [
                button("RetryButton", "RETRY", (-120, -90), (200, 70), [dlg(7)], ACCENT),
                button("MenuButton", "MENU", (120, -90), (200, 70), [dlg(1)])]),
        ]
        kids.append(mg.options_panel())
        kids.append(mg.help_panel())
        # The first ride's hint (RideHint shows it), up in the gap of the mode buttons' row, under the
        # clock and between BUTTONS and GOAL (at 4:3 too), in two lines: clear of the dashboard's
        # controls, and above the rider, who stands higher on screen here than on the money levels.
        kids.append(image("RideHint", (0, -106), (520, 72), [0.05, 0.06, 0.09, 0.85], anchor=(0.5, 1), active=False,
                          children=[text("Text", "", (0, 0), (500, 68), 20, WHITE)]))
        # Last, so the countdown shows over the goals the level opens with.
        kids.append(Obj("CounterPanel", [rect(stretch=True)], [
            text("Counter%d" % k, str(3 - k), (0, 215), (200, 150), 120, GOLD, bold=True, active=False) for k in range(3)]))
        kids.append(mg.focus_ring())
    else:
        kids += [small_button("MenuButton", "MENU", (30, -30), (120, 60),
                              [bind("GameManager", "SceneButton", "LoadDirect", "ModeSelection")], anchor=(0, 1)),
                 text("FreeRide", "FREE RIDE", (0, -30), (400, 50), 30, GOLD, anchor=(0.5, 1), bold=True)]
    # Above the dashboard's canvas, so the dialogs cover its controls.
    return Obj("Canvas", [comp("Canvas", sortingOrder=2), rect(stretch=True)], kids)


# The level's dialogs by keyboard and gamepad (lowest first), each with the button Escape or B
# presses while it is open; the outcome dialogs and the pump leave Escape to the back key.
DIALOG_KEYS = [("Canvas/PumpControls%d" % b, None) for b in range(BIKES)] + [
    ("Canvas/GoalsDialogBox", "Canvas/GoalsDialogBox/Box/OkButton"),
    ("Canvas/PauseDialogBox", "Canvas/PauseDialogBox/Box/ResumeButton"),
    ("Canvas/LevelFailed", None), ("Canvas/OnCompleteDialogBox", None), ("Canvas/LevelFailedDialogBox", None),
    ("Canvas/OptionsPanel", mg.OPTIONS_BACK), ("Canvas/HelpPanel", mg.HELP_BACK)]


def dialog_keys():
    return menu_keys(None, [m for m, _ in DIALOG_KEYS], backs={m: b for m, b in DIALOG_KEYS if b},
                     panels_only=True)


def game_play_fields(b):
    return dict(
        spawnPoints=[ref("SpawnPoints/Level%d" % n) for n in range(1, 11)],
        Levels=[ref("Race"), ref("FuelDelivery"), ref("PatientRescue")],
        wayPointBikes=[ref("Opponents/Opp0"), ref("Opponents/Opp1")],
        counterImg=[ref("Canvas/CounterPanel/Counter%d" % k) for k in range(3)],
        counterPanel=ref("Canvas/CounterPanel"),
        VControls=[ref("BikeRig/Dashboard/" + n) for n in ("Accelerate", "Brake", "Left", "Right")],
        MainCamera=ref("BikeRig/Main Camera"),
        StationCam=ref("StationCam"),
        VehicleControls=ref("BikeRig/Dashboard"),
        PetrolPumpControls=[ref("Canvas/PumpControls%d" % k) for k in range(BIKES)],
        BikePosOnPetrolStation=ref("Poses/AtPump"),
        gasStation=ref("GasStation"),
        PetrolNozzle=ref("GasStation/Nozzle"),
        oilTank=ref("OilTank"),
        Pointingarrow=ref("Bikes/Bike%d/GuideArrow/Pointer" % b),
        Target=[ref("FuelDelivery/Parkingpoint"), ref("FuelDelivery/PetrolDroppingPoint"),
                ref("PatientRescue/InjuredPickPoint"), ref("PatientRescue/InjuredDropPoint")],
        Arrow=ref("Bikes/Bike%d/GuideArrow" % b),
        BikePosOnFriendPickPoint=ref("Poses/AtPatient"),
        AnimatedPateint=ref("Patient"),
        rgd=ref("Bikes/Bike%d" % b, "Rigidbody"),
        OnCompleteDialogBox=ref("Canvas/OnCompleteDialogBox"),
        LevelFailedDialogBox=ref("Canvas/LevelFailedDialogBox"),
        RaceLostDialogBox=ref("Canvas/RaceLostDialogBox"),
        Points=ref("Canvas/OnCompleteDialogBox/Box/Reward", "Text"),
        explosionParticles=ref("Race/Explosion"))


def bike_collider(b):
    """The rider's place on the bike. It stands well above the wheels, so it meets the ground only when
    the bike has gone over (on its back after a roll, over the bars or the tail, or on its side: it is
    wider than a wheel is tall), and that fails the level. The patient pick-up knows the bike by this
    name. The riding camera looks past it: its line of sight starts at the rider's height, inside this
    box when the bike pitches, and would pull the camera in to the rider's back."""
    return Obj("BikeCollider", [comp("BoxCollider", center=vec(0, 1.45, -0.05), size=vec(1.0, 0.6, 0.7)),
                                comp("CheckPlayerOnGround", gmply=ref("Bikes/Bike%d" % b, "GamePlay"))],
               layer=pl.SEE_THROUGH)


def pillion():
    """The rescued patient, seated behind the rider once picked up."""
    return Obj("Pillion", [comp("MeshRenderer", builtin="capsule", color=vec(0.95, 0.95, 0.95))], active=False,
               position=vec(0, 1.35, -0.45), scale=vec(0.45, 0.5, 0.45))


def patient(L):
    """The patient at the crash site, shown when the bike arrives. A scene camera watches the pick-up
    until the bike rides on into the patient; then the riding camera is back and the patient sits on
    the bike. One pick-up per bike, since each bike carries its own seat; all share the place."""
    pick_ups = [Obj("PickUp%d" % b, [
        comp("MeshRenderer", builtin="capsule", color=vec(0.95, 0.95, 0.95)),
        comp("BoxCollider", isTrigger=True, center=vec(-4, 0, 4), size=vec(14, 4, 3)),
        comp("OnPatientActive", PatientInSittingPos=ref("Bikes/Bike%d/Pillion" % b), MyCamera=ref("PatientCam"),
             MainCam=ref("BikeRig/Main Camera"))]) for b in range(BIKES)]
    return Obj("Patient", [comp("Animator")], pick_ups, active=False, position=L.stop("patient", 0.9),
               rotation=vec(0, L.stop_heading("patient"), 0))


def bikes(free, spawn):
    out = []
    for b in range(BIKES):
        o = Instance("bike_%d" % b, "Bike%d" % b, active=False, tag="BikePlayer", position=spawn.position,
                     rotation=spawn.rotation)
        o.override("", "BikeControl", activeControl=True)
        if not free:
            o.add_component(comp("GamePlay", **game_play_fields(b)))
            # The guide arrow floats over the bike and points at the next stop.
            o.add(Obj("GuideArrow", [], [
                Obj("Pointer", [], [Obj("Head", [comp("MeshRenderer", builtin="cone", color=vec(1.0, 0.75, 0.1))],
                                        rotation=vec(90, 0, 0), scale=vec(0.35, 0.6, 0.35))])],
                position=vec(0, 2.4, 0)), bike_collider(b), pillion())
        out.append(o)
    return Obj("Bikes", [], out)


# The opponents' colours: each rider keeps his across the races.
RIDER_LOOKS = [((0.85, 0.15, 0.1), (0.95, 0.95, 0.95)), ((0.1, 0.35, 0.85), (0.95, 0.8, 0.1)),
               ((0.1, 0.6, 0.2), (0.1, 0.1, 0.1)), ((0.95, 0.55, 0.05), (0.2, 0.2, 0.25))]


def opponent(k, levels, first):
    """Rider `k`: a bike and rider of primitives on a kinematic body, its volume a trigger (it rides
    through the player rather than into him). It waits at its start on each race it rides; the
    level manager sets it off when the countdown ends, and its RouteRacer keeps it on the road."""
    body, rider = RIDER_LOOKS[k]
    o = next(o for o in first.opponents if o["rider"] == k) if any(o["rider"] == k for o in first.opponents) else None
    pos = first.place(o["start"], o["lane"], pl.RIDE_HEIGHT) if o else first.place(first.spawn, 0, pl.RIDE_HEIGHT)
    rot = vec(0, first.heading_at(o["start"] if o else first.spawn), 0)
    parts = [
        Obj("Body", [comp("MeshRenderer", builtin="box", color=vec(*body))], position=vec(0, 0.15, 0), scale=vec(0.45, 0.5, 1.5)),
        Obj("FrontWheel", [comp("MeshRenderer", builtin="cylinder", color=vec(0.08, 0.08, 0.08))], position=vec(0, -0.25, 0.72),
            rotation=vec(0, 0, 90), scale=vec(0.62, 0.08, 0.62)),
        Obj("RearWheel", [comp("MeshRenderer", builtin="cylinder", color=vec(0.08, 0.08, 0.08))], position=vec(0, -0.25, -0.72),
            rotation=vec(0, 0, 90), scale=vec(0.62, 0.08, 0.62)),
        Obj("Rider", [comp("MeshRenderer", builtin="capsule", color=vec(*rider))], position=vec(0, 0.85, -0.15),
            rotation=vec(25, 0, 0), scale=vec(0.42, 0.48, 0.42)),
        Obj("Helmet", [comp("MeshRenderer", builtin="sphere", color=vec(*body))], position=vec(0, 1.4, 0.12),
            scale=vec(0.34, 0.34, 0.34)),
    ]
    return Obj("Opp%d" % k, [
        comp("Rigidbody", isKinematic=True, useGravity=False),
        comp("BoxCollider", isTrigger=True, size=vec(0.8, 1.6, 2.0), center=vec(0, 0.3, 0)),
        # The followers wait for the countdown to end (written with the state after the fields).
        sk.Component("PathFollower", dict(path=ref("OpponentPaths/Path%d" % k), speed=0.0, loop=False), enabled=False,
                     key_order=("type", "fields", "enabled")),
        comp("RouteRacer", paces=pl.paces(levels, k), acceleration=pl.RACER_ACCELERATION,
             routes=[ref("SpawnPoints/Level%d" % n, "LevelRoute") for n in range(1, pl.LEVELS + 1)])],
        parts, active=False, layer=pl.SEE_THROUGH, position=pos, rotation=rot)


def mark(L, m, group):
    """One of a mission's marks, where level L has it."""
    pos, rot = pl.mark_pose(L, m)
    if L.kind == "race":
        o = tpl(m["kind"], "finish" if m["kind"] == "4" else "check_point", pos)
        o.rotation = rot
        o.scale = ld.gate_scale(L.width)
        o.layer = pl.SEE_THROUGH
        o.key_order = ("template", "name", "layer", "position", "rotation", "scale")
        if m["kind"] == "4":
            o.add_component(comp("RaceFinish"))
        return o
    return Obj(m["kind"], [comp("BoxCollider", isTrigger=True, size=vec(L.width, 4, 4), center=vec(0, 2, 0))],
               layer=pl.SEE_THROUGH, position=pos, rotation=rot)


def mission_groups(levels, free):
    """The three mission groups the level manager shows by kind: the one set of marks (staged at the
    played level's places) and each level's own content."""
    groups = []
    for kind, name in (("race", "Race"), ("fuel", "FuelDelivery"), ("rescue", "PatientRescue")):
        first = pl.first_of(levels, kind)
        kids = [mark(first, m, name) for m in first.marks]
        if kind == "race":
            oil = next((L for n, L in sorted(levels.items()) if L.kind == "race" and "oil" in L.hazards), first)
            at = oil.hazards["oil"] if "oil" in oil.hazards else {"at": oil.spawn, "side": 0}
            kids.append(Obj("Explosion", [comp("ParticleSystem", emissionRate=120, startColor=[1, 0.5, 0.1, 1])],
                            active=False, position=oil.place(at["at"], at["side"], 1)))
        for n, L in sorted(levels.items()):
            if L.kind == kind:
                kids.append(pl.level_group(L))
        groups.append(Obj(name, [], kids, active=free))
    return groups


def staging(levels):
    places = []
    for n, L in sorted(levels.items()):
        for path, pos, rot, shown in pl.staged_places(L):
            entry = {"object": ref(path), "level": n, "position": pos, "rotation": rot}
            if shown:
                entry["show"] = True
            places.append(entry)
    groups = {"race": "Race", "fuel": "FuelDelivery", "rescue": "PatientRescue"}
    return Obj("Staging", [comp("LevelStaging", levels=[ref("%s/Level%d" % (groups[L.kind], n)) for n, L in sorted(levels.items())],
                                places=places)])


def race_lost_dialog():
    return dialog("RaceLostDialogBox", "Beaten to the finish!", [
        button("RetryButton", "RETRY", (-120, -90), (200, 70), [dlg(7)], ACCENT),
        button("MenuButton", "MENU", (120, -90), (200, 70), [dlg(1)])])


def level_scene(free):
    # A raw entry: the committed files list the rig with an empty children array.
    rig = {"template": "dashboard", "name": "BikeRig", "overrides": nitro_override(), "children": []}
    levels = pl.load_levels()
    first = levels[1]
    spawns = [pl.spawn_point(L) for n, L in sorted(levels.items())]
    objects = []
    if free:
        # The free ride shows every level at once, under the first level's sky.
        objects += pl.sky(first)
    objects += [sound(), rig]
    # Ground under every road, reaching far past them and fenced at its edge: a bike that leaves the
    # road meets the "Terrain" (and fails the level when it goes over), never the edge of the world.
    # Each level's tile has its look's colour; neighbours meet halfway between their roads.
    # Its top a millimetre under the roads' beds (points_levels.GROUND_DROP), where the wheels rode.
    terrain, fence = ld.ground_and_fence([(n, L.road.route.bounds()) for n, L in sorted(levels.items())],
                                         color_of=lambda n: levels[n].theme["ground"], name_of=lambda n: "Terrain",
                                         y=-0.5 - pl.GROUND_DROP)
    # The tiles' look sits a little below the ground they are, under each level's near ground.
    for tile in terrain:
        look = [c for c in tile.components if c.type == "MeshRenderer"]
        tile.components = [c for c in tile.components if c.type != "MeshRenderer"]
        tile.add(Obj("Look", look, position=vec(0, -0.05, 0)))
    objects += [Obj("Ground", [], terrain), Obj("Fence", [], fence)]
    objects += mission_groups(levels, free)
    if not free:
        fuel, rescue = pl.first_of(levels, "fuel"), pl.first_of(levels, "rescue")
        objects += [
            Obj("Opponents", [], [opponent(k, levels, first) for k in range(pl.RIDERS)]),
            Obj("OpponentPaths", [], [Obj("Path%d" % k, []) for k in range(pl.RIDERS)]),
            Obj("SpawnPoints", [], spawns),
            Obj("Poses", [], [Obj("AtPump", [], position=fuel.stop("pump", pl.RIDE_HEIGHT),
                                  rotation=vec(0, fuel.stop_heading("pump"), 0)),
                              Obj("AtPatient", [], position=rescue.stop("bike_at_patient", pl.RIDE_HEIGHT),
                                  rotation=vec(0, rescue.stop_heading("bike_at_patient"), 0))]),
            Obj("GasStation", [], [
                body("Canopy", (0, 5, 0), (12, 0.4, 8), (0.9, 0.2, 0.15), collider=False),
                body("Pump", (0, 1, 1.5), (0.8, 2, 0.6), (0.95, 0.8, 0.2)),
                Obj("Nozzle", [comp("MeshRenderer", builtin="cylinder", color=vec(0.1, 0.1, 0.1)),
                               comp("Animator").disabled()],
                    active=False, position=vec(-0.6, 1.2, 1.2), scale=vec(0.1, 0.4, 0.1))],
                active=False, position=fuel.stop("pump"), rotation=vec(0, fuel.stop_heading("pump"), 0)),
            Obj("StationCam", [comp("Camera", fieldOfView=55), comp("AudioListener")], active=False,
                position=fuel.stop("station_camera", 4), rotation=vec(15, fuel.stop_heading("station_camera") - 55, 0)),
            body("OilTank", fuel.stop("oil_tank", 0.5), (0.8, 1, 0.8), (0.8, 0.1, 0.1), shape="cylinder", collider=False,
                 active=False),
            patient(rescue),
            Obj("PatientCam", [comp("Camera", fieldOfView=50), comp("AudioListener")], active=False,
                position=rescue.stop("patient_camera", 3), rotation=vec(12, rescue.stop_heading("patient_camera") - 60, 0)),
            staging(levels),
        ]
    objects.append(bikes(free, spawns[0]))
    manager = [comp("InitiallizingObjectsOnGamePlay",
                    Bikes=[ref("Bikes/Bike%d" % b) for b in range(BIKES)],
                    MainCam=ref("BikeRig/Main Camera", "Camera"),
                    wayPointBikes=ref("Opponents") if not free else None,
                    tilt=ref("Tilt"))]
    if free:
        # Each road is shown when the rider nears it: the ride opens with the first level's alone.
        groups = {"race": "Race", "fuel": "FuelDelivery", "rescue": "PatientRescue"}
        nearby = []
        for n, L in sorted(levels.items()):
            x0, z0, x1, z1 = L.road.route.bounds()
            nearby.append((ref("%s/Level%d" % (groups[L.kind], n)), vec((x0 + x1) / 2, 0, (z0 + z1) / 2),
                           round(math.hypot(x1 - x0, z1 - z0) / 2, 3)))
        manager += [comp("FreeModeAds"), comp("SceneButton"),
                    comp("GamePlaySceneBackHandler", BackSceneName="ModeSelection"),
                    comp("LevelsNearby", levels=[a for a, _, _ in nearby], centres=[b for _, b, _ in nearby],
                         reaches=[c for _, _, c in nearby], riders=[ref("Bikes/Bike%d" % b) for b in range(BIKES)])]
    else:
        manager += [comp("DiaLogBoxesController",
                         GoalImage1=ref("Canvas/GoalsDialogBox/Box/GoalImage1"),
                         GoalImage2=ref("Canvas/GoalsDialogBox/Box/GoalImage2"),
                         GoalImage3=ref("Canvas/GoalsDialogBox/Box/GoalImage3"),
                         _2ndGoalImage1=ref("Canvas/GoalsDialogBox/Box/_2ndGoalImage1"),
                         _2ndGoalImage2=ref("Canvas/GoalsDialogBox/Box/_2ndGoalImage2"),
                         _2ndGoalImage3=ref("Canvas/GoalsDialogBox/Box/_2ndGoalImage3"),
                         LevelFailed=ref("Canvas/LevelFailed"),
                         PauseDialogBox=ref("Canvas/PauseDialogBox"),
                         GoalsDialogBox=ref("Canvas/GoalsDialogBox"),
                         timer=ref("GameManager", "TimeCounter"),
                         tiltControls=ref("Canvas/TiltButton", "Button"),
                         buttonControls=ref("Canvas/ButtonsButton", "Button"),
                         levelGoals=[L.goal() for n, L in sorted(levels.items())]),
                    comp("TimeCounter", TimerText=ref("Canvas/TimerBox/Timer", "Text"), Minutes=3, Seconds=0),
                    comp("GamePlaySceneBackHandler", BackSceneName="LevelSelection"),
                    dialog_keys(),
                    comp("RideHint", hint=ref("Canvas/RideHint"), hintText=ref("Canvas/RideHint/Text", "Text"),
                         panels=ref("GameManager", "MenuKeys"), levelKey="LevelNo", firstLevel=1),
                    # The race's manager keeps no route: the rescue follows its numbered check points.
                    comp("RoadRescue", checkPoints=[ref("Race/%d" % n) for n in range(1, 5)])]
    ui = hud(free)
    if not free:
        # The race's own failure, under the countdown that hud() puts last.
        ui.children.insert(len(ui.children) - 1, race_lost_dialog())
    objects += [
        Obj("Tilt", [comp("tiltControl").disabled()]),
        ui,
        Obj("GameManager", manager),
    ]
    return Scene(objects)


def level_contents():
    """Each level's content file, built by LevelContent when the level is shown."""
    return {f"{pl.CONTENT_DIR}/{pl.content_name(n)}.json": pl.content_text(L) for n, L in sorted(pl.load_levels().items())}


SCENES = {
    "MainMenu.json": main_menu,
    "ModeSelection.json": mode_selection,
    "LevelSelection.json": level_selection,
    "BikeSelection.json": bike_selection,
    "GamePlay.json": lambda: level_scene(False),
    "GamePlayFreeMode.json": lambda: level_scene(True),
}


def outputs():
    files = {"content/scenes/points/" + name: build() for name, build in SCENES.items()}
    files["content/templates/sound_controller_scr.json"] = sound_controller_scr_template()
    files["content/templates/dashboard.json"] = dashboard_template()
    files.update(level_contents())
    return files


if __name__ == "__main__":
    try:
        files = outputs()
    except ld.LevelError as e:
        sys.exit(f"points_gen: {e}")
    sys.exit(sk.main(files, style=mg.STYLE))
