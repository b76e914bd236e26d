#pragma once
// A sound source. The main voice plays `clip` (play restarts it from the beginning); one-shots
// are extra overlapping voices. Headless, the exact state is kept and every start and stop is
// recorded, so tests can ask what played; with a sound device the audio backend plays it.
//
// Voices run on real time, not game time: a paused game (time scale 0) still hears its music
// and its button clicks to the end. A non-looping voice ends once its clip has run out at the
// source's pitch; the per-world audio system (audio_system.hpp) advances the voices at the start
// of every frame.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/clip.hpp"
#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace rl {

// Which of the player's volumes a source follows: the music (the sound controllers' loop source)
// or the effects (everything else).
enum class AudioGroup : std::uint8_t { Effects, Music };

class AudioSource : public Component {
public:
    AudioSource();
    ~AudioSource() override;

    // Designer fields.
    Ref<AudioClip> clip;
    AudioGroup group = AudioGroup::Effects;
    bool playOnAwake = true;
    bool loop = false;
    bool mute = false;
    float volume = 1; // clamped to 0..1
    float pitch = 1;  // kept within -3..3; the output plays it at no less than a crawl (> 0)
    // 0: heard centred, wherever the source is (music, the rider's own bike); 1 (from 0.5 on):
    // heard from where its object is, fainter with distance: full up to minDistance metres, then
    // minDistance / distance, no fainter than at maxDistance.
    float spatialBlend = 0;
    float minDistance = 1;
    float maxDistance = 500;
    [[nodiscard]] bool placed() const { return spatialBlend >= 0.5f; }

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    void PlayOneShot(AudioClip* c, float volumeScale = 1);
    void PlayOneShot(const Ref<AudioClip>& c, float volumeScale = 1) { PlayOneShot(c.get(), volumeScale); }
    void setClip(AudioClip* c); // stops the main voice; does not start the new clip
    void setClip(const Ref<AudioClip>& c) { setClip(c.get()); }
    void setVolume(float v);
    void setPitch(float p);
    void setLoop(bool on);
    [[nodiscard]] bool isPlaying() const;
    [[nodiscard]] bool isPaused() const { return paused_; }
    [[nodiscard]] float time() const; // seconds into the main voice
    // True when any voice of this source (main or one-shot) is sounding, paused ones excepted.
    [[nodiscard]] bool isSounding() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // What the backend and tests see.
    struct Voice {
        Ref<AudioClip> clip;
        double startedAt = 0; // realtime seconds
        float volumeScale = 1;
        bool oneShot = false;
        bool playing = false; // started and not yet ended or stopped (paused voices too)
        std::uint64_t id = 0; // distinct for every start, so a restart is a new voice
        double position = 0;  // seconds into the clip
        bool paused = false;
    };
    [[nodiscard]] const Voice& mainVoice() const { return main_; }
    [[nodiscard]] const std::vector<Voice>& oneShots() const { return oneShots_; }
    void advanceVoices(double now); // ends voices whose clip has run out (not looping)
    // What the output hears of a voice: volume (times the one-shot's scale, times the group's
    // volume), 0 when muted.
    [[nodiscard]] float gainOf(const Voice& v) const;

private:
    void stopAll();
    void startMain();
    void endMain(bool ranOut);
    [[nodiscard]] bool canPlay() const;
    [[nodiscard]] double now() const;
    void trackSelf();
    Voice main_;
    std::vector<Voice> oneShots_;
    bool paused_ = false;
    double clock_ = -1; // realtime the voices were last advanced to
    bool tracked_ = false;
};

class AudioListener : public Component {
public:
    static float volume;        // master volume, 0..1
    static float musicVolume;   // the music group's volume, 0..1
    static float effectsVolume; // the effects group's volume, 0..1
};

// The record of starts and stops, for "expect played" and friends.
struct AudioEvent {
    std::uint64_t seq = 0;
    std::string source; // object name
    std::string clip;   // clip name
    bool oneShot = false;
    bool started = true; // false: stopped
    bool ranOut = false; // a stop because the clip ended by itself
    std::uint64_t frame = 0;
};
namespace audiolog {
std::uint64_t nextSeq();
std::vector<AudioEvent> since(std::uint64_t seq);
void record(AudioEvent e);
void clear();
} // namespace audiolog

} // namespace rl
