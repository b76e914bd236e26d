/*
 * Plays the money chain's music and cues through two sources: audioLoop for menu music, riding
 * music and looping effects, audioPlayOneShoot for cues. The first controller to wake becomes
 * instance_ and hands chain_music a way to call its leave(). Cues check a stored switch and go
 * through oneShot(); riding music, horn and water go through loop(). Because the loops share one
 * source, starting one replaces the one before it.
 */
#include "audio/money/sound_controller.hpp"

#include "audio/chain_music.hpp"
#include "audio/level_music.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/audio/clip.hpp"
#include "platform/core/game_object.hpp"
#include "platform/prefs/player_prefs.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/ui/widgets.hpp"
#include "progress/keys.hpp"

namespace rl {

Ref<SoundController> SoundController::instance_;

// The bool exists to run this lambda during static initialisation. Emptying instance_ lets the
// next controller that wakes take the first-instance path in Awake.
static const bool resetInstance = [] {
    World::addStaticReset([] { SoundController::instance_.reset(); });
    return true;
}();

bool SoundController::IsSoundOn() {
    return PlayerPrefs::GetInt(keys::IsSoundOn, 0) == 0;
}
bool SoundController::IsMusicOn() {
    return PlayerPrefs::GetInt(keys::IsMusicOn, 0) == 0;
}

void SoundController::Awake() {
    // The other chain's controller, kept alive across its scenes, leaves once this chain starts.
    chain_music::dismissOthers("money");
    // instance_ is empty on the first wake and again after leave(), so returning to this chain
    // installs a fresh controller.
    if (!instance_) {
        // Survival works on roots: keep the whole tree the controller sits in.
        world().DontDestroyOnLoad(transform().root()->gameObject());
        instance_ = this;
        // The captureless lambda converts to the plain function pointer chain_music stores; the
        // cast holds because `*this` is registered with it.
        chain_music::registerKept("money", *this,
                                  [](Component& c) { static_cast<SoundController&>(c).leave(); });
    } else if (instance_.get() != this) {
        // A later copy removes its own object, not its root's tree. The kept controller stays
        // registered, as dismissOthers ignores a call with the same chain name.
        world().Destroy(&gameObject());
    }
}

void SoundController::leave() {
    if (AudioSource* s = audioLoop.get()) s->Stop();
    if (AudioSource* s = audioPlayOneShoot.get()) s->Stop();
    // Guarded so that a controller which is not the kept one cannot clear the reference to the one
    // that is.
    if (instance_.get() == this) instance_.reset();
    // Awake kept the whole tree from the root, so the whole tree goes.
    world().Destroy(&transform().root()->gameObject());
}

// Asks no switch itself: each caller must check the sound or music switch first. Without a source
// the cue is dropped.
void SoundController::oneShot(const Ref<AudioClip>& clip) {
    if (AudioSource* s = audioPlayOneShoot.get()) s->PlayOneShot(clip.get(), 1.0f);
}

// Loops always silence what plays first, so a switched-off music leaves silence behind.
void SoundController::loop(const Ref<AudioClip>& clip) {
    StopMusicPlay();
    if (!IsMusicOn()) return;
    if (AudioSource* s = audioLoop.get()) {
        s->setClip(clip.get());
        s->Play();
    }
}

void SoundController::ButtonClickPlay() {
    if (IsSoundOn()) oneShot(btnClickSound);
}
// Differs from loop(): with music off it returns before touching the source, so whatever is
// looping goes on.
void SoundController::MenuMusicPlay() {
    if (!IsMusicOn()) return;
    if (AudioSource* s = audioLoop.get()) {
        s->setClip(menuMusic.get());
        s->Play();
    }
}
void SoundController::StopMusicPlay() {
    if (AudioSource* s = audioLoop.get()) s->Stop();
}
// The riding loop is the level's own piece when the level names one (LevelMusic).
void SoundController::InGamePlay() {
    // ridingPiece returns a plain pointer, wrapped again because loop() takes a Ref. The piece is
    // looked up on each call, so a new level's choice takes effect at the next InGamePlay.
    loop(Ref<AudioClip>(LevelMusic::ridingPiece(world(), ingameMusic.get())));
}
// The horn and the water are loops, so they follow the music switch and take the place of the
// riding music.
void SoundController::PoliceBikeHornOn() {
    loop(policeBikeHorn);
}
void SoundController::WaterSoundOn() {
    loop(waterSound);
}
// Stops the shared loop whatever it holds, not just the water. Riding music comes back only with
// another call that starts it.
void SoundController::waterSoundStop() {
    StopMusicPlay();
}
void SoundController::CarHornSoundStop() {
    StopMusicPlay();
}
// Among the cues, just the button click and buffalloDeadSound ask the sound switch; this one and
// the others ask the music switch.
void SoundController::CheckPointSound() {
    if (IsMusicOn()) oneShot(checkPointSound);
}
void SoundController::CoinsPickSound() {
    if (IsMusicOn()) oneShot(coinsPick);
}
void SoundController::DeathSoundOn() {
    if (IsMusicOn()) oneShot(deathSound);
}
void SoundController::BlastSoundOn() {
    if (IsMusicOn()) oneShot(blastSound);
}
void SoundController::buffalloDeadSound() {
    if (IsSoundOn()) oneShot(buffaloSound);
}
void SoundController::GameOverSound() {
    if (IsMusicOn()) oneShot(gameOverMusic);
}
void SoundController::GameComplete() {
    if (IsMusicOn()) oneShot(gameComplete);
}
void SoundController::fireWorkSoundOn() {
    if (IsMusicOn()) oneShot(fireWorkSound);
}
void SoundController::TimerSoundOn() {
    if (IsMusicOn()) oneShot(timerSound);
}
void SoundController::CashCountSound() {
    if (IsMusicOn()) oneShot(cashCountSound);
}
// Stores the number as given under any key. For the two switches 0 means on: storing 1 under
// keys::IsMusicOn makes IsMusicOn() return false. A loop already playing is not touched.
void SoundController::SetPlayerPrefValue(const std::string& instrument, int isEnable) {
    PlayerPrefs::SetInt(instrument, isEnable);
}

// The strings are registered names, separate from the C++ identifiers, so renaming a member should
// leave its string alone.
static const Registrar<SoundController> reg("SoundController", [](TypeBuilder<SoundController>& t) {
    t.field("menuMusic", &SoundController::menuMusic);
    t.field("btnClickSound", &SoundController::btnClickSound);
    t.field("ingameMusic", &SoundController::ingameMusic);
    t.field("gameOverMusic", &SoundController::gameOverMusic);
    t.field("gameComplete", &SoundController::gameComplete);
    t.field("cashCountSound", &SoundController::cashCountSound);
    t.field("checkPointSound", &SoundController::checkPointSound);
    t.field("fireWorkSound", &SoundController::fireWorkSound);
    t.field("coinsPick", &SoundController::coinsPick);
    t.field("blastSound", &SoundController::blastSound);
    t.field("deathSound", &SoundController::deathSound);
    t.field("policeBikeHorn", &SoundController::policeBikeHorn);
    t.field("buffaloSound", &SoundController::buffaloSound);
    t.field("waterSound", &SoundController::waterSound);
    t.field("timerSound", &SoundController::timerSound);
    t.field("audioLoop", &SoundController::audioLoop);
    t.field("audioPlayOneShoot", &SoundController::audioPlayOneShoot);
    t.field("musicBtn", &SoundController::musicBtn);
    t.field("sprite", &SoundController::sprite);
    t.staticField("instance_", &SoundController::instance_);
    t.method("ButtonClickPlay", &SoundController::ButtonClickPlay);
    t.method("MenuMusicPlay", &SoundController::MenuMusicPlay);
    t.method("StopMusicPlay", &SoundController::StopMusicPlay);
    t.method("InGamePlay", &SoundController::InGamePlay);
    t.method("PoliceBikeHornOn", &SoundController::PoliceBikeHornOn);
    t.method("WaterSoundOn", &SoundController::WaterSoundOn);
    t.method("waterSoundStop", &SoundController::waterSoundStop);
    t.method("CarHornSoundStop", &SoundController::CarHornSoundStop);
    t.method("CheckPointSound", &SoundController::CheckPointSound);
    t.method("CoinsPickSound", &SoundController::CoinsPickSound);
    t.method("DeathSoundOn", &SoundController::DeathSoundOn);
    t.method("BlastSoundOn", &SoundController::BlastSoundOn);
    t.method("buffalloDeadSound", &SoundController::buffalloDeadSound);
    t.method("GameOverSound", &SoundController::GameOverSound);
    t.method("GameComplete", &SoundController::GameComplete);
    t.method("fireWorkSoundOn", &SoundController::fireWorkSoundOn);
    t.method("TimerSoundOn", &SoundController::TimerSoundOn);
    t.method("CashCountSound", &SoundController::CashCountSound);
});

} // namespace rl
