/*
 * Seats the rider on the bike, feeds his animator, and throws him off as a ragdoll when a fast
 * bike runs into a prop or an oil drum. Awake finds the components and remembers the seated pose.
 * Each Update counts the rest timer down, probes ahead for a crash, and seats the rider whenever
 * the timer is zero; a throw starts the timer, which keeps him loose until it runs out. The IK
 * callback then pins his hands and feet, using the signed speed that Update stored.
 */
#include "riding/bike_animation.hpp"

#include "platform/anim/animator.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/core/time.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/reflect/registry.hpp"
#include "riding/bike_control.hpp"

namespace rl {

// In the bike's air time the probe dips by a quarter of a unit for each unit forward; on the
// ground it runs level, so that it does not dip into the road.
Vec3 BikeAnimation::probeDirection(bool bikeGrounded) {
    return bikeGrounded ? Vec3(0, 0, 1) : Vec3(0, -0.25f, 1);
}

void BikeAnimation::Awake() {
    if (GameObject* b = myBike.get()) {
        BikeScript = b->GetComponent<BikeControl>();
        bikeRigidbody = b->GetComponent<Rigidbody>();
    }
    if (GameObject* p = player.get()) {
        animator = p->GetComponent<Animator>();
        // The local pose at the start is the seated one; Update restores it after a crash.
        myPosition = p->transform().localPosition();
        myRotation = p->transform().localRotation();
    }
    DisableRagdoll(true);
    if (Animator* a = animator.get()) a->addIKPass(*this, [this](int layer) { OnAnimatorIK(layer); });
}

// True makes the rider a loose ragdoll, with moving bodies and colliders on; false makes the
// bodies kinematic and turns the colliders off, for riding.
void BikeAnimation::DisableRagdoll(bool active) {
    GameObject* p = player.get();
    if (!p) return;
    // Runs every riding frame: only touch the bodies when the state really changes.
    if (ragdollState_ == (active ? 1 : 0)) return;
    ragdollState_ = active ? 1 : 0;
    std::vector<Rigidbody*> bodies;
    std::vector<Collider*> colliders;
    // The list is gathered anew at each change of state, with true passed for inactive children as
    // well.
    p->GetComponentsInChildren<Rigidbody>(bodies, true);
    p->GetComponentsInChildren<Collider>(colliders, true);
    for (Rigidbody* rb : bodies)
        rb->setKinematic(!active);
    for (Collider* c : colliders)
        c->setEnabled(active);
}

void BikeAnimation::throwRider() {
    log::info("animationPlay");
    GameObject* p = player.get();
    // A thrown rider has no parent, so another hit while he lies loose plays no second crash
    // sound, though it starts the rest time again.
    if (p && p->transform().parent()) {
        if (AudioSource* s = crashSound.get()) s->Play();
        p->transform().SetParent(nullptr, true);
    }
    DisableRagdoll(true);
    // A disabled animator also makes Update skip the animation values and OnAnimatorIK return
    // early, which leaves the pose to physics.
    if (Animator* a = animator.get()) a->setEnabled(false);
    // BikeScript must be set here; Update checks it before it calls this.
    BikeScript->crash = true;
    timer = RestTime;
}

void BikeAnimation::Update() {
    BikeControl* bike = BikeScript.get();
    if (!bike) return; // not on a bike: nothing to ride
    const float dt = Time::deltaTime();
    // MoveTowards stops exactly at the target, so the comparison with zero below is reliable.
    if (timer != 0) timer = math::MoveTowards(timer, 0, dt);

    // Crash probe: only a bike above the throw speed can throw its rider, so slower ones cast no ray.
    if (GameObject* ep = eventPoint.get(); ep && bike->speed > ThrowSpeed) {
        const Transform& et = ep->transform();
        const Vec3 dir = et.TransformDirection(probeDirection(bike->grounded));
        RaycastHit hit;
        if (Physics::Raycast(et.position(), dir, hit, 1.0f) && hit.collider) {
            const GameObject& other = hit.collider->gameObject();
            // The probe can meet the bike's own colliders; anything under the same root as this
            // component is ignored.
            const bool ownBike =
                &hit.collider->transform().root()->gameObject() == &transform().root()->gameObject();
            if (!ownBike && other.CompareTag("Props")) throwRider();
            if (!ownBike && other.CompareTag("OilDrum")) throwRider();
        }
    }

    // Riding (or the rest time just ran out): seat the rider again.
    if (timer == 0) {
        if (Animator* a = animator.get()) a->setEnabled(true);
        DisableRagdoll(false);
        if (GameObject* p = player.get()) {
            if (GameObject* seat = bike->bikeSetting.MainBody.get())
                p->transform().SetParent(&seat->transform(), false);
            // Set after the parent, because the pose is relative to it.
            p->transform().setLocalPosition(myPosition);
            p->transform().setLocalRotation(myRotation);
        }
        // Runs once for each crash, when the rest time is over: the bike gets a push upwards and
        // is set upright, keeping only its heading.
        if (bike->crash) {
            if (Rigidbody* rb = bikeRigidbody.get()) {
                rb->AddForce(Vec3(0, 10000, 0));
                rb->MoveRotation(math::Euler(0, transform().eulerAngles().y, 0));
            }
            bike->crash = false;
        }
    }

    Animator* a = animator.get();
    if (a && a->enabled()) {
        // This reads grounded as the last frame left it, since it is updated just below.
        if (bike->speed > 50 && grounded)
            steer = bike->steer;
        else
            steer = math::MoveTowards(steer, 0, dt * 10);
        if (bike->grounded) {
            grounded = true;
            // Falling by 10 a second from 2, this lasts 0.2 seconds, so a short hop does not
            // switch the animation to its airborne state.
            groundedTime = 2;
        } else {
            groundedTime = math::MoveTowards(groundedTime, 0, dt * 10);
            if (groundedTime == 0) grounded = false;
        }
        // Negative while the bike reverses, for the animator and for the limb pinning in
        // OnAnimatorIK.
        speed = (bike->currentGear < 1 && bike->Backward) ? -bike->speed : bike->speed;
        a->SetFloat("speed", speed);
        a->SetFloat("right", steer);
        a->SetBool("grounded", grounded);
    }
}

void BikeAnimation::OnAnimatorIK(int) {
    Animator* a = animator.get();
    if (!a || !a->enabled()) return;
    if (!ikActive) {
        a->SetIKPositionWeight(AvatarIKGoal::RightHand, 0);
        a->SetIKRotationWeight(AvatarIKGoal::RightHand, 0);
        return;
    }
    for (AvatarIKGoal g :
         {AvatarIKGoal::RightHand, AvatarIKGoal::LeftHand, AvatarIKGoal::RightFoot, AvatarIKGoal::LeftFoot}) {
        a->SetIKPositionWeight(g, 1);
        a->SetIKRotationWeight(g, 1);
    }
    auto pin = [a](AvatarIKGoal g, const Ref<GameObject>& point) {
        // A point that is not set leaves that goal's position and rotation as they were.
        if (GameObject* p = point.get()) {
            a->SetIKPosition(g, p->transform().position());
            a->SetIKRotation(g, p->transform().rotation());
        }
    };
    pin(AvatarIKGoal::LeftHand, IKPoints.leftHand);
    // When reversing at 1 or faster, only the left hand is pinned. The left foot also needs a bike
    // speed above 30, so at 20 forward it is left out while the other three hold.
    if (speed > -1) {
        pin(AvatarIKGoal::RightHand, IKPoints.rightHand);
        pin(AvatarIKGoal::RightFoot, IKPoints.rightFoot);
        if (BikeScript && BikeScript->speed > 30) pin(AvatarIKGoal::LeftFoot, IKPoints.leftFoot);
    }
}

static const Registrar<IKPointsClass> regIK("IKPointsClass", [](TypeBuilder<IKPointsClass>& t) {
    t.field("rightHand", &IKPointsClass::rightHand);
    t.field("leftHand", &IKPointsClass::leftHand);
    t.field("rightFoot", &IKPointsClass::rightFoot);
    t.field("leftFoot", &IKPointsClass::leftFoot);
});

static const Registrar<BikeAnimation> reg("BikeAnimation", [](TypeBuilder<BikeAnimation>& t) {
    // State this component writes itself is registered with kept; what it only reads is registered
    // with field.
    t.kept("animator", &BikeAnimation::animator);
    t.field("ikActive", &BikeAnimation::ikActive);
    t.field("RestTime", &BikeAnimation::RestTime);
    t.field("IKPoints", &BikeAnimation::IKPoints);
    t.field("myBike", &BikeAnimation::myBike);
    t.field("player", &BikeAnimation::player);
    t.field("eventPoint", &BikeAnimation::eventPoint);
    t.field("crashSound", &BikeAnimation::crashSound);
    t.kept("bikeRigidbody", &BikeAnimation::bikeRigidbody);
    t.kept("BikeScript", &BikeAnimation::BikeScript);
    t.kept("myPosition", &BikeAnimation::myPosition);
    t.kept("myRotation", &BikeAnimation::myRotation);
    t.kept("timer", &BikeAnimation::timer);
    t.kept("steer", &BikeAnimation::steer);
    t.kept("speed", &BikeAnimation::speed);
    t.kept("groundedTime", &BikeAnimation::groundedTime);
    t.kept("grounded", &BikeAnimation::grounded);
});

} // namespace rl
