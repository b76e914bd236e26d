#pragma once
// A ray-cast wheel: suspension spring and damper, a tyre with forward and sideways friction
// curves, motor and brake torque, steering. It has no contact shape and acts on the Rigidbody above it.
#include <memory>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"

namespace rl {

class Collider;

struct WheelFrictionCurve {
    float extremumSlip = 0.4f;
    float extremumValue = 1;
    float asymptoteSlip = 0.8f;
    float asymptoteValue = 0.5f;
    float stiffness = 1;
    [[nodiscard]] float evaluate(float slip) const; // odd in slip, times stiffness
};

struct JointSpring {
    float spring = 35000;
    float damper = 4500;
    float targetPosition = 0.5f;
};

struct WheelHit {
    Vec3 point{0};
    Vec3 normal{0};
    Vec3 forwardDir{0};
    Vec3 sidewaysDir{0};
    float force = 0;
    float forwardSlip = 0;
    float sidewaysSlip = 0;
    Collider* collider = nullptr;
};

class WheelCollider : public Component {
public:
    WheelCollider();
    ~WheelCollider() override;

    // Designer fields.
    Vec3 center{0, 0, 0};
    float radius = 0.5f;
    float mass = 20;
    float wheelDampingRate = 0.25f;
    float suspensionDistance = 0.3f;
    float forceAppPointDistance = 0;
    JointSpring suspensionSpring;
    WheelFrictionCurve forwardFriction{0.4f, 1, 0.8f, 0.5f, 1};
    WheelFrictionCurve sidewaysFriction{0.2f, 1, 0.5f, 0.75f, 1};

    // Driving.
    float motorTorque = 0;
    float brakeTorque = 0;
    float steerAngle = 0; // degrees about the wheel's up axis

    [[nodiscard]] float rpm() const;
    [[nodiscard]] bool isGrounded() const;
    [[nodiscard]] bool GetGroundHit(WheelHit& hit) const;
    // The wheel's visual pose: centre moved down by the suspension, steered and spun.
    void GetWorldPose(Vec3& position, Quat& rotation) const;
    [[nodiscard]] float sprungMass() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    struct Impl;
    [[nodiscard]] Impl* impl() const { return impl_.get(); }

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace rl
