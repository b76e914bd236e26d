#pragma once
// Shows the name of the model on show in a shop: name i is visible exactly while model i is.
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace rl {

class CarouselCaption : public Component {
public:
    std::vector<Ref<GameObject>> names;
    std::vector<Ref<GameObject>> models;
    void LateUpdate() override;
};

} // namespace rl
