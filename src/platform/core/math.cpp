/*
 * Scalar, vector and quaternion helpers for blending, stepping towards a target, smoothing and
 * turning. Angles go in and out in degrees and are converted to radians inside. The functions keep
 * no state; the smoothing ones store their speed in the caller's velocity argument, which must be
 * passed back on the next call. Angle versions first reduce the difference to the shorter way
 * round, then reuse the plain ones.
 */
#include "platform/core/math.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

namespace rl::math {

float Clamp(float v, float a, float b) {
    if (v < a) return a;
    if (v > b) return b;
    return v;
}

int Clamp(int v, int a, int b) {
    if (v < a) return a;
    if (v > b) return b;
    return v;
}

float Clamp01(float v) {
    return Clamp(v, 0.0f, 1.0f);
}

float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}

float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}

float InverseLerp(float a, float b, float v) {
    if (a == b) return 0.0f;
    return Clamp01((v - a) / (b - a));
}

// Zero counts as positive, so the result is not 0 for any input.
float Sign(float f) {
    return f >= 0.0f ? 1.0f : -1.0f;
}

float Repeat(float t, float length) {
    // Rounding down, not towards zero, makes negatives wrap upwards: t = -30 with length 360 gives
    // -30 + 360 = 330. The clamp catches rounding that lands just outside the range.
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float PingPong(float t, float length) {
    // One full cycle is there and back. With length 3, t = 4 stays 4 within the cycle of 6, and 3
    // - |4 - 3| gives 2.
    t = Repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
}

float DeltaAngle(float current, float target) {
    // From 350 to 10 the difference -340 wraps to 20; from 10 to 350 it is 340, which becomes -20.
    // An exact half turn stays +180.
    float d = Repeat(target - current, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}

float LerpAngle(float a, float b, float t) {
    return a + DeltaAngle(a, b) * Clamp01(t);
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    // A negative maxDelta gets here too and moves away from the target.
    return current + Sign(target - current) * maxDelta;
}

float MoveTowardsAngle(float current, float target, float maxDelta) {
    const float d = DeltaAngle(current, target);
    if (-maxDelta < d && d < maxDelta) return target;
    // The step runs towards the unwrapped target, so 350 towards 10 by 5 gives 355. The result can
    // pass 360 until the target is close enough to be returned as given.
    return MoveTowards(current, current + d, maxDelta);
}

// A critically damped spring, with e approximating exp(-x) so that long time steps stay stable.
// The floor on smoothTime keeps the division for omega finite.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    const float original = target;
    const float maxChange = maxSpeed * smoothTime;
    // Limits speed by pulling the target closer: maxSpeed 10 and smoothTime 0.5 allow a distance
    // of at most 5. The real target is kept in original for the arrival test.
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    const float tmp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * tmp) * e;
    float out = target + (change + tmp) * e;
    // The sides agree when the target lay above and out has passed it, or when it did not and out
    // is at or below it.
    if ((original - current > 0.0f) == (out > original)) {
        out = original;
        // Arrived (or would overshoot): come to rest. Written as a plain zero rather than
        // (out - original) / dt so a paused frame (dt == 0) sitting on the target stays finite.
        velocity = 0.0f;
    }
    return out;
}

float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                      float dt) {
    // The target is restated near current, 350 to 10 becoming 350 to 370, so the spring takes the
    // short way round.
    return SmoothDamp(current, current + DeltaAngle(current, target), velocity, smoothTime, maxSpeed, dt);
}

int RoundToInt(float f) {
    // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    const float r = std::nearbyint(f);
    if (std::isnan(r)) return 0;
    // Converting an out-of-range float to int is undefined, so large values saturate. The bound is
    // 2^31 because INT_MAX itself has no exact float.
    if (r >= 2147483648.0f) return INT_MAX;
    if (r < -2147483648.0f) return INT_MIN;
    return static_cast<int>(r);
}

float Round(float f) {
    return std::nearbyint(f);
}

bool Approximately(float a, float b) {
    // The tolerance grows with the values, about 0.001 around 1000, and has a fixed floor so that
    // comparisons near zero still work.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), FLT_EPSILON * 8.0f);
}

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
    const Vec3 d = target - current;
    const float sq = glm::dot(d, d);
    // The zero test stands apart because a negative maxDelta skips the second one, and the
    // division below needs a non-zero length.
    if (sq == 0.0f || (maxDelta >= 0.0f && sq <= maxDelta * maxDelta)) return target;
    return current + d / std::sqrt(sq) * maxDelta;
}

Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
    return a + (b - a) * Clamp01(t);
}

Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float maxSpeed,
                float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vec3 change = current - target;
    const Vec3 original = target;
    const float maxChange = maxSpeed * smoothTime;
    const float sq = glm::dot(change, change);
    // The limit applies to the length, not to each axis, so the direction of travel is kept.
    if (sq > maxChange * maxChange) change = change / std::sqrt(sq) * maxChange;
    const Vec3 to = current - change;
    const Vec3 tmp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * tmp) * e;
    Vec3 out = to + (change + tmp) * e;
    // Positive when out lies beyond the target as seen from current, which is the vector form of
    // the overshoot test.
    if (glm::dot(original - current, out - original) > 0.0f) {
        out = original;
        velocity = Vec3(0.0f);
    }
    return out;
}

float Magnitude(const Vec3& v) {
    return std::sqrt(glm::dot(v, v));
}

Vec3 Normalized(const Vec3& v) {
    const float m = Magnitude(v);
    // Vectors too short for a reliable direction become exactly zero, which the rotation builders
    // below test for.
    if (m > 1e-5f) return v / m;
    return Vec3(0.0f);
}

float Angle(const Vec3& from, const Vec3& to) {
    const float denom = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    if (denom < 1e-15f) return 0.0f;
    // Rounding can push the cosine slightly past 1, where acos would return NaN.
    const float d = Clamp(glm::dot(from, to) / denom, -1.0f, 1.0f);
    return std::acos(d) * Rad2Deg;
}

Vec3 ProjectOnPlane(const Vec3& v, const Vec3& normal) {
    const float sq = glm::dot(normal, normal);
    if (sq < FLT_EPSILON) return v;
    // Dividing by the squared length lets the normal have any usable length, not just 1.
    return v - normal * (glm::dot(v, normal) / sq);
}

// ---- Quaternions -------------------------------------------------------------------------------

Quat Euler(float x, float y, float z) {
    const float hx = x * Deg2Rad * 0.5f, hy = y * Deg2Rad * 0.5f, hz = z * Deg2Rad * 0.5f;
    const Quat qx(std::cos(hx), std::sin(hx), 0, 0);
    const Quat qy(std::cos(hy), 0, std::sin(hy), 0);
    const Quat qz(std::cos(hz), 0, 0, std::sin(hz));
    // Products apply from right to left: roll about z, then pitch about x, then yaw about y.
    // EulerAngles relies on this same order.
    return qy * qx * qz;
}

Quat Euler(const Vec3& e) {
    return Euler(e.x, e.y, e.z);
}

namespace {
// Folds an angle in degrees into [0, 360); float rounding of a tiny negative would otherwise give 360.
float Positive(double deg) {
    double d = std::fmod(deg, 360.0);
    if (d < 0) d += 360.0;
    auto f = static_cast<float>(d);
    if (f >= 360.0f) f = 0.0f;
    return f;
}
} // namespace

Vec3 EulerAngles(const Quat& qin) {
    // Work on the normalised quaternion in double so angles read back cleanly.
    const double n = std::sqrt(double(qin.w) * qin.w + double(qin.x) * qin.x + double(qin.y) * qin.y +
                               double(qin.z) * qin.z);
    if (n == 0.0) return Vec3(0.0f);
    const double w = qin.w / n, x = qin.x / n, y = qin.y / n, z = qin.z / n;
    // Rotation matrix of R = Ry(y) Rx(x) Rz(z); m_rc is row r, column c.
    //   m12 = -sin x,  (m02, m22) = cos x (sin y, cos y),  (m10, m11) = cos x (sin z, cos z)
    const double m12 = 2 * (y * z - w * x);
    const double m02 = 2 * (x * z + w * y);
    const double m22 = 1 - 2 * (x * x + y * y);
    const double cx = std::hypot(m02, m22); // atan2 against this stays exact near +-90 pitch
    double ax, ay, az;
    constexpr double R2D = 57.29577951308232;
    if (cx > 1e-6) {
        const double m10 = 2 * (x * y + w * z);
        const double m11 = 1 - 2 * (x * x + z * z);
        ax = std::atan2(-m12, cx);
        ay = std::atan2(m02, m22);
        az = std::atan2(m10, m11);
    } else {
        // Looking straight up or down: yaw and roll turn about the same axis. Put it all in yaw so
        // the roll reads 0, which is how a rider or camera sees it.
        const double m00 = 1 - 2 * (y * y + z * z);
        const double m01 = 2 * (x * y - w * z);
        const bool down = -m12 > 0; // +90 pitch turns forward to straight down
        ax = down ? 1.5707963267948966 : -1.5707963267948966;
        // At +90 pitch m01 and m00 are the sine and cosine of y - z, so yaw 30 with roll 10 reads
        // as yaw 20. At -90 they hold -sin and cos of y + z, hence the changed sign.
        ay = down ? std::atan2(m01, m00) : std::atan2(-m01, m00);
        az = 0;
    }
    return Vec3(Positive(ax * R2D), Positive(ay * R2D), Positive(az * R2D));
}

Quat AngleAxis(float degrees, const Vec3& axis) {
    const Vec3 a = Normalized(axis);
    if (a == Vec3(0.0f)) return Identity();
    const float h = degrees * Deg2Rad * 0.5f;
    const float s = std::sin(h);
    return Quat(std::cos(h), a.x * s, a.y * s, a.z * s);
}

Quat FromToRotation(const Vec3& from, const Vec3& to) {
    const Vec3 f = Normalized(from), t = Normalized(to);
    if (f == Vec3(0.0f) || t == Vec3(0.0f)) return Identity();
    const float d = glm::dot(f, t);
    if (d >= 1.0f - 1e-6f) return Identity();
    // Here 1 + d and the cross product both approach zero, so the half-way formula below has no
    // usable axis.
    if (d <= -1.0f + 1e-6f) {
        // Opposite directions: turn half a circle about the axis closest to "up", so turning
        // forward into backward is a plain about-face rather than a roll over.
        Vec3 axis = ProjectOnPlane(Vec3(0, 1, 0), f);
        // When f itself points along y, nothing is left of the projection, so x serves instead.
        if (glm::dot(axis, axis) < 1e-6f) axis = ProjectOnPlane(Vec3(1, 0, 0), f);
        axis = glm::normalize(axis);
        return Quat(0.0f, axis.x, axis.y, axis.z);
    }
    const Vec3 c = glm::cross(f, t);
    // Half-way quaternion: (1 + d, cross) normalised is the shortest arc.
    return glm::normalize(Quat(1.0f + d, c.x, c.y, c.z));
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
    const Vec3 z = Normalized(forward);
    if (z == Vec3(0.0f)) return Identity();
    const Vec3 c = glm::cross(up, z);
    const float cm = Magnitude(c);
    // With up parallel to forward there is no sideways axis. The threshold scales with the length
    // of up, so a long vector does not hide this case.
    if (cm < 1e-6f * std::max(1.0f, Magnitude(up))) return FromToRotation(Vec3(0, 0, 1), z);
    const Vec3 x = c / cm;
    // Rebuilt from the other two axes, so up is just a hint and need not be perpendicular to
    // forward.
    const Vec3 y = glm::cross(z, x);
    return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

Quat Slerp(const Quat& a, const Quat& b, float t) {
    t = Clamp01(t);
    Quat bb = b;
    float d = glm::dot(a, b);
    // q and -q are the same rotation; flipping one takes the shorter arc.
    if (d < 0) {
        bb = -b;
        d = -d;
    }
    // For nearly equal rotations sin(th) approaches zero, so a normalised straight blend replaces
    // the division by it.
    if (d > 0.9995f)
        return glm::normalize(Quat(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t,
                                   a.z + (bb.z - a.z) * t));
    const float th = std::acos(std::min(d, 1.0f));
    const float s = std::sin(th);
    const float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
    return glm::normalize(
        Quat(a.w * wa + bb.w * wb, a.x * wa + bb.x * wb, a.y * wa + bb.y * wb, a.z * wa + bb.z * wb));
}

Quat Lerp(const Quat& a, const Quat& b, float t) {
    t = Clamp01(t);
    const Quat bb = glm::dot(a, b) < 0 ? -b : b;
    return glm::normalize(
        Quat(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t, a.z + (bb.z - a.z) * t));
}

float Angle(const Quat& a, const Quat& b) {
    const float d = std::fabs(glm::dot(a, b));
    // The dot product gives the cosine of half the angle: a quarter turn from identity gives
    // 0.7071, thus 45, doubled to 90.
    return 2.0f * std::acos(std::min(d, 1.0f)) * Rad2Deg;
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    const float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    if (maxDegrees >= angle) return to;
    const float t = maxDegrees / angle;
    // A zero or negative step stays at from, unlike MoveTowards, which backs away. A step of 30
    // across 90 degrees blends by one third.
    if (t <= 0.0f) return from;
    return Slerp(from, to, t);
}

bool Equal(const Quat& a, const Quat& b) {
    // For unit quaternions of matching sign, this accepts rotations up to roughly 0.16 degrees
    // apart.
    return glm::dot(a, b) > 1.0f - 1e-6f;
}

Quat Inverse(const Quat& q) {
    return glm::inverse(q);
}

Vec3 Rotate(const Quat& q, const Vec3& v) {
    return q * v;
}

} // namespace rl::math
