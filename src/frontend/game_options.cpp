/*
 * Carries the player's options between a preference store and the running game, and measures
 * frames to settle on a graphics preset. Volumes and graphics fall back to defaults when a key is
 * absent, so a new store needs no preparation. applyStored pushes volumes, control scheme and
 * bindings into the world, and storeBindings writes the bindings back under the same per-slot
 * keys. copyOptions moves only what is present, so an absent option stays distinguishable from a
 * stored one.
 */
#include "frontend/game_options.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio/audio_source.hpp"
#include "platform/core/log.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/prefs/prefs.hpp"

namespace rl::options {

std::string bindingKey(RideAction a, int slot) {
    return std::string("redline.bind.") + actionInfo(a).id + "." + std::to_string(slot);
}

// Calls 1 to 20 on a preset are dropped and calls 21 to 80 are collected, so the 80th returns true
// with a verdict. A median of 18 ms on "high" moves to "medium" and starts another 80 calls; 17 ms
// ends the probe. The lowest preset ends it whatever its median.
bool PresetProbe::addFrame(double ms) {
    if (done_) return false;
    if (++seen_ <= kSettleFrames) return false;
    frames_.push_back(ms);
    if (static_cast<int>(frames_.size()) < kMeasuredFrames) return false;
    // With 60 frames this is index 30, the upper of the two middle values. nth_element puts the
    // right value there without a full sort, and a few long hitches barely move it.
    auto mid = frames_.begin() + static_cast<std::ptrdiff_t>(frames_.size() / 2);
    std::nth_element(frames_.begin(), mid, frames_.end());
    median_ = *mid;
    frames_.clear();
    seen_ = 0;
    if (median_ <= kBudgetMs || stage_ == 0)
        done_ = true;
    else
        --stage_;
    return true;
}

bool shouldProbePreset(const PrefStore& store, bool presetGiven, bool fixedFrames) {
    return !presetGiven && !fixedFrames && !store.hasKey(kPreset);
}

float volume(const PrefStore& store, const char* key) {
    return store.hasKey(key) ? std::clamp(store.getFloat(key, 1.0f), 0.0f, 1.0f) : 1.0f;
}

// Rounding stops float error from piling up over repeated steps: 0.74 becomes 7.4, then 7, then
// 0.7.
float steppedVolume(float v) {
    return std::clamp(std::round(v * 10.0f) / 10.0f, 0.0f, 1.0f);
}

Graphics graphics(const PrefStore& store) {
    Graphics g;
    const std::string preset = store.getString(kPreset);
    // A stored name that matches no preset leaves the "medium" default.
    for (const char* p : kPresets)
        if (preset == p) g.preset = p;
    g.fullscreen = store.getInt(kFullscreen, 0) != 0;
    g.vsync = store.getInt(kVsync, 1) != 0;
    if (store.hasKey(kResolutionScale))
        g.resolutionScale = std::clamp(store.getFloat(kResolutionScale, 1.0f), kScaleMin, 1.0f);
    g.showFrameRate = store.getInt(kShowFrameRate, 0) != 0;
    g.ghost = store.getInt(kGhost, 1) != 0;
    return g;
}

void applyStored(World& world) {
    const PrefStore& store = world.prefs();
    AudioListener::volume = volume(store, kMasterVolume);
    AudioListener::musicVolume = volume(store, kMusicVolume);
    AudioListener::effectsVolume = volume(store, kEffectsVolume);

    InputBindings& b = world.input().bindings();
    b.resetToDefaults();
    b.scheme = schemeFromName(store.getString(kControls)).value_or(ControlScheme::Keyboard);
    // Every stored slot is emptied first, so keys the player swapped between actions bind in any order.
    struct Stored {
        RideAction action;
        int slot;
        std::string key;
    };
    std::vector<Stored> stored;
    for (int a = 0; a < kRideActions; ++a)
        for (int s = 0; s < kBindingSlots; ++s) {
            const auto action = static_cast<RideAction>(a);
            const std::string k = bindingKey(action, s);
            if (!store.hasKey(k)) continue;
            stored.push_back({action, s, store.getString(k)});
            (void)b.bind(action, s, "");
        }
    // bind answers with an empty text on success and a reason on refusal. A refused key falls back
    // to that slot's default, which was emptied above.
    for (const Stored& s : stored) {
        const std::string why = b.bind(s.action, s.slot, s.key);
        if (why.empty()) continue;
        log::warning("options: the stored key \"" + s.key + "\" of " + actionInfo(s.action).id +
                     " is not bound (" + why + "); the default stays");
        const char* d = actionInfo(s.action).defaults[static_cast<std::size_t>(s.slot)];
        (void)b.bind(s.action, s.slot, d); // refused in turn if something else holds it: the slot stays empty
    }
}

// A cleared slot is stored as an empty text, so the next applyStored finds the key and clears the
// slot instead of keeping its default.
void storeBindings(World& world) {
    PrefStore& store = world.prefs();
    const InputBindings& b = world.input().bindings();
    for (int a = 0; a < kRideActions; ++a)
        for (int s = 0; s < kBindingSlots; ++s) {
            const auto action = static_cast<RideAction>(a);
            store.setString(bindingKey(action, s), b.key(action, s));
        }
}

void copyOptions(const PrefStore& from, PrefStore& to) {
    for (const char* k : {kMasterVolume, kMusicVolume, kEffectsVolume, kResolutionScale})
        if (from.hasKey(k)) to.setFloat(k, from.getFloat(k));
    for (const char* k : {kFullscreen, kVsync, kShowFrameRate, kGhost})
        if (from.hasKey(k)) to.setInt(k, from.getInt(k));
    for (const char* k : {kControls, kPreset})
        if (from.hasKey(k)) to.setString(k, from.getString(k));
    for (int a = 0; a < kRideActions; ++a)
        for (int s = 0; s < kBindingSlots; ++s) {
            const std::string k = bindingKey(static_cast<RideAction>(a), s);
            if (from.hasKey(k)) to.setString(k, from.getString(k));
        }
}

} // namespace rl::options
