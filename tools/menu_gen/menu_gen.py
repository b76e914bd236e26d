#!/usr/bin/env python3
"""Writes the money chain's menu scenes (main menu, shops, mode and level selection, quick ride,
daily reward, the ad test screens).

The screens share one look (panels, buttons, titles, the coin balance), so they are built here from
a few helpers instead of by hand.

    tools/menu_gen/menu_gen.py            write content/scenes/money/*.json (FreeMode reads the test track)
                                          and the rider skin textures content/textures/rider_*.png
    tools/menu_gen/menu_gen.py --check    exit 1 when a committed file differs from what would be written
"""
import json
import os
import struct
import sys
import zlib

sys.dont_write_bytecode = True  # leave no cache beside the kit
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scenekit"))
import scenekit as sk  # noqa: E402
from scenekit import Component, Instance, Obj, Scene, bind, comp, ref  # noqa: E402

# The menus' files list every object's components, even none, and keep their numbers as written.
STYLE = sk.Style(empty_components=True)

# The palette of the menus.
BG = [0.06, 0.07, 0.10, 1]
PANEL = [0.10, 0.12, 0.17, 0.94]
ACCENT = [0.93, 0.26, 0.16, 1]      # the red line
ACCENT_DARK = [0.55, 0.13, 0.08, 1]
BUTTON = [0.17, 0.20, 0.27, 1]
GOLD = [1.0, 0.80, 0.22, 1]
WHITE = [1, 1, 1, 1]
GREY = [0.65, 0.68, 0.74, 1]
GREEN = [0.22, 0.70, 0.35, 1]


# ---------------------------------------------------------------- UI building blocks

def rect(pos=(0, 0), size=(100, 100), anchor=(0.5, 0.5), pivot=None, stretch=False):
    if stretch:
        return comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], pivot=[0.5, 0.5],
                    anchoredPosition=[0, 0], sizeDelta=[0, 0])
    # An element anchored to a side or corner is placed by that same point of its own rect, so
    # offsets read as margins from the edge.
    if pivot is None:
        pivot = anchor
    return comp("RectTransform", anchorMin=list(anchor), anchorMax=list(anchor), pivot=list(pivot),
                anchoredPosition=list(pos), sizeDelta=list(size))


def image(name, pos, size, color, shape="RoundedRect", anchor=(0.5, 0.5), children=None, active=True,
          pivot=None):
    return Obj(name, [rect(pos, size, anchor, pivot),
                      comp("Image", color=color, shape=shape)], children, active=active)


def text(name, value, pos, size, font=28, color=WHITE, align="MiddleCenter", anchor=(0.5, 0.5), bold=False,
         active=True):
    fields = {"text": value, "fontSize": font, "color": color, "alignment": align}
    if bold:
        fields["bold"] = True
    return Obj(name, [rect(pos, size, anchor), Component("Text", fields)], active=active)


def button(name, label, pos, size, bindings, color=BUTTON, font=30, anchor=(0.5, 0.5), interactable=True,
           children=None, active=True, label_color=WHITE):
    fields = {"onClick": bindings}
    if not interactable:
        fields["interactable"] = False
    kids = [text("Label", label, (0, 0), size, font, label_color, bold=True)]
    if children:
        kids += children
    return Obj(name, [rect(pos, size, anchor),
                      comp("Image", color=color, shape="RoundedRect"),
                      Component("Button", fields)], kids, active=active)


def icon(name, shape, pos, size, color=WHITE):
    """An icon drawn by the UI (a coin, a lock, a speaker, a gear) that leaves the touch to what it
    sits on."""
    return Obj(name, [rect(pos, (size, size)), comp("Image", color=color, shape=shape, raycastTarget=False)])


def with_icon(b, shape, size=None):
    """Button `b` with an icon before its label, the two centred together as one line (the label's
    width is judged from its letters: bold capitals are about 0.7 of the font size wide)."""
    w, h = b.component("RectTransform").fields["sizeDelta"]
    size = size or round(min(h * 0.5, 34))
    label = b.child("Label")
    fields = label.component("Text").fields
    text_width = 0.7 * fields["fontSize"] * len(fields["text"])
    label.component("RectTransform").fields["anchoredPosition"] = [round((size + 6) / 2), 0]
    b.add(icon("Icon", shape, (round(-(text_width + 6) / 2), 0), size))
    return b


def canvas(children, backdrop=0.55):
    """The screen's UI; `backdrop` is how much the dark backdrop hides the 3D scene behind it."""
    shade = BG[:3] + [backdrop]
    return Obj("Canvas", [comp("Canvas"), rect(stretch=True)], [
        Obj("Background", [rect(stretch=True), comp("Image", color=shade, shape="Rect")]),
    ] + children + [focus_ring()])


def focus_ring():
    """The ring the keyboard focus draws around a button (placed by `MenuKeys`)."""
    return Obj("FocusRing", [rect((0, 0), (100, 100), (0, 0)),
                             comp("Image", color=[1.0, 0.85, 0.3, 1.0], shape="Outline", raycastTarget=False)], active=False)


def menu_keys(first, modals, backs=None, panels_only=False):
    """The screen's keyboard and gamepad focus. `backs` maps a panel of `modals` to the button that
    Escape (or B) presses while that panel is open; `panels_only` leaves the keys to the screen
    (a riding screen's bike) until one of the panels opens."""
    fields = {"first": ref(first, "Button") if first else None,
              "focusRing": ref("Canvas/FocusRing", "RectTransform"), "modals": [ref(m) for m in modals]}
    if backs:
        fields["backButtons"] = [ref(backs[m], "Button") if m in backs else None for m in modals]
    if panels_only:
        fields["panelsOnly"] = True
    return Component("MenuKeys", fields)


def title(value, subtitle=None, under_banner=False):
    """The screen's title at the top. `under_banner`: the screen shows the ad banner, 50 pixels high at
    the top left, and its title is long enough to reach that corner on 4:3 (1024x768): the title
    starts below the banner's band instead (56 canvas units are 51 pixels there), with its line lower."""
    top, height, line = (-56, 64, -128) if under_banner else (-28, 80, -112)
    kids = [
        image("TitleLine", (0, line), (360, 6), ACCENT, "Rect", anchor=(0.5, 1)),
        # A long title a little smaller, so it stays clear of the balance at the top right on 4:3.
        text("Title", value, (0, top), (1000, height), 56 if len(value) <= 12 else 50, WHITE, anchor=(0.5, 1),
             bold=True),
    ]
    if subtitle:
        kids.append(text("Subtitle", subtitle, (0, -124), (1000, 40), 24, GREY, anchor=(0.5, 1)))
    return kids


def balance(name="Balance"):
    """The coin balance at the top right; its number is the `Coins` text."""
    return image(name, (-30, -30), (260, 64), PANEL, anchor=(1, 1), pivot=(1, 1), children=[
        icon("CoinIcon", "Coin", (-95, 0), 40, GOLD),
        text("Coins", "0", (25, 0), (180, 56), 32, GOLD, "MiddleLeft", bold=True),
    ])


def stripe_width(box):
    """The red line along a rounded box's top: as long as the straight part of its edge (the UI
    rounds a box's corners by 0.22 of its shorter side)."""
    return round(box[0] - 2 * 0.22 * min(box))


def dialog(name, message, buttons, active=False, size=(620, 320), anchor=(0.5, 0.5), pos=(0, 0), dim=0.6):
    """A box over a dimmed screen; `anchor` and `pos` place the box (by default in the middle)."""
    return Obj(name, [rect(stretch=True), comp("Image", color=[0, 0, 0, dim], shape="Rect")], [
        image("Box", pos, size, PANEL, anchor=anchor, children=[
            image("Stripe", (0, size[1] / 2 - 4), (stripe_width(size), 8), ACCENT, "Rect"),
            text("Message", message, (0, 50), (size[0] - 60, 140), 30),
        ] + buttons),
    ], active=active)


def camera(position, rotation, keep_width=False):
    """The scene's camera; `keep_width`: a narrower screen than 16:9 shows the same width of the scene
    (the main menus' model stays in the gap between their columns of buttons)."""
    comps = [comp("Camera", fieldOfView=50)] + ([comp("CameraWidth")] if keep_width else [])
    return Obj("Main Camera", comps, tag="MainCamera", position=position, rotation=rotation)


def light():
    return Obj("Directional Light", [comp("Light", type=0, intensity=1.1)],
               rotation=[50, -30, 0])


def environment():
    return Obj("Environment", [comp("Environment", skyTop=[0.10, 0.16, 0.30, 1], skyHorizon=[0.55, 0.38, 0.32, 1],
                                    ambient=[0.35, 0.36, 0.42, 1], fogStart=40, fogEnd=200)])


# Built-in meshes by their enumeration value.
BOX, CYLINDER, SPHERE, CAPSULE, CONE, PLANE = 1, 2, 3, 4, 5, 6


def part(name, mesh, color, position, scale, rotation=(0, 0, 0), children=None):
    return Obj(name, [comp("MeshRenderer", builtin=mesh, color=color)], children,
               position=list(position), rotation=list(rotation), scale=list(scale))


def bike_model(name, bike, active, rotation=(0, 120, 0)):
    """A display bike: the shapes of bike template `bike` with nothing that rides (bikegen's
    showroom_bike_N), turned to show its side and front."""
    return Instance("showroom_bike_%d" % bike, name, active=active, rotation=list(rotation))


def skinned_pieces():
    """The paths of the display rider's pieces that wear the suit and the helmet skins."""
    with open(os.path.join(sk.ROOT, "content", "templates", "showroom_rider.json")) as f:
        root = json.load(f)
    found = {"rider_suit_0": [], "rider_helmet_0": []}

    def walk(o, path):
        for c in o.get("components", []):
            material = c.get("fields", {}).get("material", {}).get("asset")
            if c["type"] == "MeshRenderer" and material in found:
                found[material].append(path)
        for k in o.get("children", []):
            walk(k, (path + "/" if path else "") + k["name"])
    walk(root, "")
    return found["rider_suit_0"], found["rider_helmet_0"]


def rider_model(name, skin, active, rotation=(0, 160, 0)):
    """A display rider standing (bikegen's showroom_rider), in the suit and helmet of skin `skin`:
    every skinned piece is given the skin's textures, so the turntable shows what the level will."""
    rider = Instance("showroom_rider", name, active=active, rotation=list(rotation))
    suit, helmet = skinned_pieces()
    for path in suit:
        rider.override(path, "MeshRenderer", texture=sk.asset("rider_suit_%d" % skin))
    for path in helmet:
        rider.override(path, "MeshRenderer", texture=sk.asset("rider_helmet_%d" % skin))
    return rider


# The money chain's four bikes and riders, by the shops' index.
BIKE_NAMES = ["STREET 250", "ENDURO 450", "SUPERMOTO 690", "HYPERSPORT 1000"]
RIDER_NAMES = ["ROOKIE", "DESERT FOX", "NIGHT RIDER", "CHAMPION"]


def shop_bike(name, i, active):
    return bike_model(name, i, active)


def shop_rider(name, i, active):
    return rider_model(name, i, active)


def sound_controller():
    return Instance("sound_controller", "SoundController")


def ad_manager():
    return Instance("ad_manager", "AdManager")


def loading_panel():
    """The screen-local loader's panel, bar and percentage."""
    return Obj("LoadingScreen", [rect(stretch=True), comp("Image", color=[0.02, 0.02, 0.04, 0.96], shape="Rect")], [
        text("LoadingLabel", "LOADING", (0, 60), (600, 60), 40, WHITE, bold=True),
        Obj("Bar", [rect((0, 0), (640, 28)), comp("Slider", value=0, fillColor=ACCENT, backgroundColor=[0.2, 0.2, 0.25, 1])]),
        text("Percent", "0%", (0, -50), (300, 40), 28, GREY),
    ], active=False)


# ---------------------------------------------------------------- screens

# The button Escape (or B) presses while each of the main menu's panels is open: the panel's own way
# out, so Escape closes the panel before it can quit the game.
MAIN_MENU_BACKS = {
    "Canvas/SettingsPanel": "Canvas/SettingsPanel/Box/CloseButton",
    "Canvas/ExitPanel": "Canvas/ExitPanel/Box/NoButton",
    "Canvas/RewardedVideoDialogue": "Canvas/RewardedVideoDialogue/Box/CancelButton",
    "Canvas/ShareRatePanel": "Canvas/ShareRatePanel/Box/CloseButton",
    "Canvas/OptionsPanel": "Canvas/OptionsPanel/Box/BackButton",
    "Canvas/HelpPanel": "Canvas/HelpPanel/Box/BackButton",
    "Canvas/CreditsPanel": "Canvas/CreditsPanel/Box/BackButton",
}


def main_menu():
    mm = "Menu"  # the object holding the three menu controllers
    menu_call = lambda choice: bind(mm, "MainMenu_My", "mainMenuController", choice)
    btn = lambda method: bind(mm, "MainMenuButtons", method)
    buttons_x = -330
    right = (1, 0.5)
    ui = canvas(title("REDLINE", "MOTORBIKE MISSIONS") + [
        balance(),
        button("PlayButton", "PLAY", (buttons_x, 110), (420, 96), [menu_call(0)], ACCENT, 44),
        with_icon(button("SettingsButton", "SETTINGS", (buttons_x, -10), (420, 72), [menu_call(2), btn("SettingButtonOnClick")]),
                  "Gear"),
        button("RateButton", "RATE US", (buttons_x, -96), (420, 72), [menu_call(1)]),
        button("MoreGamesButton", "MORE GAMES", (buttons_x, -182), (420, 72), [menu_call(7)]),
        button("ExitButton", "EXIT", (buttons_x, -268), (420, 72), [menu_call(4), btn("SettingButtonOnClick")]),
        # The right column keeps to the right edge (its right side 50 in), so it stays on a 4:3 screen.
        button("DailyRewardButton", "DAILY REWARD", (-50, 60), (340, 80), [btn("PlayButtonOnClick")], GREEN, anchor=right),
        button("FreeCoinsButton", "FREE COINS +200", (-50, -40), (340, 80), [btn("RewardedVideoButtonOnClick")], ACCENT_DARK,
               anchor=right),
        button("FacebookButton", "f", (-264, -150), (72, 72), [btn("FBButtonClick")], [0.23, 0.35, 0.60, 1], 36,
               anchor=right),
        button("TwitterButton", "t", (-184, -150), (72, 72), [btn("TwitterButtonClick")], [0.11, 0.63, 0.95, 1], 36,
               anchor=right),
        button("ShareButton", "share", (-65, -150), (110, 72), [bind("Canvas/ShareRatePanel", "ShareRatePanel", "Open")],
               BUTTON, 24, anchor=right),
        button("ChainButton", "POINTS TOUR  >", (-50, -250), (340, 64),
               [bind(mm, "ChainSwitch", "SwitchChain", "points")], BUTTON, 26, anchor=right),
        # The developers' ad test screen, kept small in a corner.
        button("AdTestButton", "ad test", (-24, 20), (120, 40), [bind(mm, "MainMenuHandler", "LoadAdsTestSceneWithLoadingScreen")],
               PANEL, 18, anchor=(1, 0), label_color=GREY),
        with_icon(button("OptionsButton", "OPTIONS", (-260, 160), (130, 56), [open_options()], BUTTON, 18, anchor=right),
                  "Gear", 22),
        button("HelpButton", "HELP", (-155, 160), (100, 56), [open_help()], BUTTON, 18, anchor=right),
        button("CreditsButton", "CREDITS", (-50, 160), (100, 56), [open_credits()], BUTTON, 18, anchor=right),
        text("Hint", "Click, or use the arrow keys and Enter.  Esc goes back.", (0, 24), (1000, 30), 18, GREY,
             anchor=(0.5, 0)),
        Obj("SettingsPanel", [rect(stretch=True), comp("Image", color=[0, 0, 0, 0.6], shape="Rect"),
                               comp("SettingsPanel",
                                    soundLabel=ref("Canvas/SettingsPanel/Box/SoundButton/Label", "Text"),
                                    musicLabel=ref("Canvas/SettingsPanel/Box/MusicButton/Label", "Text"))], [
            image("Box", (0, 0), (560, 400), PANEL, children=[
                image("Stripe", (0, 196), (stripe_width((560, 400)), 8), ACCENT, "Rect"),
                text("Caption", "SETTINGS", (0, 140), (500, 60), 40, WHITE, bold=True),
                with_icon(button("SoundButton", "SOUND ON", (0, 50), (380, 76),
                                 [bind("Canvas/SettingsPanel", "SettingsPanel", "SoundButton")]), "Speaker"),
                with_icon(button("MusicButton", "MUSIC ON", (0, -40), (380, 76),
                                 [bind("Canvas/SettingsPanel", "SettingsPanel", "MusicButton")]), "Speaker"),
                button("CloseButton", "CLOSE", (0, -140), (260, 70),
                       [bind("Canvas/SettingsPanel", "SettingsPanel", "CloseButton"), btn("ExitButtonOnClick")], ACCENT),
            ]),
        ], active=False),
        dialog("ExitPanel", "Leave the road for now?", [
            button("YesButton", "YES", (-120, -90), (200, 70), [menu_call(6)], ACCENT),
            button("NoButton", "NO", (120, -90), (200, 70), [menu_call(5), btn("ExitButtonOnClick")]),
        ]),
        dialog("RewardedVideoDialogue", "Watch a short video\nfor 200 coins?", [
            button("WatchButton", "WATCH", (-130, -90), (220, 70),
                   [bind("Menu", "MarloMobileAdsRewardedVideoAd", "RewardedVideoCalling"),
                    btn("NotWatchingRewardedVideoButtonOnClick")], GREEN),
            button("CancelButton", "NO THANKS", (130, -90), (220, 70), [btn("NotWatchingRewardedVideoButtonOnClick")]),
        ]),
        Obj("ShareRatePanel", [rect(stretch=True), comp("Image", color=[0, 0, 0, 0.6], shape="Rect"),
                                comp("ShareRatePanel", packageText=ref("Canvas/ShareRatePanel/Box/Package", "Text"))], [
            image("Box", (0, 0), (640, 320), PANEL, children=[
                image("Stripe", (0, 156), (stripe_width((640, 320)), 8), ACCENT, "Rect"),
                text("Caption", "TELL YOUR FRIENDS", (0, 100), (600, 50), 34, WHITE, bold=True),
                text("Package", "", (0, 30), (600, 60), 22, GREY),
                button("RateButton", "RATE", (-120, -90), (200, 70), [bind("Canvas/ShareRatePanel", "ShareRatePanel", "RateButton")], ACCENT),
                button("CloseButton", "CLOSE", (120, -90), (200, 70), [bind("Canvas/ShareRatePanel", "ShareRatePanel", "CloseButton")]),
            ]),
        ], active=False),
        options_panel(),
        help_panel(),
        credits_panel(),
    ], backdrop=0.0)
    menu = Obj(mm, [
        comp("MainMenu_My", settingsPanel=ref("Canvas/SettingsPanel"), exitPanel=ref("Canvas/ExitPanel")),
        comp("MainMenuButtons", RewardedVideoDialogue=ref("Canvas/RewardedVideoDialogue")),
        comp("MainMenuHandler"),
        comp("ChainSwitch"),
        comp("MainMenuBackHandler", ShowBannerInThisScene=True),
        comp("MarloMobileAdsRewardedVideoAd"),
        comp("CoinBalance", text=ref("Canvas/Balance/Coins", "Text")),
        menu_keys("Canvas/PlayButton", ["Canvas/SettingsPanel", "Canvas/ExitPanel", "Canvas/RewardedVideoDialogue",
                                        "Canvas/ShareRatePanel", "Canvas/OptionsPanel", "Canvas/HelpPanel",
                                        "Canvas/CreditsPanel"], backs=MAIN_MENU_BACKS),
        comp("DemoIdle"),
    ])
    showcase = Obj("Showcase", [comp("Turntable", degreesPerSecond=12)], [
        part("Plate", CYLINDER, [0.2, 0.22, 0.28, 1], (0, -0.05, 0), (2.6, 0.05, 2.6)),
        bike_model("Bike", 0, True),
    ], position=[0.25, 0, 0])
    return Scene([camera([0, 1.4, -6.2], [8, 0, 0], keep_width=True), light(), environment(), sound_controller(),
                  ad_manager(), menu, showcase, ui])


def carousel_screen(kind):
    """The bike shop ("bike") or the rider shop ("rider")."""
    bike = kind == "bike"
    shop_type = "BikeSelections" if bike else "RiderSelection"
    method = "bikeSelectionsControler" if bike else "riderSelectionControler"
    ctl = lambda choice: bind("Shop", shop_type, method, choice)
    names = BIKE_NAMES if bike else RIDER_NAMES
    prices = [0, 10000, 20000, 50000] if bike else [0, 10000, 15000, 20000]
    models = [shop_bike("Model%d" % i, i, i == 0) if bike else shop_rider("Model%d" % i, i, i == 0) for i in range(4)]
    turntable = Obj("Turntable", [comp("Turntable", degreesPerSecond=20)], [
        part("Plate", CYLINDER, [0.2, 0.22, 0.28, 1], (0, -0.05, 0), (2.6, 0.05, 2.6)),
    ] + models)
    buy = []
    for i in range(4):
        if bike:
            binding = [ctl(3 + i)] if i > 0 else []
        else:
            binding = [bind("Shop", shop_type, "lockButtons", i - 1)] if i > 0 else []
        label = "BUY  %d" % prices[i] if i > 0 else "FREE"
        buy.append(button("Buy%d" % i, label, (0, 120), (360, 76), binding, GOLD, 30, anchor=(0.5, 0),
                          label_color=[0.1, 0.08, 0.02, 1], active=False,
                          children=[icon("Lock", "Lock", (-150, 0), 36, [0.1, 0.08, 0.02, 1])]))
    name_texts = [text("Name%d" % i, names[i], (0, -140), (700, 50), 36, WHITE, anchor=(0.5, 1), bold=True,
                       active=i == 0) for i in range(4)]
    models_path = "Turntable"
    result_ok, result_no = ctl(7), ctl(8)
    ui = canvas(title("CHOOSE YOUR BIKE" if bike else "CHOOSE YOUR RIDER", under_banner=True) + [
        balance(),
        Obj("Names", [rect(stretch=True)], name_texts),
        button("PreviousButton", "<", (60, 0), (96, 140), [ctl(3)], BUTTON, 60, anchor=(0, 0.5), interactable=False),
        button("NextButton", ">", (-60, 0), (96, 140), [ctl(2)], BUTTON, 60, anchor=(1, 0.5)),
        button("PlayButton", "NEXT", (-40, 40), (280, 90), [ctl(0)], ACCENT, 40, anchor=(1, 0)),
        button("BackButton", "BACK", (40, 40), (220, 80), [ctl(1)], BUTTON, 32, anchor=(0, 0)),
        button("FreeCoinsButton", "+200 FREE", (-30, -110), (260, 60),
               [bind("Shop", "MarloMobileAdsRewardedVideoAd", "RewardedVideoCalling")], ACCENT_DARK, 26, anchor=(1, 1)),
        Obj("PurchaseButtons", [rect(stretch=True)], buy),
        dialog("PurchaseSuccessfullyPanel", "Purchased! It is yours.", [
            button("OkButton", "OK", (0, -90), (220, 70), [result_ok], GREEN)]),
        dialog("NotEnoughCashPanel", "Not enough coins yet.\nWin levels or watch a video.", [
            button("OkButton", "OK", (0, -90), (220, 70), [result_no], ACCENT)]),
    ], backdrop=0.0)
    shop_fields = {
        ("BikeModels" if bike else "riderModels"): [ref("Turntable/Model%d" % i) for i in range(4)],
        "nextButton": ref("Canvas/NextButton", "Button"),
        ("previousButton" if bike else "previouseButton"): ref("Canvas/PreviousButton", "Button"),
        "playButton": ref("Canvas/PlayButton", "Button"),
        "totalPointsText": ref("Canvas/Balance/Coins", "Text"),
        ("bikesPurchaseButtons" if bike else "playerPurchaseButtons"):
            [ref("Canvas/PurchaseButtons/Buy%d" % i) for i in range(4)],
        ("purchaseSuccessfullyPanel" if bike else "playerPurchaseSuccessfully"): ref("Canvas/PurchaseSuccessfullyPanel"),
        ("notEnoughCashPanel" if bike else "playerNotEnoughCashPanel"): ref("Canvas/NotEnoughCashPanel"),
        ("bikesModels" if bike else "playerModels"): ref(models_path),
    }
    shop = Obj("Shop", [
        Component(shop_type, shop_fields),
        comp("CarouselCaption", names=[ref("Canvas/Names/Name%d" % i) for i in range(4)],
             models=[ref("Turntable/Model%d" % i) for i in range(4)]),
        comp("SelectionScreenBackHandler", BackSceneName="MainMenu" if bike else "BikeSelection", ShowBannerInThisScene=True),
        comp("MarloMobileAdsRewardedVideoAd"),
        menu_keys("Canvas/PlayButton", ["Canvas/PurchaseSuccessfullyPanel", "Canvas/NotEnoughCashPanel"],
                  backs={"Canvas/PurchaseSuccessfullyPanel": "Canvas/PurchaseSuccessfullyPanel/Box/OkButton",
                         "Canvas/NotEnoughCashPanel": "Canvas/NotEnoughCashPanel/Box/OkButton"}),
    ])
    view = camera([0, 1.5, -4.6], [12, 0, 0]) if bike else camera([0, 1.15, -5.0], [5, 0, 0])
    return Scene([view, light(), environment(), sound_controller(), ad_manager(), shop,
                  turntable, ui])


def mode_selection():
    ctl = lambda choice: bind("Screen", "ModeSelection", "ModeSelectionControler", choice)
    ui = canvas(title("CHOOSE A MODE") + [
        balance(),
        button("ChallengeButton", "CHALLENGE", (-250, 40), (420, 260), [ctl(1)], ACCENT, 44,
               children=[text("Info", "timed missions, coins, unlocks", (0, -90), (400, 40), 20, WHITE)]),
        button("FreeRideButton", "FREE RIDE", (250, 40), (420, 260), [ctl(0)], BUTTON, 44,
               children=[text("Info", "no timer, just ride", (0, -90), (400, 40), 20, GREY)]),
        button("QuickRideButton", "QUICK RIDE", (0, -165), (920, 100), [ctl(3)], GREEN, 34,
               children=[text("Info", "your bike, your rider, your newest level", (0, -34), (600, 30), 18, WHITE)]),
        button("BackButton", "BACK", (40, 40), (220, 80), [bind("Screen", "SceneButton", "LoadWithLoadingScreen", "RiderSelection")],
               BUTTON, 32, anchor=(0, 0)),
        loading_panel(),
    ])
    screen = Obj("Screen", [
        comp("ModeSelection", loadingScreen=ref("Canvas/LoadingScreen"), slider=ref("Canvas/LoadingScreen/Bar", "Slider"),
             loadingText=ref("Canvas/LoadingScreen/Percent", "Text")),
        comp("SelectionScreenBackHandler", BackSceneName="RiderSelection", ShowBannerInThisScene=True),
        comp("CoinBalance", text=ref("Canvas/Balance/Coins", "Text")),
        comp("SceneButton"),
        menu_keys("Canvas/ChallengeButton", []),
    ])
    return Scene([camera([0, 1.5, -5], [10, 0, 0]), light(), environment(), sound_controller(), ad_manager(), screen, ui])


def level_selection():
    buttons = []
    for i in range(20):
        col, row = i % 5, i // 5
        pos = (-440 + col * 220, 150 - row * 130)
        buttons.append(button("Level%d" % (i + 1), str(i + 1), pos, (180, 104),
                              [bind("Screen", "LevelSelection", "levelSelection", i),
                               bind("Screen", "LevelSelection", "levelSelectionControler", 0)],
                              ACCENT, 44, interactable=False,
                              children=[icon("Lock", "Lock", (60, 26), 30, [1, 0.93, 0.88, 0.95])]))
    ui = canvas(title("CHOOSE A LEVEL") + [
        balance(),
        Obj("Levels", [rect((0, -40), (1080, 560))], buttons),
        button("BackButton", "BACK", (40, -30), (200, 64), [bind("Screen", "LevelSelection", "levelSelectionControler", 1)],
               BUTTON, 30, anchor=(0, 1)),
        loading_panel(),
    ])
    screen = Obj("Screen", [
        comp("LevelSelection", levelsButton=[ref("Canvas/Levels/Level%d" % (i + 1), "Button") for i in range(20)],
             loadingScreen=ref("Canvas/LoadingScreen"), slider=ref("Canvas/LoadingScreen/Bar", "Slider"),
             loadingText=ref("Canvas/LoadingScreen/Percent", "Text")),
        comp("LockedLook", buttons=[ref("Canvas/Levels/Level%d" % (i + 1), "Button")
                                                      for i in range(20)]),
        comp("SelectionScreenBackHandler", BackSceneName="RiderSelection", ShowBannerInThisScene=False),
        comp("CoinBalance", text=ref("Canvas/Balance/Coins", "Text")),
        menu_keys("Canvas/Levels/Level1", []),
    ])
    return Scene([camera([0, 1.5, -5], [10, 0, 0]), light(), environment(), sound_controller(), ad_manager(), screen, ui])


def jeep_selection():
    """The quick ride ("JeepSelection"): an owned bike and rider on a turntable and an opened level,
    each changed with its arrows, and RIDE straight into the level."""
    ctl = lambda choice: bind("Screen", "JeepSelection", "jeepSelectionControler", choice)

    def row(name, caption, y, prev, nxt, names):
        # Against the right edge, so the rows stay on a 4:3 screen and the showroom keeps the left.
        return image(name, (-30, y), (560, 100), PANEL, anchor=(1, 0.5), children=[
            text("Caption", caption, (-205, 0), (120, 40), 22, GREY, "MiddleLeft"),
            button("Previous", "<", (-95, 0), (72, 72), [ctl(prev)], BUTTON, 40),
            Obj("Names", [rect((90, 0), (280, 60))], [
                text("Name%d" % i, n, (0, 0), (280, 60), 28, WHITE, bold=True, active=i == 0) for i, n in enumerate(names)]),
            button("Next", ">", (240, 0), (72, 72), [ctl(nxt)], BUTTON, 40),
        ])

    ui = canvas(title("QUICK RIDE", "what you have earned, straight onto the road") + [
        balance(),
        row("BikeRow", "BIKE", 150, 3, 2, BIKE_NAMES),
        row("RiderRow", "RIDER", 30, 5, 4, RIDER_NAMES),
        row("LevelRow", "LEVEL", -90, 7, 6, ["LEVEL 1"]),
        text("Summary", "", (-30, -175), (560, 40), 20, GREY, anchor=(1, 0.5)),
        button("RideButton", "RIDE", (-40, 40), (280, 90), [ctl(0)], ACCENT, 44, anchor=(1, 0)),
        button("BackButton", "BACK", (40, 40), (220, 80), [ctl(1)], BUTTON, 32, anchor=(0, 0)),
    ], backdrop=0.0)
    arrow = lambda row_name, side: ref("Canvas/%s/%s" % (row_name, side), "Button")
    screen = Obj("Screen", [
        comp("JeepSelection",
             bikeModels=[ref("Showroom/Bike%d" % i) for i in range(4)],
             bikeNames=[ref("Canvas/BikeRow/Names/Name%d" % i) for i in range(4)],
             riderModels=[ref("Showroom/Rider%d" % i) for i in range(4)],
             riderNames=[ref("Canvas/RiderRow/Names/Name%d" % i) for i in range(4)],
             levelText=ref("Canvas/LevelRow/Names/Name0", "Text"),
             summaryText=ref("Canvas/Summary", "Text"),
             bikeArrowLeft=arrow("BikeRow", "Previous"), bikeArrowRight=arrow("BikeRow", "Next"),
             riderArrowLeft=arrow("RiderRow", "Previous"), riderArrowRight=arrow("RiderRow", "Next"),
             levelArrowLeft=arrow("LevelRow", "Previous"), levelArrowRight=arrow("LevelRow", "Next")),
        comp("SelectionScreenBackHandler", BackSceneName="ModeSelection", ShowBannerInThisScene=True),
        comp("CoinBalance", text=ref("Canvas/Balance/Coins", "Text")),
        menu_keys("Canvas/RideButton", []),
    ])
    bikes = [Obj("Bike%d" % i, [], [shop_bike("Model", i, True)], active=i == 0, position=[-0.55, 0, 0])
             for i in range(4)]
    riders = [Obj("Rider%d" % i, [], [shop_rider("Model", i, True)], active=i == 0, position=[0.85, 0, 0.2])
              for i in range(4)]
    showroom = Obj("Showroom", [comp("Turntable", degreesPerSecond=16)], [
        part("Plate", CYLINDER, [0.2, 0.22, 0.28, 1], (0, -0.05, 0), (3.4, 0.05, 3.4)),
    ] + bikes + riders, position=[-1.8, 0, 0])  # clear of the rows on a 4:3 screen too
    return Scene([camera([0, 1.5, -6.2], [8, 0, 0]), light(), environment(), sound_controller(), ad_manager(),
                  screen, showroom, ui])


def daily_reward():
    ui = canvas(title("DAILY REWARD", "one gift a day, every day you ride") + [
        balance(),
        image("Gift", (0, 40), (220, 220), GOLD, "RoundedRect", children=[
            text("Amount", "+500", (0, 0), (220, 80), 56, [0.15, 0.1, 0.0, 1], bold=True)]),
        text("Status", "", (0, -120), (900, 50), 30, GREY),
        button("ClaimButton", "CLAIM", (0, -210), (320, 90), [bind("Screen", "DailyReward", "Claim")], GREEN, 40),
        button("BackButton", "BACK", (40, 40), (220, 80), [bind("Screen", "SceneButton", "LoadWithLoadingScreen", "MainMenu")], BUTTON, 32, anchor=(0, 0)),
    ])
    screen = Obj("Screen", [
        comp("DailyReward", claimButton=ref("Canvas/ClaimButton", "Button"), statusText=ref("Canvas/Status", "Text")),
        comp("SelectionScreenBackHandler", BackSceneName="MainMenu"),
        comp("CoinBalance", text=ref("Canvas/Balance/Coins", "Text")),
        comp("SceneButton"),
        menu_keys("Canvas/ClaimButton", []),
    ])
    return Scene([camera([0, 1.5, -5], [10, 0, 0]), light(), environment(), sound_controller(), screen, ui])


def test_grid(rows, top=150, step=78, width=360, height=62):
    """Rows of up to three buttons, `(name, label, bindings)` each, centred on the screen."""
    out = []
    for r, row in enumerate(rows):
        for i, (name, label, bindings) in enumerate(row):
            x = 390 * i - 195 * (len(row) - 1)
            out.append(button(name, label, (x, top - r * step), (width, height), bindings, BUTTON, 22))
    return out


def score_line():
    """The daily-reward kit's coin count, as the ad test screens show it."""
    return image("ScoreLine", (30, -30), (380, 64), PANEL, anchor=(0, 1), pivot=(0, 1), children=[
        text("Label", "EARNED COINS", (-70, 0), (200, 50), 22, GREY, "MiddleLeft"),
        text("TotalScore", "0", (110, 0), (140, 56), 32, GOLD, "MiddleLeft", bold=True),
    ])


def ads_test_scene():
    """The ad test screen: every ad manager operation on a button of its own, for a developer."""
    t = "Tester"
    call = lambda method: [bind(t, "AdCallingTest", method)]
    rows = [
        [("BackToMenuAd", "BACK-TO-MENU AD", call("ShowBackToMainMenuAd")),
         ("CompleteAd", "LEVEL COMPLETE AD", call("ShowGameCompleteAd")),
         ("FailAd", "LEVEL FAILED AD", call("ShowGameFailAd"))],
        [("Interstitial", "SOREL INTERSTITIAL", call("ShowSorelIntestetial")),
         ("CorvaVideo", "CORVA VIDEO", call("ShowCorvaAds")),
         ("CoinsVideo", "CORVA COINS VIDEO", call("CorvaCoinsRewardedVideo"))],
        [("ShowBanner", "SHOW BANNER", call("ShowBanner")),
         ("HideBanner", "HIDE BANNER", call("HideBanner")),
         ("AllAds", "ALL ADS", call("ShowAllAds"))],
        [("Brisa", "BRISA (NONE)", call("ShowBrisa")),
         ("BrisaVideo", "BRISA VIDEO (NONE)", call("ShowBrisaRewardedVideo")),
         ("ShowObj", "SHOW MARKER", call("ShowButton"))],
        [("HideObj", "HIDE MARKER", call("HideButton")),
         ("Reload", "RELOAD SCREEN", call("PlayButtonOnClick")),
         ("AdView", "BANNER TESTS  >", [bind(t, "AdsTestSceneHandler", "BackButtonPressed")])],
    ]
    ui = canvas(title("AD TEST", "every ad operation on its own button") + [
        score_line(),
        Obj("Buttons", [rect(stretch=True)], test_grid(rows)),
        image("Marker", (0, -250), (220, 52), ACCENT_DARK, children=[
            text("Label", "MARKER", (0, 0), (220, 50), 24, WHITE, bold=True)]),
        button("BackButton", "BACK", (40, 40), (220, 80), call("BackButtonOnClick"), BUTTON, 32, anchor=(0, 0)),
    ])
    tester = Obj(t, [
        comp("AdCallingTest", TotalScore=ref("Canvas/ScoreLine/TotalScore", "Text"), OBJ=ref("Canvas/Marker")),
        comp("AdsTestSceneHandler"),
        comp("SelectionScreenBackHandler", BackSceneName="MainMenu", ShowBannerInThisScene=False),
        menu_keys("Canvas/Buttons/BackToMenuAd", []),
    ])
    return Scene([camera([0, 1.5, -5], [10, 0, 0]), light(), environment(), sound_controller(), ad_manager(),
                  tester, ui])


def ad_view_scene():
    """The ad view test screen: the banners of both networks and of the host bridge, on and off."""
    t = "Tester"
    call = lambda kind, method: [bind(t, kind, method)]
    rows = [
        [("CorvaBanner", "CORVA BANNER", call("CorvaBannerAds_Test", "ShowCorvaBannerButtonOnClick")),
         ("HideCorvaBanner", "HIDE CORVA BANNER", call("CorvaBannerAds_Test", "HideCorvaBannerButtonOnClick"))],
        [("SorelBanner", "SOREL BANNER", call("AdCallingTest", "ShowBanner")),
         ("HideSorelBanner", "HIDE SOREL BANNER", call("AdCallingTest", "HideBanner"))],
        [("HostInterstitial", "HOST INTERSTITIAL", call("SorelWP8", "showSorelInterstitial")),
         ("HostBanner", "HOST BANNER", call("SorelWP8", "showBanner")),
         ("HideHostBanner", "HIDE HOST BANNER", call("SorelWP8", "hideBanner"))],
        [("AdTest", "<  AD TEST", call("AdCallingTest", "PlayButtonOnClick"))],
    ]
    ui = canvas(title("BANNER TESTS", "the second network waits for its placement; each press waits on its own") + [
        score_line(),
        Obj("Buttons", [rect(stretch=True)], test_grid(rows, top=130, step=90)),
        button("BackButton", "BACK", (40, 40), (220, 80), call("AdCallingTest", "BackButtonOnClick"), BUTTON, 32,
               anchor=(0, 0)),
    ])
    tester = Obj(t, [
        comp("AdCallingTest", TotalScore=ref("Canvas/ScoreLine/TotalScore", "Text")),
        comp("CorvaBannerAds_Test"),
        comp("SorelWP8"),
        comp("SelectionScreenBackHandler", BackSceneName="AdsTestScene", ShowBannerInThisScene=False),
        menu_keys("Canvas/Buttons/CorvaBanner", []),
    ])
    return Scene([camera([0, 1.5, -5], [10, 0, 0]), light(), environment(), sound_controller(), ad_manager(),
                  tester, ui])


def free_mode():
    """Free ride: the riding test track with no timer and no missions; Escape leaves for mode selection."""
    with open(os.path.join(sk.ROOT, "content", "scenes", "test", "TestTrack.json")) as f:
        track = json.load(f)
    flow = Obj("FreeRide", [
        comp("GamePlaySceneBackHandler", BackSceneName="ModeSelection", ShowBannerInThisScene=False),
        comp("FreeModeAds"),
    ])
    hud = Obj("FreeRideHud", [comp("Canvas", sortingOrder=5), rect(stretch=True)], [
        image("Tag", (30, -30), (330, 56), PANEL, anchor=(0, 1), children=[
            text("Label", "FREE RIDE  ·  Esc to leave", (0, 0), (320, 50), 22, WHITE)]),
    ])
    return Scene(track["objects"] + [sound_controller(), ad_manager(), flow, hud])


# ---------------------------------------------------------------- options (a template both chains' menus and
# pause panels hold)

RIDE_ACTIONS = ["ACCELERATE", "BRAKE / REVERSE", "STEER LEFT", "STEER RIGHT", "HAND BRAKE", "NITRO", "CAMERA VIEW",
                "RESET THE BIKE", "POLICE LIGHTS", "PAUSE"]  # the order of the game's riding actions


def options_panel_template():
    """The options panel: SOUND, CONTROLS and GRAPHICS pages over a dimmed screen (`OptionsPanel`)."""
    call = lambda method, arg=None: bind("", "OptionsPanel", method, arg)
    small = lambda name, label, pos, size, bindings, font=22, color=BUTTON: button(
        name, label, pos, size, bindings, color, font)
    rows = []
    for i, (label, key) in enumerate((("MASTER", "Master"), ("MUSIC", "Music"), ("EFFECTS", "Effects"))):
        y = 120 - i * 70
        rows += [
            text(label.title() + "Label", label, (-330, y), (220, 50), 26, WHITE, "MiddleLeft", bold=True),
            small(key + "Down", "-", (-170, y), (60, 56), [call(key + "Volume", -1)], 34),
            Obj(key + "Bar", [rect((40, y), (300, 24)),
                              comp("Slider", value=1, interactable=True, fillColor=ACCENT,
                                   backgroundColor=[0.2, 0.2, 0.25, 1])]),
            small(key + "Up", "+", (250, y), (60, 56), [call(key + "Volume", 1)], 34),
            text(key + "Value", "100%", (350, y), (110, 50), 26, GOLD, "MiddleLeft", bold=True),
        ]
    sound = Obj("Sound", [rect(stretch=True)], rows + [
        with_icon(small("SoundSwitch", "SOUND ON", (-150, -120), (280, 64), [call("SoundSwitch")], 26), "Speaker"),
        with_icon(small("MusicSwitch", "MUSIC ON", (150, -120), (280, 64), [call("MusicSwitch")], 26), "Speaker"),
        text("Note", "A switch off silences its sounds, whatever the volume says.", (0, -190), (900, 36), 18, GREY),
    ])
    key_rows = []
    for i, label in enumerate(RIDE_ACTIONS):
        y = 80 - i * 32
        slots = [small("Slot%d" % s, "-", (x, y), (w, 28), [call("Rebind", i * 3 + s)], 18)
                 for s, (x, w) in enumerate(((-40, 160), (130, 160), (320, 200)))]
        key_rows.append(Obj("Row%d" % i, [rect(stretch=True)],
                            [text("Action", label, (-330, y), (260, 30), 18, WHITE, "MiddleLeft", bold=True)] + slots))
    controls = Obj("Controls", [rect(stretch=True)], [
        small("Scheme", "CONTROLS: KEYBOARD", (0, 160), (440, 50), [call("NextScheme")], 22),
        text("HeadKey", "KEY", (-40, 115), (160, 30), 18, GREY),
        text("HeadOther", "OTHER KEY", (130, 115), (160, 30), 18, GREY),
        text("HeadPad", "CONTROLLER", (320, 115), (200, 30), 18, GREY),
        Obj("Rows", [rect(stretch=True)], key_rows),
        text("Message", "Enter (or a click) on a key, then press the new one.", (0, -240), (960, 30), 18, GOLD),
        small("ResetKeys", "RESET KEYS", (-380, -280), (220, 56), [call("ResetKeys")], 22),
    ], active=False)
    graphics = Obj("Graphics", [rect(stretch=True)], [
        # Rows 60 apart, so GHOST fits above the note and both stay clear of BACK.
        small("Preset", "GRAPHICS: MEDIUM", (0, 140), (420, 52), [call("NextPreset")], 24),
        small("FullScreen", "FULL SCREEN: OFF", (0, 80), (420, 52), [call("FullScreen")], 24),
        small("Vsync", "VSYNC: ON", (0, 20), (420, 52), [call("Vsync")], 24),
        text("ScaleLabel", "3D RESOLUTION", (-250, -40), (260, 50), 24, WHITE, "MiddleLeft", bold=True),
        small("ScaleDown", "-", (-20, -40), (60, 52), [call("ResolutionScale", -1)], 34),
        text("ScaleValue", "100%", (80, -40), (120, 50), 26, GOLD, bold=True),
        small("ScaleUp", "+", (180, -40), (60, 52), [call("ResolutionScale", 1)], 34),
        small("FrameRate", "FRAME RATE: OFF", (0, -100), (420, 52), [call("FrameRate")], 24),
        small("Ghost", "GHOST: ON", (0, -160), (420, 52), [call("Ghost")], 24),
        text("Note", "LOW draws no shadow map and a smaller 3D view; HIGH the sharpest shadows.\n"
             "The first run chooses from the frame time; --graphics holds for its run.", (0, -220), (900, 50), 18, GREY),
    ], active=False)
    page = "Box/Pages/"
    fields = {
        "pages": [ref(page + p) for p in ("Sound", "Controls", "Graphics")],
        "tabs": [ref("Box/Tabs/" + t, "Button") for t in ("SoundTab", "ControlsTab", "GraphicsTab")],
        "tabColor": BUTTON, "activeTabColor": ACCENT,
        "volumeBars": [ref(page + "Sound/%sBar" % k, "Slider") for k in ("Master", "Music", "Effects")],
        "volumeTexts": [ref(page + "Sound/%sValue" % k, "Text") for k in ("Master", "Music", "Effects")],
        "soundSwitchText": ref(page + "Sound/SoundSwitch/Label", "Text"),
        "musicSwitchText": ref(page + "Sound/MusicSwitch/Label", "Text"),
        "keyTexts": [ref(page + "Controls/Rows/Row%d/Slot%d/Label" % (i, s), "Text")
                     for i in range(len(RIDE_ACTIONS)) for s in range(3)],
        "schemeText": ref(page + "Controls/Scheme/Label", "Text"),
        "message": ref(page + "Controls/Message", "Text"),
        "presetText": ref(page + "Graphics/Preset/Label", "Text"),
        "fullscreenText": ref(page + "Graphics/FullScreen/Label", "Text"),
        "vsyncText": ref(page + "Graphics/Vsync/Label", "Text"),
        "scaleText": ref(page + "Graphics/ScaleValue", "Text"),
        "frameRateText": ref(page + "Graphics/FrameRate/Label", "Text"),
        "ghostText": ref(page + "Graphics/Ghost/Label", "Text"),
    }
    return Obj("OptionsPanel", [rect(stretch=True), comp("Image", color=[0, 0, 0, 0.7], shape="Rect"),
                                Component("OptionsPanel", fields)], [
        image("Box", (0, 0), (1040, 640), PANEL, "Rect", children=[
            image("Stripe", (0, 316), (1040, 8), ACCENT, "Rect"),
            text("Caption", "OPTIONS", (0, 272), (600, 60), 40, WHITE, bold=True),
            Obj("Tabs", [rect(stretch=True)], [
                with_icon(small("SoundTab", "SOUND", (-240, 210), (220, 56), [call("ShowPage", 0)], 24, ACCENT), "Speaker"),
                small("ControlsTab", "CONTROLS", (0, 210), (220, 56), [call("ShowPage", 1)], 24),
                with_icon(small("GraphicsTab", "GRAPHICS", (240, 210), (220, 56), [call("ShowPage", 2)], 24), "Gear"),
            ]),
            Obj("Pages", [rect(stretch=True)], [sound, controls, graphics]),
            small("BackButton", "BACK", (380, -280), (200, 56), [call("Close")], 24, ACCENT),
            saved_runs_button(),
        ]),
    ], active=False)


def saved_runs_button():
    """SAVED RUNS beside BACK: the list of recorded runs, each one to watch in the replay theatre (the
    `TheatreLink` on the button)."""
    return button("SavedRuns", "SAVED RUNS", (150, -280), (220, 56), [bind("Box/SavedRuns", "TheatreLink", "SavedRuns")],
                  BUTTON, 22).add_component(comp("TheatreLink"))


def options_panel():
    """The options panel of a screen, under its canvas; a button opens it with `open_options()`."""
    return Instance("options_panel", "OptionsPanel", active=False)


def open_options(path="Canvas/OptionsPanel"):
    return bind(path, "OptionsPanel", "Open")


OPTIONS_BACK = "Canvas/OptionsPanel/Box/BackButton"


def tabbed_box(caption, tabs, kids, size=(1040, 640)):
    """The big panels' box: a caption, a row of tabs (name, label, bindings), the content, BACK."""
    row = [button(name, label, ((i - (len(tabs) - 1) / 2) * 240, 210), (220, 56), bindings, BUTTON, 22)
           for i, (name, label, bindings) in enumerate(tabs)]
    return image("Box", (0, 0), size, PANEL, "Rect", children=[
        image("Stripe", (0, size[1] / 2 - 4), (size[0], 8), ACCENT, "Rect"),
        text("Caption", caption, (0, size[1] / 2 - 48), (700, 60), 40, WHITE, bold=True),
        Obj("Tabs", [rect(stretch=True)], row),
    ] + kids)


def help_panel_template():
    """How to ride, a page per input device (`HelpPanel` writes the pages from the player's keys)."""
    call = lambda method, arg=None: bind("", "HelpPanel", method, arg)
    tabs = [("KeyboardTab", "KEYBOARD", [call("ShowPage", 0)]), ("ControllerTab", "CONTROLLER", [call("ShowPage", 1)]),
            ("PointerTab", "MOUSE / TOUCH", [call("ShowPage", 2)])]
    goal = ("Each level of the money tour: pass its check points and reach the finish before the clock runs out. "
            "The points tour: win the race, deliver the fuel or bring the rider to hospital.")
    box = tabbed_box("HOW TO RIDE", tabs, [
        text("Riding", "", (-180, -20), (600, 360), 19, WHITE, "UpperLeft"),
        text("Menus", "", (330, -20), (340, 360), 19, GREY, "UpperLeft"),
        text("Goal", goal, (-110, -240), (720, 70), 18, GOLD),  # clear of BACK
        button("BackButton", "BACK", (400, -280), (180, 56), [call("Close")], ACCENT, 24),
    ])
    fields = {"tabs": [ref("Box/Tabs/" + t[0], "Button") for t in tabs], "tabColor": BUTTON, "activeTabColor": ACCENT,
              "riding": ref("Box/Riding", "Text"), "menus": ref("Box/Menus", "Text")}
    return Obj("HelpPanel", [rect(stretch=True), comp("Image", color=[0, 0, 0, 0.7], shape="Rect"),
                             Component("HelpPanel", fields)], [box], active=False)


# The libraries the game is built on, and their licences.
CREDITS = [
    ("Bullet Physics", "zlib licence"), ("SDL 2", "zlib licence"), ("Dear ImGui 1.86", "MIT licence"),
    ("OpenAL Soft", "GNU LGPL 2.1 or later"), ("libsndfile", "GNU LGPL 2.1 or later"),
    ("SQLite", "public domain"), ("nlohmann/json", "MIT licence"), ("CLI11", "BSD 3-clause licence"),
    ("GLM", "MIT licence"), ("stb_image", "MIT licence or public domain"),
    ("DejaVu fonts", "free licence of the Bitstream Vera fonts"), ("Mesa (OpenGL in software)", "MIT licence"),
    ("GoogleTest, Google Benchmark (tests only)", "BSD 3-clause, Apache 2.0"),
]


def credits_panel_template():
    hide = [bind("", "PanelSwitch", "Hide")]
    names = "\n".join(n for n, _ in CREDITS)
    licences = "\n".join(l for _, l in CREDITS)
    box = tabbed_box("CREDITS", [], [
        text("Made", "REDLINE: a motorbike mission game. Built with:", (0, 200), (900, 40), 22, GREY),
        text("Names", names, (-190, -20), (440, 380), 20, WHITE, "UpperRight", bold=True),
        text("Licences", licences, (270, -20), (420, 380), 20, GOLD, "UpperLeft"),
        button("BackButton", "BACK", (400, -280), (180, 56), hide, ACCENT, 24),
    ])
    return Obj("CreditsPanel", [rect(stretch=True), comp("Image", color=[0, 0, 0, 0.7], shape="Rect"),
                                comp("PanelSwitch")], [box], active=False)


def help_panel():
    return Instance("help_panel", "HelpPanel", active=False)


def credits_panel():
    return Instance("credits_panel", "CreditsPanel", active=False)


def open_help(path="Canvas/HelpPanel"):
    return bind(path, "HelpPanel", "Open")


def open_credits(path="Canvas/CreditsPanel"):
    return bind(path, "PanelSwitch", "Show")


HELP_BACK = "Canvas/HelpPanel/Box/BackButton"
CREDITS_BACK = "Canvas/CreditsPanel/Box/BackButton"


SCENES = {
    "FreeMode.json": free_mode,
    "MainMenu.json": main_menu,
    "BikeSelection.json": lambda: carousel_screen("bike"),
    "RiderSelection.json": lambda: carousel_screen("rider"),
    "ModeSelection.json": mode_selection,
    "LevelSelection.json": level_selection,
    "TimeManagerDailyReward.json": daily_reward,
    "JeepSelection.json": jeep_selection,
    "AdsTestScene.json": ads_test_scene,
    "AdViewScene.json": ad_view_scene,
}


# Rider skins: the suit and helmet colours of the rider shop's four riders (and a spare), as small
# textures the level swaps onto the rider's materials when it starts.
RIDER_SUITS = [(0.2, 0.3, 0.7), (0.75, 0.55, 0.25), (0.1, 0.1, 0.12), (0.85, 0.1, 0.1), (0.1, 0.3, 0.15)]
RIDER_HELMETS = [(0.95, 0.95, 0.95), (0.85, 0.4, 0.1), (0.4, 0.05, 0.5), (0.95, 0.8, 0.1), (0.9, 0.9, 0.9)]


def png(width, height, pixel):
    """A truecolour PNG; `pixel(x, y)` gives (r, g, b) in 0..1."""
    def byte(v):
        return max(0, min(255, int(round(v * 255))))
    rows = b"".join(b"\0" + bytes(byte(c) for x in range(width) for c in pixel(x, y)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def suit_texture(colour):
    # A lighter racing stripe down the middle of the suit.
    light = tuple(min(1.0, c * 1.35 + 0.12) for c in colour)
    return png(16, 16, lambda x, y: light if 6 <= x <= 9 else colour)


def helmet_texture(colour):
    return png(8, 8, lambda x, y: colour)


def skin_textures():
    files = {}
    for i, c in enumerate(RIDER_SUITS):
        files["content/textures/rider_suit_%d.png" % i] = suit_texture(c)
    for i, c in enumerate(RIDER_HELMETS):
        files["content/textures/rider_helmet_%d.png" % i] = helmet_texture(c)
    return files


def outputs():
    files = {"content/scenes/money/" + name: build() for name, build in SCENES.items()}
    files.update(skin_textures())
    files["content/templates/options_panel.json"] = options_panel_template()
    files["content/templates/help_panel.json"] = help_panel_template()
    files["content/templates/credits_panel.json"] = credits_panel_template()
    return files


if __name__ == "__main__":
    sys.exit(sk.main(outputs(), style=STYLE))
