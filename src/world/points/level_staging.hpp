#pragma once
// Stages the points level about to be played. Every level of the tour is a road of its own, in a
// place of its own, but the level manager and its rules know one set of marks, one petrol station
// and one patient: this puts them where the stored level wants them, and shows that level's own
// content (its road, dressing, coins and sky) under its mission's group. It acts when the scene
// wakes, before any component starts, so the level manager finds everything in place.
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"

namespace rl {

// Where one object stands on one level.
struct StagedPlace {
    Ref<GameObject> object;
    int level = 0;     // the level number 1..10 the place belongs to
    Vec3 position{0};  // world position
    Vec3 rotation{0};  // world rotation, Euler degrees
    bool show = false; // also switch the object on (riders who are no opponent group of the manager)
};

class LevelStaging : public Component {
public:
    // Designer fields.
    std::vector<Ref<GameObject>> levels; // each level's own content, by level number − 1
    std::vector<StagedPlace> places;

    // Kept state.
    int staged = 0; // the level number staged

    void Awake() override;

    // Stages level `level` (1..10): its content shown and the others' hidden, its places taken.
    void stage(int level);
};

} // namespace rl
