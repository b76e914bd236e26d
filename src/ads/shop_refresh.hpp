#pragma once
// The carousel bike shop's `RewardedCash`, as the reward handlers call it: shows the new balance in
// the open shop. Reached through the type registry by the shop's registered names, so the ads do
// not depend on the garage's headers.
namespace rl::ads {
// False when no carousel bike shop is open (the coins are in the store either way).
bool refreshShopCoins();
} // namespace rl::ads
