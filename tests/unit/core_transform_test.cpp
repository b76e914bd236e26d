// World values of transforms are cached; these tests change chains in the orders that have gone
// wrong in caches like this (a node read, then changed only in part, then an ancestor moved; a
// middle node never read) and compare against the same chain built afresh.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_access.hpp>

#include "platform/core/game_object.hpp"
#include "platform/core/transform.hpp"
#include "platform/core/world.hpp"

namespace rl {
namespace {

struct Locals {
    Vec3 p;
    Quat r;
    Vec3 s;
};

class TransformCache : public ::testing::Test {
protected:
    void SetUp() override {
        w.makeCurrent();
        Transform* parent = nullptr;
        for (int i = 0; i < 4; ++i) {
            chain[i] = &w.CreateGameObject("n" + std::to_string(i), parent).transform();
            parent = chain[i];
        }
        set(0, {Vec3(1, 2, 3), math::Euler(0, 30, 0), Vec3(1)});
        set(1, {Vec3(0, 1, 0), math::Euler(10, 0, 0), Vec3(2, 1, 1)});
        set(2, {Vec3(0, 0, 4), math::Euler(0, 0, 45), Vec3(1)});
        set(3, {Vec3(1, 0, 0), math::Euler(0, 90, 0), Vec3(1, 1, 3)});
    }
    void set(int i, const Locals& l) {
        chain[i]->setLocalPosition(l.p);
        chain[i]->setLocalRotation(l.r);
        chain[i]->setLocalScale(l.s);
    }
    // The same values in a chain that has never been read.
    Transform& fresh() {
        Transform* parent = nullptr;
        for (int i = 0; i < 4; ++i) {
            Transform& t = w.CreateGameObject("f" + std::to_string(i), parent).transform();
            t.setLocalPosition(chain[i]->localPosition());
            t.setLocalRotation(chain[i]->localRotation());
            t.setLocalScale(chain[i]->localScale());
            parent = &t;
        }
        return *parent;
    }
    void expectLeafMatchesFresh(const char* when) {
        const Transform& leaf = *chain[3];
        const Transform& ref = fresh();
        EXPECT_EQ(leaf.position(), ref.position()) << when;
        EXPECT_EQ(leaf.rotation(), ref.rotation()) << when;
        EXPECT_EQ(leaf.lossyScale(), ref.lossyScale()) << when;
        EXPECT_EQ(leaf.localToWorld(), ref.localToWorld()) << when;
        EXPECT_EQ(leaf.TransformPoint(Vec3(1, 2, 3)), ref.TransformPoint(Vec3(1, 2, 3))) << when;
    }
    // The moved subtree (nodes 2 and 3) under `other`, built afresh.
    Transform& fresh2() {
        Transform* parent = chain[2]->parent();
        Transform& a = w.CreateGameObject("g2", parent).transform();
        Transform& b = w.CreateGameObject("g3", &a).transform();
        for (auto [t, src] : {std::pair{&a, chain[2]}, std::pair{&b, chain[3]}}) {
            t->setLocalPosition(src->localPosition());
            t->setLocalRotation(src->localRotation());
            t->setLocalScale(src->localScale());
        }
        return b;
    }
    World w;
    Transform* chain[4] = {};
};

TEST_F(TransformCache, WorldValuesFollowEveryChangeUpTheChain) {
    expectLeafMatchesFresh("first read");
    chain[0]->setLocalPosition(Vec3(-5, 0, 2));
    expectLeafMatchesFresh("root moved after the leaf was read");
    chain[3]->setLocalRotation(math::Euler(0, 10, 0)); // the leaf keeps its cached position
    chain[1]->setLocalPosition(Vec3(0, 3, 0));         // then a middle node moves
    expectLeafMatchesFresh("leaf turned, then an ancestor moved");
    chain[2]->setLocalScale(Vec3(1, 1, 2));
    chain[0]->setLocalRotation(math::Euler(0, -60, 0));
    expectLeafMatchesFresh("two changes, no read between");
    // Only the middle node is read, then the root changes.
    (void)chain[1]->rotation();
    chain[0]->setLocalPosition(Vec3(9, 9, 9));
    expectLeafMatchesFresh("middle read, root moved");
}

TEST_F(TransformCache, ReparentingMovesTheSubtreeAndKeepsTheWorldPoseWhenAsked) {
    expectLeafMatchesFresh("first read");
    Transform& other = w.CreateGameObject("other").transform();
    other.setLocalPosition(Vec3(100, 0, 0));
    const Vec3 before = chain[2]->position();
    const Vec3 leafBefore = chain[3]->position();
    chain[2]->SetParent(&other, true);
    EXPECT_NEAR(glm::distance(chain[2]->position(), before), 0.0f, 1e-4f) << "world position kept";
    EXPECT_GT(glm::distance(chain[3]->position(), leafBefore), 1e-3f)
        << "the old chain's skew (a turned child under an unevenly scaled parent) cannot be kept";
    const Transform& ref = fresh2();
    EXPECT_EQ(chain[3]->position(), ref.position()) << "the leaf agrees with a fresh chain";
    chain[2]->SetParent(&other, false); // no-op: same parent
    chain[2]->SetParent(chain[0], false);
    other.setLocalPosition(Vec3(-100, 0, 0));
    const Vec3 underRoot = chain[0]->TransformPoint(chain[2]->localPosition());
    EXPECT_EQ(chain[2]->position(), underRoot) << "local values kept under the new parent";
}

TEST_F(TransformCache, VersionChangesWhenTheNodeOrAnAncestorChangesAndOnlyThen) {
    const std::uint64_t v0 = chain[3]->worldVersion();
    EXPECT_EQ(chain[3]->worldVersion(), v0) << "reading is no change";
    chain[3]->setLocalPosition(chain[3]->localPosition());
    EXPECT_EQ(chain[3]->worldVersion(), v0) << "writing the same value is no change";
    chain[0]->setLocalRotation(math::Euler(0, 31, 0));
    const std::uint64_t v1 = chain[3]->worldVersion();
    EXPECT_NE(v1, v0) << "root turned";
    EXPECT_TRUE(chain[3]->unchangedSince(v1));
    chain[3]->setLocalScale(Vec3(2));
    chain[1]->setLocalPosition(Vec3(0, 5, 0)); // the leaf not read in between
    EXPECT_FALSE(chain[3]->unchangedSince(v1));
    const std::uint64_t v2 = chain[3]->worldVersion();
    EXPECT_NE(v2, v1);
    Transform& other = w.CreateGameObject("other").transform();
    chain[1]->SetParent(&other, false);
    EXPECT_NE(chain[3]->worldVersion(), v2) << "an ancestor changed parent";
}

TEST_F(TransformCache, ChangeStampsGrowAndSignedZeroIsKeptAsWritten) {
    const std::uint64_t s0 = chain[2]->changeStamp();
    chain[2]->setLocalPosition(Vec3(0, 0, 5));
    EXPECT_GT(chain[2]->changeStamp(), s0);
    EXPECT_GT(chain[2]->changeStamp(), chain[1]->changeStamp());
    chain[2]->setLocalPosition(Vec3(-0.0f, 0, 5));
    EXPECT_TRUE(std::signbit(chain[2]->localPosition().x)) << "-0 is a different value to store";
}

} // namespace
} // namespace rl

namespace rl {
namespace {

// Read-back angles are kept like the other world values: they follow every change of the node,
// of an ancestor and of the parent itself, and equal the angles of the rotation they come from.
TEST_F(TransformCache, EulerAnglesFollowRotationChanges) {
    Transform& leaf = *chain[3];
    auto expectAngles = [&](const char* when) {
        EXPECT_EQ(leaf.eulerAngles(), math::EulerAngles(leaf.rotation())) << when;
        EXPECT_EQ(leaf.localEulerAngles(), math::EulerAngles(leaf.localRotation())) << when;
        EXPECT_EQ(chain[0]->localEulerAngles(), math::EulerAngles(chain[0]->localRotation())) << when;
        EXPECT_EQ(chain[0]->eulerAngles(), chain[0]->localEulerAngles()) << "a root: " << when;
    };
    expectAngles("first read");
    leaf.setLocalRotation(math::Euler(5, 20, 0));
    expectAngles("the node turned");
    leaf.setLocalPosition(Vec3(3, 0, 0));
    expectAngles("the node moved (angles kept)");
    chain[1]->setLocalRotation(math::Euler(0, 0, 70));
    expectAngles("an ancestor turned");
    chain[0]->setEulerAngles(Vec3(10, 200, 0));
    expectAngles("the root turned by angles");
    Transform& other = w.CreateGameObject("other").transform();
    other.setLocalRotation(math::Euler(0, 45, 0));
    chain[2]->SetParent(&other, false);
    expectAngles("a middle node changed parent");
    other.setLocalRotation(math::Euler(0, 90, 0));
    expectAngles("the new parent turned");
}

} // namespace
} // namespace rl
