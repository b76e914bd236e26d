#include "platform/prefs/prefs.hpp"

#include "platform/core/log.hpp"
#include "platform/prefs/prefs_file.hpp"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <unordered_map>
#include <unordered_set>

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

    std::unordered_map<std::string, PrefValue, KeyHash, std::equal_to<>> values;
    // Keys changed since the last commit; a key missing from `values` is a deletion.
    std::unordered_set<std::string, KeyHash, std::equal_to<>> pending;
    bool pendingWipe = false; // deleteAll() since the last commit
    Clock::time_point oldestPending{};
    Clock::time_point retryAt{};
    bool failing = false;
    std::uint64_t commits = 0;
    std::string path;
    prefs_detail::PrefFile file;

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

    void commit() {
        if (!hasPending()) return;
        if (!file.isOpen()) {
            // A memory-only store has nowhere to write; its changes are as final as they get.
            pending.clear();
            pendingWipe = false;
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
            // Keep everything pending: the values stay correct in memory and the next attempt writes them.
            retryAt = Clock::now() + kRetryDelay;
            if (!failing)
                log::error("prefs: could not save to '" + path + "': " + file.lastError() + "; will retry");
            failing = true;
            return;
        }
        if (failing) log::info("prefs: saving to '" + path + "' works again");
        failing = false;
        pending.clear();
        pendingWipe = false;
        ++commits;
    }
};

PrefStore::PrefStore() : impl_(std::make_unique<Impl>()) {}

PrefStore::~PrefStore() {
    flush();
}

bool PrefStore::open(const std::string& path) {
    flush();
    // Whatever was held before belongs to the previous file (or to none); the new file's content rules.
    auto next = std::make_unique<Impl>();
    next->path = path;
    const bool ok = next->file.open(path, [&](std::string_view key, const PrefValue& v) {
        next->values.insert_or_assign(std::string(key), v);
    });
    impl_ = std::move(next);
    return ok;
}

bool PrefStore::isPersistent() const {
    return impl_->file.isOpen();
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
    if (!s.hasPending()) return;
    const auto now = Impl::Clock::now();
    if (now - s.oldestPending < kCommitDelay) return;
    if (s.failing && now < s.retryAt) return;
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

void PrefStore::forEachEntry(const std::function<void(std::string_view key, PrefKind kind, int i, float f,
                                                      const std::string& s)>& fn) const {
    for (const auto& [key, v] : impl_->values)
        fn(key, static_cast<PrefKind>(v.kind), v.i, bitsFloat(v.i), v.s);
}

} // namespace rl
