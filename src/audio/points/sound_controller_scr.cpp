#include "audio/points/sound_controller_scr.hpp"

#include "audio/level_music.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/audio/clip.hpp"
#include "platform/core/game_object.hpp"
#include "platform/prefs/player_prefs.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/ui/widgets.hpp"
#include "progress/keys.hpp"

namespace rl {

Ref<SoundControllerScr> SoundControllerScr::instance_;

static const bool resetInstance = [] {
    World::addStaticReset([] { SoundControllerScr::instance_.reset(); });
    return true;
}();

bool SoundControllerScr::IsSoundOn() {
    return PlayerPrefs::GetInt(keys::IsSoundOn, 0) == 0;
}
bool SoundControllerScr::IsMusicOn() {
    return PlayerPrefs::GetInt(keys::IsMusicOn, 0) == 0;
}

void SoundControllerScr::Awake() {
    if (!instance_) {
        // Survival works on roots: keep the whole tree the controller sits in.
        world().DontDestroyOnLoad(transform().root()->gameObject());
        instance_ = this;
    } else if (instance_.get() != this) {
        world().Destroy(&gameObject());
    }
}

void SoundControllerScr::oneShot(const Ref<AudioClip>& clip) {
    if (AudioSource* s = audioPlayOneShoot.get()) s->PlayOneShot(clip.get(), 1.0f);
}

void SoundControllerScr::MenuMusicPlay() {
    if (!IsMusicOn()) return;
    if (AudioSource* s = audioLoop.get()) {
        s->setClip(menuMusic.get());
        s->Play();
    }
}

// The riding music always silences what played before, so music switched off leaves silence.
// The riding loop is the level's own piece when the level names one (LevelMusic).
void SoundControllerScr::InGamePlay() {
    StopMusicPlay();
    if (!IsMusicOn()) return;
    if (AudioSource* s = audioLoop.get()) {
        s->setClip(LevelMusic::ridingPiece(world(), ingameMusic.get()));
        s->Play();
    }
}

void SoundControllerScr::StopMusicPlay() {
    if (AudioSource* s = audioLoop.get()) s->Stop();
}

// With the music switched off this leaves the loop as it is, whatever it plays.
void SoundControllerScr::InGamePlaySound_Off() {
    if (!IsMusicOn()) return;
    if (AudioSource* s = audioLoop.get()) {
        s->setClip(ingameMusic.get());
        s->Stop();
    }
}

// Resumes the clip last given to the loop, from its start; it asks no switch.
void SoundControllerScr::StartMusicPlay() {
    if (AudioSource* s = audioLoop.get()) s->Play();
}

void SoundControllerScr::ButtonClickPlay() {
    if (IsSoundOn()) oneShot(btnClickSound);
}
void SoundControllerScr::CounterSoundPlay() {
    if (IsSoundOn()) oneShot(counterSound);
}
void SoundControllerScr::ExplosionPlay() {
    if (IsSoundOn()) oneShot(explosionSound);
}
// The remaining cues follow the music switch.
void SoundControllerScr::CashCountSound() {
    if (IsMusicOn()) oneShot(cashCountSound);
}
void SoundControllerScr::CheckPointSound() {
    if (IsMusicOn()) oneShot(checkPointSound);
}
void SoundControllerScr::GameOverSound() {
    if (IsMusicOn()) oneShot(gameOverMusic);
}
void SoundControllerScr::GameComplete() {
    if (IsMusicOn()) oneShot(gameComplete);
}
void SoundControllerScr::SetPlayerPrefValue(const std::string& instrument, int isEnable) {
    PlayerPrefs::SetInt(instrument, isEnable);
}

static const Registrar<SoundControllerScr> reg("SoundControllerScr", [](TypeBuilder<SoundControllerScr>& t) {
    t.field("menuMusic", &SoundControllerScr::menuMusic);
    t.field("btnClickSound", &SoundControllerScr::btnClickSound);
    t.field("ingameMusic", &SoundControllerScr::ingameMusic);
    t.field("gameOverMusic", &SoundControllerScr::gameOverMusic);
    t.field("gameComplete", &SoundControllerScr::gameComplete);
    t.field("cashCountSound", &SoundControllerScr::cashCountSound);
    t.field("checkPointSound", &SoundControllerScr::checkPointSound);
    t.field("explosionSound", &SoundControllerScr::explosionSound);
    t.field("counterSound", &SoundControllerScr::counterSound);
    t.field("audioLoop", &SoundControllerScr::audioLoop);
    t.field("audioPlayOneShoot", &SoundControllerScr::audioPlayOneShoot);
    t.field("musicBtn", &SoundControllerScr::musicBtn);
    t.field("sprite", &SoundControllerScr::sprite);
    t.staticField("instance_", &SoundControllerScr::instance_);
    t.method("MenuMusicPlay", &SoundControllerScr::MenuMusicPlay);
    t.method("InGamePlay", &SoundControllerScr::InGamePlay);
    t.method("StopMusicPlay", &SoundControllerScr::StopMusicPlay);
    t.method("InGamePlaySound_Off", &SoundControllerScr::InGamePlaySound_Off);
    t.method("StartMusicPlay", &SoundControllerScr::StartMusicPlay);
    t.method("ButtonClickPlay", &SoundControllerScr::ButtonClickPlay);
    t.method("CounterSoundPlay", &SoundControllerScr::CounterSoundPlay);
    t.method("ExplosionPlay", &SoundControllerScr::ExplosionPlay);
    t.method("CashCountSound", &SoundControllerScr::CashCountSound);
    t.method("CheckPointSound", &SoundControllerScr::CheckPointSound);
    t.method("GameOverSound", &SoundControllerScr::GameOverSound);
    t.method("GameComplete", &SoundControllerScr::GameComplete);
});

} // namespace rl
