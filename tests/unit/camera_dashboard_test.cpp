// The bike camera's dashboard and view rules: gear letters and colours, speed text, tachometer
// needle, field of view and the viewpoint cycle.
#include <gtest/gtest.h>

#include "riding/bike_camera.hpp"

using namespace rl;

namespace {
const Color red{1, 0, 0, 1}, white{1, 1, 1, 1}, green{0, 1, 0, 1};

TEST(CameraDashboard, GearLettersAndColours) {
    struct Case {
        bool automatic, neutral;
        int gear;
        float speed;
        const char* text;
        Color color;
    };
    const Case cases[] = {
        {true, false, 1, 0, "N", white},                                      // standing still in gear 1
        {true, false, 1, 1, "N", white},                                      // speed 1 is still standing
        {true, false, 3, 40, "3", green},   {true, false, 0, 3, "R", red},    // rolling backwards in reverse
        {true, false, 0, 0.5f, "N", white}, {false, true, 0, 80, "N", white}, // manual neutral while moving
        {false, false, 0, 0, "R", red},                                       // manual reverse, even standing
        {false, false, 2, 0, "2", green}, // manual gear shows its number at rest
        {false, false, 5, 150, "5", green},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "auto " << c.automatic << " neutral " << c.neutral << " gear "
                                        << c.gear << " speed " << c.speed);
        BikeCamera::GearDisplay d = BikeCamera::gearDisplay(c.automatic, c.neutral, c.gear, c.speed);
        EXPECT_EQ(d.text, c.text);
        EXPECT_EQ(d.color, c.color);
    }
}

TEST(CameraDashboard, SpeedTextIsTheWholePart) {
    EXPECT_EQ(BikeCamera::speedTextFor(25.9f), "25");
    EXPECT_EQ(BikeCamera::speedTextFor(0), "0");
    EXPECT_EQ(BikeCamera::speedTextFor(0.99f), "0");
    EXPECT_EQ(BikeCamera::speedTextFor(219.99f), "219");
}

TEST(CameraDashboard, TachometerNeedle) {
    EXPECT_FLOAT_EQ(BikeCamera::needleAngleFor(0), -175); // shows +175 degrees
    EXPECT_FLOAT_EQ(BikeCamera::needleAngleFor(3500), 0);
    EXPECT_FLOAT_EQ(BikeCamera::needleAngleFor(5300), 90); // the stop
    EXPECT_FLOAT_EQ(BikeCamera::needleAngleFor(5500), 90);
    EXPECT_FLOAT_EQ(BikeCamera::needleAngleFor(-200), -180);
}

TEST(CameraDashboard, FieldOfViewWidensWithSpeed) {
    EXPECT_FLOAT_EQ(BikeCamera::fieldOfViewFor(0), 60);
    EXPECT_FLOAT_EQ(BikeCamera::fieldOfViewFor(100), 70);
    EXPECT_FLOAT_EQ(BikeCamera::fieldOfViewFor(299), 89.9f);
    EXPECT_FLOAT_EQ(BikeCamera::fieldOfViewFor(300), 90);
    EXPECT_FLOAT_EQ(BikeCamera::fieldOfViewFor(1000), 90);
    EXPECT_FLOAT_EQ(BikeCamera::fieldOfViewFor(-50), 60); // reversing never narrows it
}

TEST(CameraDashboard, ViewpointCycle) {
    int s = 0;
    std::vector<int> seen;
    for (int i = 0; i < 5; ++i)
        seen.push_back(s = BikeCamera::nextSwitch(s, 2));
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1, 2}));
    EXPECT_EQ(BikeCamera::nextSwitch(0, 0), 0); // no viewpoints: always the follow camera
    EXPECT_EQ(BikeCamera::nextSwitch(4, 2), 0); // a stale index from a bike with more views
}
} // namespace
