/*
 * Attaches components to an object and keeps its active-in-hierarchy flag in step with its own
 * flag and its ancestors. Changes to a live tree are worked out for the whole subtree first, and
 * the world is told afterwards.
 */
#include "platform/core/game_object.hpp"

#include "platform/core/log.hpp"
#include "platform/reflect/registry.hpp"

namespace rl {

GameObject::GameObject(World& world, std::string n) : name(std::move(n)), world_(&world) {}
GameObject::~GameObject() = default;

void GameObject::attach(std::unique_ptr<Component> c) {
    Component& ref = *c;
    ref.owner_ = this;
    // Creation by name has already set the type; components made through the template are looked
    // up here.
    if (!ref.type_) ref.type_ = TypeRegistry::instance().findByInstance(ref);
    components_.push_back(std::move(c));
    // Remembered answers include "none", so they must go before waking the component, whose
    // callbacks may look it up.
    forgetLookups();
    world_->registerComponent(ref);
    if (live_ && activeInHierarchy_) world_->wakeComponent(ref);
}

Component* GameObject::AddComponent(std::string_view typeName) {
    const TypeInfo* t = TypeRegistry::instance().find(typeName);
    if (!t || !t->isComponent()) return nullptr;
    std::unique_ptr<Component> c = t->createComponent();
    Component* raw = c.get();
    raw->type_ = t;
    attach(std::move(c));
    return raw;
}

void GameObject::SetActive(bool on) {
    if (activeSelf_ == on) return;
    bool was = activeInHierarchy_;
    activeSelf_ = on;
    hierarchyChanged(was);
}

void GameObject::hierarchyChanged(bool /*wasActiveInHierarchy*/) {
    if (!live_) {
        // Dormant trees compute their flags when they are brought to life.
        return;
    }
    // Collecting first means the world acts when every flag in the subtree is already final.
    std::vector<GameObject*> on, off;
    recomputeActive(on, off);
    if (!on.empty() || !off.empty()) world_->activationChanged(on, off);
}

void GameObject::recomputeActive(std::vector<GameObject*>& turnedOn, std::vector<GameObject*>& turnedOff) {
    Transform* p = transform_.parent();
    bool parentActive = p ? p->gameObject().activeInHierarchy_ : true;
    // Parents are updated before children, so the parent's flag is current here. A child switched
    // off itself stays off when its parent turns on, and is not listed.
    bool now = live_ && !pendingDestroy_ && activeSelf_ && parentActive;
    if (now != activeInHierarchy_) {
        activeInHierarchy_ = now;
        world_->findablesChanged();
        (now ? turnedOn : turnedOff).push_back(this);
    }
    for (Transform* ch : transform_.children())
        ch->gameObject().recomputeActive(turnedOn, turnedOff);
}

} // namespace rl
