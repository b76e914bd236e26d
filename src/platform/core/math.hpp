#pragma once
// Vectors, quaternions and the scalar helpers the game's components use.
// Conventions: left-handed, +x right, +y up, +z forward; positive angles turn clockwise seen from
// the positive end of the axis; Euler angles in degrees, applied z, then x, then y (world axes).
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <limits>

namespace rl {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat; // glm stores (w, x, y, z); construct with Quat(w, x, y, z)

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

namespace math {
inline constexpr float Deg2Rad = 0.017453292519943295f;
inline constexpr float Rad2Deg = 57.29577951308232f;
inline constexpr float Infinity = std::numeric_limits<float>::infinity();

// Scalar helpers, with the exact formulas the game's tuning was written against.
float Clamp(float v, float a, float b);
int Clamp(int v, int a, int b);
float Clamp01(float v);
float Lerp(float a, float b, float t);
float LerpUnclamped(float a, float b, float t);
float InverseLerp(float a, float b, float v);
float Sign(float f); // Sign(0) == 1
float Repeat(float t, float length);
float PingPong(float t, float length);
float DeltaAngle(float current, float target);
float LerpAngle(float a, float b, float t);
float MoveTowards(float current, float target, float maxDelta);
float MoveTowardsAngle(float current, float target, float maxDelta);
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed, float dt);
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                      float dt);
int RoundToInt(float f); // banker's rounding
float Round(float f);    // banker's rounding
bool Approximately(float a, float b);

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta);
Vec3 Lerp(const Vec3& a, const Vec3& b, float t);
Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float maxSpeed,
                float dt);
float Magnitude(const Vec3& v);
Vec3 Normalized(const Vec3& v);                // zero for tiny vectors
float Angle(const Vec3& from, const Vec3& to); // degrees, 0..180
Vec3 ProjectOnPlane(const Vec3& v, const Vec3& normal);

// Quaternions.
Quat Euler(float x, float y, float z); // degrees: Euler(x,y,z) = qy(y) * qx(x) * qz(z)
Quat Euler(const Vec3& e);
Vec3 EulerAngles(const Quat& q); // each in [0, 360)
Quat AngleAxis(float degrees, const Vec3& axis);
Quat LookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));
Quat Slerp(const Quat& a, const Quat& b, float t);
Quat Lerp(const Quat& a, const Quat& b, float t);
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);
Quat FromToRotation(const Vec3& from, const Vec3& to);
float Angle(const Quat& a, const Quat& b); // degrees
bool Equal(const Quat& a, const Quat& b);  // dot > 1 - 1e-6
Quat Inverse(const Quat& q);
Vec3 Rotate(const Quat& q, const Vec3& v);
inline Quat Identity() {
    return Quat(1, 0, 0, 0);
}
} // namespace math

} // namespace rl
