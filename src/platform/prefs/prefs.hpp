#pragma once
// The preference store: the game's only saved state, and the channel for throttle and steering.
// Typed entries (32-bit int, 32-bit float, text), one kind per key; reads return the default when the
// key is absent or holds another kind. Reads and writes hit memory; changes reach SQLite (WAL) in one
// coalesced transaction at most 0.1 s (wall clock) after they were made, at once on flush() (scene load,
// quit). Unchanged values are not written.
//
// The store never gives up a healthy file. Only a file SQLite calls malformed, not a database or of an
// unsupported format is moved aside (and a fresh one started). A full disk, a read-only file or folder
// or a lock held elsewhere keep the file: what can be read of it is read, the game plays on in memory,
// health() says why nothing is saved, and the store tries again about once a second (and at every
// flush) until everything pending is written.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace rl {

enum class PrefKind : std::uint8_t { Int = 0, Float = 1, String = 2 };

// Why changes do not reach the file.
enum class PrefProblem : std::uint8_t {
    None,
    DiskFull,
    ReadOnlyFile,
    Unreadable, // the file's rights allow neither reading nor writing it
    ReadOnlyFolder,
    ReadOnlyDisk,
    Busy,       // another program holds a lock on the file
    OtherCopy,  // another copy of the game owns this folder's store (see PrefOpenOptions)
    Unusable,   // the file is damaged and could not be moved aside
    WriteError, // anything else SQLite refused
};

struct PrefHealth {
    PrefProblem problem = PrefProblem::None;
    std::string detail;         // SQLite's words (log lines)
    std::string setAside;       // the file name a damaged file was kept under when the store opened
    std::string setAsideReason; // what was wrong with it
    long otherCopyPid = 0;      // OtherCopy: the process that owns the store, when known
};

// For the player, in plain words: why progress cannot be saved (empty while it can), and what
// happened to a file set aside at opening (empty when none was).
[[nodiscard]] std::string describeProblem(const PrefHealth& h);
[[nodiscard]] std::string describeSetAside(const PrefHealth& h);

struct PrefOpenOptions {
    // One game per store: hold a lock on "<file>.lock" for the store's life. When another store (in
    // this or another process) holds it, this one reads the file once and never writes it: its
    // changes live in memory only, and health() says OtherCopy.
    bool ownFolder = false;
};

class PrefStore {
public:
    // An in-memory store that never touches disk (tests that need no persistence).
    PrefStore();
    ~PrefStore();
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    // Opens (or creates) the store file. A damaged file is moved aside (".corrupt-<time>" suffix),
    // logged, and a fresh store is started. Returns true when changes reach the file; otherwise the
    // store keeps what it could read, plays on in memory, and health() says why.
    [[nodiscard]] bool open(const std::string& path, const PrefOpenOptions& options = {});
    // Changes reach the file now.
    [[nodiscard]] bool isPersistent() const;
    [[nodiscard]] const PrefHealth& health() const;
    // Rises whenever the problem changes (or a file was set aside), so a display redraws only then.
    [[nodiscard]] std::uint64_t healthVersion() const;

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

    // Called once per frame by the main loop: commits pending changes when the oldest is 0.1 s old,
    // and while saving fails, tries again once a second.
    void tick();
    // Commits every pending change now (scene load, quit); while saving fails, tries again at once.
    void flush();
    [[nodiscard]] std::size_t pendingChanges() const;
    [[nodiscard]] std::uint64_t commitCount() const; // transactions committed so far

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace rl
