/*
 * Switches level objects on as the rider comes within range of their centres. Awake does a first
 * pass from the starting bike, and Update repeats it each frame from the first active one. Nothing
 * here switches a level off again.
 */
#include "world/points/levels_nearby.hpp"

#include <glm/geometric.hpp>

#include "platform/core/game_object.hpp"
#include "platform/core/transform.hpp"
#include "platform/reflect/registry.hpp"

namespace rl {

void LevelsNearby::Awake() {
    // The bikes wait at the start, not yet switched on: the first one tells where the ride begins.
    for (const Ref<GameObject>& r : riders)
        if (const GameObject* bike = r.get()) {
            showNear(bike->transform().position());
            return;
        }
}

void LevelsNearby::Update() {
    for (const Ref<GameObject>& r : riders)
        if (const GameObject* bike = r.get(); bike && bike->activeInHierarchy()) {
            showNear(bike->transform().position());
            return;
        }
}

void LevelsNearby::showNear(const Vec3& at) {
    // A level without a centre is never shown, as the loop ends with the shorter list.
    for (std::size_t i = 0; i < levels.size() && i < centres.size(); ++i) {
        GameObject* level = levels[i].get();
        if (!level || level->activeSelf()) continue;
        // A missing reach counts as 0, leaving the margin alone to decide.
        const float reach = i < reaches.size() ? reaches[i] : 0;
        const Vec3 d = centres[i] - at;
        // Height is ignored. With a reach of 400 and the default margin of 900, a level appears
        // once the rider is within 1300 of its centre.
        if (glm::length(Vec3(d.x, 0, d.z)) > reach + margin) continue;
        level->SetActive(true);
        ++shown;
    }
}

static const Registrar<LevelsNearby> reg("LevelsNearby", [](TypeBuilder<LevelsNearby>& t) {
    t.field("levels", &LevelsNearby::levels);
    t.field("centres", &LevelsNearby::centres);
    t.field("reaches", &LevelsNearby::reaches);
    t.field("riders", &LevelsNearby::riders);
    t.field("margin", &LevelsNearby::margin);
    t.kept("shown", &LevelsNearby::shown);
});

} // namespace rl
