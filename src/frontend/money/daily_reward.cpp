#include "frontend/money/daily_reward.hpp"

#include <ctime>

#include "platform/prefs/player_prefs.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/ui/widgets.hpp"
#include "progress/keys.hpp"

namespace rl {

int DailyReward::today() const {
    if (dayOverride >= 0) return dayOverride;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Days from the civil date, so the day turns at local midnight whatever the time zone.
    const int y = local.tm_year + 1900 - (local.tm_mon < 2 ? 1 : 0);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int m = local.tm_mon + 1;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + local.tm_mday - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// A stored day in the future (a clock set back) must not lock the gift for good: any other day
// than the one claimed counts as a new day.
bool DailyReward::claimable() const {
    return !PlayerPrefs::HasKey(kLastDayKey) || PlayerPrefs::GetInt(kLastDayKey) != today();
}

void DailyReward::Start() {
    refresh(false);
}

void DailyReward::Claim() {
    if (!claimable()) return;
    PlayerPrefs::AddIntSaturating(keys::totalMoney, reward);
    PlayerPrefs::SetInt(kLastDayKey, today());
    refresh(true);
}

void DailyReward::refresh(bool justClaimed) {
    const bool open = claimable();
    if (claimButton) claimButton->interactable = open;
    if (!statusText) return;
    if (justClaimed)
        statusText->text = "+" + std::to_string(reward) + " coins! Come back tomorrow.";
    else if (open)
        statusText->text = "Your gift is ready.";
    else
        statusText->text = "Already claimed today. Come back tomorrow.";
}

static const Registrar<DailyReward> reg("DailyReward", [](TypeBuilder<DailyReward>& t) {
    t.field("claimButton", &DailyReward::claimButton);
    t.field("statusText", &DailyReward::statusText);
    t.field("reward", &DailyReward::reward);
    t.field("dayOverride", &DailyReward::dayOverride);
    t.method("Claim", &DailyReward::Claim);
    t.method("Refresh", &DailyReward::Refresh);
});

} // namespace rl
