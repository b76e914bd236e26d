#pragma once
// One road-map arrow at a time, pointing to the next check point; each check point passed shows
// the following arrow.
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"

namespace rl {

class RoadMapArrows : public Component {
public:
    std::vector<Ref<GameObject>> arrowsList; // in check-point order
    int arrowNum = 0;
    static Vec3 vecPostion; // unused; kept for scenes that mention it
    int easyMode = 0;       // unused
    int challangedMode = 0; // unused

    void Start() override;
    void arrowsEnable();
    // The arrow now shown, or null once the last one has been passed.
    [[nodiscard]] GameObject* currentArrow() const;
};

} // namespace rl
