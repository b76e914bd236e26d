// What the rider hears of the bike besides its three engine layers: the wind that
// grows with speed, and the rev limiter's stutter (the on-load layer cut, the overrun's crackle
// up) each time the engine is thrown back.
#include "bike_fixture.hpp"

using namespace rl;
using namespace rl::test;

namespace {

class BikeSound : public BikeTest {
protected:
    void SetUp() override {
        BikeTest::SetUp();
        ground();
    }
    Rig rider(bool automatic = true) {
        Rig r = codeBike(Vec3(0), automatic);
        r.bike->activeControl = true;
        r.bike->controlMode = ControlMode::touch;
        return r;
    }
};

TEST_F(BikeSound, WindRisesWithSpeedAndFallsWhenStopped) {
    Rig r = rider();
    BikeControl& b = *r.bike;
    AudioSource& wind = *b.bikeSounds.wind;
    seconds(1);
    EXPECT_LT(wind.volume, 0.01f) << "standing: no wind";
    w.prefs().setFloat("accelarator", 1);
    float lastVolume = 0, lastPitch = 0;
    for (float target : {30.0f, 60.0f, 90.0f}) {
        for (int i = 0; i < 3000 && b.speed < target; ++i)
            step();
        ASSERT_GE(b.speed, target);
        seconds(0.3f);
        EXPECT_GT(wind.volume, lastVolume) << "louder at speed " << target;
        EXPECT_GT(wind.pitch, lastPitch) << "higher at speed " << target;
        lastVolume = wind.volume;
        lastPitch = wind.pitch;
    }
    EXPECT_LE(wind.volume, 0.6f);
    w.prefs().setFloat("accelarator", 0);
    b.accelBack = -1;
    for (int i = 0; i < 3000 && b.speed > 1; ++i)
        step();
    seconds(1);
    EXPECT_LT(wind.volume, 0.01f) << "stopped again: the wind dies away";
}

TEST_F(BikeSound, LimiterCutsTheOnLoadLayerEachTimeItThrowsTheEngineBack) {
    Rig r = rider(false); // a manual gearbox held in first gear revs into the limiter
    BikeControl& b = *r.bike;
    b.ShiftUp();
    ASSERT_EQ(b.currentGear, 1);
    w.prefs().setFloat("accelarator", 1);
    int trips = 0;
    float highBefore = 0;
    for (int i = 0; i < 1500; ++i) {
        highBefore = b.bikeSounds.HighEngine->volume;
        step();
        if (b.motorRPM != BikeControl::kLimiterRPM) continue;
        ++trips;
        // This step's fade toward 0.2 happened first; the cut leaves a quarter of it.
        EXPECT_LE(b.bikeSounds.HighEngine->volume, 0.25f * (highBefore + (0.2f - highBefore) * 0.2f) + 1e-4f);
        EXPECT_GE(b.bikeSounds.LowEngine->volume, 0.15f) << "the crackle of the cut";
    }
    EXPECT_GT(trips, 3) << "held in first gear, the engine hits the limiter again and again";
}

} // namespace
