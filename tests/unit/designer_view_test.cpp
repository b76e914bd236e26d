// The designer view's drawing: wire boxes in their object's space and labels placed on screen the
// way the camera sees them.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>

#include <glm/gtc/matrix_transform.hpp>

#include "app/designer_view.hpp"
#include "platform/render/debug_drawing.hpp"

namespace {

using rl::Vec2;
using rl::Vec3;
using rl::render::DebugDrawing;

TEST(DesignerDrawing, WireBoxHasTwelveEdgesOnItsCorners) {
    DebugDrawing d;
    // A check point's volume: 14 x 6 x 3 about (0, 3, 0), on an object moved to (10, 0, 20) and
    // scaled twice along x.
    const glm::mat4 toWorld = glm::scale(glm::translate(glm::mat4(1), Vec3(10, 0, 20)), Vec3(2, 1, 1));
    d.wireBox(toWorld, Vec3(0, 3, 0), Vec3(14, 6, 3), rl::Color{});
    ASSERT_EQ(d.lines.size(), 12u);
    std::set<std::tuple<float, float, float>> corners;
    for (const auto& l : d.lines) {
        for (const Vec3& p : {l.a, l.b}) {
            EXPECT_TRUE(p.x == 10 - 14 || p.x == 10 + 14) << p.x;
            EXPECT_TRUE(p.y == 0 || p.y == 6) << p.y;
            EXPECT_TRUE(p.z == 20 - 1.5f || p.z == 20 + 1.5f) << p.z;
            corners.insert({p.x, p.y, p.z});
        }
        // Every edge runs along one axis.
        const Vec3 e = l.b - l.a;
        EXPECT_EQ((e.x != 0) + (e.y != 0) + (e.z != 0), 1);
    }
    EXPECT_EQ(corners.size(), 8u);
}

TEST(DesignerDrawing, LabelsGoWhereTheCameraSeesThem) {
    // A camera at the origin looking down +z (the world is left-handed; the view mirrors z).
    const glm::mat4 view = glm::scale(glm::mat4(1), Vec3(1, 1, -1));
    const glm::mat4 viewProj = glm::perspective(glm::radians(90.0f), 2.0f, 0.1f, 1000.0f) * view;
    DebugDrawing d;
    d.label(Vec3(0, 0, 10), "ahead", rl::Color{});
    d.label(Vec3(0, 0, -10), "behind", rl::Color{});
    d.label(Vec3(100, 0, 10), "off to the side", rl::Color{});
    d.label(Vec3(0, 5, 10), "up", rl::Color{});
    d.label(Vec3(0, 0, 200), "far volume", rl::Color{}, 90);
    d.label(Vec3(0, 0, 200), "far point", rl::Color{});
    std::vector<rl::ui::ScreenLabel> placed;
    rl::app::placeLabels(d, viewProj, Vec2(1280, 640), placed);
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_EQ(placed[0].text, "ahead");
    EXPECT_NEAR(placed[0].at.x, 640, 0.01);
    EXPECT_NEAR(placed[0].at.y, 320, 0.01);
    EXPECT_EQ(placed[1].text, "up"); // screen y grows downwards: higher in the world is nearer the top
    EXPECT_NEAR(placed[1].at.x, 640, 0.01);
    EXPECT_NEAR(placed[1].at.y, 320 - 0.5f * 320, 0.01);
    EXPECT_EQ(placed[2].text, "far point");
}

} // namespace
