// The follow camera on a riding bike: behind and above with damped yaw, the fixed viewpoints, the
// look at the thrown rider, and the upright reset.
#include "bike_fixture.hpp"

#include "platform/core/time.hpp"
#include "riding/bike_camera.hpp"

using namespace rl;

namespace {

class CameraFollow : public test::BikeTest {
protected:
    BikeCamera& rig(GameObject& bikeRoot) {
        GameObject& g = w.CreateGameObject("Main Camera");
        g.AddComponent<Camera>();
        BikeCamera& c = g.AddComponent<BikeCamera>();
        c.target = &bikeRoot;
        return c;
    }
    static float yawDiff(float a, float b) { return std::fabs(math::DeltaAngle(a, b)); }
};

TEST_F(CameraFollow, SitsBehindAndAboveTheBike) {
    ground();
    Rig r = codeBike();
    BikeCamera& cam = rig(*r.root);
    seconds(1);
    const Transform& t = cam.transform();
    const Vec3 origin = r.root->transform().position() + Vec3(0, 1, 0);
    const Vec3 expected = origin + math::Rotate(math::Euler(20, t.eulerAngles().y, 0), Vec3(0, 0, -5));
    EXPECT_LT(glm::length(t.position() - expected), 1e-3f);
    EXPECT_NEAR(t.eulerAngles().x, 20, 1e-2);
    EXPECT_LT(yawDiff(t.eulerAngles().y, r.root->transform().eulerAngles().y), 0.5f);
}

TEST_F(CameraFollow, YawFollowsATurnSmoothly) {
    ground();
    Rig r = codeBike();
    BikeCamera& cam = rig(*r.root);
    seconds(0.5f);
    r.body->setRotation(math::Euler(0, 90, 0));
    step();
    const float first = cam.transform().eulerAngles().y;
    EXPECT_GT(yawDiff(first, 90), 60); // one frame later the camera has barely begun to swing
    seconds(3);
    EXPECT_LT(yawDiff(cam.transform().eulerAngles().y, r.root->transform().eulerAngles().y), 1);
}

TEST_F(CameraFollow, FixedViewpointAndBack) {
    ground();
    Rig r = codeBike();
    GameObject& view = w.CreateGameObject("Side", &r.root->transform());
    view.transform().setLocalPosition(Vec3(4, 1.3f, 0));
    view.transform().setLocalRotation(math::Euler(6, -90, 0));
    r.bike->bikeSetting.cameraSwitchView = {Ref<GameObject>(&view)};
    BikeCamera& cam = rig(*r.root);
    seconds(0.5f);
    ASSERT_EQ(cam.cameraSwitchView.size(), 1u); // taken from the bike when the camera started
    cam.CameraSwitch();
    step();
    EXPECT_LT(glm::length(cam.transform().position() - view.transform().position()), 1e-3f);
    EXPECT_GT(math::Angle(cam.transform().rotation(), view.transform().rotation()),
              10); // turning, not snapped
    seconds(2);
    EXPECT_LT(math::Angle(cam.transform().rotation(), view.transform().rotation()), 0.5f);
    cam.CameraSwitch(); // back to the follow camera
    EXPECT_EQ(cam.Switch, 0);
    seconds(1);
    EXPECT_NEAR(cam.transform().eulerAngles().x, 20, 1e-2);
}

TEST_F(CameraFollow, LooksAtTheThrownRider) {
    ground();
    Rig r = codeBike();
    GameObject& rider = w.CreateGameObject("Rider");
    rider.transform().setPosition(Vec3(3, 0.2f, 9));
    r.bike->bikeSetting.bikerMan = &rider;
    BikeCamera& cam = rig(*r.root);
    seconds(0.5f);
    EXPECT_EQ(cam.BikerMan.get(), &rider);
    const Vec3 before = cam.transform().position();
    r.bike->crash = true;
    step();
    const Vec3 look = glm::normalize(rider.transform().position() - before);
    EXPECT_LT(glm::length(cam.transform().position() - before), 1e-4f); // turns where it stands
    EXPECT_GT(glm::dot(cam.transform().forward(), look), 0.9999f);
}

TEST_F(CameraFollow, ResetLiftsTheBikeAndTurnsItWhereTheCameraLooks) {
    ground();
    Rig r = codeBike();
    BikeCamera& cam = rig(*r.root);
    seconds(0.5f);
    cam.transform().setEulerAngles(Vec3(20, 45, 0));
    cam.RestBike();
    EXPECT_EQ(cam.restTime, 2);
    step();
    // 500000 for one step of 0.02 s on 1000 kg: a hop of about 10 units per second.
    EXPECT_GT(r.body->velocity().y, 8);
    EXPECT_LT(yawDiff(r.root->transform().eulerAngles().y, 45), 1);
    const float vy = r.body->velocity().y;
    cam.RestBike(); // locked out
    step();
    EXPECT_LT(r.body->velocity().y, vy);
}
} // namespace
