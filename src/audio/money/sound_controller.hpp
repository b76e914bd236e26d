#pragma once
// The money chain's sound player: one loop source for music and looping effects, one one-shot
// source for overlapping cues, each operation gated by the player's sound or music switch. The
// first instance lives for the whole run; copies brought along by later scenes remove themselves.
#include <string>

#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace rl {

class AudioClip;
class AudioSource;
class Image;

class SoundController : public Component {
public:
    // Designer fields.
    Ref<AudioClip> menuMusic, btnClickSound, ingameMusic, gameOverMusic, gameComplete, cashCountSound,
        checkPointSound, fireWorkSound, coinsPick, blastSound, deathSound, policeBikeHorn, buffaloSound,
        waterSound, timerSound;
    Ref<AudioSource> audioLoop;
    Ref<AudioSource> audioPlayOneShoot;
    Ref<GameObject> musicBtn; // kept for scenes that set it; nothing reads it
    Ref<Image> sprite;        // likewise

    // The surviving instance, empty until the first one wakes.
    static Ref<SoundController> instance_;

    // The player's switches, read afresh each time: 0 or absent is on.
    static bool IsSoundOn();
    static bool IsMusicOn();

    void Awake() override;
    // Leaves the run: its music stops and the kept instance goes with its tree. The other chain's
    // controller calls it when that chain starts, so one chain's music never plays under the other's.
    void leave();

    void ButtonClickPlay();
    void MenuMusicPlay();
    void StopMusicPlay();
    void InGamePlay();
    void PoliceBikeHornOn();
    void WaterSoundOn();
    void waterSoundStop();
    void CarHornSoundStop();
    void CheckPointSound();
    void CoinsPickSound();
    void DeathSoundOn();
    void BlastSoundOn();
    void buffalloDeadSound();
    void GameOverSound();
    void GameComplete();
    void fireWorkSoundOn();
    void TimerSoundOn();
    void CashCountSound();
    void SetPlayerPrefValue(const std::string& instrument, int isEnable);

private:
    void oneShot(const Ref<AudioClip>& clip);
    void loop(const Ref<AudioClip>& clip);
};

} // namespace rl
