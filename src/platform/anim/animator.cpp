/*
 * Runs the animation pass of a posed figure. Awake records the local pose of the objects below the
 * animator; LateUpdate puts it back, lays the lean on top, clears the goals and then calls the
 * registered passes, which set goals afresh. The order matters: a lean applied before the restore
 * would be overwritten, and goals cleared after the passes would be lost. Parameters are kept by
 * name, and one that was never set reads as 0 or false.
 */
#include "platform/anim/animator.hpp"

#include "platform/core/game_object.hpp"
#include "platform/reflect/registry.hpp"

namespace rl {

float Animator::GetFloat(const std::string& name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.0f : it->second;
}
bool Animator::GetBool(const std::string& name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

void Animator::addIKPass(Component& owner, std::function<void(int)> pass) {
    ikPasses_.push_back(std::make_unique<IKPass>(IKPass{Ref<Component>(&owner), std::move(pass)}));
}

// Records a parent before its children and leaves out `t` itself, so holding the pose does not pin
// the animator's own object in place.
void Animator::collectPose(Transform& t) {
    for (Transform* ch : t.children()) {
        bindPose_.push_back({Ref<GameObject>(&ch->gameObject()), ch->localPosition(), ch->localRotation()});
        collectPose(*ch);
    }
}

void Animator::Awake() {
    collectPose(transform());
    // The lean starts from this rotation on each pass, not from the current one, so it does not
    // add up from frame to frame.
    if (GameObject* lean = leanBone.get()) leanBind_ = lean->transform().localRotation();
}

void Animator::LateUpdate() {
    ++passes_;
    if (holdPose) {
        // Bones are children of this object for as long as it lives; a bone that was moved
        // elsewhere (or destroyed) has left the pose.
        const std::uint64_t hierarchy = Transform::hierarchySequence();
        const bool recheck = hierarchy != checkedHierarchy_;
        checkedHierarchy_ = hierarchy;
        for (BonePose& b : bindPose_) {
            GameObject* bone = b.bone.get();
            if (!bone) continue;
            if (recheck) b.attached = bone->transform().IsChildOf(transform());
            if (!b.attached) continue;
            bone->transform().setLocalPosition(b.position);
            bone->transform().setLocalRotation(b.rotation);
        }
    }
    if (GameObject* lean = leanBone.get(); lean && leanDegrees != 0) {
        Transform& t = lean->transform();
        // With leanDegrees 30 and the parameter at 0.5, the roll is -15 degrees about z.
        t.setLocalRotation(leanBind_ * math::Euler(0, 0, -GetFloat(leanParameter) * leanDegrees));
    }
    // Goals last for the pass that sets them, as with a real animation graph.
    leftFootGoal = rightFootGoal = leftHandGoal = rightHandGoal = IKGoal{};
    std::erase_if(ikPasses_, [](const std::unique_ptr<IKPass>& p) { return !p->owner; });
    // A pass may add further passes: they run from the next pass on.
    const std::size_t n = ikPasses_.size();
    // An owner can be destroyed by an earlier pass of this same loop, hence the second check.
    for (std::size_t i = 0; i < n; ++i) {
        const IKPass& p = *ikPasses_[i];
        if (p.owner) p.fn(0);
    }
}

static const Registrar<Animator::IKGoal> regGoal("IKGoal", [](TypeBuilder<Animator::IKGoal>& t) {
    t.kept("position", &Animator::IKGoal::position);
    t.kept("rotation", &Animator::IKGoal::rotation);
    t.kept("positionWeight", &Animator::IKGoal::positionWeight);
    t.kept("rotationWeight", &Animator::IKGoal::rotationWeight);
});

static const Registrar<Animator> reg("Animator", [](TypeBuilder<Animator>& t) {
    t.field("holdPose", &Animator::holdPose);
    t.field("leanBone", &Animator::leanBone);
    t.field("leanParameter", &Animator::leanParameter);
    t.field("leanDegrees", &Animator::leanDegrees);
    t.kept("leftFootGoal", &Animator::leftFootGoal);
    t.kept("rightFootGoal", &Animator::rightFootGoal);
    t.kept("leftHandGoal", &Animator::leftHandGoal);
    t.kept("rightHandGoal", &Animator::rightHandGoal);
    t.method("SetTrigger", &Animator::SetTrigger);
});

} // namespace rl
