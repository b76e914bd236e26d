// The player's music and effects volumes: each scales the sources of its group only, on top of the
// source's own volume; the master volume is the output's.
#include <gtest/gtest.h>

#include "platform/audio/audio_source.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/world.hpp"

using namespace rl;

TEST(AudioMix, GroupVolumesScaleTheirSourcesOnly) {
    World w;
    w.makeCurrent();
    GameObject& a = w.CreateGameObject("Music");
    AudioSource& music = a.AddComponent<AudioSource>();
    music.group = AudioGroup::Music;
    music.volume = 0.6f;
    GameObject& b = w.CreateGameObject("Cues");
    AudioSource& cues = b.AddComponent<AudioSource>();
    cues.volume = 0.8f;
    AudioSource::Voice one;
    one.volumeScale = 0.5f;

    EXPECT_FLOAT_EQ(music.gainOf(one), 0.3f);
    EXPECT_FLOAT_EQ(cues.gainOf(one), 0.4f);
    AudioListener::musicVolume = 0.5f;
    AudioListener::effectsVolume = 0.25f;
    EXPECT_FLOAT_EQ(music.gainOf(one), 0.15f);
    EXPECT_FLOAT_EQ(cues.gainOf(one), 0.1f);
    AudioListener::musicVolume = 0;
    EXPECT_FLOAT_EQ(music.gainOf(one), 0.0f);
    EXPECT_FLOAT_EQ(cues.gainOf(one), 0.1f);
    AudioListener::effectsVolume = 7; // out of range: taken as full
    EXPECT_FLOAT_EQ(cues.gainOf(one), 0.4f);
    AudioListener::musicVolume = AudioListener::effectsVolume = 1;
}
