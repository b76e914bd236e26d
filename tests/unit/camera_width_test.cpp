// The menu camera's field of view by screen shape: the width of the scene a 16:9 screen shows is
// kept on narrower screens (the vertical field grows), and wider screens keep the designed field.
#include <gtest/gtest.h>

#include <cmath>

#include "frontend/camera_width.hpp"
#include "platform/core/math.hpp"

namespace {

float horizontalHalfTan(float verticalDegrees, float aspect) {
    return std::tan(verticalDegrees * 0.5f * rl::math::Deg2Rad) * aspect;
}

TEST(CameraWidth, NarrowerScreensShowTheSameWidthWiderOnesTheDesignedField) {
    constexpr float kReference = 16.0f / 9.0f, kDesigned = 50.0f;
    struct Case {
        float aspect;
        bool widened;
    };
    for (const Case c : {Case{16.0f / 9.0f, false}, Case{16.0f / 10.0f, true}, Case{4.0f / 3.0f, true},
                         Case{5.0f / 4.0f, true}, Case{21.0f / 9.0f, false}}) {
        SCOPED_TRACE(c.aspect);
        const float field = rl::CameraWidth::fieldFor(kDesigned, kReference, c.aspect);
        if (!c.widened) {
            EXPECT_FLOAT_EQ(field, kDesigned);
            continue;
        }
        EXPECT_GT(field, kDesigned);
        EXPECT_NEAR(horizontalHalfTan(field, c.aspect), horizontalHalfTan(kDesigned, kReference), 1e-5f);
    }
}

TEST(CameraWidth, AnUnknownShapeKeepsTheDesignedField) {
    EXPECT_FLOAT_EQ(rl::CameraWidth::fieldFor(50, 16.0f / 9.0f, 0), 50);
    EXPECT_FLOAT_EQ(rl::CameraWidth::fieldFor(50, 0, 1.2f), 50);
    // However narrow, never past a fisheye.
    EXPECT_LE(rl::CameraWidth::fieldFor(50, 16.0f / 9.0f, 0.2f), 120.0f);
}

} // namespace
