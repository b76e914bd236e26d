#pragma once
// Animation parameters and inverse-kinematics goals, as plain state. The rider model reads them
// to pose itself; tests and the automation runner read them to check what the game asked for.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"

namespace rl {

enum class AvatarIKGoal { LeftFoot = 0, RightFoot = 1, LeftHand = 2, RightHand = 3 };

// The animation pass runs after every frame update (in late update, while the animator is enabled
// and active): components that asked for it get their inverse-kinematics callback there, so they
// can set the hand and foot goals of the frame (each pass starts from cleared goals).
//
// The stand-in "animation" is a held pose: the local poses of every object below the animator are
// captured when it wakes and put back on each pass, so a rider whose parts were thrown about as a
// rag-doll (animator disabled) sits properly again once the animator is enabled. One bone can lean
// with a float parameter (the rider leaning into a turn).
class GameObject;

class Animator : public Component {
public:
    // Designer fields.
    bool holdPose = true;
    Ref<GameObject> leanBone;
    std::string leanParameter = "right";
    float leanDegrees = 0; // roll of leanBone per unit of the parameter (positive leans right)

    void Awake() override;
    void LateUpdate() override;
    // Calls `pass(layer)` during every animation pass for as long as `owner` lives.
    void addIKPass(Component& owner, std::function<void(int layer)> pass);
    [[nodiscard]] std::uint64_t passCount() const { return passes_; }

    void SetFloat(const std::string& name, float v) { floats_[name] = v; }
    void SetBool(const std::string& name, bool v) { bools_[name] = v; }
    void SetTrigger(const std::string& name) { bools_[name] = true; }
    [[nodiscard]] float GetFloat(const std::string& name) const;
    [[nodiscard]] bool GetBool(const std::string& name) const;

    void SetIKPosition(AvatarIKGoal g, const Vec3& p) { goal(g).position = p; }
    void SetIKRotation(AvatarIKGoal g, const Quat& q) { goal(g).rotation = q; }
    void SetIKPositionWeight(AvatarIKGoal g, float w) { goal(g).positionWeight = w; }
    void SetIKRotationWeight(AvatarIKGoal g, float w) { goal(g).rotationWeight = w; }
    void SetLookAtPosition(const Vec3& p) { lookAt_ = p; }
    void SetLookAtWeight(float w) { lookAtWeight_ = w; }

    struct IKGoal {
        Vec3 position{0};
        Quat rotation{1, 0, 0, 0};
        float positionWeight = 0;
        float rotationWeight = 0;
    };
    [[nodiscard]] const IKGoal& ikGoal(AvatarIKGoal g) const {
        switch (g) {
        case AvatarIKGoal::LeftFoot:
            return leftFootGoal;
        case AvatarIKGoal::RightFoot:
            return rightFootGoal;
        case AvatarIKGoal::LeftHand:
            return leftHandGoal;
        case AvatarIKGoal::RightHand:
            break;
        }
        return rightHandGoal;
    }
    // The goals as the game last set them (registered, so tests and automation can read them).
    IKGoal leftFootGoal, rightFootGoal, leftHandGoal, rightHandGoal;
    [[nodiscard]] Vec3 lookAtPosition() const { return lookAt_; }
    [[nodiscard]] float lookAtWeight() const { return lookAtWeight_; }

private:
    struct IKPass {
        Ref<Component> owner;
        std::function<void(int)> fn;
    };
    // Held by pointer: a pass may add passes while it runs, and must not move under its own call.
    std::vector<std::unique_ptr<IKPass>> ikPasses_;
    struct BonePose {
        Ref<GameObject> bone;
        Vec3 position;
        Quat rotation;
        bool attached = true; // still below the animator, as of checkedHierarchy_
    };
    std::vector<BonePose> bindPose_;
    // Transform::hierarchySequence() when the bones' places were last checked: no parent changed
    // anywhere since means no bone left (a destroyed bone's handle reads null anyway).
    std::uint64_t checkedHierarchy_ = ~std::uint64_t{0};
    Quat leanBind_{1, 0, 0, 0};
    void collectPose(Transform& t);
    std::uint64_t passes_ = 0;
    std::unordered_map<std::string, float> floats_;
    std::unordered_map<std::string, bool> bools_;
    IKGoal& goal(AvatarIKGoal g) { return const_cast<IKGoal&>(std::as_const(*this).ikGoal(g)); }
    Vec3 lookAt_{0};
    float lookAtWeight_ = 0;
};

} // namespace rl
