#pragma once
// The SQLite side of the preference store: opening (with recovery from a damaged file), loading every
// entry, and committing a batch of changes in one transaction. Kept apart from PrefStore so that the
// store's per-frame path never touches SQLite and so that sqlite3.h stays out of every other file.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/prefs/prefs.hpp"

namespace rl::prefs_detail {

// One stored value, as held in memory and on disk.
struct PrefValue {
    std::uint8_t kind = 0; // PrefKind
    std::int32_t i = 0;    // Int, and the bit pattern of a Float
    std::string s;         // String
};

enum class OpenMode : std::uint8_t {
    // The game's first open: a damaged file is moved aside and a fresh one made; a lock held by
    // another program is waited for a little.
    Repair,
    // A later attempt while saving fails: repairs the same way, but never waits for a lock.
    Retry,
    // Read the entries and stay closed (another copy of the game owns the file).
    ReadOnly,
};

// How an open went. A file that cannot be written is still read when it can be.
struct OpenReport {
    bool writable = false; // open, and changes can be committed
    bool loaded = false;   // the file's entries were passed on (a file that does not exist yet counts)
    PrefProblem problem = PrefProblem::None; // why not writable
    std::string detail;                      // SQLite's own words, for the log
    std::string setAside;                    // where a damaged file went, when one was moved
    std::string damage;                      // what was wrong with it
};

class PrefFile {
public:
    PrefFile();
    ~PrefFile();
    PrefFile(const PrefFile&) = delete;
    PrefFile& operator=(const PrefFile&) = delete;

    // Opens or creates the file and calls `onEntry` for every stored entry. Only a file SQLite
    // calls malformed, not a database or of an unsupported format (or one failing its integrity
    // check) counts as damaged; it is moved aside and a fresh one created. A file that
    // cannot be written now (full disk, read-only file or folder, a lock held elsewhere) is kept, and
    // its entries are read when they can be.
    [[nodiscard]] OpenReport open(const std::string& path, OpenMode mode,
                                  const std::function<void(std::string_view key, const PrefValue&)>& onEntry);
    [[nodiscard]] bool isOpen() const;
    void close();

    // A write transaction: begin(), any number of put()/erase(), then commit(). A failure anywhere
    // rolls the whole transaction back; nothing of it reaches the file.
    [[nodiscard]] bool begin();
    [[nodiscard]] bool eraseAll();
    [[nodiscard]] bool put(std::string_view key, const PrefValue& v);
    [[nodiscard]] bool erase(std::string_view key);
    [[nodiscard]] bool commit();
    void rollback();

    // Text of the last SQLite error, for log lines, and what it means for the player.
    [[nodiscard]] std::string lastError() const;
    [[nodiscard]] PrefProblem lastProblem() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A lock on a file beside the store, held for as long as this object lives (the game keeps it for the
// process's life). The kernel drops it when the process ends, however it ends.
class FolderLock {
public:
    enum class Result : std::uint8_t { Held, HeldElsewhere, Unavailable };
    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes the lock on `path` (created when missing). Unavailable: the file cannot be made or
    // opened (a read-only folder), so nobody can hold it; the caller tries again later.
    [[nodiscard]] Result acquire(const std::string& path);
    [[nodiscard]] bool held() const { return fd_ >= 0; }
    // The process id the holder wrote into the file, or 0.
    [[nodiscard]] static long holderPid(const std::string& path);

private:
    int fd_ = -1;
};

} // namespace rl::prefs_detail
