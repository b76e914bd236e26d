#pragma once
// The colours the theatre's bar and its list of saved runs share with the game's HUD: its red
// accent, its gold values, its white and grey text.
#include "platform/core/math.hpp"

namespace rl::app::theatre_style {

constexpr Color kAccent{0.93f, 0.26f, 0.16f, 1};
constexpr Color kGold{1, 0.85f, 0.2f, 1};
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kGrey{0.75f, 0.78f, 0.85f, 1};

} // namespace rl::app::theatre_style
