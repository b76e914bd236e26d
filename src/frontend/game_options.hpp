#pragma once
// The player's options, kept in the store under keys of our own ("redline.options.*" and
// "redline.bind.*", clear of every key the game's screens use): the three volumes, the riding
// keys, the control scheme and the graphics. The options panel writes them; the program applies
// them when it starts (applyStored) and the window follows the graphics every frame.
//
// The sound and music switches stay the screens' own "IsSoundOn" and "IsMusicOn": a switch off
// silences its group whatever the volumes say.
#include <string>
#include <string_view>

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

// The graphics presets. For now each is a name the renderer's quality levels will follow; it is
// stored and shown, and changes nothing else yet.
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
