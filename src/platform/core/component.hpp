#pragma once
// The base of every behaviour: lifecycle callbacks, routines, timed calls and lookups.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/object.hpp"
#include "platform/core/routine.hpp"

namespace rl {

class GameObject;
class Transform;
class World;
class Collider;
struct Collision;
struct TypeInfo;

class Component : public Object {
public:
    ~Component() override;

    [[nodiscard]] GameObject& gameObject() const { return *owner_; }
    [[nodiscard]] Transform& transform() const;
    [[nodiscard]] World& world() const;
    [[nodiscard]] const std::string& name() const;
    [[nodiscard]] const std::string& tag() const;
    [[nodiscard]] bool CompareTag(std::string_view t) const;

    // Enabled flag: update callbacks need it; physics callbacks do not.
    [[nodiscard]] bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    [[nodiscard]] bool isActiveAndEnabled() const;
    // The registered type of this component (null for unregistered test components).
    [[nodiscard]] const TypeInfo* typeInfo() const { return type_; }
    [[nodiscard]] std::string typeName() const;

    // Lifecycle. Wake runs once when the object is first active in hierarchy (even if disabled).
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Physics callbacks (they reach disabled components too).
    virtual void OnTriggerEnter(Collider& other) {}
    virtual void OnTriggerStay(Collider& other) {}
    virtual void OnTriggerExit(Collider& other) {}
    virtual void OnCollisionEnter(const Collision& c) {}
    virtual void OnCollisionStay(const Collision& c) {}
    virtual void OnCollisionExit(const Collision& c) {}

    // Routines (see routine.hpp). Refused, with a log line, on an inactive object.
    RoutineId StartCoroutine(Routine r);
    void StopCoroutine(RoutineId id);
    void StopAllCoroutines();

    // Timed calls by name, in game time. They survive deactivation and end with the component.
    void Invoke(std::string name, std::function<void()> fn, float delay);
    void InvokeRepeating(std::string name, std::function<void()> fn, float delay, float rate);
    void CancelInvoke();
    void CancelInvoke(std::string_view name);
    [[nodiscard]] bool IsInvoking(std::string_view name) const;
    [[nodiscard]] bool IsInvoking() const;

    // Lookups on this object and its hierarchy.
    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    // Scene-wide lookups: components on objects active in hierarchy, enabled or not.
    template <class T> T* FindObjectOfType() const;
    template <class T> std::vector<T*> FindObjectsOfType() const;

private:
    friend class GameObject;
    friend class World;
    GameObject* owner_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableCalled_ = false; // OnEnable ran and OnDisable has not yet
    bool destroyed_ = false;
};

} // namespace rl

#include "platform/core/game_object.hpp"
