#pragma once
// The motorbike: throttle, brake, steering and nitro become motor torque, brake torque and a
// steering angle on two wheel colliders. A gearbox with reverse (automatic, or manual with a
// neutral), an engine speed with a torque-efficiency curve and a rev limiter, and a visible body
// that leans into turns and lifts into wheelies while the physical body is kept upright.
//
// The wheels' ground contact, the suspension travel of the axle models, the surface dust and skid
// effects, the brake lights, the engine sound mix and the nitro button live in wheel_effects.cpp:
// they are steps of the same physics step, split out so each file reads on its own.
//
// Input arrives through the riding channels of the preference store ("accelarator" every physics
// step, "valueOfX" every frame) and the fields the on-screen handlers write (accelBack, brake,
// shift, steerAmount), or straight from the keyboard axes in the simple mode.
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"

namespace rl {

class AudioClip;
class AudioSource;
class Button;
class Light;
class ParticleSystem;
class Rigidbody;
class Text;
class WheelCollider;

enum class ControlMode : int { simple = 1, touch = 2 };

// The models a designer hooks up: spinning wheels and the suspension parts they hang from.
struct ConnectWheel {
    Ref<GameObject> wheelFront;
    Ref<GameObject> wheelBack;
    Ref<GameObject> AxleFront;
    Ref<GameObject> AxleBack;
};

struct WheelSetting {
    float Radius = 0.3f;
    float Weight = 1000;
    float Distance = 0.2f; // suspension travel
};

struct BikeWheels {
    ConnectWheel wheels;
    WheelSetting setting;
};

struct BikeLights {
    std::vector<Ref<Light>> brakeLights;
};

struct BikeSounds {
    Ref<AudioSource> IdleEngine;
    Ref<AudioSource> LowEngine;
    Ref<AudioSource> HighEngine;
    Ref<AudioSource> lowCrash;
    Ref<AudioSource> nitro;
    Ref<AudioSource> switchGear;
    Ref<AudioSource> btnClickSound; // not played by the bike
    Ref<AudioSource> wind;          // rush of air, raised with speed (our own; optional)
};

struct BikeParticles {
    Ref<GameObject> brakeParticlePrefab; // copied once per wheel on first ground contact; optional
    Ref<ParticleSystem> shiftParticle1;  // nitro flames
    Ref<ParticleSystem> shiftParticle2;
    Ref<ParticleSystem> crashSparks; // a burst on every knock the bike takes; optional, looks only
};

// One kind of ground the wheels may roll on, matched by the ground collider's tag.
struct HitGround {
    std::string tag = "street";
    bool grounded = false; // rolling on it raises dust
    Ref<AudioClip> brakeSound;
    Ref<AudioClip> groundSound;
    Color brakeColor{1, 1, 1, 1};
};

struct BikeSetting {
    bool showNormalGizmos = false;
    std::vector<HitGround> hitGround;
    Ref<GameObject> bikerMan;
    std::vector<Ref<GameObject>> cameraSwitchView;
    Ref<GameObject> MainBody;
    Ref<GameObject> bikeSteer; // optional
    float maxWheelie = 40;
    float speedWheelie = 30;
    float slipBrake = 3;
    float springs = 35000;
    float dampers = 4000;
    float bikePower = 120;
    float shiftPower = 150;
    float brakePower = 8000;
    Vec3 shiftCentre{0, -0.6f, 0};
    float maxSteerAngle = 30;
    float maxTurn = 1.5f;
    float shiftDownRPM = 1500;
    float shiftUpRPM = 4000;
    float idleRPM = 700;
    float stiffness = 1;
    bool automaticGear = true;
    std::vector<float> gears{-10, 9, 6, 4.5f, 3, 2.5f};
    float LimitBackwardSpeed = 60;
    float LimitForwardSpeed = 220;
};

// One wheel as the bike drives it, built at set-up.
struct WheelComponent {
    Ref<GameObject> wheel;
    Ref<GameObject> axle;
    Ref<WheelCollider> collider;
    Vec3 startPos{0, 0, 0};
    float rotation = 0; // spin angle of the wheel model, degrees
    float maxSteer = 0;
    bool drive = false;
    float pos_y = 0;
};

class BikeControl : public Component {
public:
    // Designer fields, in declaration order.
    ControlMode controlMode = ControlMode::simple;
    bool activeControl = false;
    Ref<Button> noseButton;
    std::vector<Ref<GameObject>> nitroParticles; // not read
    Ref<Text> InGameText3;                       // not read
    float valueOfX = 0;                          // not read
    BikeWheels bikeWheels;
    BikeLights bikeLights;
    BikeSounds bikeSounds;
    BikeParticles bikeParticles;
    std::vector<Ref<GameObject>> Particle = std::vector<Ref<GameObject>>(4);
    BikeSetting bikeSetting;

    // Working state.
    Quat SteerRotation{1, 0, 0, 0};
    bool grounded = true;
    float MotorRotation = 0;
    bool crash = false;
    float steer = 0;
    bool brake = false;
    float slip = 0;
    bool Backward = false;
    float steer2 = 0;
    float accel = 0;
    bool shifmotor = false;
    float curTorque = 100;
    float powerShift = 100;
    bool shift = false;
    float flipRotate = 0;
    float speed = 0;
    std::vector<float> efficiencyTable{0.6f,  0.65f, 0.7f, 0.75f, 0.8f, 0.85f, 0.9f,  1.0f,
                                       1.0f,  0.95f, 0.8f, 0.7f,  0.6f, 0.5f,  0.45f, 0.4f,
                                       0.36f, 0.33f, 0.3f, 0.2f,  0.1f, 0.05f};
    float efficiencyTableStep = 250;
    float shiftDelay = 0;
    float Pitch = 0;
    float PitchDelay = 0;
    float shiftTime = 0;
    int currentGear = 0;
    bool NeutralGear = true;
    float motorRPM = 0;
    float wantedRPM = 0;
    float w_rotate = 0;
    Ref<Rigidbody> myRigidbody;
    bool shifting = false;
    float Wheelie = 0;
    Quat deltaRotation1{1, 0, 0, 0};
    Quat deltaRotation2{1, 0, 0, 0};
    float accelFwd = 0;
    float accelBack = 0;
    float steerAmount = 0;
    std::vector<WheelComponent> wheels;

    void Awake() override;
    void Update() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const Collision& c) override;

    void ShiftUp();
    void ShiftDown();
    void btnPressDown(); // nitro button pressed
    void btnPressUp();   // nitro button released
    void buttonInteractable();

    // The engine's torque factor at an engine speed: the band of `efficiencyTable` it falls in,
    // limited to the first and last band.
    [[nodiscard]] int efficiencyBand(float rpm) const;
    // The next engine speed from the drive-wheel sample, with the rev limiter: past 5500 the
    // engine falls back to exactly kLimiterRPM (which the sound mix listens for).
    static constexpr float kLimiterRPM = 5200;
    [[nodiscard]] static float nextMotorRPM(float motorRPM, float sample, float gearRatio);
    // Front steering lock at a speed: full up to speed maxSteerAngle, shrinking beyond it.
    [[nodiscard]] static float steerAngleFor(float steer, float maxSteer, float speed, float maxSteerAngle);

private:
    WheelComponent SetWheelComponent(const Ref<GameObject>& wheel, const Ref<GameObject>& axle, bool drive,
                                     float maxSteer, float pos_y);
    void readInput();
    void chooseGear();
    void driveWheel(WheelComponent& w, float& rpmSum, int& rpmCount);
    void runNitro(float dt);
    void applyTorque(WheelComponent& w, float torque);
    void updateBodyPose(float dt);

    // Steps of the physics step that make what the player sees and hears (wheel_effects.cpp).
    void updateBrakeLights();
    void groundContact(WheelComponent& w, int index, float dt);
    void engineSoundMix();
    void windSound();
    [[nodiscard]] float levelTime() const;
    void logTuning();

    // The tuning as last logged: the three lines go to the log on the first frame and again after
    // an upgrade or a bike change, not every frame (a player reading the log would see nothing else).
    struct TuningLog {
        float power = 0, shift = 0, brake = 0;
        bool logged = false;
    } tuningLog_;
};

} // namespace rl
