#pragma once
// A multicast event of the simulated ad SDKs: handlers subscribe and get a token to unsubscribe.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace rl::sdk {

using SubscriptionId = std::uint64_t;

template <class... Args> class AdEvent {
public:
    using Handler = std::function<void(Args...)>;

    SubscriptionId subscribe(Handler h) {
        handlers_.push_back({++next_, std::move(h)});
        return next_;
    }
    void unsubscribe(SubscriptionId id) {
        std::erase_if(handlers_, [id](const Entry& e) { return e.id == id; });
    }
    void clear() { handlers_.clear(); }
    [[nodiscard]] std::size_t size() const { return handlers_.size(); }

    // Handlers may subscribe or unsubscribe while the event runs: the list is copied first, and a
    // handler removed meanwhile is skipped.
    void emit(Args... args) const {
        const std::vector<Entry> copy = handlers_;
        for (const Entry& e : copy) {
            const bool stillThere =
                std::any_of(handlers_.begin(), handlers_.end(), [&](const Entry& x) { return x.id == e.id; });
            if (stillThere && e.fn) e.fn(args...);
        }
    }

private:
    struct Entry {
        SubscriptionId id;
        Handler fn;
    };
    std::vector<Entry> handlers_;
    SubscriptionId next_ = 0;
};

} // namespace rl::sdk
