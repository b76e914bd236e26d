/*
 * Plays the points chain's music through audioLoop and its cues through audioPlayOneShoot. The
 * first controller to wake becomes instance_, survives scene changes and registers leave() with
 * chain_music, which calls it when a controller of another chain wakes. Play calls read the stored
 * switches afresh, except StartMusicPlay, which restarts whatever clip the loop holds. The clip
 * set on audioLoop is therefore state shared between the music methods, and their order matters.
 */
#include "audio/points/sound_controller_scr.hpp"

#include <charconv>

#include "audio/chain_music.hpp"
#include "audio/level_music.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/audio/clip.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/prefs/player_prefs.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/ui/widgets.hpp"
#include "progress/keys.hpp"

namespace rl {

Ref<SoundControllerScr> SoundControllerScr::instance_;

// Registered during static initialisation, so a World static reset also forgets the kept
// controller; the next one to wake then installs itself.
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
    // The other chain's controller, kept alive across its scenes, leaves once this chain starts.
    chain_music::dismissOthers("points");
    // Dismissal has already run by now, so the other chain's controller has left before this one
    // takes the registration slot.
    if (!instance_) {
        // Survival works on roots: keep the whole tree the controller sits in.
        world().DontDestroyOnLoad(transform().root()->gameObject());
        instance_ = this;
        chain_music::registerKept("points", *this,
                                  [](Component& c) { static_cast<SoundControllerScr&>(c).leave(); });
    } else if (instance_.get() != this) {
        // A copy brought by a later scene removes just its own object; instance_ and the
        // registration still point to the first controller.
        world().Destroy(&gameObject());
    }
}

// Stops both sources before the tree is destroyed. Clearing instance_ lets this chain install a
// new controller when the player comes back to it.
void SoundControllerScr::leave() {
    if (AudioSource* s = audioLoop.get()) s->Stop();
    if (AudioSource* s = audioPlayOneShoot.get()) s->Stop();
    if (instance_.get() == this) instance_.reset();
    world().Destroy(&transform().root()->gameObject());
}

// Performs no switch check, so callers must do it. The clip plays at full volume, and a missing
// source makes the call do nothing.
void SoundControllerScr::oneShot(const Ref<AudioClip>& clip) {
    if (AudioSource* s = audioPlayOneShoot.get()) s->PlayOneShot(clip.get(), 1.0f);
}

// With music off the loop is left untouched rather than silenced, unlike InGamePlay.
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
        // With no active level, or one that names no piece, this falls back to ingameMusic.
        s->setClip(LevelMusic::ridingPiece(world(), ingameMusic.get()));
        s->Play();
    }
}

// Asks no switch, so the loop can still be silenced once music has been switched off.
void SoundControllerScr::StopMusicPlay() {
    if (AudioSource* s = audioLoop.get()) s->Stop();
}

// With the music switched off this leaves the loop as it is, whatever it plays.
void SoundControllerScr::InGamePlaySound_Off() {
    if (!IsMusicOn()) return;
    if (AudioSource* s = audioLoop.get()) {
        // The clip set here is what a following StartMusicPlay plays: the controller's own
        // ingameMusic, even if a level's piece was looping before.
        s->setClip(ingameMusic.get());
        s->Stop();
    }
}

// Resumes the clip last given to the loop, from its start; it asks no switch.
void SoundControllerScr::StartMusicPlay() {
    if (AudioSource* s = audioLoop.get()) s->Play();
}

// The click, the counter and the explosion follow the sound switch.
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
// Writes the number unchecked under the given key. IsSoundOn() and IsMusicOn() treat 0 as on, so a
// 1 switches off; audio already playing goes on.
void SoundControllerScr::SetPlayerPrefValue(const std::string& instrument, int isEnable) {
    PlayerPrefs::SetInt(instrument, isEnable);
}

// Splits one text into key and number, then stores through SetPlayerPrefValue. For "IsMusicOn=1"
// the "=" is at index 9, the key is the 9 characters before it and the value is 1.
void SoundControllerScr::SetPlayerPrefValueBinding(const std::string& instrumentAndValue) {
    // Searching from the end lets a key contain "=": "a=b=2" stores 2 under "a=b".
    const std::size_t eq = instrumentAndValue.rfind('=');
    int value = 0;
    // Rejects a text without "=" and one with an empty key, such as "=1". The npos test must come
    // before the pointer arithmetic below.
    if (eq != std::string::npos && eq > 0) {
        const char* first = instrumentAndValue.data() + eq + 1;
        const char* last = instrumentAndValue.data() + instrumentAndValue.size();
        const auto [end, ec] = std::from_chars(first, last, value);
        // `end == last` refuses trailing characters, as in "1x", and `ec` refuses an empty number
        // or one too large for int. from_chars skips no spaces and takes no plus sign, so "= 1"
        // and "=+1" fail too.
        if (ec == std::errc() && end == last && first != last) {
            SetPlayerPrefValue(instrumentAndValue.substr(0, eq), value);
            return;
        }
    }
    log::error("SetPlayerPrefValue: \"" + instrumentAndValue + "\" is not KEY=NUMBER; nothing stored");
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
    // The registered name leads to the one-text form, not to the two-argument method of the same
    // name.
    t.method("SetPlayerPrefValue", &SoundControllerScr::SetPlayerPrefValueBinding);
});

} // namespace rl
