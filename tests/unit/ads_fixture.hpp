#pragma once
// A headless world with a fresh run's class-wide state, for the ad tests.
#include <gtest/gtest.h>

#include <string>

#include "ads/ad_initializer.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/core/world.hpp"
#include "platform/prefs/player_prefs.hpp"
#include "platform/sdk/ad_networks.hpp"
#include "platform/sdk/device.hpp"

namespace rl::test {

class AdsWorld : public ::testing::Test {
protected:
    void SetUp() override {
        World::resetStatics();
        world.makeCurrent();
        world.headless = true;
        mark = log::nextSeq();
    }
    void TearDown() override { World::resetStatics(); }

    void frames(int n) {
        for (int i = 0; i < n; ++i)
            world.runFrame(1.0 / 60.0);
    }
    void seconds(double s) { frames(static_cast<int>(s * 60.0 + 0.5)); }

    // A manager on an object of its own, started.
    AdInitializer& startManager(const std::string& name = "Ads") {
        AdInitializer& m = world.CreateGameObject(name).AddComponent<AdInitializer>();
        frames(1);
        return m;
    }
    sdk::AdNetworks& net() { return world.service<sdk::AdNetworks>(); }
    sdk::Device& device() { return world.service<sdk::Device>(); }

    std::size_t logged(const std::string& text) const { return log::countContaining(text, mark); }
    void markNow() {
        mark = log::nextSeq();
        net().mark();
        device().mark();
    }

    World world;
    std::uint64_t mark = 0;
};

} // namespace rl::test
