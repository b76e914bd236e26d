#pragma once
// The free ride's ten roads: each is shown (and so built, its content read from its file) only
// once the rider comes near it, so the free ride opens as fast as one level does. A road once shown
// stays shown.
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"

namespace rl {

class LevelsNearby : public Component {
public:
    // Designer fields.
    std::vector<Ref<GameObject>> levels; // each level's objects, inactive until near
    std::vector<Vec3> centres;           // the middle of each level's road
    std::vector<float> reaches;          // how far from its middle each level's road reaches
    std::vector<Ref<GameObject>> riders; // the bikes; the first one switched on is the rider
    float margin = 900;                  // shown when the rider is this much nearer than its reach

    // Kept state.
    int shown = 0; // levels shown so far

    void Awake() override;
    void Update() override;

private:
    void showNear(const Vec3& at);
};

} // namespace rl
