/*
 * Forwards most work to the owning object and its world: name, tag and transform come from the
 * owner, while routines and timed calls go to the world together with this component. Those
 * methods need the owner that attaching sets, so they cannot be used in a component's constructor.
 */
#include "platform/core/component.hpp"

#include "platform/core/log.hpp"
#include "platform/reflect/registry.hpp"

namespace rl {

Component::~Component() = default;

Transform& Component::transform() const {
    return owner_->transform();
}
World& Component::world() const {
    return owner_->world();
}
const std::string& Component::name() const {
    return owner_->name;
}
const std::string& Component::tag() const {
    return owner_->tag;
}
bool Component::CompareTag(std::string_view t) const {
    return owner_->tag == t;
}

// The flag changes before the world is told, so the world sees the new value. Setting the same
// value again notifies nobody.
void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    world().componentEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && owner_->activeInHierarchy() && !destroyed_;
}

std::string Component::typeName() const {
    return type_ ? type_->name : std::string("Component");
}

RoutineId Component::StartCoroutine(Routine r) {
    return world().startRoutine(*this, std::move(r));
}
void Component::StopCoroutine(RoutineId id) {
    world().stopRoutine(id);
}
void Component::StopAllCoroutines() {
    world().stopRoutinesOf(*this);
}

void Component::Invoke(std::string n, std::function<void()> fn, float delay) {
    // InvokeRepeating refuses negative rates, so -1 cannot be mistaken for a real repeat interval.
    world().addTimedCall(*this, std::move(n), std::move(fn), delay, -1.0f);
}
void Component::InvokeRepeating(std::string n, std::function<void()> fn, float delay, float rate) {
    if (rate <= 0) {
        log::error("InvokeRepeating needs a positive repeat rate: " + n);
        return;
    }
    world().addTimedCall(*this, std::move(n), std::move(fn), delay, rate);
}
void Component::CancelInvoke() {
    // The final flag, not the empty name, sets this apart from cancelling by name.
    world().cancelTimedCalls(*this, {}, true);
}
void Component::CancelInvoke(std::string_view n) {
    world().cancelTimedCalls(*this, n, false);
}
bool Component::IsInvoking(std::string_view n) const {
    return world().hasTimedCall(*this, n, false);
}
bool Component::IsInvoking() const {
    return world().hasTimedCall(*this, {}, true);
}

} // namespace rl
