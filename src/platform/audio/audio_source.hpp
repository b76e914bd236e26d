#pragma once
// A sound source. The main voice plays `clip` (play restarts it from the beginning); one-shots
// are extra overlapping voices. Headless, the exact state is kept and every start and stop is
// recorded, so tests can ask what played; with a sound device the audio backend plays it.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace rl {

class AudioClip;

class AudioSource : public Component {
public:
    AudioSource();
    ~AudioSource() override;

    // Designer fields.
    Ref<AudioClip> clip;
    bool playOnAwake = true;
    bool loop = false;
    bool mute = false;
    float volume = 1;  // clamped to 0..1
    float pitch = 1;

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    void PlayOneShot(AudioClip* c, float volumeScale = 1);
    void setClip(AudioClip* c);  // stops the main voice; does not start the new clip
    void setVolume(float v);
    void setLoop(bool on);
    [[nodiscard]] bool isPlaying() const;
    [[nodiscard]] float time() const;  // seconds into the main voice

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // What the backend and tests see.
    struct Voice {
        Ref<AudioClip> clip;
        double startedAt = 0;  // realtime seconds
        float volumeScale = 1;
        bool oneShot = false;
        bool playing = false;
        std::uint64_t id = 0;
    };
    [[nodiscard]] const Voice& mainVoice() const { return main_; }
    [[nodiscard]] const std::vector<Voice>& oneShots() const { return oneShots_; }
    void advanceVoices(double now);  // ends voices whose clip has run out (not looping)

private:
    void stopAll();
    Voice main_;
    std::vector<Voice> oneShots_;
    bool paused_ = false;
};

class AudioListener : public Component {
public:
    static float volume;  // master volume, 0..1
};

// The record of starts and stops, for "expect played" and friends.
struct AudioEvent {
    std::uint64_t seq = 0;
    std::string source;  // object name
    std::string clip;    // clip name
    bool oneShot = false;
    bool started = true;  // false: stopped
};
namespace audiolog {
std::uint64_t nextSeq();
std::vector<AudioEvent> since(std::uint64_t seq);
void record(AudioEvent e);
void clear();
} // namespace audiolog

} // namespace rl
