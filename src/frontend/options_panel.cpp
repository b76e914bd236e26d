/*
 * Turns button presses, bar movements and captured keys into stored options, then redraws the
 * panel from the values in force. Handlers write to the audio mix, the input bindings or
 * PlayerPrefs and finish with Refresh, which reads those sources back, so the texts hold no state
 * of their own. Rebinding spans frames: Rebind sets capturing, the UI event system then offers
 * keys through takeKeys, and answerCapture applies the result. Awake must have registered the
 * panel as a key taker for that to work.
 */
#include "frontend/options_panel.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "frontend/game_options.hpp"
#include "frontend/panel_banner.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/prefs/player_prefs.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/reflect/binding.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/ui/widgets.hpp"
#include "progress/keys.hpp"

namespace rl {
namespace {

// Indexed by the same number as mixOf and volumeBars: 0 master, 1 music, 2 effects. A change of
// order here must be made in those as well.
constexpr const char* kVolumeKeys[] = {options::kMasterVolume, options::kMusicVolume,
                                       options::kEffectsVolume};

// Returns a pointer to the live listener value, so callers can both read and write it. Any index
// other than 0 or 1 gives the effects volume, but setVolume also uses the index on kVolumeKeys, so
// it must stay within 0 to 2.
float* mixOf(int which) {
    switch (which) {
    case 0:
        return &AudioListener::volume;
    case 1:
        return &AudioListener::musicVolume;
    default:
        return &AudioListener::effectsVolume;
    }
}

void setText(const Ref<Text>& t, const std::string& s) {
    if (Text* text = t.get()) text->text = s;
}

std::string percent(float v) {
    // Rounds to the nearest whole percent instead of cutting off: 0.666 becomes "67%".
    return std::to_string(static_cast<int>(std::lround(v * 100.0f))) + "%";
}

std::string onOff(bool on) {
    return on ? "ON" : "OFF";
}

std::string upper(std::string s) {
    // The cast to unsigned char matters because toupper is undefined for negative char values
    // other than EOF.
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A slot number packs action and binding together. With three bindings per action, slot 7 is
// action 2 (7 / 3) and binding 1 (7 % 3). The clamp keeps the result a valid action even for a
// slot out of range.
RideAction actionOf(int slot) {
    return static_cast<RideAction>(std::clamp(slot / kBindingSlots, 0, kRideActions - 1));
}

} // namespace

void OptionsPanel::Awake() {
    // Kept for keyPanel, which hands this object to the UI while a capture is running.
    self_ = &gameObject();
    ui::ensureEvents(world());
    world().service<ui::UiEventSystem>().addKeyTaker(*this, *this);
}

void OptionsPanel::OnEnable() {
    Refresh();
}

void OptionsPanel::OnDisable() {
    // A hidden panel must not go on claiming keys: capturesKeys stays true for as long as
    // capturing is 0 or more.
    capturing = -1;
}

GameObject* OptionsPanel::keyPanel() const {
    return capturing >= 0 ? self_.get() : nullptr;
}

void OptionsPanel::Open() {
    // The flag lives in the panel, so opening it twice does not lose the fact that a banner was
    // taken down.
    panel_banner::takeDown(bannerTakenDown);
    gameObject().SetActive(true);
    ShowPage(0);
}

void OptionsPanel::Close() {
    // The wait for a key ends before the object is switched off, and the banner returns only after
    // that.
    capturing = -1;
    gameObject().SetActive(false);
    panel_banner::putBack(bannerTakenDown);
}

void OptionsPanel::ShowPage(int index) {
    // Leaving a page abandons a pending rebind, so a key pressed on another page cannot land in
    // the old slot.
    capturing = -1;
    // With three pages an index of 5 becomes 2 and -1 becomes 0. The inner max keeps the upper
    // bound at 0 for an empty list, since clamp requires the low bound not to exceed the high one.
    page = std::clamp(index, 0, std::max(0, static_cast<int>(pages.size()) - 1));
    for (int i = 0; i < static_cast<int>(pages.size()); ++i)
        if (GameObject* p = pages[static_cast<std::size_t>(i)].get()) p->SetActive(i == page);
    say("");
    Refresh();
}

// ------------------------------------------------------------------ sound

void OptionsPanel::setVolume(int which, float v) {
    // Clamped once here, so the live mix and the stored value receive the same number between 0
    // and 1.
    v = std::clamp(v, 0.0f, 1.0f);
    *mixOf(which) = v;
    PlayerPrefs::SetFloat(kVolumeKeys[which], v);
}

void OptionsPanel::MasterVolume(int step) {
    // Steps start from the live volume, so they continue from wherever the bar was dragged. At 0.5
    // a step of -1 passes 0.4 to steppedVolume, and setVolume limits what comes back.
    setVolume(0, options::steppedVolume(AudioListener::volume + 0.1f * static_cast<float>(step)));
    Refresh();
}
void OptionsPanel::MusicVolume(int step) {
    setVolume(1, options::steppedVolume(AudioListener::musicVolume + 0.1f * static_cast<float>(step)));
    Refresh();
}
void OptionsPanel::EffectsVolume(int step) {
    setVolume(2, options::steppedVolume(AudioListener::effectsVolume + 0.1f * static_cast<float>(step)));
    Refresh();
}

// The screens' sound player, whichever chain's is running; may be absent.
Component* OptionsPanel::soundController() const {
    if (Component* c = world().FindComponentByTypeName("SoundController")) return c;
    return world().FindComponentByTypeName("SoundControllerScr");
}

void OptionsPanel::callSound(const char* method) const {
    // Called by name because the controller can be either of two component types. Without one the
    // call does nothing, and the switches still store their setting.
    if (Component* c = soundController()) invokeMethod(*c, method, "");
}

// The switches work as the settings panel's: the sound switch flips, then clicks; the music switch
// clicks, then stops the music or starts it again (on a level, the riding music).
void OptionsPanel::SoundSwitch() {
    PlayerPrefs::SetInt(keys::IsSoundOn, PlayerPrefs::GetInt(keys::IsSoundOn) == 0 ? 1 : 0);
    callSound("ButtonClickPlay");
    Refresh();
}

void OptionsPanel::MusicSwitch() {
    callSound("ButtonClickPlay");
    if (PlayerPrefs::GetInt(keys::IsMusicOn) == 0) {
        PlayerPrefs::SetInt(keys::IsMusicOn, 1);
        callSound("StopMusicPlay");
    } else {
        PlayerPrefs::SetInt(keys::IsMusicOn, 0);
        callSound(SceneManager::of(world()).activeScene() == "GamePlay" ? "InGamePlay" : "MenuMusicPlay");
    }
    Refresh();
}

// ------------------------------------------------------------------ controls

void OptionsPanel::say(const std::string& text) {
    setText(message, text);
}

void OptionsPanel::Rebind(int slot) {
    // Rejected and not clamped: actionOf would otherwise turn a bad slot into a real action and
    // offer to rebind it.
    if (slot < 0 || slot >= kRideActions * kBindingSlots) return;
    capturing = slot;
    const ActionInfo& a = actionInfo(actionOf(slot));
    say(std::string(slot % kBindingSlots == kPadSlot ? "Press a controller button for "
                                                     : "Press a key for ") +
        a.label + "   (Escape: leave it, Delete: clear it)");
    Refresh();
}

void OptionsPanel::answerCapture(World& w, const std::string& key) {
    // The slot is copied and the wait ended first, because Refresh draws "..." for whichever slot
    // is still capturing.
    const int slot = capturing;
    capturing = -1;
    const RideAction action = actionOf(slot);
    const ActionInfo& a = actionInfo(action);
    // bind answers with the reason for a refusal, or an empty string when it accepted the key.
    const std::string why = w.input().bindings().bind(action, slot % kBindingSlots, key);
    if (!why.empty()) {
        // The key named here is read back from the bindings, so the message shows what the slot
        // really holds after the refusal.
        say("Refused: " + why + ". " + a.label + " keeps " +
            InputBindings::displayName(w.input().bindings().key(action, slot % kBindingSlots)) + ".");
    } else {
        // Reached only after an accepted change, so a refused key causes no write.
        options::storeBindings(w);
        say(std::string(a.label) + ": " + (key.empty() ? "cleared" : InputBindings::displayName(key)));
    }
    Refresh();
}

void OptionsPanel::takeKeys(World& w) {
    if (capturing < 0) return; // the menu keys work the panel until a key is asked for
    InputState& in = w.input();
    // Tested before the keys, so a click in the same frame as a key press cancels the capture.
    if (in.pointerDown()) {
        // A click elsewhere leaves the key as it was (the click itself goes on to its button).
        capturing = -1;
        say("Not changed.");
        Refresh();
        return;
    }
    const std::vector<std::string> down = in.keysDown();
    // Nothing pressed this frame: the capture stays open and is tried again at the next call.
    if (down.empty()) return;
    // Every key of this frame is the panel's: nothing under it moves, no menu key acts.
    for (const std::string& k : down)
        in.takeKey(k);
    const bool pad = capturing % kBindingSlots == kPadSlot;
    auto pressed = [&down](std::string_view k) {
        return std::find(down.begin(), down.end(), k) != down.end();
    };
    // B on a controller arrives as Escape too: both leave the key as it was.
    if (pressed("escape")) {
        capturing = -1;
        say("Not changed.");
        Refresh();
        return;
    }
    if (pressed("delete") || pressed("backspace")) {
        // An empty key stands for clearing and takes the same path through bind as a real one.
        answerCapture(w, "");
        return;
    }
    // The first key of the kind the slot takes; another kind is refused by the binding itself.
    std::string chosen = down.front();
    // If a pad button and a letter go down in one frame, a keyboard slot takes the letter even
    // when the button is listed first. With no match, chosen stays the first key of the list.
    for (const std::string& k : down)
        if (InputBindings::isPadKey(k) == pad) {
            chosen = k;
            break;
        }
    answerCapture(w, chosen);
}

void OptionsPanel::ResetKeys() {
    // Ends any pending capture, so the next key press does not overwrite a fresh default.
    capturing = -1;
    world().input().bindings().resetToDefaults();
    options::storeBindings(world());
    say("Every key is back to its default.");
    Refresh();
}

void OptionsPanel::NextScheme() {
    InputBindings& b = world().input().bindings();
    // Cycles through the values 0, 1 and 2, with (2 + 1) % 3 leading back to 0. A new scheme needs
    // this count and the kSchemes names in Refresh extended together.
    b.scheme = static_cast<ControlScheme>((static_cast<int>(b.scheme) + 1) % 3);
    PlayerPrefs::SetString(options::kControls, std::string(schemeName(b.scheme)));
    Refresh();
}

// ------------------------------------------------------------------ graphics

void OptionsPanel::NextPreset() {
    const options::Graphics g = options::graphics(world().prefs());
    // A stored preset that matches no entry counts as the first, so the next press selects the
    // second.
    std::size_t i = 0;
    for (std::size_t p = 0; p < std::size(options::kPresets); ++p)
        if (g.preset == options::kPresets[p]) i = p;
    PlayerPrefs::SetString(options::kPreset, options::kPresets[(i + 1) % std::size(options::kPresets)]);
    Refresh();
}

void OptionsPanel::FullScreen() {
    // Inverts the value options::graphics reports, the same one Refresh displays, so a press flips
    // what the player sees. The other graphics switches work likewise.
    PlayerPrefs::SetInt(options::kFullscreen, options::graphics(world().prefs()).fullscreen ? 0 : 1);
    Refresh();
}

void OptionsPanel::Vsync() {
    PlayerPrefs::SetInt(options::kVsync, options::graphics(world().prefs()).vsync ? 0 : 1);
    Refresh();
}

void OptionsPanel::ResolutionScale(int step) {
    const float now = options::graphics(world().prefs()).resolutionScale;
    // Rounding to one decimal stops float error from building up over repeated steps. Going up a
    // tenth from 1.0 gives 1.1, which the clamp brings back to 1.0.
    const float next =
        std::clamp(std::round((now + options::kScaleStep * static_cast<float>(step)) * 10.0f) / 10.0f,
                   options::kScaleMin, 1.0f);
    PlayerPrefs::SetFloat(options::kResolutionScale, next);
    Refresh();
}

void OptionsPanel::FrameRate() {
    PlayerPrefs::SetInt(options::kShowFrameRate, options::graphics(world().prefs()).showFrameRate ? 0 : 1);
    Refresh();
}

void OptionsPanel::Ghost() {
    PlayerPrefs::SetInt(options::kGhost, options::graphics(world().prefs()).ghost ? 0 : 1);
    Refresh();
}

// ------------------------------------------------------------------ the panel's look

void OptionsPanel::Update() {
    // A bar the mouse moved: its volume follows at once.
    for (int i = 0; i < 3 && i < static_cast<int>(volumeBars.size()); ++i)
        if (const Slider* bar = volumeBars[static_cast<std::size_t>(i)].get())
            if (std::fabs(bar->normalizedValue() - *mixOf(i)) > 0.001f) {
                // Refresh writes the mix back into the bars, so the two agree again by the next
                // frame. Button steps refresh the bars too, which keeps an old bar position from
                // undoing them here. The 0.001 tolerance absorbs rounding in the conversion
                // between bar value and fraction.
                setVolume(i, bar->normalizedValue());
                Refresh();
            }
}

void OptionsPanel::Refresh() {
    for (int i = 0; i < static_cast<int>(tabs.size()); ++i)
        if (Button* t = tabs[static_cast<std::size_t>(i)].get())
            if (Image* img = t->GetComponent<Image>()) img->color = i == page ? activeTabColor : tabColor;

    // Bars and texts are bounded separately, so a panel may carry fewer of either than there are
    // volumes.
    for (int i = 0; i < 3; ++i) {
        const float v = *mixOf(i);
        // Maps the 0 to 1 volume onto the bar's own range: 0.8 on a bar from 0 to 10 gives 8.
        if (i < static_cast<int>(volumeBars.size()))
            if (Slider* bar = volumeBars[static_cast<std::size_t>(i)].get())
                bar->value = bar->minValue + v * (bar->maxValue - bar->minValue);
        if (i < static_cast<int>(volumeTexts.size()))
            setText(volumeTexts[static_cast<std::size_t>(i)], percent(v));
    }
    setText(soundSwitchText, "SOUND " + onOff(PlayerPrefs::GetInt(keys::IsSoundOn) == 0));
    setText(musicSwitchText, "MUSIC " + onOff(PlayerPrefs::GetInt(keys::IsMusicOn) == 0));

    const InputBindings& b = world().input().bindings();
    // Stops at the shorter of the text list and the binding table, so neither is read past its
    // end.
    for (int slot = 0; slot < static_cast<int>(keyTexts.size()) && slot < kRideActions * kBindingSlots;
         ++slot)
        setText(keyTexts[static_cast<std::size_t>(slot)],
                slot == capturing ? "..."
                                  : InputBindings::displayName(b.key(actionOf(slot), slot % kBindingSlots)));
    // Indexed by the numeric value of ControlScheme, so the order must follow the enum.
    static constexpr const char* kSchemes[] = {"KEYBOARD", "GAME CONTROLLER", "MOUSE AS TILT"};
    setText(schemeText, std::string("CONTROLS: ") + kSchemes[static_cast<int>(b.scheme)]);

    const options::Graphics g = options::graphics(world().prefs());
    setText(presetText, "GRAPHICS: " + upper(g.preset));
    setText(fullscreenText, "FULL SCREEN: " + onOff(g.fullscreen));
    setText(vsyncText, "VSYNC: " + onOff(g.vsync));
    setText(scaleText, percent(g.resolutionScale));
    setText(frameRateText, "FRAME RATE: " + onOff(g.showFrameRate));
    setText(ghostText, "GHOST: " + onOff(g.ghost));
}

// Constructed during static initialisation, so no code has to call the registration. The names are
// plain strings and do not follow a renamed member.
static const Registrar<OptionsPanel> reg("OptionsPanel", [](TypeBuilder<OptionsPanel>& t) {
    using O = OptionsPanel;
    t.field("pages", &O::pages);
    t.field("tabs", &O::tabs);
    t.field("tabColor", &O::tabColor);
    t.field("activeTabColor", &O::activeTabColor);
    t.field("volumeBars", &O::volumeBars);
    t.field("volumeTexts", &O::volumeTexts);
    t.field("soundSwitchText", &O::soundSwitchText);
    t.field("musicSwitchText", &O::musicSwitchText);
    t.field("keyTexts", &O::keyTexts);
    t.field("schemeText", &O::schemeText);
    t.field("message", &O::message);
    t.field("presetText", &O::presetText);
    t.field("fullscreenText", &O::fullscreenText);
    t.field("vsyncText", &O::vsyncText);
    t.field("scaleText", &O::scaleText);
    t.field("frameRateText", &O::frameRateText);
    t.field("ghostText", &O::ghostText);
    t.kept("page", &O::page);
    t.kept("capturing", &O::capturing);
    t.kept("bannerTakenDown", &O::bannerTakenDown);
    t.method("Open", &O::Open);
    t.method("Close", &O::Close);
    t.method("ShowPage", &O::ShowPage);
    t.method("MasterVolume", &O::MasterVolume);
    t.method("MusicVolume", &O::MusicVolume);
    t.method("EffectsVolume", &O::EffectsVolume);
    t.method("SoundSwitch", &O::SoundSwitch);
    t.method("MusicSwitch", &O::MusicSwitch);
    t.method("Rebind", &O::Rebind);
    t.method("ResetKeys", &O::ResetKeys);
    t.method("NextScheme", &O::NextScheme);
    t.method("NextPreset", &O::NextPreset);
    t.method("FullScreen", &O::FullScreen);
    t.method("Vsync", &O::Vsync);
    t.method("ResolutionScale", &O::ResolutionScale);
    t.method("FrameRate", &O::FrameRate);
    t.method("Ghost", &O::Ghost);
    t.method("Refresh", &O::Refresh);
});

} // namespace rl
