#pragma once
// Position, rotation and scale of an object, local to its parent.
//
// World values are cached: the physics sync, the bike and the renderer ask for the same world
// poses many times a step, and most of the scene never moves. Every change of local values or of
// the parent goes through a setter, which marks the subtree stale; a stale node recomputes on the
// next read with exactly the arithmetic an uncached read would use, so caching never changes a
// result.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/math.hpp"

namespace rl {

class GameObject;
class Transform;

// Told when a watched node's world pose goes stale: it or an ancestor moved, or it changed parent.
// A system that mirrors a few transforms (the physics world's scenery) learns of moves this way
// instead of looking at every node it mirrors each step. A node tells once, then again only after
// its world values or worldVersion() were read. `turnedInPlace`: only the node's own rotation
// changed (its world position and scale still hold).
class TransformWatcher {
public:
    virtual ~TransformWatcher() = default;
    virtual void transformMoved(Transform& t, bool turnedInPlace) = 0;
};

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}

    GameObject& gameObject() const { return *owner_; }

    // Local values.
    [[nodiscard]] const Vec3& localPosition() const { return localPosition_; }
    [[nodiscard]] const Quat& localRotation() const { return localRotation_; }
    [[nodiscard]] const Vec3& localScale() const { return localScale_; }
    void setLocalPosition(const Vec3& p);
    void setLocalRotation(const Quat& q);
    void setLocalScale(const Vec3& s);

    // Change tracking, for systems that mirror transforms (the physics world).
    // changeStamp(): a process-wide sequence number taken at the last change of this node's own
    // local values or parent; later changes anywhere always get higher numbers.
    [[nodiscard]] std::uint64_t changeStamp() const { return changeStamp_; }
    // worldVersion(): differs from any earlier reading whenever this node or an ancestor changed
    // since; reading it is what makes the node watched.
    [[nodiscard]] std::uint64_t worldVersion() const {
        observe();
        return worldVersion_;
    }
    // A process-wide count of parent changes: while it stays the same, every chain is as it was.
    [[nodiscard]] static std::uint64_t hierarchySequence();
    // True when nothing moved this node since worldVersion() returned `v`; a quick check that may
    // say false when unsure (then ask worldVersion()).
    [[nodiscard]] bool unchangedSince(std::uint64_t v) const { return observed_ && worldVersion_ == v; }
    // One watcher a node (null: none).
    void setWatcher(TransformWatcher* w) { watcher_ = w; }
    [[nodiscard]] TransformWatcher* watcher() const { return watcher_; }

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
    [[nodiscard]] Transform* Find(std::string_view pathOrName) const; // "a/b/c" under this
    [[nodiscard]] Transform* root();
    [[nodiscard]] bool IsChildOf(const Transform& other) const; // true for itself too

private:
    friend class World;
    friend class GameObject;
    // kEuler and kLocalEuler: the angles read back from the world and the local rotation (the
    // bike and its camera read the bike's every frame, and reading them back costs three atan2).
    enum : std::uint8_t { kPos = 1, kRot = 2, kScale = 4, kMatrix = 8, kEuler = 16, kLocalEuler = 32 };
    void changed(std::uint8_t stale); // own locals or parent changed; `stale`: own values affected
    void invalidate();                // this subtree's world values are stale
    void observe() const;             // a cached value or the version was read here
    GameObject* owner_;
    TransformWatcher* watcher_ = nullptr;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1, 1, 1};
    std::uint64_t changeStamp_ = 0;
    std::uint64_t worldVersion_ = 0;
    // Invariant: an unobserved node has only unobserved descendants, so marking a subtree stale
    // stops at the first node nobody has read since it was last marked.
    mutable bool observed_ = false;
    mutable std::uint8_t cached_ = 0; // which of the values below are current
    mutable Vec3 worldPosition_{0};
    mutable Quat worldRotation_{1, 0, 0, 0};
    mutable Vec3 worldScale_{1};
    mutable glm::mat4 worldMatrix_{1.0f};
    mutable Vec3 worldEuler_{0};
    mutable Vec3 localEuler_{0};
};

} // namespace rl
