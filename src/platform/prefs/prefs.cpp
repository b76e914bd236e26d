#include "platform/prefs/prefs.hpp"

#include "platform/core/log.hpp"
#include "platform/prefs/prefs_file.hpp"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace rl {
namespace {

using prefs_detail::PrefValue;

// Lets the maps be searched with a string_view, so a read or write of a known key allocates nothing.
struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view k) const noexcept { return std::hash<std::string_view>{}(k); }
};

constexpr auto kCommitDelay = std::chrono::milliseconds(100);
// After a failed commit (disk full, file gone), try again at this pace rather than every frame.
constexpr auto kRetryDelay = std::chrono::seconds(1);

std::int32_t floatBits(float f) {
    std::int32_t i = 0;
    std::memcpy(&i, &f, sizeof f);
    return i;
}

float bitsFloat(std::int32_t i) {
    float f = 0.0f;
    std::memcpy(&f, &i, sizeof f);
    return f;
}

} // namespace

struct PrefStore::Impl {
    using Clock = std::chrono::steady_clock;
    using Entries = std::vector<std::pair<std::string, PrefValue>>;

    std::unordered_map<std::string, PrefValue, KeyHash, std::equal_to<>> values;
    // Keys changed since the last commit; a key missing from `values` is a deletion.
    std::unordered_set<std::string, KeyHash, std::equal_to<>> pending;
    bool pendingWipe = false; // deleteAll() since the last commit
    Clock::time_point oldestPending{};
    Clock::time_point retryAt{};
    std::uint64_t commits = 0;
    std::string path;       // empty: a store that lives in memory only
    bool ownFolder = false; // holds the folder lock (PrefOpenOptions::ownFolder)
    bool apart = false;     // another copy owns the file: read once, never written
    bool loaded = false;    // `values` started from the file's content
    prefs_detail::FolderLock lock;
    prefs_detail::PrefFile file;
    PrefHealth health;
    std::uint64_t healthVersion = 0;

    const PrefValue* find(std::string_view key) const {
        const auto it = values.find(key);
        return it != values.end() ? &it->second : nullptr;
    }

    void markPending(std::string_view key) {
        if (pending.empty() && !pendingWipe) oldestPending = Clock::now();
        if (pending.find(key) == pending.end()) pending.emplace(key);
    }

    // Stores `v` unless the key already holds exactly this kind and value (floats compare by bits, so
    // -0 and NaN payloads survive and a repeated NaN is not a change).
    void set(std::string_view key, std::uint8_t kind, std::int32_t i, std::string_view s) {
        const auto it = values.find(key);
        if (it != values.end()) {
            PrefValue& cur = it->second;
            if (cur.kind == kind &&
                (kind == static_cast<std::uint8_t>(PrefKind::String) ? cur.s == s : cur.i == i))
                return;
            cur.kind = kind;
            cur.i = i;
            cur.s.assign(s);
        } else {
            values.emplace(std::string(key), PrefValue{kind, i, std::string(s)});
        }
        markPending(key);
    }

    bool hasPending() const { return !pending.empty() || pendingWipe; }
    // Saving is failing and worth trying again (never for a memory store or a copy kept apart).
    bool failing() const { return !path.empty() && !apart && health.problem != PrefProblem::None; }
    std::string lockPath() const { return path + ".lock"; }

    void setProblem(PrefProblem p, std::string detail) {
        health.detail = std::move(detail);
        if (health.problem == p) return;
        health.problem = p;
        ++healthVersion;
    }

    void fail(PrefProblem p, const std::string& detail) {
        retryAt = Clock::now() + kRetryDelay;
        // Keep everything pending: the values stay correct in memory and the next attempt writes them.
        if (health.problem != p)
            log::error("prefs: could not save to '" + path + "': " + detail + "; will retry");
        setProblem(p, detail);
    }

    void healthy() {
        if (health.problem != PrefProblem::None) log::info("prefs: saving to '" + path + "' works again");
        setProblem(PrefProblem::None, {});
    }

    void keepApart() {
        apart = true;
        file.close();
        pending.clear();
        pendingWipe = false;
        health.otherCopyPid = prefs_detail::FolderLock::holderPid(lockPath());
        log::warning("prefs: another copy of the game owns '" + path +
                     "'; this one plays on what it holds and saves nothing");
        setProblem(PrefProblem::OtherCopy, "the folder lock is held by another process");
    }

    // Brings in what the file holds after an open that could not read it. Saved progress counts
    // more than changes made without knowing it: a key the file holds takes the file's value. Once
    // the store holds the file's content it is the only writer of it (the folder lock), so what it
    // holds in memory is newer than anything read later, and later reads are not merged.
    void merge(const Entries& entries) {
        for (const auto& [k, v] : entries) {
            if (pendingWipe) break; // the player wiped the store meanwhile: that wins
            pending.erase(k);
            values.insert_or_assign(k, v);
        }
        loaded = true;
    }

    // Opens the file again while saving fails. True when it can be written.
    bool reconnect() {
        if (ownFolder && !lock.held() &&
            lock.acquire(lockPath()) == prefs_detail::FolderLock::Result::HeldElsewhere) {
            keepApart();
            return false;
        }
        Entries entries;
        const prefs_detail::OpenReport r =
            file.open(path, prefs_detail::OpenMode::Retry, [&](std::string_view k, const PrefValue& v) {
                entries.emplace_back(std::string(k), v);
            });
        if (!r.setAside.empty()) {
            // A file that could not even be read before (a full disk) turned out damaged.
            health.setAside = r.setAside;
            health.setAsideReason = r.damage;
            ++healthVersion;
        }
        if (r.loaded && !loaded) merge(entries);
        if (!r.writable) {
            file.close();
            fail(r.problem, r.detail);
            return false;
        }
        return true;
    }

    void commit() {
        if (path.empty() || apart) {
            // Nowhere to write: a memory store's changes are as final as they get.
            pending.clear();
            pendingWipe = false;
            return;
        }
        if (!file.isOpen() && !reconnect()) return;
        if (!hasPending()) {
            healthy();
            return;
        }
        bool ok = file.begin() && (!pendingWipe || file.eraseAll());
        for (auto it = pending.begin(); ok && it != pending.end(); ++it) {
            const PrefValue* v = find(*it);
            ok = v != nullptr ? file.put(*it, *v) : file.erase(*it);
        }
        ok = ok && file.commit();
        if (!ok) {
            file.rollback();
            const PrefProblem p = file.lastProblem();
            const std::string detail = file.lastError();
            // The next attempt opens the file afresh, so a file replaced or repaired meanwhile is seen.
            file.close();
            fail(p, detail);
            return;
        }
        pending.clear();
        pendingWipe = false;
        ++commits;
        healthy();
    }
};

PrefStore::PrefStore() : impl_(std::make_unique<Impl>()) {}

PrefStore::~PrefStore() {
    flush();
}

bool PrefStore::open(const std::string& path, const PrefOpenOptions& options) {
    flush();
    // Whatever was held before belongs to the previous file (or to none); the new file's content rules.
    // The old lock goes first, so that reopening the same folder finds it free.
    impl_ = std::make_unique<Impl>();
    auto next = std::make_unique<Impl>();
    next->path = path;
    next->ownFolder = options.ownFolder;
    prefs_detail::OpenMode mode = prefs_detail::OpenMode::Repair;
    if (options.ownFolder) {
        std::error_code ec;
        if (const auto parent = std::filesystem::path(path).parent_path(); !parent.empty())
            std::filesystem::create_directories(parent, ec);
        if (next->lock.acquire(next->lockPath()) == prefs_detail::FolderLock::Result::HeldElsewhere)
            mode = prefs_detail::OpenMode::ReadOnly;
    }
    const prefs_detail::OpenReport r =
        next->file.open(path, mode, [&](std::string_view key, const PrefValue& v) {
            next->values.insert_or_assign(std::string(key), v);
        });
    next->loaded = r.loaded;
    next->health.setAside = r.setAside;
    next->health.setAsideReason = r.damage;
    if (!r.setAside.empty()) ++next->healthVersion;
    if (mode == prefs_detail::OpenMode::ReadOnly) {
        next->keepApart();
    } else if (!r.writable) {
        next->retryAt = Impl::Clock::now() + kRetryDelay;
        log::error("prefs: cannot save to '" + path + "': " + r.detail + "; " +
                   (r.loaded ? "its values are read, " : "nothing could be read from it, ") +
                   "changes stay in memory until it can be written");
        next->setProblem(r.problem, r.detail);
    }
    impl_ = std::move(next);
    return r.writable;
}

bool PrefStore::isPersistent() const {
    return impl_->file.isOpen() && !impl_->apart;
}

const PrefHealth& PrefStore::health() const {
    return impl_->health;
}

std::uint64_t PrefStore::healthVersion() const {
    return impl_->healthVersion;
}

int PrefStore::getInt(std::string_view key, int def) const {
    const PrefValue* v = impl_->find(key);
    return v != nullptr && v->kind == static_cast<std::uint8_t>(PrefKind::Int) ? v->i : def;
}

float PrefStore::getFloat(std::string_view key, float def) const {
    const PrefValue* v = impl_->find(key);
    return v != nullptr && v->kind == static_cast<std::uint8_t>(PrefKind::Float) ? bitsFloat(v->i) : def;
}

std::string PrefStore::getString(std::string_view key, const std::string& def) const {
    const PrefValue* v = impl_->find(key);
    return v != nullptr && v->kind == static_cast<std::uint8_t>(PrefKind::String) ? v->s : def;
}

void PrefStore::setInt(std::string_view key, int v) {
    impl_->set(key, static_cast<std::uint8_t>(PrefKind::Int), v, {});
}

void PrefStore::setFloat(std::string_view key, float v) {
    impl_->set(key, static_cast<std::uint8_t>(PrefKind::Float), floatBits(v), {});
}

void PrefStore::setString(std::string_view key, std::string_view v) {
    impl_->set(key, static_cast<std::uint8_t>(PrefKind::String), 0, v);
}

bool PrefStore::hasKey(std::string_view key) const {
    return impl_->find(key) != nullptr;
}

void PrefStore::deleteKey(std::string_view key) {
    const auto it = impl_->values.find(key);
    if (it == impl_->values.end()) return;
    impl_->values.erase(it);
    impl_->markPending(key);
}

void PrefStore::deleteAll() {
    if (impl_->values.empty() && !impl_->hasPending()) return;
    if (!impl_->hasPending()) impl_->oldestPending = Impl::Clock::now();
    impl_->values.clear();
    impl_->pending.clear();
    impl_->pendingWipe = true;
}

int PrefStore::addIntSaturating(std::string_view key, long long delta) {
    constexpr long long lo = std::numeric_limits<std::int32_t>::min();
    constexpr long long hi = std::numeric_limits<std::int32_t>::max();
    // Clamping the delta to the widest step between the limits keeps the sum itself from overflowing.
    const long long d = std::clamp(delta, lo - hi, hi - lo);
    const int next = static_cast<int>(std::clamp(static_cast<long long>(getInt(key)) + d, lo, hi));
    setInt(key, next);
    return next;
}

void PrefStore::tick() {
    Impl& s = *impl_;
    const auto now = Impl::Clock::now();
    if (s.failing()) {
        // Tried again even with nothing pending, so that the file's values come in and the player's
        // message goes once the file can be written.
        if (now >= s.retryAt) s.commit();
        return;
    }
    if (!s.hasPending()) return;
    if (now - s.oldestPending < kCommitDelay) return;
    s.commit();
}

void PrefStore::flush() {
    impl_->commit();
}

std::size_t PrefStore::pendingChanges() const {
    return impl_->pending.size() + (impl_->pendingWipe ? 1 : 0);
}

std::uint64_t PrefStore::commitCount() const {
    return impl_->commits;
}

std::string describeProblem(const PrefHealth& h) {
    const std::string retry = " The game keeps trying and saves everything once it can.";
    switch (h.problem) {
    case PrefProblem::None:
        return {};
    case PrefProblem::DiskFull:
        return "Progress cannot be saved: the disk is full." + retry;
    case PrefProblem::ReadOnlyFile:
        return "Progress cannot be saved: the progress file is read-only." + retry;
    case PrefProblem::Unreadable:
        return "Saved progress cannot be read or saved: the progress file does not allow it." + retry;
    case PrefProblem::ReadOnlyFolder:
        return "Progress cannot be saved: the progress folder is read-only." + retry;
    case PrefProblem::ReadOnlyDisk:
        return "Progress cannot be saved: the disk holding it is read-only." + retry;
    case PrefProblem::Busy:
        return "Progress cannot be saved: another program is using the progress file." + retry;
    case PrefProblem::OtherCopy:
        return "Another copy of Redline" +
               (h.otherCopyPid > 0 ? " (process " + std::to_string(h.otherCopyPid) + ")" : std::string()) +
               " is using this progress. Progress made here is not saved.";
    case PrefProblem::Unusable:
        return "Saved progress could not be read and could not be set aside. Progress made now is not saved.";
    case PrefProblem::WriteError:
        return "Progress cannot be saved: the progress file cannot be written." + retry;
    }
    return {};
}

std::string describeSetAside(const PrefHealth& h) {
    if (h.setAside.empty()) return {};
    const std::string reason = h.setAsideReason.find("unsupported file format") != std::string::npos
                                   ? "it is of a newer or unknown format"
                                   : "it is damaged";
    return "Saved progress could not be read (" + reason + "). It was kept as " +
           std::filesystem::path(h.setAside).filename().string() + " and new progress was started.";
}

void PrefStore::forEachEntry(const std::function<void(std::string_view key, PrefKind kind, int i, float f,
                                                      const std::string& s)>& fn) const {
    for (const auto& [key, v] : impl_->values)
        fn(key, static_cast<PrefKind>(v.kind), v.i, bitsFloat(v.i), v.s);
}

} // namespace rl
