#pragma once
// The per-world keeper of audio sources (world.service<audio::AudioSystem>()), a frame system:
// at the start of every frame it advances every source's voices on real time, so clips run out
// the same way headless and in a window; after update it mirrors the sources onto the sound
// output, if one was enabled. Headless there is no output and nothing else happens.
#include <memory>
#include <vector>

#include "platform/audio/audio_source.hpp"
#include "platform/core/world.hpp"

namespace rl {

class AudioDevice;

namespace audio {

class AudioSystem : public IFrameSystem {
public:
    explicit AudioSystem(World& world);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    void track(AudioSource& source);
    [[nodiscard]] std::vector<AudioSource*> sources() const; // live ones
    // A number for a voice that starts, distinct within this world, so that the output tells a
    // restarted clip from one that goes on.
    [[nodiscard]] std::uint64_t newVoiceId() { return ++lastVoiceId_; }

    void frameStart(World&) override;  // voices advance; finished ones end
    void afterUpdate(World&) override; // the output follows the sources

    // The output the sources are heard on; null headless.
    void attachDevice(std::unique_ptr<AudioDevice> device);
    [[nodiscard]] AudioDevice* device() const;
    [[nodiscard]] std::size_t outputVoiceCount() const; // voices the output plays for the sources
    // The output given back (to hand it to another world): its voices stop; null without one.
    std::unique_ptr<AudioDevice> detachDevice();
    // Output voices actually sounding now: paused ones and finished ones do not count.
    [[nodiscard]] std::size_t soundingVoiceCount() const;

    // The output held still: every voice on it pauses at once where it is, looping ones too, and
    // voices started while held start paused; released, they go on from there. The sources keep
    // their own state (a window hidden behind the replay theatre, the theatre's pause).
    void setPaused(bool paused);
    [[nodiscard]] bool paused() const;
    // For a watcher who changes how fast time runs (the replay theatre): the effects group plays
    // at its own pitch times `factor`, or not at all when muted; the music keeps its pitch. Takes
    // effect at the next frame.
    void setEffectsPitch(float factor);
    void setEffectsMuted(bool muted);
    // The voices the sources have now are never heard on the output, except looping main voices
    // (an engine, the music), which are lasting state rather than events: after frames simulated
    // without being watched, their one-shots would all sound at once, late.
    void skipVoicesStartedSoFar();

private:
    struct Backend;
    std::vector<Ref<AudioSource>> sources_;
    std::unique_ptr<Backend> backend_;
    std::uint64_t lastVoiceId_ = 0;
};

// Called by the window runner once the world exists: the sources of `world` are heard from now
// on. Opens the machine's sound device; without one the game goes on silent, with one log line.
// Headless runs never call it, so they never open a device. True when a device plays.
bool enableDevice(World& world);
// The machine's sound output for a world yet to come (the replay theatre's worlds): null, with
// the same log lines, when there is none.
std::unique_ptr<AudioDevice> openOutput();
// The same with an output of the caller's choosing (tests: the null or wave-file output).
bool enableDevice(World& world, std::unique_ptr<AudioDevice> device);

} // namespace audio
} // namespace rl
