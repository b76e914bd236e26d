#pragma once
// The sound output: one OpenAL device and context, and the voices playing on it. Engine code
// (the audio source and listener components) drives voices by id; nothing here knows about
// objects or scenes, and no OpenAL type leaks out of the .cpp.
//
// A voice is one playing instance of a clip. Ids are never reused, so a stale id is harmless:
// every call on a finished or unknown voice does nothing (or answers "not playing").
#include "platform/audio/sound_data.hpp"
#include "platform/core/math.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace rl {

using VoiceId = std::uint32_t;
inline constexpr VoiceId kNoVoice = 0;

namespace audio {
// OpenAL needs a pitch above zero and a gain in [0,1] here; callers may pass anything.
[[nodiscard]] float clampGain(float gain);   // [0,1]; NaN → 0
[[nodiscard]] float clampPitch(float pitch); // [kMinPitch, kMaxPitch]; NaN → 1
inline constexpr float kMinPitch = 0.01f;
inline constexpr float kMaxPitch = 100.0f;
} // namespace audio

class AudioDevice {
public:
    enum class Output : std::uint8_t {
        System,   // the machine's sound device
        Null,     // mixes and keeps time, plays nothing (no sound card)
        WaveFile, // mixes in real time into a .wav file (tests)
    };

    // The default sound device, or the null output when there is none (one warning line in the
    // log: a game without audio is still a game). Returns nullptr only if OpenAL cannot even mix.
    [[nodiscard]] static std::unique_ptr<AudioDevice> openDefault();
    // The default sound device alone: nullptr (after the same warning line) when there is none.
    // For callers that go silent without one rather than mix into the null output: OpenAL makes
    // its voices for every context (about 8 MB, all of it written), and it takes a few ms.
    [[nodiscard]] static std::unique_ptr<AudioDevice> openSystem();
    // Mixes without playing; time advances in update().
    [[nodiscard]] static std::unique_ptr<AudioDevice> openNull();
    // Writes everything heard, 16-bit 44.1 kHz, into `path`, which is complete once the device is
    // destroyed: mono, or stereo with `channels` 2 (to hear where sounds are placed). One
    // wave-file device at a time per process, and the channels of the first one hold for the
    // whole process; nullptr on failure.
    [[nodiscard]] static std::unique_ptr<AudioDevice> openWaveFile(const std::filesystem::path& path,
                                                                   int channels = 1);

    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    [[nodiscard]] Output output() const;
    [[nodiscard]] std::string name() const;

    // Starts the clip from its beginning on a new voice. Returns kNoVoice for an empty clip or
    // when the output has no voice left. The clip's samples are uploaded once and cached (a
    // deferred clip is decoded for that upload, and only OpenAL's copy stays).
    VoiceId play(const SoundData& clip, float gain, float pitch, bool loop);
    void stop(VoiceId voice);
    void stopAll();
    void setGain(VoiceId voice, float gain);
    void setPitch(VoiceId voice, float pitch);
    // Turning looping off while playing lets the current pass finish.
    void setLoop(VoiceId voice, bool loop);
    // A paused voice holds its place and is not reclaimed; it answers "not playing".
    void setPaused(VoiceId voice, bool paused);
    [[nodiscard]] bool isPlaying(VoiceId voice) const;
    // Overall volume of everything this device plays (the listener's volume).
    void setMasterGain(float gain);

    // Where sounds are heard from, in the game's axes (left-handed: +x right, +y up, +z forward).
    // A voice starts centred on the listener, as plain playback; placed, it is heard from its
    // position, fainter with distance (full up to `minDistance`, then falling as minDistance /
    // distance, no fainter than at `maxDistance`). Only mono clips can be placed.
    void setListener(const Vec3& position, const Vec3& forward, const Vec3& up);
    void place(VoiceId voice, const Vec3& position, float minDistance, float maxDistance);
    void centre(VoiceId voice);

    // Once per frame: reclaims finished voices (and, for the null output, advances its clock).
    void update();
    [[nodiscard]] std::size_t voiceCount() const; // voices not yet reclaimed
    // Drops the uploaded copy of a clip, stopping the voices that play it. Call before a clip
    // that was played goes away for good, to free its memory early.
    void release(const SoundData& clip);

    struct Impl;

private:
    explicit AudioDevice(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace rl
