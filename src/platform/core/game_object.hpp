#pragma once
// An object of a scene: name, tag, layer, active flag, transform and components.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/object.hpp"
#include "platform/core/transform.hpp"

namespace rl {

class World;

class GameObject : public Object {
public:
    GameObject(World& world, std::string name);
    ~GameObject() override;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    [[nodiscard]] Transform& transform() { return transform_; }
    [[nodiscard]] const Transform& transform() const { return transform_; }
    [[nodiscard]] World& world() const { return *world_; }

    [[nodiscard]] bool activeSelf() const { return activeSelf_; }
    [[nodiscard]] bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool on);
    [[nodiscard]] bool CompareTag(std::string_view t) const { return tag == t; }
    // True once the object has joined the running world (scene loaded or instantiated).
    [[nodiscard]] bool isLive() const { return live_; }
    [[nodiscard]] bool isPendingDestroy() const { return pendingDestroy_; }
    [[nodiscard]] bool keptAcrossLoads() const { return keepAcrossLoads_; }

    // Components.
    template <class T, class... Args> T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    // Adds a component by registered type name; null when the name is unknown.
    Component* AddComponent(std::string_view typeName);
    // The answer for each asked type is kept until a component is added or destroyed: the bike,
    // its camera and the autopilot ask for the same few types every step, and a cast that fails
    // through a deep class tree costs more than the rest of their lookup.
    template <class T> T* GetComponent() const {
        const std::type_info* type = &typeid(T);
        for (const Lookup& l : lookups_)
            if (l.type == type) return static_cast<T*>(l.found);
        T* found = nullptr;
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = dynamic_cast<T*>(c.get())) {
                    found = t;
                    break;
                }
        lookups_.push_back(Lookup{type, found});
        return found;
    }
    template <class T> std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_ && live_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* ch : transform_.children())
            if (T* t = ch->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_ && live_) return;
        for (T* t : GetComponents<T>())
            out.push_back(t);
        for (Transform* ch : transform_.children())
            ch->gameObject().GetComponentsInChildren<T>(out, includeInactive);
    }
    template <class T> T* GetComponentInParent() const {
        for (const Transform* t = &transform_; t; t = t->parent())
            if (T* c = t->gameObject().GetComponent<T>()) return c;
        return nullptr;
    }
    [[nodiscard]] const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class World;
    friend class Transform;
    friend class Component;
    void attach(std::unique_ptr<Component> c);
    // Called whenever the list of live components changes (added, or one marked destroyed).
    void forgetLookups() { lookups_.clear(); }
    void hierarchyChanged(bool wasActiveInHierarchy);
    void recomputeActive(std::vector<GameObject*>& turnedOn, std::vector<GameObject*>& turnedOff);

    World* world_;
    Transform transform_{*this};
    std::vector<std::unique_ptr<Component>> components_;
    struct Lookup {
        const std::type_info* type;
        void* found; // a T* for that type (null: none)
    };
    mutable std::vector<Lookup> lookups_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false; // false until live
    bool live_ = false;
    bool pendingDestroy_ = false;
    bool keepAcrossLoads_ = false;
    int sceneHandle_ = 0;
};

template <class T> T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}
template <class T> T* Component::GetComponentInChildren(bool inc) const {
    return owner_->GetComponentInChildren<T>(inc);
}
template <class T> T* Component::GetComponentInParent() const {
    return owner_->GetComponentInParent<T>();
}
template <class T> std::vector<T*> Component::GetComponentsInChildren(bool inc) const {
    std::vector<T*> out;
    owner_->GetComponentsInChildren<T>(out, inc);
    return out;
}

} // namespace rl

#include "platform/core/world.hpp"

namespace rl {
template <class T> T* Component::FindObjectOfType() const {
    return world().FindObjectOfType<T>();
}
template <class T> std::vector<T*> Component::FindObjectsOfType() const {
    return world().FindObjectsOfType<T>();
}
} // namespace rl
