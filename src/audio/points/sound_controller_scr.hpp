#pragma once
// The points chain's sound player: one loop source for the music, one one-shot source for cues,
// each operation gated by the player's sound or music switch. Built like the money chain's
// controller, with its own cues (countdown, explosion) and a resume and a plain stop of the loop.
// The first instance lives for the whole run; copies brought along by later scenes remove
// themselves.
#include <string>

#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace rl {

class AudioClip;
class AudioSource;
class Image;

class SoundControllerScr : public Component {
public:
    // Designer fields.
    Ref<AudioClip> menuMusic, btnClickSound, ingameMusic, gameOverMusic, gameComplete, cashCountSound,
        checkPointSound, explosionSound, counterSound;
    Ref<AudioSource> audioLoop;
    Ref<AudioSource> audioPlayOneShoot;
    Ref<GameObject> musicBtn; // kept for scenes that set it; nothing reads it
    Ref<Image> sprite;        // likewise

    // The surviving instance, empty until the first one wakes.
    static Ref<SoundControllerScr> instance_;

    // The player's switches, read afresh each time: 0 or absent is on.
    static bool IsSoundOn();
    static bool IsMusicOn();

    void Awake() override;
    // Leaves the run: its music stops and the kept instance goes with its tree. The other chain's
    // controller calls it when that chain starts, so one chain's music never plays under the other's.
    void leave();

    void MenuMusicPlay();
    void InGamePlay();
    void StopMusicPlay();
    void InGamePlaySound_Off();
    void StartMusicPlay();
    void ButtonClickPlay();
    void CounterSoundPlay();
    void ExplosionPlay();
    void CashCountSound();
    void CheckPointSound();
    void GameOverSound();
    void GameComplete();
    void SetPlayerPrefValue(const std::string& instrument, int isEnable);
    // The same for a button or an automation call, which carry one text: "instrument=isEnable"
    // ("IsMusicOn=1"). A text without a whole number after its last "=" is logged and stores nothing.
    void SetPlayerPrefValueBinding(const std::string& instrumentAndValue);

private:
    void oneShot(const Ref<AudioClip>& clip);
};

} // namespace rl
