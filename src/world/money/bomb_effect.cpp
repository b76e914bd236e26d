/*
 * Sets off an explosion around the bomb object, once from Start and again on each collision with
 * an object tagged "BikePlayer". Both paths go through Blast, which is also registered by name so
 * that it can be called from outside.
 */
#include "world/money/bomb_effect.hpp"

#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/collision.hpp"
#include "platform/reflect/registry.hpp"
#include "shared/body_ops.hpp"

namespace rl {

void BombEffect::Start() {
    Blast();
}

void BombEffect::OnCollisionEnter(const Collision& c) {
    if (!c.gameObject || !c.gameObject->CompareTag("BikePlayer")) return;
    Blast();
    log::info("Blast");
}

void BombEffect::Blast() {
    GameObject* centreObject = bomb.get();
    // Without a bomb object there is no centre, so nothing is thrown.
    if (!centreObject) return;
    const Vec3 centre = centreObject->transform().position();
    body::explode(centre, radius, power, upForce);
}

static const Registrar<BombEffect> reg("BombEffect", [](TypeBuilder<BombEffect>& t) {
    t.field("bomb", &BombEffect::bomb);
    t.field("power", &BombEffect::power);
    t.field("radius", &BombEffect::radius);
    t.field("upForce", &BombEffect::upForce);
    t.method("Blast", &BombEffect::Blast);
});

} // namespace rl
