#pragma once
// Position, rotation and scale of an object, local to its parent.
#include <string_view>
#include <vector>

#include "platform/core/math.hpp"

namespace rl {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}

    GameObject& gameObject() const { return *owner_; }

    // Local values.
    Vec3 localPosition{0, 0, 0};
    Quat localRotation{1, 0, 0, 0};
    Vec3 localScale{1, 1, 1};

    // World values, computed through the parents.
    [[nodiscard]] Vec3 position() const;
    void setPosition(const Vec3& p);
    [[nodiscard]] Quat rotation() const;
    void setRotation(const Quat& q);
    [[nodiscard]] Vec3 eulerAngles() const;
    void setEulerAngles(const Vec3& e);
    [[nodiscard]] Vec3 localEulerAngles() const;
    void setLocalEulerAngles(const Vec3& e);
    [[nodiscard]] Vec3 lossyScale() const;

    [[nodiscard]] Vec3 forward() const;
    [[nodiscard]] Vec3 right() const;
    [[nodiscard]] Vec3 up() const;

    [[nodiscard]] Vec3 TransformPoint(const Vec3& p) const;
    [[nodiscard]] Vec3 InverseTransformPoint(const Vec3& p) const;
    [[nodiscard]] Vec3 TransformDirection(const Vec3& d) const;
    [[nodiscard]] Vec3 InverseTransformDirection(const Vec3& d) const;
    [[nodiscard]] glm::mat4 localToWorld() const;

    void Translate(const Vec3& d, bool worldSpace = false);
    void Rotate(const Vec3& eulerDegrees, bool worldSpace = false);
    void LookAt(const Vec3& worldTarget, const Vec3& worldUp = Vec3(0, 1, 0));

    // Hierarchy.
    [[nodiscard]] Transform* parent() const { return parent_; }
    void SetParent(Transform* parent, bool worldPositionStays = true);
    [[nodiscard]] const std::vector<Transform*>& children() const { return children_; }
    [[nodiscard]] int childCount() const { return static_cast<int>(children_.size()); }
    [[nodiscard]] Transform* GetChild(int i) const;
    [[nodiscard]] Transform* Find(std::string_view pathOrName) const;  // "a/b/c" under this
    [[nodiscard]] Transform* root();
    [[nodiscard]] bool IsChildOf(const Transform& other) const;  // true for itself too

private:
    friend class World;
    friend class GameObject;
    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

} // namespace rl
