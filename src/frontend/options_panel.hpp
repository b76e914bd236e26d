#pragma once
// The options panel, reached from both chains' main menus and from the pause panels: three pages.
//   SOUND     master, music and effects volumes (bars that take the mouse, and - / + in tenths),
//             applied at once, and the screens' sound and music switches
//   CONTROLS  the control scheme (keyboard, game controller, the mouse as the tilt) and the keys of
//             every riding action, two keyboard keys and a controller button each: Enter (or a
//             click) on a key waits for the new one (Escape leaves it, Delete clears it); a key
//             another action holds, or one the game keeps, is refused with the reason; RESET KEYS
//             puts the defaults back
//   GRAPHICS  the preset, full screen, vsync, the resolution of the 3D view, the frame rate counter,
//             the ghost of each level's best run
// Every choice is stored at once under the game's own keys (frontend/game_options.hpp).
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"
#include "platform/ui/ui_events.hpp"

namespace rl {

class Button;
class Component;
class Slider;
class Text;

class OptionsPanel : public Component, public ui::KeyTaker {
public:
    // Designer fields.
    std::vector<Ref<GameObject>> pages; // SOUND, CONTROLS, GRAPHICS
    std::vector<Ref<Button>> tabs;      // the pages' tabs, in the same order
    Color tabColor{0.17f, 0.20f, 0.27f, 1};
    Color activeTabColor{0.93f, 0.26f, 0.16f, 1};
    std::vector<Ref<Slider>> volumeBars; // master, music, effects
    std::vector<Ref<Text>> volumeTexts;  // "80%"
    Ref<Text> soundSwitchText, musicSwitchText;
    std::vector<Ref<Text>>
        keyTexts; // per action and slot: action * 3 + slot (keyboard, keyboard, controller)
    Ref<Text> schemeText;
    Ref<Text> message; // what the controls page has to say: the prompt, a refusal, a new key
    Ref<Text> presetText, fullscreenText, vsyncText, scaleText, frameRateText, ghostText;

    // Kept state.
    int page = 0;
    int capturing = -1;           // the slot (action * 3 + slot) waiting for its new key, or -1
    bool bannerTakenDown = false; // the ad banner was up when the panel opened: back up on closing

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // ui::KeyTaker: while a slot waits for its key, every key comes here first.
    void takeKeys(World& world) override;
    [[nodiscard]] GameObject* keyPanel() const override;
    [[nodiscard]] bool capturesKeys() const override { return capturing >= 0; }

    // Button bindings.
    void Open();
    void Close();
    void ShowPage(int index);
    void MasterVolume(int step); // +1 or -1 tenth
    void MusicVolume(int step);
    void EffectsVolume(int step);
    void SoundSwitch();
    void MusicSwitch();
    void Rebind(int slot); // action * 3 + slot
    void ResetKeys();
    void NextScheme();
    void NextPreset();
    void FullScreen();
    void Vsync();
    void ResolutionScale(int step); // +1 or -1 tenth
    void FrameRate();
    void Ghost(); // the best run's ghost shown or hidden
    void Refresh();

private:
    Ref<GameObject> self_; // the panel, for the UI while a key is asked for
    void setVolume(int which, float v);
    void answerCapture(World& world, const std::string& key);
    void say(const std::string& text);
    [[nodiscard]] Component* soundController() const;
    void callSound(const char* method) const;
};

} // namespace rl
