#pragma once
// The daily-reward screen: one gift of coins per calendar day. The day of the last claim is kept
// under a key of our own, so it cannot collide with the game's keys.
#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace rl {

class Button;
class Text;

class DailyReward : public Component {
public:
    static constexpr const char* kLastDayKey = "redline.dailyReward.lastDay";

    Ref<Button> claimButton;
    Ref<Text> statusText;
    int reward = 500;
    int dayOverride = -1; // for tests: the day number to use instead of the clock

    void Start() override;
    void Claim();
    void Refresh() { refresh(false); }
    [[nodiscard]] int today() const; // days since 1970-01-01 in local time
    [[nodiscard]] bool claimable() const;

private:
    void refresh(bool justClaimed);
};

} // namespace rl
