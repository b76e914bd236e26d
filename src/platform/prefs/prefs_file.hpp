#pragma once
// The SQLite side of the preference store: opening (with recovery from a damaged file), loading every
// entry, and committing a batch of changes in one transaction. Kept apart from PrefStore so that the
// store's per-frame path never touches SQLite and so that sqlite3.h stays out of every other file.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace rl::prefs_detail {

// One stored value, as held in memory and on disk.
struct PrefValue {
    std::uint8_t kind = 0; // PrefKind
    std::int32_t i = 0;    // Int, and the bit pattern of a Float
    std::string s;         // String
};

class PrefFile {
public:
    PrefFile();
    ~PrefFile();
    PrefFile(const PrefFile&) = delete;
    PrefFile& operator=(const PrefFile&) = delete;

    // Opens or creates the file and calls `onEntry` for every stored entry. A damaged or unusable file
    // is moved aside and a fresh one created. False when no usable file could be had.
    [[nodiscard]] bool open(const std::string& path,
                            const std::function<void(std::string_view key, const PrefValue&)>& onEntry);
    [[nodiscard]] bool isOpen() const;

    // A write transaction: begin(), any number of put()/erase(), then commit(). A failure anywhere
    // rolls the whole transaction back; nothing of it reaches the file.
    [[nodiscard]] bool begin();
    [[nodiscard]] bool eraseAll();
    [[nodiscard]] bool put(std::string_view key, const PrefValue& v);
    [[nodiscard]] bool erase(std::string_view key);
    [[nodiscard]] bool commit();
    void rollback();

    // Text of the last SQLite error, for log lines.
    [[nodiscard]] std::string lastError() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace rl::prefs_detail
