#pragma once
// The rider on a bike: keeps it seated on the bike's visible body, feeds its animation with speed,
// steering and airborne state, pins hands and feet to grip points, and decides crashes. A short
// probe ray ahead of the bike finds tagged obstacles at speed; on a hit the rider flies off as a
// rag-doll, the bike enters its crash state, and after RestTime the rider is seated again and the
// bike set upright.
#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"

namespace rl {

class Animator;
class AudioSource;
class BikeControl;
class Rigidbody;

// Grip points for hands and feet; each is optional.
struct IKPointsClass {
    Ref<GameObject> rightHand;
    Ref<GameObject> leftHand;
    Ref<GameObject> rightFoot;
    Ref<GameObject> leftFoot;
};

class BikeAnimation : public Component {
public:
    // Designer fields.
    bool ikActive = false;
    float RestTime = 5;
    IKPointsClass IKPoints;
    Ref<GameObject> myBike;
    Ref<GameObject> player;
    Ref<GameObject> eventPoint;
    Ref<AudioSource> crashSound;

    // Working state.
    Ref<Animator> animator;
    Ref<Rigidbody> bikeRigidbody;
    Ref<BikeControl> BikeScript;
    Vec3 myPosition{0, 0, 0};
    Quat myRotation{1, 0, 0, 0};
    float timer = 0;
    float steer = 0;
    float speed = 0;
    float groundedTime = 0;
    bool grounded = true;

    void Awake() override;
    void Update() override;
    void OnAnimatorIK(int layer);

    // Speed above which a tagged obstacle ahead throws the rider off.
    static constexpr float ThrowSpeed = 30;
    // The probe's local direction: straight ahead on the ground, tilted down while airborne.
    [[nodiscard]] static Vec3 probeDirection(bool bikeGrounded);

private:
    void DisableRagdoll(bool active);
    void throwRider();
    int ragdollState_ = -1; // -1 unknown, 0 kinematic and animated, 1 rag-doll
};

} // namespace rl
