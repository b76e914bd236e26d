/*
 * Copies the saved coin total from PlayerPrefs into the bound label on each Update, and does
 * nothing while no label is bound.
 */
#include "frontend/money/coin_balance.hpp"

#include "platform/prefs/player_prefs.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/ui/widgets.hpp"
#include "progress/keys.hpp"

namespace rl {

void CoinBalance::Update() {
    if (text) text->text = std::to_string(PlayerPrefs::GetInt(keys::totalMoney));
}

static const Registrar<CoinBalance> reg("CoinBalance", [](TypeBuilder<CoinBalance>& t) {
    t.field("text", &CoinBalance::text);
});

} // namespace rl
