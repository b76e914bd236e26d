// The police bike's light bar and siren, and tyre marks.
#include "bike_fixture.hpp"
#include "riding/police_light.hpp"
#include "riding/skid_marks.hpp"

using namespace rl;
using namespace rl::test;

namespace {

// litGroup takes time and rate as plain arguments, so the timing is checked without a world. The
// lit group is the number of whole changes so far, odd or even: 1.3 s at 2 a second gives 2, hence
// group 0. A rate of 0 stays on group 0.
TEST(PoliceLightTiming, GroupsTakeTurnsAtTheFlashRate) {
    struct Case {
        float t, rate;
        int lit;
    } cases[] = {{0, 4, 0},    {0.24f, 4, 0}, {0.25f, 4, 1}, {0.49f, 4, 1},
                 {0.5f, 4, 0}, {1.3f, 2, 0},  {0.3f, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(PoliceLight::litGroup(c.t, c.rate), c.lit) << c.t << " " << c.rate;
}

class PoliceLightTest : public BikeTest {
protected:
    // Builds a patrol object with two lights of each colour and a siren. The siren does not play
    // on awake, so any sound the test finds was started by the isOn flag.
    PoliceLight& make() {
        GameObject& g = w.CreateGameObject("Patrol");
        PoliceLight& p = g.AddComponent<PoliceLight>();
        for (int i = 0; i < 2; ++i) {
            p.redLights.push_back(&w.CreateGameObject("Red", &g.transform()).AddComponent<Light>());
            p.blueLights.push_back(&w.CreateGameObject("Blue", &g.transform()).AddComponent<Light>());
        }
        AudioSource& siren = w.CreateGameObject("Siren", &g.transform()).AddComponent<AudioSource>();
        siren.playOnAwake = false;
        siren.setClip(clip("police_horn_loop"));
        p.siren = &siren;
        return p;
    }
    // Adds up intensities, so 0 means the whole group is dark and twice the set intensity means
    // both lights are fully on.
    static float sum(const std::vector<Ref<Light>>& ls) {
        float s = 0;
        for (const Ref<Light>& l : ls)
            s += l->intensity;
        return s;
    }
};

TEST_F(PoliceLightTest, OnFlagFlashesTheGroupsAndSoundsTheSiren) {
    PoliceLight& p = make();
    step(3);
    EXPECT_EQ(sum(p.redLights) + sum(p.blueLights), 0);
    EXPECT_FALSE(p.siren->isPlaying());

    p.isOn = true;
    step();
    EXPECT_EQ(sum(p.redLights), 2 * p.intensity);
    EXPECT_EQ(sum(p.blueLights), 0);
    EXPECT_TRUE(p.siren->isPlaying());
    EXPECT_TRUE(p.siren->loop);
    // 13 steps are 0.26 s. The wait must also end before half a second, when the red group would
    // be lit again.
    step(13); // past a quarter second at 4 changes a second
    EXPECT_EQ(sum(p.redLights), 0);
    EXPECT_EQ(sum(p.blueLights), 2 * p.intensity);

    p.isOn = false;
    step();
    EXPECT_EQ(sum(p.redLights) + sum(p.blueLights), 0);
    EXPECT_FALSE(p.siren->isPlaying());
}

class SkidMarksTest : public BikeTest {
protected:
    void SetUp() override {
        BikeTest::SetUp();
        ground();
    }
};

TEST_F(SkidMarksTest, StyleOnTheBikeFitsAMarkerToEachWheel) {
    Rig r = codeBike();
    SkidMarks& style = r.root->AddComponent<SkidMarks>();
    style.width = 0.3f;
    // The markers on the wheels appear only once frames have run, so the width has to be set
    // before this.
    step(2);
    // onWheel tells the two roles apart: the component on the bike only carries the style, the
    // ones on the wheels draw.
    EXPECT_FALSE(style.onWheel);
    for (const WheelComponent& wc : r.bike->wheels) {
        SkidMarks* m = wc.collider->gameObject().GetComponent<SkidMarks>();
        ASSERT_TRUE(m);
        EXPECT_TRUE(m->onWheel);
        EXPECT_EQ(m->width, 0.3f);
    }
}

TEST_F(SkidMarksTest, SlidingWheelsLayMarksOnlyWhileOnTheGround) {
    Rig r = codeBike();
    BikeControl& b = *r.bike;
    r.root->AddComponent<SkidMarks>();
    b.activeControl = true;
    b.controlMode = ControlMode::touch;
    step(2);
    // Taken after the steps above, since the wheel's marker does not exist before them.
    SkidMarks& rear = *b.wheels[1].collider->gameObject().GetComponent<SkidMarks>();
    seconds(1);
    EXPECT_EQ(rear.markCount, 0) << "standing still leaves no marks";
    w.prefs().setFloat("accelarator", 1);
    for (int i = 0; i < 1000 && b.speed < 60; ++i)
        step();
    const int launched = rear.markCount; // a spinning start may leave a short strip
    seconds(1);
    // Marks laid in one second of plain riding, measured apart so they are not credited to the
    // brake.
    const int rolling = rear.markCount - launched;
    w.prefs().setFloat("accelarator", 0);
    b.brake = true; // the hand brake locks the rear wheel
    seconds(1);
    // Subtracting both earlier counts leaves just the marks from the second of braking.
    EXPECT_GT(rear.markCount - launched - rolling, 10) << "a locked wheel draws a strip";
    EXPECT_GT(rear.pieceCount(), 0);
    ASSERT_TRUE(rear.mesh());
    // Every piece is a quad with four vertices of its own, none shared with its neighbour.
    EXPECT_EQ(rear.mesh()->vertices.size(), static_cast<size_t>(rear.pieceCount()) * 4);

    // In the air the bike switches the marker off, and no marks appear.
    r.body->setPosition(b.transform().position() + Vec3(0, 8, 0));
    step(2); // the first step still acts on the last ground contact
    EXPECT_FALSE(rear.enabled());
    // Counted only after the marker is off, because the first step in the air may still add a
    // mark.
    const int before = rear.markCount;
    step(5);
    EXPECT_EQ(rear.markCount, before);
    for (int i = 0; i < 200 && !b.grounded; ++i)
        step();
    EXPECT_TRUE(rear.enabled()) << "back on the ground";
}

TEST_F(SkidMarksTest, OldestPiecesGiveWayAtTheCap) {
    Rig r = codeBike();
    BikeControl& b = *r.bike;
    SkidMarks& style = r.root->AddComponent<SkidMarks>();
    // Set before the first step, so the wheel markers take over the small cap along with the rest
    // of the style.
    style.maxMarks = 8;
    b.activeControl = true;
    b.controlMode = ControlMode::touch;
    step(2);
    SkidMarks& rear = *b.wheels[1].collider->gameObject().GetComponent<SkidMarks>();
    w.prefs().setFloat("accelarator", 1);
    for (int i = 0; i < 1000 && b.speed < 60; ++i)
        step();
    w.prefs().setFloat("accelarator", 0);
    b.brake = true;
    seconds(1);
    // markCount keeps counting every mark laid, while pieceCount covers only the pieces still
    // kept, so the two part ways once the cap of 8 is reached.
    EXPECT_GT(rear.markCount, 8);
    EXPECT_EQ(rear.pieceCount(), 8);
}

} // namespace
