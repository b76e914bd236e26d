#pragma once
// A simulated body. Forces queue velocity changes applied in the next physics step; setting the
// velocity is immediate. Drag uses the v *= max(0, 1 - drag*dt) law.
#include <memory>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"

namespace rl {

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// Constraint bits, combinable with |.
enum RigidbodyConstraints : int {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126
};

struct RigidbodyDesc {
    float mass = 1;
    float drag = 0;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    int constraints = RigidbodyConstraints::None;
};

class Rigidbody : public Component {
public:
    Rigidbody();
    explicit Rigidbody(const RigidbodyDesc& d);
    ~Rigidbody() override;

    // Designer fields.
    float mass = 1;
    float drag = 0;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    int constraints = RigidbodyConstraints::None;
    float maxAngularVelocity = 50;
    // Local centre of mass. Automatic (from the colliders) until set, here or by setCenterOfMass.
    Vec3 centerOfMassField{0, 0, 0};

    [[nodiscard]] Vec3 velocity() const;
    void setVelocity(const Vec3& v);
    [[nodiscard]] Vec3 angularVelocity() const;
    void setAngularVelocity(const Vec3& w);
    [[nodiscard]] Vec3 position() const; // the body's pose (the object's world position)
    void setPosition(const Vec3& p);     // teleport
    [[nodiscard]] Quat rotation() const;
    void setRotation(const Quat& q);         // teleport
    void MovePosition(const Vec3& p);        // applied at the next step
    void MoveRotation(const Quat& q);        // applied at the next step
    [[nodiscard]] Vec3 centerOfMass() const; // local
    void setCenterOfMass(const Vec3& local);
    void ResetCenterOfMass(); // back to the automatic centre
    [[nodiscard]] Vec3 worldCenterOfMass() const;
    void setKinematic(bool on);
    void setConstraints(int c);
    void setMass(float m);
    void AddForce(const Vec3& f, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const Vec3& f, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vec3& t, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(const Vec3& t, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vec3& f, const Vec3& worldPoint, ForceMode mode = ForceMode::Force);
    void AddExplosionForce(float force, const Vec3& center, float radius, float upwardsModifier = 0,
                           ForceMode mode = ForceMode::Force);
    [[nodiscard]] Vec3 GetPointVelocity(const Vec3& worldPoint) const;
    [[nodiscard]] bool IsSleeping() const;
    void WakeUp();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    struct Impl;
    [[nodiscard]] Impl* impl() const { return impl_.get(); }

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace rl
