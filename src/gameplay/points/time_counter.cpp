/*
 * Runs the clock as a chain of one-second waits: Start begins the first Wait, Wait calls
 * CountDown, and CountDown starts the next Wait until the count reaches 0:00. The chain then ends,
 * and giving the fields new values does not restart it. Update only writes the current values to
 * the text.
 */
#include "gameplay/points/time_counter.hpp"

#include <string>

#include "platform/core/format.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/ui/widgets.hpp"

namespace rl {

void TimeCounter::Start() {
    StartCoroutine(Wait());
}

Routine TimeCounter::Wait() {
    co_await WaitForSeconds{1.0f};
    CountDown();
}

// A timer already at 0:00 when a tick comes (started there, or stopped while a tick was due)
// stays at 0:00 instead of borrowing a minute it does not have.
void TimeCounter::CountDown() {
    if (Minutes <= 0 && Seconds <= 0) {
        Minutes = 0;
        Seconds = 0;
        return;
    }
    // The borrowed minute becomes 60 seconds and loses one below in the same call, so 3:00 turns
    // into 2:59 and 60 is never shown.
    if (Seconds <= 0) {
        Minutes -= 1;
        Seconds = 60;
    }
    if (Minutes >= 0) Seconds -= 1;
    // The tick from 0:01 ends the chain at once, without another wait.
    if (Minutes <= 0 && Seconds <= 0) {
        Minutes = 0;
        Seconds = 0;
        return;
    }
    StartCoroutine(Wait());
}

void TimeCounter::MinusMinute() {
    Minutes -= 1;
}
void TimeCounter::MinusSeconds() {
    Seconds -= 1;
}
void TimeCounter::StopTimer() {
    Minutes = 0;
    Seconds = 0;
}

std::string TimeCounter::display(float minutes, float seconds) {
    return fmt::num(minutes) + (seconds > 9 ? ":" : ":0") + fmt::num(seconds);
}

void TimeCounter::Update() {
    if (Text* t = TimerText.get()) t->text = display(Minutes, Seconds);
}

static const Registrar<TimeCounter> reg("TimeCounter", [](TypeBuilder<TimeCounter>& t) {
    t.field("TimerText", &TimeCounter::TimerText);
    t.field("Minutes", &TimeCounter::Minutes);
    t.field("Seconds", &TimeCounter::Seconds);
    t.method("CountDown", &TimeCounter::CountDown);
    t.method("MinusMinute", &TimeCounter::MinusMinute);
    t.method("MinusSeconds", &TimeCounter::MinusSeconds);
    t.method("StopTimer", &TimeCounter::StopTimer);
});

} // namespace rl
