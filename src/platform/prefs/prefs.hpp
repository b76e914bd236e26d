#pragma once
// The preference store: the game's only saved state, and the channel for throttle and steering.
// Typed entries (32-bit int, 32-bit float, text), one kind per key; reads return the default when the
// key is absent or holds another kind. Reads and writes hit memory; changes reach SQLite (WAL) in one
// coalesced transaction at most 0.1 s (wall clock) after they were made, at once on flush() (scene load,
// quit). Unchanged values are not written.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace rl {

enum class PrefKind : std::uint8_t { Int = 0, Float = 1, String = 2 };

class PrefStore {
public:
    // An in-memory store that never touches disk (tests that need no persistence).
    PrefStore();
    ~PrefStore();
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    // Opens (or creates) the store file. A corrupt or unreadable file is moved aside
    // (".corrupt-<time>" suffix), logged, and a fresh store is started. Returns false only when no
    // store could be created at all (then the store stays in memory).
    [[nodiscard]] bool open(const std::string& path);
    [[nodiscard]] bool isPersistent() const;

    int getInt(std::string_view key, int def = 0) const;
    float getFloat(std::string_view key, float def = 0.0f) const;
    std::string getString(std::string_view key, const std::string& def = {}) const;
    void setInt(std::string_view key, int v);
    void setFloat(std::string_view key, float v);
    void setString(std::string_view key, std::string_view v);
    bool hasKey(std::string_view key) const; // ignores the kind
    void deleteKey(std::string_view key);
    void deleteAll();
    // Every entry, in no particular order: a run's recording keeps the values the run started from.
    // `i` holds an Int, `f` a Float, `s` a String.
    void forEachEntry(const std::function<void(std::string_view key, PrefKind kind, int i, float f,
                                               const std::string& s)>& fn) const;
    // Reads the int, adds, saturates at the 32-bit limits, stores; returns the new value.
    int addIntSaturating(std::string_view key, long long delta);

    // Called once per frame by the main loop: commits pending changes when the oldest is 0.1 s old.
    void tick();
    // Commits every pending change now (scene load, quit).
    void flush();
    [[nodiscard]] std::size_t pendingChanges() const;
    [[nodiscard]] std::uint64_t commitCount() const; // transactions committed so far

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace rl
