#pragma once
// The share-and-rate panel: names the game's package so a player can pass it on, and rates it
// on the store.
#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace rl {

class Text;

class ShareRatePanel : public Component {
public:
    Ref<Text> packageText;

    void OnEnable() override;
    void Open();
    void RateButton();
    void CloseButton();
};

} // namespace rl
