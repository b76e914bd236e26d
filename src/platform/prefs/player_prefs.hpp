#pragma once
// Static access to the current world's preference store, as the game's components use it.
#include <string>
#include <string_view>

#include "platform/core/world.hpp"
#include "platform/prefs/prefs.hpp"

namespace rl::PlayerPrefs {
inline PrefStore& store() {
    return World::current()->prefs();
}
inline int GetInt(std::string_view k, int def = 0) {
    return store().getInt(k, def);
}
inline float GetFloat(std::string_view k, float def = 0.0f) {
    return store().getFloat(k, def);
}
inline std::string GetString(std::string_view k, const std::string& def = {}) {
    return store().getString(k, def);
}
inline void SetInt(std::string_view k, int v) {
    store().setInt(k, v);
}
inline void SetFloat(std::string_view k, float v) {
    store().setFloat(k, v);
}
inline void SetString(std::string_view k, std::string_view v) {
    store().setString(k, v);
}
inline bool HasKey(std::string_view k) {
    return store().hasKey(k);
}
// Balances never wrap: additions saturate at the 32-bit limits.
inline int AddIntSaturating(std::string_view k, long long delta) {
    return store().addIntSaturating(k, delta);
}
inline void Save() {
    store().flush();
}
} // namespace rl::PlayerPrefs
