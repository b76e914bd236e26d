/*
 * Picks the riding piece for the sound controllers and loops a level's ambience on a source of its
 * own. Awake and Start both go through makeSource, which fills ambienceSource at most once.
 */
#include "audio/level_music.hpp"

#include "platform/audio/audio_source.hpp"
#include "platform/audio/clip.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/world.hpp"
#include "platform/prefs/player_prefs.hpp"
#include "platform/reflect/registry.hpp"
#include "progress/keys.hpp"

namespace rl {

AudioClip* LevelMusic::ridingPiece(const World& world, AudioClip* standard) {
    const LevelMusic* level = world.FindObjectOfType<LevelMusic>();
    if (level && level->music) return level->music.get();
    return standard;
}

void LevelMusic::Awake() {
    makeSource();
}

void LevelMusic::makeSource() {
    // A source named by the scene or made by an earlier call is kept, so the second call adds no
    // duplicate.
    if (!ambience || ambienceSource) return;
    AudioSource& s = gameObject().AddComponent<AudioSource>();
    s.playOnAwake = false;
    s.loop = true;
    ambienceSource = &s;
}

void LevelMusic::Start() {
    makeSource(); // the ambience may have been set after waking (code, tests)
    AudioSource* s = ambienceSource.get();
    // The stored switch is inverted: 0 or absent is on. It is read just here, so a later change
    // does not reach a loop already started.
    if (!s || !ambience || PlayerPrefs::GetInt(keys::IsSoundOn, 0) != 0) return;
    s->loop = true;
    s->setVolume(ambienceVolume);
    s->setClip(ambience.get());
    s->Play();
}

static const Registrar<LevelMusic> reg("LevelMusic", [](TypeBuilder<LevelMusic>& t) {
    t.field("music", &LevelMusic::music);
    t.field("ambience", &LevelMusic::ambience);
    t.field("ambienceVolume", &LevelMusic::ambienceVolume);
    t.field("ambienceSource", &LevelMusic::ambienceSource);
});

} // namespace rl
