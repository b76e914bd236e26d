#pragma once
// Routines: C++20 coroutines owned by a component, resumed by the world at fixed points of the
// frame. A routine body is a function returning `Routine` that uses co_await on the waits below:
//
//   Routine Blink() {
//       co_await WaitForSeconds{2.0f};   // game time: the time scale stretches it
//       light->enabled = false;
//       co_await NextFrame{};
//   }
//   StartCoroutine(Blink());
//
// A routine runs at once up to its first wait. Deactivating the owner's object stops it for good;
// disabling the component does not; destroying the component stops it.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace rl {

enum class WaitKind : std::uint8_t { None, NextFrame, Seconds, FixedUpdate, EndOfFrame, Until };

struct WaitForSeconds {
    float seconds = 0;
};
struct NextFrame {};
struct WaitForFixedUpdate {};
struct WaitForEndOfFrame {};

class Routine {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        float seconds = 0;
        bool (*untilFn)(void*) = nullptr;
        void* untilArg = nullptr;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }

        std::suspend_always await_transform(WaitForSeconds w) {
            wait = WaitKind::Seconds;
            seconds = w.seconds;
            return {};
        }
        std::suspend_always await_transform(NextFrame) {
            wait = WaitKind::NextFrame;
            return {};
        }
        std::suspend_always await_transform(WaitForFixedUpdate) {
            wait = WaitKind::FixedUpdate;
            return {};
        }
        std::suspend_always await_transform(WaitForEndOfFrame) {
            wait = WaitKind::EndOfFrame;
            return {};
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle release() { return std::exchange(h_, {}); }

private:
    Handle h_{};
};

// Identifies a started routine, for StopCoroutine.
struct RoutineId {
    std::uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const RoutineId&) const = default;
};

} // namespace rl
