// The parts of BikeControl's physics step that the player sees and hears rather than feels: the
// wheels' ground contact and suspension travel, the surface dust and skid effects with their
// sounds, the brake lights, the three-layer engine sound (with the limiter's stutter), the wind
// and the nitro button.
#include <cmath>

#include "platform/audio/audio_source.hpp"
#include "platform/core/game_object.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/physics/wheel_collider.hpp"
#include "platform/render/render_components.hpp"
#include "platform/ui/widgets.hpp"
#include "riding/bike_control.hpp"
#include "riding/skid_marks.hpp"

namespace rl {

namespace {
constexpr float BrakeLightOn = 8;
constexpr float IdleLayerVolume = 0.1f;
constexpr float DriveLayerVolume = 0.2f;
constexpr float NitroButtonSpeed = 30;
// The rev limiter cuts the spark: the on-load layer drops to this share of its volume and the
// overrun's crackle comes up, then the layers' own fades bring them back within a few steps.
constexpr float LimiterCut = 0.25f;
constexpr float LimiterCrackle = 0.15f;
// Wind: silent when standing, full at this speed, and pitched up with speed.
constexpr float WindFullSpeed = 160;
constexpr float WindVolume = 0.6f;

// A copy of the surface-particle template for one wheel. The copy keeps the template's emitter
// even when its type is not copied by the registry.
GameObject* makeWheelParticle(GameObject& bike, const GameObject& prefab, const Vec3& at) {
    World& w = bike.world();
    GameObject* p = w.Instantiate(prefab, at, math::Identity());
    if (!p) return nullptr;
    p->name = "WheelParticle";
    p->transform().SetParent(&bike.transform(), true);
    if (!p->GetComponent<ParticleSystem>())
        if (const ParticleSystem* src = prefab.GetComponent<ParticleSystem>()) {
            ParticleSystem& e = p->AddComponent<ParticleSystem>();
            e.playOnAwake = src->playOnAwake;
            e.loop = src->loop;
            e.emissionRate = src->emissionRate;
            e.startLifetime = src->startLifetime;
            e.startSpeed = src->startSpeed;
            e.startSize = src->startSize;
            e.startColor = src->startColor;
            e.gravity = src->gravity;
            e.maxParticles = src->maxParticles;
            e.emissionEnabled = src->emissionEnabled;
        }
    p->AddComponent<AudioSource>();
    if (!p->activeSelf()) p->SetActive(true); // the template itself is kept switched off
    return p;
}
} // namespace

void BikeControl::updateBrakeLights() {
    const float target = (accel < 0 || speed < 1) ? BrakeLightOn : 0.0f;
    for (const Ref<Light>& l : bikeLights.brakeLights)
        if (l) l->intensity = math::Lerp(l->intensity, target, 0.1f);
}

void BikeControl::groundContact(WheelComponent& w, int index, float dt) {
    WheelCollider& c = *w.collider;
    WheelHit hit;
    const bool hasHit = c.GetGroundHit(hit);
    Transform* axle = w.axle ? &w.axle->transform() : nullptr;
    const Vec3 lp = axle ? axle->localPosition() : Vec3(0);
    const float travel = bikeWheels.setting.Distance;
    SkidMarks* marks = c.gameObject().GetComponent<SkidMarks>();
    Ref<GameObject>* slot = index < static_cast<int>(Particle.size()) ? &Particle[index] : nullptr;

    // A front wheel lifted by a wheelie counts as flying even where it still touches.
    const bool onGround = hasHit && (w.drive || Wheelie == 0);
    float y = lp.y;
    if (!onGround) {
        grounded = false;
        if (marks) marks->setEnabled(false);
        if (slot && *slot)
            if (ParticleSystem* e = (*slot)->GetComponent<ParticleSystem>()) e->emissionEnabled = false;
        y = w.startPos.y - travel;
        const bool anyGrounded = (wheels[0].collider && wheels[0].collider->isGrounded()) ||
                                 (wheels[1].collider && wheels[1].collider->isGrounded());
        if (!anyGrounded && myRigidbody) {
            // Extra gravity while the whole bike flies, so jumps land instead of floating.
            myRigidbody->setCenterOfMass(Vec3(0, 0.2f, 0));
            myRigidbody->angularDrag = 1;
            myRigidbody->AddForce(Vec3(0, -10000, 0));
        }
    } else {
        if (bikeParticles.brakeParticlePrefab && slot) {
            if (!*slot && w.wheel)
                *slot = makeWheelParticle(gameObject(), *bikeParticles.brakeParticlePrefab,
                                          w.wheel->transform().position());
            ParticleSystem* e = *slot ? (*slot)->GetComponent<ParticleSystem>() : nullptr;
            AudioSource* a = *slot ? (*slot)->GetComponent<AudioSource>() : nullptr;
            if (e && a) {
                const float side = std::fabs(hit.sidewaysSlip);
                const std::string* groundTag = hit.collider ? &hit.collider->tag() : nullptr;
                bool found = false;
                for (const HitGround& h : bikeSetting.hitGround) {
                    if (!groundTag || h.tag != *groundTag) continue;
                    found = h.grounded;
                    if ((brake || side > 0.5f) && speed > 1)
                        a->setClip(h.brakeSound);
                    else if (a->clip.get() != h.groundSound.get() && !a->isPlaying())
                        a->setClip(h.groundSound);
                    e->startColor = h.brakeColor;
                }
                if (found && speed > 5 && !brake) {
                    e->emissionEnabled = true; // rolling dust
                    a->setVolume(0.5f);
                    if (!a->isPlaying()) a->Play();
                } else if ((brake || side > 0.6f) && speed > 1) {
                    if (accel < 0 || w.drive) { // skid
                        if (!a->isPlaying()) a->Play();
                        e->emissionEnabled = true;
                        a->setVolume(math::Clamp(speed / 60, 0.0f, 1.0f));
                    }
                } else {
                    e->emissionEnabled = false;
                    a->setVolume(math::Lerp(a->volume, 0, dt * 10));
                }
            }
        }
        // How far the wheel model floats above the ground (negative when it sinks in): the axle
        // moves by that much, within the suspension travel.
        const Vec3 wheelPos = w.wheel ? w.wheel->transform().position() : c.transform().position();
        const float d = glm::dot(wheelPos - hit.point, transform().up()) - c.radius;
        y = math::Clamp(lp.y - d, w.startPos.y - travel, w.startPos.y + travel);
        if (myRigidbody) myRigidbody->angularDrag = crash ? 0.0f : 10.0f;
        grounded = true;
        if (marks) marks->setEnabled(true);
    }
    if (axle) axle->setLocalPosition(Vec3(lp.x, y, lp.z));
}

void BikeControl::engineSoundMix() {
    const BikeSetting& s = bikeSetting;
    const float range = s.shiftUpRPM - s.idleRPM;
    Pitch = math::Clamp((motorRPM - s.idleRPM) / (range != 0 ? range : 1) + 1.2f, 1.0f, 10.0f);
    shiftTime = math::MoveTowards(shiftTime, 0, 0.1f);

    AudioSource* idle = bikeSounds.IdleEngine.get();
    AudioSource* low = bikeSounds.LowEngine.get();
    AudioSource* high = bikeSounds.HighEngine.get();
    auto fade = [](AudioSource* a, float target, float t) {
        if (a) a->setVolume(math::Lerp(a->volume, target, t));
    };
    if (Pitch == 1 || currentGear == 0) {
        fade(idle, IdleLayerVolume, 0.1f);
        fade(low, IdleLayerVolume, 0.1f);
        fade(high, 0, 0.1f);
        return;
    }
    fade(idle, IdleLayerVolume - Pitch, 0.1f);
    if ((Pitch > PitchDelay || accel > 0) && shiftTime == 0) {
        fade(low, 0, DriveLayerVolume);
        fade(high, DriveLayerVolume, DriveLayerVolume);
    } else {
        fade(low, DriveLayerVolume, DriveLayerVolume);
        fade(high, 0, DriveLayerVolume);
    }
    if (high) high->setPitch(Pitch);
    if (low) low->setPitch(Pitch);
    PitchDelay = Pitch;
    // The limiter just threw the engine back (nextMotorRPM sets exactly this value): a stutter.
    if (motorRPM == kLimiterRPM) {
        if (high) high->setVolume(high->volume * LimiterCut);
        if (low && low->volume < LimiterCrackle) low->setVolume(LimiterCrackle);
    }
}

// The rush of air grows with the square of the speed, as its force does, and rises in pitch.
void BikeControl::windSound() {
    AudioSource* a = bikeSounds.wind.get();
    if (!a) return;
    const float share = math::Clamp(speed / WindFullSpeed, 0.0f, 1.0f);
    a->setVolume(math::Lerp(a->volume, WindVolume * share * share, 0.1f));
    a->setPitch(0.8f + 0.5f * share);
}

void BikeControl::buttonInteractable() {
    if (currentGear < 1 || !noseButton) return;
    if (speed > NitroButtonSpeed && shifmotor)
        noseButton->interactable = true;
    else if (speed < NitroButtonSpeed && shifmotor)
        noseButton->interactable = false;
}

} // namespace rl
