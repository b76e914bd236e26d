#pragma once
// The time limit of a points-chain level: minutes and seconds that count down once per second of
// game time, shown as "m:ss". It knows nothing of levels; the level dialogs set the minutes and
// watch for 0:00.
#include <string>

#include "platform/core/component.hpp"
#include "platform/core/object.hpp"
#include "platform/core/routine.hpp"

namespace rl {

class Text;

class TimeCounter : public Component {
public:
    Ref<Text> TimerText;
    float Minutes = 0;
    float Seconds = 0;

    void Start() override;
    void Update() override;

    Routine Wait();
    void CountDown();
    void MinusMinute();
    void MinusSeconds();
    void StopTimer();

    // The display of a count: "3:05", "2:59", "0:00".
    [[nodiscard]] static std::string display(float minutes, float seconds);
};

} // namespace rl
