// The rider's animator stand-in, as the follow camera sees the rider: a held pose that returns
// after a rag-doll tumble, a lean with the steering parameter, and the IK pass.
#include <gtest/gtest.h>

#include "platform/anim/animator.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/world.hpp"

using namespace rl;

namespace {

struct IKUser : Component {};

class RiderPose : public ::testing::Test {
protected:
    void SetUp() override { w.makeCurrent(); }
    void frame() { w.runFrame(1.0 / 60.0); }
    World w;
};

TEST_F(RiderPose, HeldPoseComesBackWhenTheAnimatorIsEnabledAgain) {
    GameObject& rider = w.CreateDormant("Rider");
    GameObject& torso = w.CreateDormant("Torso", &rider.transform());
    GameObject& head = w.CreateDormant("Head", &torso.transform());
    torso.transform().setLocalPosition({0, 0.4f, 0});
    head.transform().setLocalPosition({0, 0.5f, 0.1f});
    Animator& a = rider.AddComponent<Animator>();
    w.bringToLife({&rider});
    frame();

    a.setEnabled(false); // thrown off: the parts tumble
    torso.transform().setLocalPosition({3, -1, 2});
    torso.transform().setLocalRotation(math::Euler(90, 10, 0));
    head.transform().setLocalPosition({0, 0, 0});
    frame();
    EXPECT_EQ(torso.transform().localPosition(), Vec3(3, -1, 2)); // no pass while disabled

    a.setEnabled(true);
    frame();
    EXPECT_EQ(torso.transform().localPosition(), Vec3(0, 0.4f, 0));
    EXPECT_TRUE(math::Equal(torso.transform().localRotation(), math::Identity()));
    EXPECT_EQ(head.transform().localPosition(), Vec3(0, 0.5f, 0.1f));
}

TEST_F(RiderPose, LeanBoneFollowsTheSteeringParameter) {
    GameObject& rider = w.CreateDormant("Rider");
    GameObject& torso = w.CreateDormant("Torso", &rider.transform());
    torso.transform().setLocalRotation(math::Euler(20, 0, 0));
    Animator& a = rider.AddComponent<Animator>();
    a.leanBone = &torso;
    a.leanDegrees = 18;
    w.bringToLife({&rider});
    a.SetFloat("right", 1);
    frame();
    frame(); // the lean does not pile up from frame to frame
    EXPECT_TRUE(
        math::Equal(torso.transform().localRotation(), math::Euler(20, 0, 0) * math::Euler(0, 0, -18)));
    a.SetFloat("right", 0);
    frame();
    EXPECT_TRUE(math::Equal(torso.transform().localRotation(), math::Euler(20, 0, 0)));
}

TEST_F(RiderPose, IKPassRunsWhileEnabledAndEndsWithItsOwner) {
    GameObject& rider = w.CreateGameObject("Rider");
    Animator& a = rider.AddComponent<Animator>();
    GameObject& user = w.CreateGameObject("Bike");
    IKUser& u = user.AddComponent<IKUser>();
    int passes = 0;
    a.addIKPass(u, [&passes](int) { ++passes; });
    frame();
    frame();
    EXPECT_EQ(passes, 2);
    a.setEnabled(false);
    frame();
    EXPECT_EQ(passes, 2);
    a.setEnabled(true);
    w.Destroy(&user);
    frame();
    frame();
    frame();
    EXPECT_EQ(passes, 2); // the owner is gone: its pass is dropped
    EXPECT_EQ(a.passCount(), 5u);
}

// A pass that adds a pass while it runs: the new one runs from the next animation pass on.
TEST_F(RiderPose, IKPassAddedDuringAPassRunsFromTheNextOne) {
    GameObject& rider = w.CreateGameObject("Rider");
    Animator& a = rider.AddComponent<Animator>();
    IKUser& u = w.CreateGameObject("Bike").AddComponent<IKUser>();
    int first = 0, added = 0;
    a.addIKPass(u, [&](int) {
        if (first++ == 0)
            for (int i = 0; i < 8; ++i) // enough to move the list's storage
                a.addIKPass(u, [&added](int) { ++added; });
    });
    frame();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(added, 0);
    frame();
    EXPECT_EQ(first, 2);
    EXPECT_EQ(added, 8);
}

// The held pose keeps to the bones still below the animator: a bone taken elsewhere (the rider
// thrown off the seat, a part handed to another object) is left where it is, and one brought back
// is held again.
TEST_F(RiderPose, HeldPoseLeavesBonesMovedAwayAndTakesThemBack) {
    GameObject& rider = w.CreateDormant("Rider");
    GameObject& torso = w.CreateDormant("Torso", &rider.transform());
    GameObject& hand = w.CreateDormant("Hand", &torso.transform());
    hand.transform().setLocalPosition({0.3f, 0, 0});
    rider.AddComponent<Animator>();
    w.bringToLife({&rider});
    frame();
    GameObject& elsewhere = w.CreateGameObject("Elsewhere");
    hand.transform().SetParent(&elsewhere.transform(), false);
    hand.transform().setLocalPosition({5, 5, 5});
    frame();
    EXPECT_EQ(hand.transform().localPosition(), Vec3(5, 5, 5)) << "not below the animator";
    frame();
    EXPECT_EQ(hand.transform().localPosition(), Vec3(5, 5, 5)) << "nor on the frame after";
    hand.transform().SetParent(&torso.transform(), false);
    frame();
    EXPECT_EQ(hand.transform().localPosition(), Vec3(0.3f, 0, 0)) << "held again once back";
    torso.transform().SetParent(&elsewhere.transform(), false); // the hand goes with its parent
    hand.transform().setLocalPosition({1, 1, 1});
    frame();
    EXPECT_EQ(hand.transform().localPosition(), Vec3(1, 1, 1));
    w.Destroy(&hand);
    frame();
    frame(); // a destroyed bone is passed over
}
} // namespace
