#pragma once
// Shows the money chain's coin balance ("totalMoney") on a menu screen, kept current every frame
// so coins from a rewarded video appear at once.
#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace rl {

class Text;

class CoinBalance : public Component {
public:
    Ref<Text> text;
    void Update() override;
};

} // namespace rl
