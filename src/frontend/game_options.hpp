#pragma once
// The player's options, kept in the store under keys of our own ("redline.options.*" and
// "redline.bind.*", clear of every key the game's screens use): the three volumes, the riding
// keys, the control scheme and the graphics. The options panel writes them; the program applies
// them when it starts (applyStored) and the window follows the graphics every frame.
//
// The sound and music switches stay the screens' own "IsSoundOn" and "IsMusicOn": a switch off
// silences its group whatever the volumes say.
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/bindings.hpp"

namespace rl {
class PrefStore;
class World;
} // namespace rl

namespace rl::options {

inline constexpr const char* kMasterVolume = "redline.options.masterVolume";   // float 0..1
inline constexpr const char* kMusicVolume = "redline.options.musicVolume";     // float 0..1
inline constexpr const char* kEffectsVolume = "redline.options.effectsVolume"; // float 0..1
inline constexpr const char* kControls = "redline.options.controls";     // "keyboard", "gamepad", "mouse"
inline constexpr const char* kPreset = "redline.options.preset";         // "low", "medium", "high"
inline constexpr const char* kFullscreen = "redline.options.fullscreen"; // int 0/1
inline constexpr const char* kVsync = "redline.options.vsync";           // int 0/1
inline constexpr const char* kResolutionScale = "redline.options.resolutionScale"; // float 0.5..1
inline constexpr const char* kShowFrameRate = "redline.options.showFrameRate";     // int 0/1
// The ghost of a level's best run rides beside the player (riding/ghost.hpp); absent: shown.
inline constexpr const char* kGhost = "redline.options.ghost"; // int 0/1
// The key bound to an action's slot: "redline.bind.accelerate.0" (text; "" for a cleared slot).
[[nodiscard]] std::string bindingKey(RideAction a, int slot);

inline constexpr float kScaleMin = 0.5f;
inline constexpr float kScaleStep = 0.1f;

// The graphics presets, lowest first (docs/graphics.md says what each costs). The window draws with
// the stored one; the options panel's GRAPHICS row steps through them.
inline constexpr const char* kPresets[] = {"low", "medium", "high"};

struct Graphics {
    std::string preset = "medium";
    bool fullscreen = false;
    bool vsync = true;
    float resolutionScale = 1; // of the window's pixels the 3D view is drawn at
    bool showFrameRate = false;
    bool ghost = true; // the best run's ghost rides in the levels
};
[[nodiscard]] Graphics graphics(const PrefStore& store);

// The first window session chooses the preset: it starts on the highest, and after a few frames to
// settle (programs link, caches fill) measures the frames' work (the game's frame and the swap,
// not the pacer's sleep). The highest preset whose median frame holds 60 frames a second is kept,
// else the next one down is measured, down to the lowest. The window stores the choice, so this
// happens once; a preset the player chose, or --graphics, means it never starts.
class PresetProbe {
public:
    static constexpr int kSettleFrames = 20;   // skipped after each change of preset
    static constexpr int kMeasuredFrames = 60; // whose median is judged
    static constexpr double kBudgetMs = 17.5;  // a 60 Hz frame (16.7 ms) and the swap's jitter

    [[nodiscard]] const char* preset() const { return kPresets[stage_]; }
    [[nodiscard]] bool done() const { return done_; }
    [[nodiscard]] double medianMs() const { return median_; } // of the last preset measured
    // One frame's work in milliseconds; true when preset() changed (draw the next frames with it)
    // or the probe came to its choice.
    bool addFrame(double ms);

private:
    std::size_t stage_ = std::size(kPresets) - 1;
    int seen_ = 0;
    std::vector<double> frames_;
    double median_ = 0;
    bool done_ = false;
};

// Whether the window should run the probe: no preset given on the command line, none stored (the
// probe's own earlier choice or the player's), and a run that keeps real time (a run of a fixed
// number of frames, a test or a screenshot, draws with the medium preset so it repeats).
[[nodiscard]] bool shouldProbePreset(const PrefStore& store, bool presetGiven, bool fixedFrames);

[[nodiscard]] float volume(const PrefStore& store, const char* key); // 1 when absent
// A volume rounded to whole tenths (the panel steps by tenths), clamped to 0..1.
[[nodiscard]] float steppedVolume(float v);

// Reads every option from the world's store into the running game: the volumes into the audio
// mix, the bindings and the control scheme into the input. Bindings the store holds that cannot
// be bound (a key kept for the menus, a clash after an edit by hand) are left at their defaults
// and logged.
void applyStored(World& world);
// Writes the world's current bindings to its store (all slots, so a restart finds them).
void storeBindings(World& world);

// Copies every option from one store to another (the demo plays on a store of its own).
void copyOptions(const PrefStore& from, PrefStore& to);

} // namespace rl::options
