// The level being ridden chooses its riding piece and its ambience: both chains' controllers play
// the active level's LevelMusic piece for their riding loop, fall back to their own standard loop
// without one, and the ambience obeys the sound switch.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/level_music.hpp"
#include "audio/money/sound_controller.hpp"
#include "audio/points/sound_controller_scr.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/audio/clip.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/world.hpp"
#include "platform/prefs/prefs.hpp"

using namespace rl;

namespace {

std::unique_ptr<AudioClip> tone(const std::string& name) {
    std::vector<std::int16_t> s(4000);
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<std::int16_t>(6000.0 * std::sin(0.2 * static_cast<double>(i)));
    return std::make_unique<AudioClip>(SoundData::fromSamples(name, 8000, 1, std::move(s)));
}

class LevelMusicTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::resetStatics();
        w.makeCurrent();
    }
    void TearDown() override { World::resetStatics(); }

    // A level root, active or not, naming a piece (and an ambience) of its own.
    LevelMusic& level(const std::string& name, AudioClip* music, AudioClip* ambience, bool active) {
        GameObject& go = w.CreateGameObject(name);
        LevelMusic& m = go.AddComponent<LevelMusic>();
        m.music = music;
        m.ambience = ambience;
        go.SetActive(active);
        w.bringToLife({&go});
        return m;
    }
    template <class Controller> Controller& controller() {
        GameObject& go = w.CreateGameObject("Sound");
        GameObject& loop = w.CreateGameObject("Loop");
        GameObject& shot = w.CreateGameObject("OneShot");
        Controller& c = go.AddComponent<Controller>();
        c.audioLoop = &loop.AddComponent<AudioSource>();
        c.audioLoop->loop = true;
        c.audioLoop->playOnAwake = false;
        c.audioPlayOneShoot = &shot.AddComponent<AudioSource>();
        c.ingameMusic = standard.get();
        w.bringToLife({&go, &loop, &shot});
        return c;
    }

    World w;
    std::unique_ptr<AudioClip> standard = tone("gameplay_music"), second = tone("gameplay_music_2"),
                               third = tone("points_gameplay_music_2"), town = tone("ambience_city");
};

TEST_F(LevelMusicTest, MoneyControllerPlaysTheActiveLevelsPiece) {
    SoundController& c = controller<SoundController>();
    c.InGamePlay();
    EXPECT_EQ(c.audioLoop->clip.get(), standard.get()) << "no level names a piece: the standard loop";
    EXPECT_TRUE(c.audioLoop->isPlaying());

    level("Level0", third.get(), nullptr, false); // not the level being ridden
    level("Level1", second.get(), nullptr, true);
    c.InGamePlay();
    EXPECT_EQ(c.audioLoop->clip.get(), second.get());
    EXPECT_TRUE(c.audioLoop->isPlaying());

    // Leaving the water goes back to the riding loop, the level's own.
    c.WaterSoundOn();
    c.waterSoundStop();
    c.InGamePlay();
    EXPECT_EQ(c.audioLoop->clip.get(), second.get());
}

TEST_F(LevelMusicTest, PointsControllerPlaysTheActiveLevelsPieceAndMusicOffSilences) {
    SoundControllerScr& c = controller<SoundControllerScr>();
    level("Level2", nullptr, nullptr, true); // a level that keeps the standard piece
    c.InGamePlay();
    EXPECT_EQ(c.audioLoop->clip.get(), standard.get());

    w.prefs().setInt("IsMusicOn", 1);
    c.InGamePlay();
    EXPECT_FALSE(c.audioLoop->isPlaying()) << "music off: the level's piece does not play either";
}

TEST_F(LevelMusicTest, AmbienceLoopsWithTheLevelWhenSoundIsOn) {
    LevelMusic& on = level("Level0", nullptr, town.get(), true);
    w.runFrame(1.0 / 60);
    ASSERT_NE(on.ambienceSource.get(), nullptr) << "a source is made on the level for its ambience";
    EXPECT_TRUE(on.ambienceSource->isPlaying());
    EXPECT_TRUE(on.ambienceSource->loop);
    EXPECT_FLOAT_EQ(on.ambienceSource->volume, on.ambienceVolume);
    on.gameObject().SetActive(false);
    EXPECT_FALSE(on.ambienceSource->isPlaying()) << "the ambience goes with its level";

    w.prefs().setInt("IsSoundOn", 1);
    LevelMusic& off = level("Level1", nullptr, town.get(), true);
    w.runFrame(1.0 / 60);
    ASSERT_NE(off.ambienceSource.get(), nullptr);
    EXPECT_FALSE(off.ambienceSource->isPlaying()) << "sound off: no ambience";
}

} // namespace
