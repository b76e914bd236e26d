// The follow camera's line of sight: it sits in front of the first obstacle behind the bike, on
// the layers of its mask only.
#include <gtest/gtest.h>

#include "platform/core/game_object.hpp"
#include "platform/core/world.hpp"
#include "platform/physics/collider.hpp"
#include "riding/bike_camera.hpp"

using namespace rl;

namespace {

class LineOfSight : public ::testing::Test {
protected:
    void SetUp() override { w.makeCurrent(); }
    // A wall across the view, its near face `ahead` units along the view from the origin.
    void wall(float ahead, int layer) {
        GameObject& g = w.CreateGameObject("Wall");
        g.layer = layer;
        g.transform().setPosition(origin + dir * (ahead + 0.1f));
        g.transform().setRotation(math::LookRotation(dir));
        g.AddComponent<BoxCollider>().size = Vec3(10, 10, 0.2f);
    }
    World w;
    Vec3 origin{0, 1, 0};
    Vec3 dir = math::Rotate(math::Euler(20, 0, 0), Vec3(0, 0, -1)); // behind and above the bike
};

TEST_F(LineOfSight, AWallPullsTheCameraIn) {
    BikeCamera& cam = w.CreateGameObject("Main Camera").AddComponent<BikeCamera>();
    cam.lineOfSightMask = 1;
    EXPECT_FLOAT_EQ(cam.AdjustLineOfSight(origin, dir), 5); // nothing behind: full distance
    wall(3, 0);
    w.runFrame(1.0 / 60.0);
    EXPECT_NEAR(cam.AdjustLineOfSight(origin, dir), 3, 1e-3);
}

TEST_F(LineOfSight, OnlyTheMaskedLayersBlock) {
    BikeCamera& cam = w.CreateGameObject("Main Camera").AddComponent<BikeCamera>();
    wall(3, 8);
    EXPECT_FLOAT_EQ(cam.AdjustLineOfSight(origin, dir), 5); // the default empty mask
    cam.lineOfSightMask = 1;
    EXPECT_FLOAT_EQ(cam.AdjustLineOfSight(origin, dir), 5); // the wall is not on layer 0
    cam.lineOfSightMask = 1 << 8;
    EXPECT_NEAR(cam.AdjustLineOfSight(origin, dir), 3, 1e-3);
}

TEST_F(LineOfSight, ObstaclesBeyondTheDistanceDoNotCount) {
    BikeCamera& cam = w.CreateGameObject("Main Camera").AddComponent<BikeCamera>();
    cam.lineOfSightMask = 1;
    wall(6, 0);
    EXPECT_FLOAT_EQ(cam.AdjustLineOfSight(origin, dir), 5);
    cam.distance = 8;
    EXPECT_NEAR(cam.AdjustLineOfSight(origin, dir), 6, 1e-3);
}
} // namespace
