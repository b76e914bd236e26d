/*
 * Pins down the numeric behaviour of the math library: scalar helpers, smoothing, vectors and
 * quaternions, with angles in degrees. Tables of cases run in loops under SCOPED_TRACE, so a
 * failure names its row, while other tests check identities such as the order in which rotations
 * combine. Smoothing takes its velocity by reference, so a caller must keep that variable from
 * step to step. Rotations are compared without regard to sign and read-back angles on the circle,
 * because equal results can have different numbers. The tests share no state and can run in any
 * order.
 */
#include "platform/core/math.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace rl;
using namespace rl::math;

namespace {

// Passed as the maximum speed where a smoothing case should run without a limit.
constexpr float kInf = std::numeric_limits<float>::infinity();

// q and -q are the same rotation.
bool SameRotation(const Quat& a, const Quat& b, float tol = 1e-5f) {
    // For unit quaternions the dot product is the cosine of half the angle between them, so the
    // default tolerance lets through about half a degree. Longer quaternions would make the
    // product larger and the test meaningless.
    return std::fabs(glm::dot(a, b)) > 1.0f - tol;
}

// Compares each component by itself. A tolerance of 0 asks for exact equality, which some callers
// use on purpose.
void ExpectVecNear(const Vec3& a, const Vec3& b, float tol = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// The angle difference on the circle, so 359.9999 and 0 count as close.
float CircleDiff(float a, float b) {
    return std::fabs(DeltaAngle(a, b));
}

} // namespace

// ---- Scalar helpers --------------------------------------------------------------------------------

TEST(MathScalar, TwoArgumentHelpers) {
    struct Case {
        const char* name;
        float got;
        float want;
    };
    // The calls run while the table is built; the loop only compares. Some rows traced:
    // PingPong(5, 2) has a cycle of 4, so 5 reads as 1 on the way up. DeltaAngle(0, 630) drops one
    // turn to 270, and the short way there is -90. LerpAngle from 350 to 10 goes half of +20 and
    // gives 360, so its result is not wrapped.
    const std::vector<Case> cases = {
        {"Clamp below", Clamp(-1.0f, 0.0f, 2.0f), 0.0f},
        {"Clamp above", Clamp(3.0f, 0.0f, 2.0f), 2.0f},
        {"Clamp inside", Clamp(1.5f, 0.0f, 2.0f), 1.5f},
        {"Clamp01", Clamp01(1.2f), 1.0f},
        {"Lerp clamps t", Lerp(2.0f, 4.0f, 1.5f), 4.0f},
        {"Lerp clamps negative t", Lerp(2.0f, 4.0f, -1.0f), 2.0f},
        {"Lerp mid", Lerp(2.0f, 4.0f, 0.25f), 2.5f},
        {"LerpUnclamped", LerpUnclamped(2.0f, 4.0f, 1.5f), 5.0f},
        {"InverseLerp mid", InverseLerp(0.0f, 10.0f, 5.0f), 0.5f},
        {"InverseLerp clamps", InverseLerp(0.0f, 10.0f, 15.0f), 1.0f},
        {"InverseLerp equal ends", InverseLerp(3.0f, 3.0f, 5.0f), 0.0f},
        {"Sign zero", Sign(0.0f), 1.0f},
        {"Sign negative zero", Sign(-0.0f), 1.0f},
        {"Sign negative", Sign(-0.1f), -1.0f},
        {"Repeat wraps", Repeat(7.0f, 3.0f), 1.0f},
        {"Repeat negative", Repeat(-1.0f, 3.0f), 2.0f},
        {"Repeat exact multiple", Repeat(6.0f, 3.0f), 0.0f},
        {"PingPong rising", PingPong(1.5f, 2.0f), 1.5f},
        {"PingPong falling", PingPong(3.0f, 2.0f), 1.0f},
        {"PingPong second cycle", PingPong(5.0f, 2.0f), 1.0f},
        {"PingPong negative", PingPong(-1.0f, 2.0f), 1.0f},
        {"DeltaAngle across 0", DeltaAngle(10.0f, 350.0f), -20.0f},
        {"DeltaAngle across 360", DeltaAngle(350.0f, 10.0f), 20.0f},
        {"DeltaAngle 180 stays positive", DeltaAngle(0.0f, 180.0f), 180.0f},
        {"DeltaAngle -180 reads 180", DeltaAngle(0.0f, -180.0f), 180.0f},
        {"DeltaAngle many turns", DeltaAngle(0.0f, 540.0f + 90.0f), -90.0f},
        {"LerpAngle shortest way", LerpAngle(350.0f, 10.0f, 0.5f), 360.0f},
        {"LerpAngle clamps t", LerpAngle(350.0f, 10.0f, 2.0f), 370.0f},
        {"MoveTowards step", MoveTowards(0.0f, 10.0f, 3.0f), 3.0f},
        {"MoveTowards step down", MoveTowards(0.0f, -10.0f, 3.0f), -3.0f},
        {"MoveTowards arrives", MoveTowards(0.0f, 2.0f, 3.0f), 2.0f},
        {"MoveTowards negative delta moves away", MoveTowards(0.0f, 10.0f, -1.0f), -1.0f},
        {"MoveTowardsAngle across 360", MoveTowardsAngle(350.0f, 10.0f, 5.0f), 355.0f},
        {"MoveTowardsAngle arrives", MoveTowardsAngle(350.0f, 10.0f, 30.0f), 10.0f},
        {"MoveTowardsAngle backwards", MoveTowardsAngle(10.0f, 350.0f, 5.0f), 5.0f},
        {"Round half to even 2.5", Round(2.5f), 2.0f},
        {"Round half to even 3.5", Round(3.5f), 4.0f},
        {"Round half to even -2.5", Round(-2.5f), -2.0f},
        {"Round 2.6", Round(2.6f), 3.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(c.got, c.want);
    }
}

TEST(MathScalar, IntClamp) {
    // Whole numbers pick the integer overload, which the float rows above do not reach.
    EXPECT_EQ(Clamp(5, 0, 3), 3);
    EXPECT_EQ(Clamp(-5, 0, 3), 0);
    EXPECT_EQ(Clamp(2, 0, 3), 2);
}

TEST(MathScalar, RoundToIntIsBankers) {
    struct Case {
        float in;
        int want;
    };
    // Halves go to the even neighbour: 0.5 gives 0, while 1.5 and 2.5 both give 2. The last rows
    // fix what a plain cast leaves undefined in C++: values beyond the range of int stop at its
    // ends, and NaN gives 0.
    const Case cases[] = {{0.5f, 0},
                          {1.5f, 2},
                          {2.5f, 2},
                          {3.5f, 4},
                          {-0.5f, 0},
                          {-1.5f, -2},
                          {-2.5f, -2},
                          {2.49f, 2},
                          {2.51f, 3},
                          {-2.51f, -3},
                          {1e10f, std::numeric_limits<int>::max()},
                          {-1e10f, std::numeric_limits<int>::min()},
                          {std::nanf(""), 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(RoundToInt(c.in), c.want);
    }
}

TEST(MathScalar, Approximately) {
    struct Case {
        float a, b;
        bool want;
    };
    // The tolerance grows with the size of the values: at a million a gap of 0.5 counts as equal
    // and a gap of 2 does not, while next to zero 1e-5 is already too far.
    const Case cases[] = {
        {1.0f, 1.0f + 1e-7f, true}, {0.0f, 1e-7f, true},        {0.0f, 1e-5f, false},
        {1e6f, 1e6f + 0.5f, true},  {1e6f, 1e6f + 2.0f, false}, {-3.0f, 3.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
        EXPECT_EQ(Approximately(c.a, c.b), c.want);
        // Swapping the arguments must not change the answer.
        EXPECT_EQ(Approximately(c.b, c.a), c.want);
    }
}

TEST(MathSmoothDamp, OneStep) {
    struct Case {
        const char* name;
        float current, target, velocity, smoothTime, maxSpeed, dt;
        float wantOut, wantVelocity;
    };
    // In the limited row the distance of 100 is cut to maxSpeed times smoothTime, 5 * 1 = 5. That
    // is half the 10 of the first row, so output and velocity are half as large too. In the last
    // row dt is 0, where a velocity worked out by dividing by dt would be 0 / 0; hence the check
    // that it is finite.
    const Case cases[] = {
        {"from rest", 0, 10, 0, 1, kInf, 0.1f, 0.17263406f, 3.2757886f},
        {"speed limited", 0, 100, 0, 1, 5, 0.1f, 0.08631703f, 1.6378943f},
        {"would overshoot: lands and stops", 9.99f, 10, 100, 1, kInf, 0.1f, 10, 0},
        {"moving down with velocity", 5, -5, -2, 0.5f, kInf, 0.02f, 4.9336007f, -4.6529133f},
        {"zero smooth time uses the minimum", 0, 10, 0, 0, kInf, 0.1f, 9.9999894f, 0.21254866f},
        {"paused on target stays finite", 10, 10, 0, 1, kInf, 0, 10, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SmoothDamp writes the new velocity back through its argument, so the constant case needs
        // a copy.
        float v = c.velocity;
        const float out = SmoothDamp(c.current, c.target, v, c.smoothTime, c.maxSpeed, c.dt);
        EXPECT_NEAR(out, c.wantOut, 1e-4f);
        EXPECT_NEAR(v, c.wantVelocity, 1e-4f);
        EXPECT_TRUE(std::isfinite(v));
    }
}

TEST(MathSmoothDamp, ConvergesWithoutOvershoot) {
    // The velocity lives outside the loop because each step continues from the last one. 500 steps
    // of 0.02 are 10 seconds, more than 33 smoothing times, which is ample for settling.
    float c = 0, v = 0;
    for (int i = 0; i < 500; ++i) {
        c = SmoothDamp(c, 10, v, 0.3f, kInf, 0.02f);
        // No tolerance here: passing the target by even the smallest amount fails.
        ASSERT_LE(c, 10.0f) << "step " << i;
    }
    EXPECT_NEAR(c, 10.0f, 1e-3f);
}

TEST(MathSmoothDamp, AngleTakesShortWayAcross360) {
    float v = 0;
    // The short way from 350 to 10 is +20 and the long way -340, so a rising value and a positive
    // velocity prove the direction. The result is compared without wrapping.
    const float out = SmoothDampAngle(350, 10, v, 0.5f, kInf, 0.1f);
    EXPECT_GT(out, 350.0f);
    EXPECT_GT(v, 0.0f);
}

TEST(MathSmoothDamp, VectorMatchesScalarAlongAnAxisAndClampsByMagnitude) {
    Vec3 vel(0);
    float sv = 0;
    // With movement along one axis, the vector version must give the scalar result on that axis
    // and leave the others at zero.
    const Vec3 out = SmoothDamp(Vec3(0, 0, 0), Vec3(0, 10, 0), vel, 1, kInf, 0.1f);
    const float s = SmoothDamp(0, 10, sv, 1, kInf, 0.1f);
    ExpectVecNear(out, Vec3(0, s, 0));
    ExpectVecNear(vel, Vec3(0, sv, 0));

    // Limited to 5 units/s over smooth time 1 along the diagonal, like the scalar case on one axis.
    vel = Vec3(0);
    // The way to (60, 80, 0) is 100 long in the direction (0.6, 0.8, 0). Limiting its length to 5
    // keeps that direction and gives the scalar result along it; limiting each axis by itself
    // would bend the path to 45 degrees.
    const Vec3 lim = SmoothDamp(Vec3(0), Vec3(60, 80, 0), vel, 1, 5, 0.1f);
    ExpectVecNear(lim, Vec3(0.6f, 0.8f, 0) * 0.08631703f, 1e-4f);

    // Overshoot lands exactly and stops.
    vel = Vec3(100, 0, 0);
    const Vec3 landed = SmoothDamp(Vec3(9.99f, 0, 0), Vec3(10, 0, 0), vel, 1, kInf, 0.1f);
    ExpectVecNear(landed, Vec3(10, 0, 0), 0);
    ExpectVecNear(vel, Vec3(0), 0);
}

// ---- Vector helpers --------------------------------------------------------------------------------

TEST(MathVector, Helpers) {
    // (3, 4, 0) is 5 long, so a step of 1 lands on (0.6, 0.8, 0), a step of 5 arrives, and a
    // negative step backs away along the same line.
    ExpectVecNear(MoveTowards(Vec3(0), Vec3(3, 4, 0), 1), Vec3(0.6f, 0.8f, 0));
    ExpectVecNear(MoveTowards(Vec3(0), Vec3(3, 4, 0), 5), Vec3(3, 4, 0));
    ExpectVecNear(MoveTowards(Vec3(0), Vec3(3, 4, 0), -1), Vec3(-0.6f, -0.8f, 0));
    // Already at the target there is no direction to back away in, so even a negative step stays
    // put.
    ExpectVecNear(MoveTowards(Vec3(1), Vec3(1), -1), Vec3(1));
    ExpectVecNear(Lerp(Vec3(0), Vec3(2, 4, 6), 0.5f), Vec3(1, 2, 3));
    ExpectVecNear(Lerp(Vec3(0), Vec3(2, 4, 6), 3.0f), Vec3(2, 4, 6));
    EXPECT_FLOAT_EQ(Magnitude(Vec3(3, 4, 12)), 13.0f);
    ExpectVecNear(Normalized(Vec3(0, 0, 5)), Vec3(0, 0, 1));
    // A vector this short counts as having no direction and gives exactly zero instead of a unit
    // vector.
    ExpectVecNear(Normalized(Vec3(1e-6f, 0, 0)), Vec3(0), 0);
    EXPECT_NEAR(Angle(Vec3(1, 0, 0), Vec3(0, 2, 0)), 90.0f, 1e-4f);
    EXPECT_NEAR(Angle(Vec3(1, 0, 0), Vec3(-3, 0, 0)), 180.0f, 1e-4f);
    EXPECT_NEAR(Angle(Vec3(1, 1, 0), Vec3(1, 0, 0)), 45.0f, 1e-3f);
    EXPECT_EQ(Angle(Vec3(0), Vec3(1, 0, 0)), 0.0f);
    // The normal need not have unit length. The dot product is 4 and the squared length 4, so one
    // whole normal is taken off: (1, 2, 3) - (0, 2, 0). Without the division y would end at -6.
    ExpectVecNear(ProjectOnPlane(Vec3(1, 2, 3), Vec3(0, 2, 0)), Vec3(1, 0, 3));
    // A zero normal describes no plane, and the vector comes back unchanged.
    ExpectVecNear(ProjectOnPlane(Vec3(1, 2, 3), Vec3(0)), Vec3(1, 2, 3));
}

// ---- Quaternions -----------------------------------------------------------------------------------

TEST(MathQuat, ProductIsHamilton) {
    // The last pair is not of unit length, so the product must not normalize: its result is (-60,
    // 12, 30, 24) in the order w, x, y, z.
    const Quat pairs[][2] = {
        {Quat(0.5f, 0.5f, -0.5f, 0.5f), Quat(0.1f, 0.7f, 0.2f, -0.3f)},
        {Quat(0.9f, -0.1f, 0.3f, 0.2f), Quat(-0.4f, 0.6f, 0.5f, 0.1f)},
        {Quat(1, 2, 3, 4), Quat(5, 6, 7, 8)},
    };
    for (const auto& p : pairs) {
        const Quat& a = p[0];
        const Quat& b = p[1];
        const Quat r = a * b;
        SCOPED_TRACE(testing::Message() << "a=(" << a.w << "," << a.x << "," << a.y << "," << a.z << ")");
        EXPECT_NEAR(r.x, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, 1e-5f);
        EXPECT_NEAR(r.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z, 1e-5f);
        EXPECT_NEAR(r.z, a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, 1e-5f);
        EXPECT_NEAR(r.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, 1e-5f);
    }
    // Constructor order is (w, x, y, z).
    const Quat q(1, 2, 3, 4);
    EXPECT_EQ(q.w, 1);
    EXPECT_EQ(q.x, 2);
}

TEST(MathQuat, AxesAndHandedness) {
    struct Case {
        const char* name;
        Quat q;
        Vec3 in, want;
    };
    // These rows fix the sign conventions the rest relies on: z is forward, x right and y up, with
    // positive yaw turning right and positive pitch turning down. The axis (0, 2, 0) shows that
    // AngleAxis accepts an axis that is not of unit length.
    const Case cases[] = {
        {"yaw +90 turns forward to right", Euler(0, 90, 0), Vec3(0, 0, 1), Vec3(1, 0, 0)},
        {"pitch +90 turns forward to down", Euler(90, 0, 0), Vec3(0, 0, 1), Vec3(0, -1, 0)},
        {"roll +90 turns right to up", Euler(0, 0, 90), Vec3(1, 0, 0), Vec3(0, 1, 0)},
        {"AngleAxis yaw", AngleAxis(90, Vec3(0, 2, 0)), Vec3(0, 0, 1), Vec3(1, 0, 0)},
        {"AngleAxis zero axis is identity", AngleAxis(90, Vec3(0)), Vec3(1, 2, 3), Vec3(1, 2, 3)},
        {"vector overload", Euler(Vec3(0, 90, 0)), Vec3(0, 0, 1), Vec3(1, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectVecNear(Rotate(c.q, c.in), c.want);
    }
    ExpectVecNear(glm::cross(Vec3(1, 0, 0), Vec3(0, 1, 0)), Vec3(0, 0, 1), 0);
}

TEST(MathQuat, EulerAppliesZThenXThenYInWorldAxes) {
    const Vec3 v(0.3f, -1.2f, 2.0f);
    const Quat q = Euler(30, 40, 50);
    // Read from the inside out: roll about z is applied first, then pitch about x, then yaw about
    // y.
    const Vec3 stepwise =
        Rotate(AngleAxis(40, Vec3(0, 1, 0)),
               Rotate(AngleAxis(30, Vec3(1, 0, 0)), Rotate(AngleAxis(50, Vec3(0, 0, 1)), v)));
    ExpectVecNear(Rotate(q, v), stepwise);
    // The same order as a product, where the rightmost factor acts first.
    EXPECT_TRUE(SameRotation(q, AngleAxis(40, Vec3(0, 1, 0)) * AngleAxis(30, Vec3(1, 0, 0)) *
                                    AngleAxis(50, Vec3(0, 0, 1))));
    // (a*b)·v == a·(b·v)
    const Quat a = Euler(10, 70, -20), b = Euler(-35, 15, 80);
    ExpectVecNear(Rotate(a * b, v), Rotate(a, Rotate(b, v)));
}

TEST(MathQuat, EulerAnglesReadBack) {
    struct Case {
        Vec3 in, want;
    };
    // Angles read back lie from 0 up to 360, so -10 returns as 350. At pitch 90 the roll is
    // subtracted from the yaw, 30 - 20 = 10, and at pitch -90 it is added, 30 + 20 = 50.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{-10, 0, 0}, {350, 0, 0}},
        {{10, 20, 30}, {10, 20, 30}},
        {{0, -90, 0}, {0, 270, 0}},
        {{0, 0, -45}, {0, 0, 315}},
        {{45, 180, 0}, {45, 180, 0}},
        {{-80, 359, 1}, {280, 359, 1}},
        {{0, 720 + 15, 0}, {0, 15, 0}},
        {{89.5f, 30, 20}, {89.5f, 30, 20}},
        {{-89.5f, 30, 20}, {270.5f, 30, 20}},
        // Straight up/down: yaw and roll share an axis, so everything goes to yaw and roll reads 0.
        {{90, 30, 20}, {90, 10, 0}},
        {{-90, 30, 20}, {270, 50, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "in=(" << c.in.x << "," << c.in.y << "," << c.in.z << ")");
        const Vec3 e = EulerAngles(Euler(c.in));
        EXPECT_LT(CircleDiff(e.x, c.want.x), 2e-3f) << e.x;
        EXPECT_LT(CircleDiff(e.y, c.want.y), 2e-3f) << e.y;
        EXPECT_LT(CircleDiff(e.z, c.want.z), 2e-3f) << e.z;
        // Whatever numbers come back, they must rebuild the same rotation.
        EXPECT_TRUE(SameRotation(Euler(e), Euler(c.in)));
    }
}

TEST(MathQuat, EulerAnglesAlwaysInRangeAndRoundTrip) {
    // The steps are exact in float, so the loops reach their end values, and both poles at -90 and
    // 90 are covered.
    for (float x = -90; x <= 90; x += 7.5f)
        for (float y = -360; y <= 360; y += 45)
            for (float z = -180; z <= 180; z += 60) {
                const Quat q = Euler(x, y, z);
                const Vec3 e = EulerAngles(q);
                SCOPED_TRACE(testing::Message() << x << "," << y << "," << z);
                for (int i = 0; i < 3; ++i) {
                    EXPECT_GE(e[i], 0.0f);
                    // Strictly below 360: adding 360 to a tiny negative angle rounds to exactly
                    // 360 in float, and this line catches that.
                    EXPECT_LT(e[i], 360.0f);
                }
                // Rotations are compared and not the angles themselves, since the inputs include
                // full turns and the poles, where several triples describe one rotation.
                EXPECT_TRUE(SameRotation(Euler(e), q));
                EXPECT_TRUE(SameRotation(Euler(e), -q)); // also for the negated quaternion
            }
}

TEST(MathQuat, LookRotation) {
    struct Case {
        const char* name;
        Vec3 forward, up;
        Quat want;
    };
    // The degenerate rows fix the fallbacks. Without a forward there is nothing to look along, so
    // the result is the identity. With an up that is zero or parallel to forward, the roll cannot
    // be derived, and the turn from +z to forward decides.
    const Case cases[] = {
        {"forward", {0, 0, 1}, {0, 1, 0}, Identity()},
        {"right", {5, 0, 0}, {0, 1, 0}, Euler(0, 90, 0)},
        {"back", {0, 0, -1}, {0, 1, 0}, Euler(0, 180, 0)},
        {"rolled up vector", {0, 0, 1}, {1, 0, 0}, Euler(0, 0, -90)},
        {"zero forward", {0, 0, 0}, {0, 1, 0}, Identity()},
        {"up parallel to forward", {0, 1, 0}, {0, 1, 0}, FromToRotation({0, 0, 1}, {0, 1, 0})},
        {"zero up", {1, 0, 1}, {0, 0, 0}, Euler(0, 45, 0)},
        {"zero up, looking back", {0, 0, -2}, {0, 0, 0}, Euler(0, 180, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(SameRotation(LookRotation(c.forward, c.up), c.want));
    }
    // Basis: forward maps to f, up maps into the f/up plane on the up side.
    const Vec3 f(1, -2, 3), u(0.2f, 1, 0.1f);
    const Quat q = LookRotation(f, u);
    ExpectVecNear(Rotate(q, Vec3(0, 0, 1)), glm::normalize(f));
    const Vec3 y = Rotate(q, Vec3(0, 1, 0));
    // The cross product is the normal of the plane through u and f, so a zero dot product puts y
    // in that plane. The next check picks the side of the plane.
    EXPECT_NEAR(glm::dot(y, glm::cross(u, f)), 0.0f, 1e-5f);
    EXPECT_GT(glm::dot(y, u), 0.0f);
    EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
    // Straight up with the default up: the shortest turn, pitch -90.
    EXPECT_TRUE(SameRotation(LookRotation(Vec3(0, 1, 0)), Euler(-90, 0, 0)));
}

TEST(MathQuat, FromToRotation) {
    struct Case {
        Vec3 from, to;
    };
    // Opposite directions are the hard cases: their cross product is zero and gives no axis to
    // turn about, so another one has to be chosen.
    const Case cases[] = {{{0, 0, 1}, {1, 0, 0}},
                          {{1, 2, 3}, {-3, 1, 0.5f}},
                          {{0, 0, 1}, {0, 0, -1}},
                          {{0, 1, 0}, {0, -1, 0}},
                          {{2, 0, 0}, {2, 0, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.to.x << "," << c.to.y << "," << c.to.z);
        // Both sides are normalized because only the direction is carried over: (1, 2, 3) and (-3,
        // 1, 0.5) differ in length.
        ExpectVecNear(Rotate(FromToRotation(c.from, c.to), glm::normalize(c.from)), glm::normalize(c.to));
    }
    EXPECT_TRUE(SameRotation(FromToRotation({0, 0, 1}, {1, 0, 0}), Euler(0, 90, 0)));
    // Forward to backward is an about-face, not a roll over.
    ExpectVecNear(Rotate(FromToRotation({0, 0, 1}, {0, 0, -1}), Vec3(0, 1, 0)), Vec3(0, 1, 0));
    // A zero vector has no direction to turn from, so nothing is turned.
    EXPECT_TRUE(SameRotation(FromToRotation({0, 0, 0}, {1, 0, 0}), Identity()));
}

TEST(MathQuat, AngleAndEqual) {
    const Quat a = Euler(10, 20, 30);
    EXPECT_NEAR(Angle(a, a), 0.0f, 0.05f); // acos near 1 is coarse in float
    // Angle ignores the sign of a quaternion, unlike Equal further down, so the two can disagree
    // about the same pair.
    EXPECT_NEAR(Angle(a, -a), 0.0f, 0.05f);
    EXPECT_NEAR(Angle(Identity(), Euler(0, 90, 0)), 90.0f, 1e-3f);
    // From 10 to 350 is 20 degrees across zero, not 340.
    EXPECT_NEAR(Angle(Euler(0, 10, 0), Euler(0, 350, 0)), 20.0f, 1e-3f);
    EXPECT_TRUE(Equal(a, a));
    EXPECT_TRUE(Equal(a, Euler(10, 20, 30.01f))); // dot ≈ 1 - 4e-9
    EXPECT_FALSE(Equal(a, Euler(10, 20, 31)));
    EXPECT_FALSE(Equal(a, -a)); // a plain dot test: the negated quaternion does not compare equal
}

TEST(MathQuat, InterpolationAndInverse) {
    const Quat yaw90 = Euler(0, 90, 0);
    EXPECT_TRUE(SameRotation(Slerp(Identity(), yaw90, 0.5f), Euler(0, 45, 0)));
    // A t above 1 stops at the end instead of turning on to 180 degrees.
    EXPECT_TRUE(SameRotation(Slerp(Identity(), yaw90, 2.0f), yaw90));
    EXPECT_TRUE(SameRotation(Slerp(Identity(), -yaw90, 0.5f), Euler(0, 45, 0))); // shortest path
    // Lerp and Slerp agree at the midpoint by symmetry, so one expected value serves both.
    EXPECT_TRUE(SameRotation(Lerp(Identity(), yaw90, 0.5f), Euler(0, 45, 0)));
    EXPECT_TRUE(SameRotation(Lerp(Identity(), -yaw90, 1.5f), yaw90));
    // A straight blend of these two at 0.3 is only about 0.94 long, so Lerp has to normalize its
    // result.
    EXPECT_NEAR(glm::length(Lerp(Identity(), yaw90, 0.3f)), 1.0f, 1e-5f);

    // The step is a limit in degrees: 30 of the 90 are turned here, while a step of 120 stops at
    // the target.
    EXPECT_TRUE(SameRotation(RotateTowards(Identity(), yaw90, 30), Euler(0, 30, 0)));
    EXPECT_TRUE(SameRotation(RotateTowards(Identity(), yaw90, 120), yaw90));
    // Nothing is left to turn here; a step taken as a fraction of the remaining angle would divide
    // by zero.
    EXPECT_TRUE(SameRotation(RotateTowards(yaw90, yaw90, 5), yaw90));

    const Quat q = Euler(12, -70, 33);
    EXPECT_TRUE(SameRotation(q * Inverse(q), Identity()));
    const Vec3 v(1, 2, 3);
    // Two rotations in a row add up their rounding errors, hence the wider tolerance.
    ExpectVecNear(Rotate(Inverse(q), Rotate(q, v)), v, 1e-4f);
}
