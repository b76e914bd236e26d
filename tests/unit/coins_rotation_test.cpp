// The pick-ups' spin is worked out once per frame time for a whole world. Two runs in one process
// (tests, benchmarks, the fuzzers) must each work out their own, whatever the other one did.
#include <gtest/gtest.h>

#include "platform/core/game_object.hpp"
#include "platform/core/world.hpp"
#include "world/coins_rotation.hpp"

using namespace rl;

namespace {

// The rotation a pick-up has after frames of these lengths, from no rotation.
Quat spunBy(std::initializer_list<float> frameTimes) {
    Quat q{1, 0, 0, 0};
    for (float dt : frameTimes)
        q = q * math::Euler(Vec3(15, 30, 45) * dt);
    return q;
}

void expectNear(const Quat& got, const Quat& want) {
    EXPECT_NEAR(got.w, want.w, 1e-5f);
    EXPECT_NEAR(got.x, want.x, 1e-5f);
    EXPECT_NEAR(got.y, want.y, 1e-5f);
    EXPECT_NEAR(got.z, want.z, 1e-5f);
}

TEST(CoinsRotation, TwoRunsInOneProcessKeepTheirOwnTurn) {
    constexpr float kFirst = 0.02f; // a world's first frame is one fixed step
    World a;
    a.makeCurrent();
    Transform& coinA = a.CreateGameObject("CoinA").AddComponent<CoinsRotation>().transform();
    a.runFrame(1.0 / 30);
    a.runFrame(1.0 / 30);
    const CoinsTurn* turnA = a.findService<CoinsTurn>();
    ASSERT_NE(turnA, nullptr);
    EXPECT_FLOAT_EQ(turnA->frameTime, 1.0f / 30);

    {
        World b;
        b.makeCurrent();
        EXPECT_EQ(b.findService<CoinsTurn>(), nullptr) << "a fresh run has worked out nothing yet";
        Transform& coinB = b.CreateGameObject("CoinB").AddComponent<CoinsRotation>().transform();
        b.runFrame(1.0 / 40);
        b.runFrame(1.0 / 40);
        const CoinsTurn* turnB = b.findService<CoinsTurn>();
        ASSERT_NE(turnB, nullptr);
        EXPECT_NE(turnB, turnA);
        EXPECT_FLOAT_EQ(turnB->frameTime, 1.0f / 40);
        EXPECT_FLOAT_EQ(turnA->frameTime, 1.0f / 30) << "the other run's frames left this one's alone";
        expectNear(coinB.localRotation(), spunBy({kFirst, 1.0f / 40}));
    }

    a.makeCurrent();
    a.runFrame(1.0 / 30);
    expectNear(coinA.localRotation(), spunBy({kFirst, 1.0f / 30, 1.0f / 30}));
}

} // namespace
