/*
 * Simulates the bike: each physics step turns throttle, steering, brake and nitro into motor
 * torque, brake torque and steering angle for two wheel colliders, and each frame shows the result
 * as handlebar turn, lean and wheelie. Awake builds the wheels, front first and back second, and
 * FixedUpdate does nothing without both. Within a step the order matters: input, gear choice,
 * wanted revs, a pass over the wheels that gathers their revs, the engine's revs, then a second
 * pass that applies torque. Throttle and steering arrive through PlayerPrefs. The crash flag is
 * just read here; it frees the body and swaps the colliders.
 */
#include "riding/bike_control.hpp"

#include <cmath>

#include "platform/audio/audio_source.hpp"
#include "platform/core/format.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/core/time.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/collision.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/physics/wheel_collider.hpp"
#include "platform/prefs/player_prefs.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/render/render_components.hpp"
#include "platform/ui/widgets.hpp"
#include "progress/keys.hpp"

namespace rl {

namespace {
// Where the wheel colliders hang below the wheel models' centres.
constexpr float ColliderDrop = 0.17f;
// The engine's top speed; above it the limiter drops it back.
constexpr float MaxRPM = 5500;
constexpr float LimiterRPM = BikeControl::kLimiterRPM;

// Turns an empty reference into a null pointer, so callers need a single test.
Transform* tf(const Ref<GameObject>& g) {
    return g ? &g->transform() : nullptr;
}

// This is the collider on the visible wheel model, not the WheelCollider made in
// SetWheelComponent. A wheel without one is left alone.
void setWheelModelCollider(const Ref<GameObject>& wheel, bool on) {
    if (!wheel) return;
    if (Collider* c = wheel->GetComponent<Collider>()) c->setEnabled(on);
}
} // namespace

// ---------------------------------------------------------------- helpers

float BikeControl::levelTime() const {
    // The clock for the gear-shift delays; shiftDelay holds a time on it.
    return Time::timeSinceLevelLoad();
}

// With a step of 250, 1100 rpm falls in band 4. Results are held within the table, and a step of
// zero or less counts as 1 to avoid dividing by zero. For an empty table the 0 is no valid index,
// so the caller has to check that first.
int BikeControl::efficiencyBand(float rpm) const {
    if (efficiencyTable.empty()) return 0;
    const int last = static_cast<int>(efficiencyTable.size()) - 1;
    const float step = efficiencyTableStep > 0 ? efficiencyTableStep : 1;
    const int band = static_cast<int>(rpm / step);
    return band < 0 ? 0 : (band > last ? last : band);
}

float BikeControl::nextMotorRPM(float rpm, float sample, float gearRatio) {
    // Each step keeps 95 % of the old revs and takes 5 % of the wheel revs times the gear ratio:
    // 1000 rpm with a sample of 200 and a ratio of 10 gives 950 + 100 = 1050. The absolute value
    // keeps revs positive in reverse, where wheel speed or ratio may be negative.
    float next = 0.95f * rpm + 0.05f * std::fabs(sample * gearRatio);
    // Past the limit the engine cuts out and falls back, rather than sitting at the limit.
    if (next > MaxRPM) next = LimiterRPM;
    return next;
}

float BikeControl::steerAngleFor(float steerInput, float maxSteer, float spd, float maxSteerAngle) {
    // Steering gets weaker with speed. With both limits at 30, full input gives 30 degrees up to
    // speed 30 and 15 degrees at speed 60. The upper bound is kept at 1 or more so that it cannot
    // fall below the clamp's lower bound.
    const float hi = maxSteerAngle < 1 ? 1 : maxSteerAngle;
    return steerInput * maxSteer / math::Clamp(spd / maxSteerAngle, 1.0f, hi);
}

// ---------------------------------------------------------------- set-up

WheelComponent BikeControl::SetWheelComponent(const Ref<GameObject>& wheel, const Ref<GameObject>& axle,
                                              bool drive, float maxSteer, float /*pos_y*/) {
    // Creates a child object of the bike at the wheel model's position and puts the physical wheel
    // on it, so the model can spin without turning the collider. The wheel reference must be set;
    // the axle may be empty.
    WheelComponent w;
    GameObject& holder = world().CreateGameObject(wheel->name + "WheelCollider", &transform());
    holder.transform().setPosition(wheel->transform().position());
    holder.transform().setRotation(transform().rotation());
    // Read after the world position is set, and before Awake lowers the holder by ColliderDrop, so
    // this is the undropped height.
    w.pos_y = holder.transform().localPosition().y;
    w.collider = &holder.AddComponent<WheelCollider>();
    w.wheel = wheel;
    w.axle = axle;
    w.drive = drive;
    w.maxSteer = maxSteer;
    w.startPos = axle ? axle->transform().localPosition() : Vec3(0);
    return w;
}

void BikeControl::Awake() {
    // The throttle channel is kept in the store, so a throttle held (or the swipe mode's constant
    // throttle) when the last ride ended would still be on and roll the bike through the countdown.
    // A bike starts released; a throttle held now presses its button again in the first frame.
    PlayerPrefs::SetFloat(keys::accelarator, 0);
    // ShiftUp and ShiftDown do not touch the neutral flag in automatic mode, so a flag left on
    // would keep applyTorque from ever driving the wheel.
    if (bikeSetting.automaticGear) NeutralGear = false;
    myRigidbody = GetComponent<Rigidbody>();
    // The rest pose of the handlebar, taken before any steering; Update builds each turn on it.
    if (Transform* s = tf(bikeSetting.bikeSteer)) SteerRotation = s->localRotation();

    const ConnectWheel& cw = bikeWheels.wheels;
    wheels.clear();
    // The front wheel steers and the back wheel drives. The order is fixed: Update takes the
    // handlebar angle from wheels[0].
    wheels.push_back(SetWheelComponent(cw.wheelFront, cw.AxleFront, false, bikeSetting.maxSteerAngle, 0));
    wheels.push_back(SetWheelComponent(cw.wheelBack, cw.AxleBack, true, 0, 0));

    for (WheelComponent& w : wheels) {
        Transform& holder = w.collider->transform();
        // Zero for x puts both wheels on the bike's centre line, and a holder at height 0.40 drops
        // to 0.23.
        holder.setLocalPosition(Vec3(0, holder.localPosition().y - ColliderDrop, holder.localPosition().z));

        WheelCollider& c = *w.collider;
        c.suspensionDistance = bikeWheels.setting.Distance;
        c.suspensionSpring.spring = bikeSetting.springs;
        c.suspensionSpring.damper = bikeSetting.dampers;
        c.radius = bikeWheels.setting.Radius;
        c.mass = bikeWheels.setting.Weight;
        c.forwardFriction.asymptoteValue = 0.5f;
        c.forwardFriction.extremumSlip = 0.4f;
        c.forwardFriction.asymptoteSlip = 0.8f;
        // A starting value for the driven wheel, whose two stiffness values driveWheel rewrites as
        // slip changes.
        c.forwardFriction.stiffness = bikeSetting.stiffness;
        c.sidewaysFriction.asymptoteValue = 0.75f;
        c.sidewaysFriction.extremumSlip = 0.2f;
        c.sidewaysFriction.asymptoteSlip = 0.5f;
        c.sidewaysFriction.stiffness = bikeSetting.stiffness;
    }
}

// ---------------------------------------------------------------- gearbox

void BikeControl::ShiftUp() {
    const float now = levelTime();
    // Both shift methods share this lock: an upshift blocks further shifts for 1 second, a
    // downshift for 0.1.
    if (now < shiftDelay) return;
    // Gear 0 is reverse and the last entry is top gear, so with six ratios the shift is refused at
    // gear 5. An empty list is refused as well.
    if (currentGear >= static_cast<int>(bikeSetting.gears.size()) - 1) return;
    if (bikeSounds.switchGear) bikeSounds.switchGear->Play();

    // On a manual gearbox neutral lies between reverse and first, with currentGear still 0. The
    // first press sets the flag, the second clears it and selects gear 1.
    if (!bikeSetting.automaticGear && currentGear == 0) {
        if (!NeutralGear) {
            NeutralGear = true;
        } else {
            NeutralGear = false;
            currentGear = 1;
        }
    } else {
        ++currentGear;
    }
    log::info("current gear " + fmt::num(currentGear));
    shiftDelay = now + 1.0f;
    shiftTime = 1;
}

void BikeControl::ShiftDown() {
    const float now = levelTime();
    if (now < shiftDelay) return;
    // Reverse is the lowest position; gear 0 may go on just when it is really neutral.
    if (currentGear < 1 && !NeutralGear) return;
    if (bikeSounds.switchGear) bikeSounds.switchGear->Play();

    if (bikeSetting.automaticGear) {
        // An automatic gearbox goes straight from 1 to 0, without neutral.
        --currentGear;
    } else if (currentGear == 0) {
        // From neutral into reverse: the gear number is already 0, so clearing the flag is enough.
        NeutralGear = false;
    } else if (currentGear == 1) {
        if (!NeutralGear) {
            // From first into neutral, the mirror image of the two steps in ShiftUp.
            currentGear = 0;
            NeutralGear = true;
        }
    } else {
        --currentGear;
    }
    shiftTime = 2;
    shiftDelay = now + 0.1f;
}

void BikeControl::btnPressDown() {
    // Despite the name this is the nitro input, not a gear change. In touch mode readInput leaves
    // it alone, so it holds until btnPressUp.
    shift = true;
    log::info(std::string("btn down Press") + (shift ? "True" : "False"));
}

void BikeControl::btnPressUp() {
    shift = false;
    log::info(std::string("nose Press") + (shift ? "True" : "False"));
}

// ---------------------------------------------------------------- frame update

void BikeControl::Update() {
    const float dt = Time::deltaTime();
    const BikeSetting& s = bikeSetting;

    // Reloaded every frame, so the stored value wins over a direct write to the field. It is used
    // in touch mode.
    steerAmount = PlayerPrefs::GetFloat(keys::valueOfX);

    if (activeControl && !s.automaticGear) {
        if (Input::GetKeyDown("page up")) ShiftUp();
        if (Input::GetKeyDown("page down")) ShiftDown();
    }

    // Follows the steering with a delay: a frame of 0.02 s covers a fifth of the remaining angle.
    // The minus sign turns the lean against the sign of the steering input.
    steer2 = math::LerpAngle(steer2, -steer * s.maxSteerAngle, dt * 10);
    // The lean grows with speed, from none at standstill to half at 50 and full at 100 or more.
    MotorRotation =
        math::LerpAngle(MotorRotation, steer2 * s.maxTurn * math::Clamp(speed / 100, 0.0f, 1.0f), dt * 5);

    if (Transform* h = tf(s.bikeSteer)) {
        // Uses the angle the front collider really has, so the handlebar shows the speed-dependent
        // reduction too.
        const float angle = (!wheels.empty() && wheels[0].collider) ? wheels[0].collider->steerAngle : 0;
        // Built from the rest pose every frame; multiplying onto the current rotation would add up
        // turn after turn.
        h->setLocalRotation(SteerRotation * math::Euler(0, angle, 0));
    }

    updateBodyPose(dt);

    logTuning();
}

void BikeControl::logTuning() {
    const BikeSetting& s = bikeSetting;
    TuningLog& t = tuningLog_;
    // Logs once at the start and again whenever one of the three values changes, not in every
    // frame.
    if (t.logged && t.power == s.bikePower && t.shift == s.shiftPower && t.brake == s.brakePower) return;
    t.power = s.bikePower;
    t.shift = s.shiftPower;
    t.brake = s.brakePower;
    t.logged = true;
    log::info("KR lO GAL Power is " + fmt::num(s.bikePower));
    log::info("KR lO GAL Shift IS" + fmt::num(s.shiftPower));
    log::info("KR lO GAL Brake Is " + fmt::num(s.brakePower));
}

// The physical body is kept upright (or lying on its back once it has rolled over) while the
// visible body shows the lean and the wheelie.
void BikeControl::updateBodyPose(float dt) {
    Transform* body = tf(bikeSetting.MainBody);
    // During a crash the physical body is not corrected, so it can tumble freely, and the visible
    // body follows it without lean or wheelie.
    if (crash) {
        if (body) body->setLocalRotation(math::Identity());
        Wheelie = 0;
        return;
    }
    const float z = transform().eulerAngles().z;
    // Roll is read as 0 to 360, so between 90 and 270 the bike is past its side and is righted
    // onto its back instead of upright.
    flipRotate = (z > 90 && z < 270) ? 180.0f : 0.0f;

    Wheelie = math::Clamp(Wheelie, 0.0f, bikeSetting.maxWheelie);
    // The front rises more slowly at higher speed: at 100 at half of speedWheelie per second. The
    // division is sound because runNitro sets shifting just above speed 30. Growth may pass
    // maxWheelie by one frame's step until the clamp above cuts it.
    if (shifting)
        Wheelie += bikeSetting.speedWheelie * dt / (speed / 50);
    else
        Wheelie = math::MoveTowards(Wheelie, 0, bikeSetting.speedWheelie * 2 * dt * 1.3f);

    const float r = transform().localEulerAngles().z;
    // Both rotations cancel the current roll: at 30 degrees the correction is 0 - 30, at 200 it is
    // 180 - 200 = -20. Lean and wheelie go into the first one, for the visible body; putting them
    // into the second would tip the physical bike.
    deltaRotation1 = math::Euler(-Wheelie, 0, flipRotate - r + MotorRotation);
    deltaRotation2 = math::Euler(0, 0, flipRotate - r);
    if (myRigidbody) myRigidbody->MoveRotation(myRigidbody->rotation() * deltaRotation2);
    if (body) body->setLocalRotation(deltaRotation1);
}

// ---------------------------------------------------------------- physics step

void BikeControl::readInput() {
    // Clearing the inputs here also drops a brake or nitro button held at the moment control is
    // taken away.
    if (!activeControl) {
        accel = 0;
        steer = 0;
        shift = false;
        brake = false;
        return;
    }
    switch (controlMode) {
    case ControlMode::touch:
        // Forward wins when both are held. The back value has to be negative to act as back input,
        // since the later steps test for accel below 0.
        accel = accelFwd != 0 ? accelFwd : accelBack;
        // The limit per physics step smooths the on-screen steering: from 0 to full takes 15
        // steps. Brake and nitro are not touched here, because their buttons write the fields
        // directly.
        steer = math::MoveTowards(steer, steerAmount, 0.07f);
        break;
    case ControlMode::simple:
        accel = 0;
        shift = false;
        brake = false;
        // A thrown rider cannot steer, but the throttle, brake and nitro keys still act.
        steer = crash ? 0.0f : math::MoveTowards(steer, Input::GetAxis("Horizontal"), 0.1f);
        accel = Input::GetAxis("Vertical");
        brake = Input::GetButton("Jump");
        shift = Input::GetKey("left shift") || Input::GetKey("right shift");
        break;
    default:
        break; // an unknown mode leaves the inputs as they were
    }
}

void BikeControl::chooseGear() {
    if (!bikeSetting.automaticGear) return;
    const BikeSetting& s = bikeSetting;
    // The first matching case wins, so back input in first gear either selects reverse, once
    // nearly stopped, or does nothing here and lets the brakes work.
    if (currentGear == 1 && accel < 0) {
        if (speed < 1) ShiftDown();
    } else if (currentGear == 0 && accel > 0) {
        // Leaves reverse just at low speed, so forward input at a higher reverse speed does not
        // change gear.
        if (speed < 5) ShiftUp();
    } else if (motorRPM > s.shiftUpRPM && accel > 0 && speed > 10 && !brake) {
        ShiftUp();
    } else if (motorRPM < s.shiftDownRPM && currentGear >= 2) {
        // The test for gear 2 or higher keeps low revs from dropping the bike from first into
        // reverse.
        ShiftDown();
    }
}

void BikeControl::runNitro(float dt) {
    // driveWheel calls this once per wheel, so twice per physics step, and the rates below count
    // double: a full charge of 100 falls by 20 per second and lasts 5 seconds, then refills by 10
    // per second.
    const BikeSetting& s = bikeSetting;
    AudioSource* nitro = bikeSounds.nitro.get();
    auto flames = [&](float target) {
        for (ParticleSystem* p : {bikeParticles.shiftParticle1.get(), bikeParticles.shiftParticle2.get()})
            if (p) p->emissionRate = math::Lerp(p->emissionRate, target, dt * 10);
    };
    if (shift && currentGear >= 1 && speed > 30 && shifmotor) {
        shifting = true;
        // An empty charge releases the latch, and the next call takes the other branch even if the
        // button is still held.
        if (powerShift == 0) shifmotor = false;
        powerShift = math::MoveTowards(powerShift, 0, dt * 10);
        if (nitro) {
            nitro->setVolume(math::Lerp(nitro->volume, 1, dt * 10));
            if (!nitro->isPlaying()) nitro->Play();
        }
        // On an empty charge the engine is already back at normal power, before the latch takes
        // effect.
        curTorque = powerShift > 0 ? s.shiftPower : s.bikePower;
        flames(powerShift > 0 ? 50.0f : 0.0f);
    } else {
        shifting = false;
        // The nitro is ready again above 20, about 2 seconds after running empty. Without this gap
        // a held button would switch it on and off in quick turns.
        if (powerShift > 20) shifmotor = true;
        if (nitro) {
            nitro->setVolume(math::MoveTowards(nitro->volume, 0, dt * 2));
            // MoveTowards reaches 0 exactly, so this comparison works.
            if (nitro->volume == 0 && nitro->isPlaying()) nitro->Stop();
        }
        powerShift = math::MoveTowards(powerShift, 100, dt * 5);
        // Set in both branches, because FixedUpdate takes the engine's torque from curTorque after
        // the wheel pass.
        curTorque = s.bikePower;
        flames(0);
    }
}

void BikeControl::driveWheel(WheelComponent& w, float& rpmSum, int& rpmCount) {
    const BikeSetting& s = bikeSetting;
    const float dt = Time::fixedDeltaTime();
    WheelCollider& c = *w.collider;

    // Just driven wheels feed the engine's revs. In neutral, or held on the brake in a low gear,
    // the throttle stands in for the wheel's speed, so the engine can rev while the bike stands
    // still.
    if (w.drive) {
        if (NeutralGear)
            rpmSum += 2 * s.idleRPM * accel;
        else if (brake && currentGear <= 1)
            rpmSum += accel * s.idleRPM;
        else
            rpmSum += c.rpm();
        ++rpmCount;
    }

    // A thrown rider's bike tumbles on its wheel models instead of rolling on the ray wheels.
    c.setEnabled(!crash);
    setWheelModelCollider(w.wheel, crash);

    if (!brake && accel >= 0) {
        // With the throttle fully released the wheel is braked by 3000, so the bike slows down by
        // itself; the slightest throttle lifts it.
        c.brakeTorque = accel == 0 ? 3000.0f : 0.0f;
        slip = math::Lerp(slip, 1, 0.02f);
        // Remembers the angle while rolling, so that braking can show the wheel model as locked.
        w_rotate = w.rotation;
    } else if (accel < 0 || (brake && w.drive)) {
        // Hand brake with throttle moves slip towards slipBrake, faster with more throttle.
        // Otherwise slip returns to 1, ten times more slowly while the bike is still moving.
        if (brake && accel > 0)
            slip = math::Lerp(slip, s.slipBrake, accel * 0.01f);
        else
            slip = math::Lerp(slip, 1, speed > 1 ? 0.002f : 0.02f);
        // Brings the drive to zero as well: applyTorque gives no torque to a wheel that turns
        // faster than the wanted revs.
        wantedRPM = 0;
        c.brakeTorque = s.brakePower;
        w.rotation = w_rotate;
    }
    // (The front wheel under the hand brake alone keeps the brake torque it had.)

    if (w.drive && slip > 0) {
        // A larger slip means less grip: stiffness 2 with slip 2 leaves 1. The test above avoids
        // dividing by zero.
        c.forwardFriction.stiffness = s.stiffness / slip;
        c.sidewaysFriction.stiffness = s.stiffness / slip;
    }

    runNitro(dt);

    // Revs per minute times 360 / 60 is degrees per second: 60 rpm for 0.02 s turns the model by
    // 7.2 degrees. Repeat keeps the angle below 360.
    w.rotation = math::Repeat(w.rotation + dt * c.rpm() * 360.0f / 60.0f, 360.0f);
    if (w.wheel) w.wheel->transform().setLocalRotation(math::Euler(w.rotation, 0, 0));

    // The index matches the order in the wheel list, 0 for front and 1 for back.
    groundContact(w, w.drive ? 1 : 0, dt);
}

void BikeControl::applyTorque(WheelComponent& w, float torque) {
    const BikeSetting& s = bikeSetting;
    WheelCollider& c = *w.collider;
    if (w.drive) {
        // Needs the wanted revs after all braking has been handled, so this runs in a second pass
        // after driveWheel.
        if (std::fabs(c.rpm()) > std::fabs(wantedRPM)) {
            c.motorTorque = 0;
        } else if (brake || accel == 0 || NeutralGear) {
            c.motorTorque = 0;
        } else if ((speed < s.LimitForwardSpeed && currentGear > 0) ||
                   (speed < s.LimitBackwardSpeed && currentGear == 0)) {
            // The torque builds up over several steps: an input of 50 gives 50, 95, 135.5 and
            // approaches ten times the input, 500.
            c.motorTorque = 0.9f * c.motorTorque + torque;
        } else {
            c.motorTorque = 0;
            // Above the speed limit the wheel is braked; driveWheel sets the brake torque anew in
            // the next step.
            c.brakeTorque = 2000;
        }
    }
    // Runs for both wheels, but the back one has a maxSteer of 0 and stays straight.
    c.steerAngle = steerAngleFor(steer, w.maxSteer, speed, s.maxSteerAngle);
}

void BikeControl::FixedUpdate() {
    // The code below uses both colliders without further tests.
    if (wheels.size() < 2 || !wheels[0].collider || !wheels[1].collider) return;
    const BikeSetting& s = bikeSetting;

    // Replaces whatever was written to the field since the last step.
    accelFwd = PlayerPrefs::GetFloat(keys::accelarator);
    // The limits and thresholds here are on this scale, so a velocity of 10 counts as speed 27.
    speed = myRigidbody ? math::Magnitude(myRigidbody->velocity()) * 2.7f : 0;

    if (myRigidbody) {
        // A crashed bike loses its rotation and position locks and the shifted centre of mass that
        // helps it balance, so it can fall over.
        if (crash) {
            myRigidbody->setConstraints(RigidbodyConstraints::None);
            myRigidbody->setCenterOfMass(Vec3(0));
        } else {
            myRigidbody->setCenterOfMass(s.shiftCentre);
        }
    }

    // Input comes first because the next steps use it. The gear is chosen before the reversal
    // below, since chooseGear needs the sign as given: a reversed back input would look like
    // forward throttle and shift out of reverse.
    readInput();
    updateBrakeLights();
    chooseGear();

    // Reverse: once stopped, the back input drives backwards and the forward input brakes.
    if (speed < 1) Backward = true;
    if (currentGear == 0 && Backward) {
        // The reverse ratio is expected to be negative: -3 gives a limit of 30. Beyond it the back
        // input keeps its sign and so acts as a brake.
        if (!s.gears.empty() && speed < s.gears[0] * -10) accel = -accel;
    }
    if (currentGear != 0) Backward = false;

    // Moves a tenth of the way to the throttle's target per step: full throttle from rest gives
    // 550, then 1045, towards 5500. It has to precede the wheel pass, where braking sets it to 0.
    wantedRPM = accel * MaxRPM * 0.1f + wantedRPM * 0.9f;

    float rpmSum = 0;
    int rpmCount = 0;
    for (WheelComponent& w : wheels)
        driveWheel(w, rpmSum, rpmCount);

    // With a single driven wheel the sum is already its value.
    if (rpmCount >= 2) rpmSum /= static_cast<float>(rpmCount);
    // A gear without an entry gives ratio 0 and so no torque.
    const float ratio =
        (currentGear >= 0 && currentGear < static_cast<int>(s.gears.size())) ? s.gears[currentGear] : 0;
    motorRPM = nextMotorRPM(motorRPM, rpmSum, ratio);
    // Uses the new revs, not those of the last step; an empty table means full efficiency.
    const float eff = efficiencyTable.empty() ? 1.0f : efficiencyTable[efficiencyBand(motorRPM)];
    const float torque = curTorque * ratio * eff;

    for (WheelComponent& w : wheels)
        applyTorque(w, torque);

    engineSoundMix();
    windSound();
    buttonInteractable();
}

void BikeControl::OnCollisionEnter(const Collision&) {
    // Runs for each new contact, light or heavy, and does not set the crash flag.
    if (bikeSounds.lowCrash) bikeSounds.lowCrash->Play();
    constexpr int kSparksPerKnock = 24;
    // The burst has a fixed size, whatever the force of the knock.
    if (ParticleSystem* sparks = bikeParticles.crashSparks.get()) sparks->Emit(kSparksPerKnock);
}

// ---------------------------------------------------------------- registration

static const Registrar<ConnectWheel> regConnect("ConnectWheel", [](TypeBuilder<ConnectWheel>& t) {
    t.field("wheelFront", &ConnectWheel::wheelFront);
    t.field("wheelBack", &ConnectWheel::wheelBack);
    t.field("AxleFront", &ConnectWheel::AxleFront);
    t.field("AxleBack", &ConnectWheel::AxleBack);
});

static const Registrar<WheelSetting> regWheelSetting("WheelSetting", [](TypeBuilder<WheelSetting>& t) {
    t.field("Radius", &WheelSetting::Radius);
    t.field("Weight", &WheelSetting::Weight);
    t.field("Distance", &WheelSetting::Distance);
});

static const Registrar<BikeWheels> regWheels("BikeWheels", [](TypeBuilder<BikeWheels>& t) {
    t.field("wheels", &BikeWheels::wheels);
    t.field("setting", &BikeWheels::setting);
});

static const Registrar<BikeLights> regLights("BikeLights", [](TypeBuilder<BikeLights>& t) {
    t.field("brakeLights", &BikeLights::brakeLights);
});

static const Registrar<BikeSounds> regSounds("BikeSounds", [](TypeBuilder<BikeSounds>& t) {
    t.field("IdleEngine", &BikeSounds::IdleEngine);
    t.field("LowEngine", &BikeSounds::LowEngine);
    t.field("HighEngine", &BikeSounds::HighEngine);
    t.field("lowCrash", &BikeSounds::lowCrash);
    t.field("nitro", &BikeSounds::nitro);
    t.field("switchGear", &BikeSounds::switchGear);
    t.field("btnClickSound", &BikeSounds::btnClickSound);
    t.field("wind", &BikeSounds::wind);
});

static const Registrar<BikeParticles> regParticles("BikeParticles", [](TypeBuilder<BikeParticles>& t) {
    t.field("brakeParticlePrefab", &BikeParticles::brakeParticlePrefab);
    t.field("shiftParticle1", &BikeParticles::shiftParticle1);
    t.field("shiftParticle2", &BikeParticles::shiftParticle2);
    t.field("crashSparks", &BikeParticles::crashSparks);
});

static const Registrar<HitGround> regHitGround("HitGround", [](TypeBuilder<HitGround>& t) {
    t.field("tag", &HitGround::tag);
    t.field("grounded", &HitGround::grounded);
    t.field("brakeSound", &HitGround::brakeSound);
    t.field("groundSound", &HitGround::groundSound);
    t.field("brakeColor", &HitGround::brakeColor);
});

// These values form the bikeSetting field of BikeControl; BikeCamera also reads its viewpoints,
// rider and gearbox mode.
static const Registrar<BikeSetting> regSetting("BikeSetting", [](TypeBuilder<BikeSetting>& t) {
    t.field("showNormalGizmos", &BikeSetting::showNormalGizmos);
    t.field("hitGround", &BikeSetting::hitGround);
    t.field("bikerMan", &BikeSetting::bikerMan);
    t.field("cameraSwitchView", &BikeSetting::cameraSwitchView);
    t.field("MainBody", &BikeSetting::MainBody);
    t.field("bikeSteer", &BikeSetting::bikeSteer);
    t.field("maxWheelie", &BikeSetting::maxWheelie);
    t.field("speedWheelie", &BikeSetting::speedWheelie);
    t.field("slipBrake", &BikeSetting::slipBrake);
    t.field("springs", &BikeSetting::springs);
    t.field("dampers", &BikeSetting::dampers);
    t.field("bikePower", &BikeSetting::bikePower);
    t.field("shiftPower", &BikeSetting::shiftPower);
    t.field("brakePower", &BikeSetting::brakePower);
    t.field("shiftCentre", &BikeSetting::shiftCentre);
    t.field("maxSteerAngle", &BikeSetting::maxSteerAngle);
    t.field("maxTurn", &BikeSetting::maxTurn);
    t.field("shiftDownRPM", &BikeSetting::shiftDownRPM);
    t.field("shiftUpRPM", &BikeSetting::shiftUpRPM);
    t.field("idleRPM", &BikeSetting::idleRPM);
    t.field("stiffness", &BikeSetting::stiffness);
    t.field("automaticGear", &BikeSetting::automaticGear);
    t.field("gears", &BikeSetting::gears);
    t.field("LimitBackwardSpeed", &BikeSetting::LimitBackwardSpeed);
    t.field("LimitForwardSpeed", &BikeSetting::LimitForwardSpeed);
});

// Registered because the wheel list of BikeControl is registered too and consists of these
// entries.
static const Registrar<WheelComponent> regWheelComponent("WheelComponent",
                                                         [](TypeBuilder<WheelComponent>& t) {
                                                             t.field("wheel", &WheelComponent::wheel);
                                                             t.field("axle", &WheelComponent::axle);
                                                             t.field("collider", &WheelComponent::collider);
                                                             t.field("startPos", &WheelComponent::startPos);
                                                             t.field("rotation", &WheelComponent::rotation);
                                                             t.field("maxSteer", &WheelComponent::maxSteer);
                                                             t.field("drive", &WheelComponent::drive);
                                                             t.field("pos_y", &WheelComponent::pos_y);
                                                         });

static const Registrar<BikeControl> reg("BikeControl", [](TypeBuilder<BikeControl>& t) {
    t.field("controlMode", &BikeControl::controlMode, {"", "simple", "touch"});
    t.field("activeControl", &BikeControl::activeControl);
    t.field("noseButton", &BikeControl::noseButton);
    t.field("nitroParticles", &BikeControl::nitroParticles);
    t.field("InGameText3", &BikeControl::InGameText3);
    t.field("valueOfX", &BikeControl::valueOfX);
    t.field("bikeWheels", &BikeControl::bikeWheels);
    t.field("bikeLights", &BikeControl::bikeLights);
    t.field("bikeSounds", &BikeControl::bikeSounds);
    t.field("bikeParticles", &BikeControl::bikeParticles);
    t.field("Particle", &BikeControl::Particle);
    t.field("bikeSetting", &BikeControl::bikeSetting);

    // From here on come the values the simulation computes or receives while running, as opposed
    // to the designer's settings above.
    t.kept("SteerRotation", &BikeControl::SteerRotation);
    t.kept("grounded", &BikeControl::grounded);
    t.kept("MotorRotation", &BikeControl::MotorRotation);
    t.kept("crash", &BikeControl::crash);
    t.kept("steer", &BikeControl::steer);
    t.kept("brake", &BikeControl::brake);
    t.kept("slip", &BikeControl::slip);
    t.kept("Backward", &BikeControl::Backward);
    t.kept("steer2", &BikeControl::steer2);
    t.kept("accel", &BikeControl::accel);
    t.kept("shifmotor", &BikeControl::shifmotor);
    t.kept("curTorque", &BikeControl::curTorque);
    t.kept("powerShift", &BikeControl::powerShift);
    t.kept("shift", &BikeControl::shift);
    t.kept("flipRotate", &BikeControl::flipRotate);
    t.kept("speed", &BikeControl::speed);
    t.kept("efficiencyTable", &BikeControl::efficiencyTable);
    t.kept("efficiencyTableStep", &BikeControl::efficiencyTableStep);
    t.kept("shiftDelay", &BikeControl::shiftDelay);
    t.kept("Pitch", &BikeControl::Pitch);
    t.kept("PitchDelay", &BikeControl::PitchDelay);
    t.kept("shiftTime", &BikeControl::shiftTime);
    t.kept("currentGear", &BikeControl::currentGear);
    t.kept("NeutralGear", &BikeControl::NeutralGear);
    t.kept("motorRPM", &BikeControl::motorRPM);
    t.kept("wantedRPM", &BikeControl::wantedRPM);
    t.kept("w_rotate", &BikeControl::w_rotate);
    t.kept("myRigidbody", &BikeControl::myRigidbody);
    t.kept("shifting", &BikeControl::shifting);
    t.kept("Wheelie", &BikeControl::Wheelie);
    t.kept("deltaRotation1", &BikeControl::deltaRotation1);
    t.kept("deltaRotation2", &BikeControl::deltaRotation2);
    t.kept("accelFwd", &BikeControl::accelFwd);
    t.kept("accelBack", &BikeControl::accelBack);
    t.kept("steerAmount", &BikeControl::steerAmount);
    t.kept("wheels", &BikeControl::wheels);

    // Made callable by name; the two button methods form a pair, and a press without its release
    // leaves the nitro input on.
    t.method("ShiftUp", &BikeControl::ShiftUp);
    t.method("ShiftDown", &BikeControl::ShiftDown);
    t.method("btnPressDown", &BikeControl::btnPressDown);
    t.method("btnPressUp", &BikeControl::btnPressUp);
    t.method("buttonInteractable", &BikeControl::buttonInteractable);
});

} // namespace rl
