/*
 * Plays sounds through OpenAL on the system's device, into a wave file, or on a silent device that
 * mixes by the wall clock. play() gives a sound a source and returns a voice id; short sounds
 * share one uploaded buffer per clip, while streamed ones decode into buffers of their own.
 * update() has to be called regularly: it refills the streams, moves the silent clock on and takes
 * back the sources of voices that have ended. Which backend OpenAL uses is settled once per
 * process, so the open functions consult a shared, locked record before they touch the library.
 */
#include "platform/audio/audio_device.hpp"

#include "platform/core/log.hpp"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace rl {

// NaN needs its own test, because std::clamp compares and would hand it straight back. It becomes
// silence here, and normal speed in clampPitch.
float audio::clampGain(float gain) {
    if (std::isnan(gain)) return 0.0f;
    return std::clamp(gain, 0.0f, 1.0f);
}

float audio::clampPitch(float pitch) {
    if (std::isnan(pitch)) return 1.0f;
    return std::clamp(pitch, kMinPitch, kMaxPitch);
}

namespace {

// OpenAL Soft reads its configuration (and so picks its output backend) once per process, at
// the first call. The wave-file writer can only be had if it is chosen then; after that every
// device of the process comes from the same backend.
enum class Binding : std::uint8_t { None, System, Wave };

// `binding` leaves None once, at the first open, and is not set back when a device closes, because
// OpenAL keeps its configuration until the process ends. The mutex guards the other fields.
struct LibraryState {
    std::mutex mutex;
    Binding binding = Binding::None;
    bool waveOpen = false;
    std::filesystem::path waveStaging; // where the wave backend writes, fixed for the process
    int waveChannels = 0;              // the wave backend's channels, fixed for the process
};
// A local static is built on first use, so it is ready even for a caller that runs during static
// initialisation.
LibraryState& library() {
    static LibraryState s;
    return s;
}

// Every device has its own context; calls go to whichever is current. Audio runs on the main
// thread only.
ALCcontext* gCurrent = nullptr;

// Sets an environment variable for the duration of a scope (OpenAL's first call), then puts
// the old value back so child processes do not inherit it.
class ScopedEnv {
public:
    // The name is kept as a pointer and must outlive the object. The old value is copied, because
    // setenv may invalidate what getenv returned.
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

constexpr int kNullRate = 22050;
constexpr double kMaxCatchUpSeconds = 0.25; // after a stall the null clock skips, not races

// A streamed sound plays from a few buffers in turn, each refilled from the decoder as OpenAL
// finishes it: about three quarters of a second of sound is queued at any time at 44.1 kHz.
constexpr int kStreamBuffers = 4;
// Four buffers of 8192 frames are 32768 frames, or 0.74 s at 44.1 kHz; at 22.05 kHz the same queue
// lasts twice as long.
constexpr std::size_t kStreamChunkFrames = 8192;

// Destroying a Stream does not free its OpenAL buffers: recycle() and ~Impl delete them, once the
// source has let go of them and with the right context current.
struct Stream {
    std::unique_ptr<SoundStream> decoder;
    ALuint buffers[kStreamBuffers] = {};
    ALenum format = 0;
    int rate = 0;
    bool loop = false;
    bool drained = false; // the decoder has nothing more to give
    std::vector<float> scratch;
};

// A whole clip's `buffer` belongs to Impl::buffers and may be in use by several voices at once, so
// ending a voice leaves it alone. A stream's buffers serve that one voice.
struct Voice {
    ALuint source = 0;
    ALuint buffer = 0;      // whole clips; 0 for a stream
    std::uint64_t clip = 0; // the sound's id
    std::shared_ptr<Stream> stream;
};

} // namespace

// Owns the device, the context and what was made in it. Between calls, a source made by
// takeSource() is either in a voice or in freeSources, and the destructor relies on that to delete
// them all.
struct AudioDevice::Impl {
    Output output = Output::Null;
    std::string name;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::filesystem::path wavePath; // WaveFile only

    // Null output: mixing advances with real time, one update() at a time.
    std::chrono::steady_clock::time_point clockStart{};
    // Frames accounted for since clockStart, including those skipped after a stall.
    std::int64_t renderedFrames = 0;
    std::vector<ALshort> scratch;

    std::unordered_map<VoiceId, Voice> voices;
    std::vector<ALuint> freeSources;
    std::unordered_map<std::uint64_t, ALuint> buffers; // by clip id
    std::unordered_set<std::uint64_t> undecodable;     // deferred clips whose file let us down
    // Ids count upwards instead of being reused, so an id kept after its voice has ended finds
    // nothing rather than somebody else's sound.
    VoiceId nextVoice = 1;
    bool warnedNoVoices = false;
    bool warnedLost = false;

    // OpenAL calls act on the current context, so a method calls this before it touches a source,
    // a buffer or the listener. gCurrent saves the switch when the context is already in place.
    void makeCurrent() const {
        if (gCurrent != context) {
            alcMakeContextCurrent(context);
            gCurrent = context;
        }
    }

    // Null means the voice has ended or never existed; the setters then do nothing. The pointer
    // holds until that voice is erased.
    const Voice* find(VoiceId id) const {
        const auto it = voices.find(id);
        return it == voices.end() ? nullptr : &it->second;
    }

    // The order is required: OpenAL refuses to change the buffer of a playing source, and to
    // delete a buffer that is still attached or queued. The call invalidates `it`, so a loop must
    // take the next iterator beforehand.
    void recycle(std::unordered_map<VoiceId, Voice>::iterator it) {
        alSourceStop(it->second.source);
        alSourcei(it->second.source, AL_BUFFER, 0); // also empties a stream's queue
        if (const auto& st = it->second.stream) alDeleteBuffers(kStreamBuffers, st->buffers);
        freeSources.push_back(it->second.source);
        voices.erase(it);
    }

    // Decodes the next chunk into `buffer`; false once the sound has nothing left.
    static bool fill(Stream& st, ALuint buffer) {
        if (st.drained) return false;
        const auto channels = static_cast<std::size_t>(st.decoder->channels());
        st.scratch.resize(kStreamChunkFrames * channels);
        const std::size_t frames = st.decoder->read(st.scratch, st.loop);
        if (frames == 0) {
            // Stays set for the rest of the voice's life, so later calls return at once without
            // asking the decoder.
            st.drained = true;
            return false;
        }
        // The last chunk may be short, so the size comes from the frames read: a full stereo chunk
        // is 8192 * 2 * 4 = 65536 bytes. OpenAL copies the data, which leaves scratch free for the
        // next chunk.
        alBufferData(buffer, st.format, st.scratch.data(),
                     static_cast<ALsizei>(frames * channels * sizeof(float)), st.rate);
        return true;
    }

    // Gives OpenAL the next chunks of a stream as it finishes the old ones; a stream starved by a
    // long stall is started again where it stopped.
    void service(Voice& v) {
        Stream& st = *v.stream;
        ALint processed = 0;
        alGetSourcei(v.source, AL_BUFFERS_PROCESSED, &processed);
        // Refilled buffers join the back of the queue, which keeps the sound in order. Once the
        // decoder is drained they are taken off and not put back, so the queue shrinks to nothing
        // and update() can recycle the voice.
        while (processed-- > 0) {
            ALuint b = 0;
            alSourceUnqueueBuffers(v.source, 1, &b);
            if (fill(st, b)) alSourceQueueBuffers(v.source, 1, &b);
        }
        ALint queued = 0, state = AL_STOPPED;
        alGetSourcei(v.source, AL_BUFFERS_QUEUED, &queued);
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        // Stopped with chunks queued means the source ran out before the refill above. A paused
        // source is not in this state and stays paused, and a finished one has nothing queued.
        if (state == AL_STOPPED && queued > 0) alSourcePlay(v.source);
    }

    // Takes over source `s`: a failure puts it back in freeSources, a success ties it to the new
    // voice. The source is filled but not started, which is left to play().
    std::optional<VoiceId> playStream(const SoundData& clip, ALuint s, bool loop) {
        auto st = std::make_shared<Stream>();
        st->decoder = std::make_unique<SoundStream>(clip);
        if (!st->decoder->ok()) {
            log::warning("audio: cannot stream \"" + clip.name() + "\" from " + clip.file().string());
            freeSources.push_back(s);
            return std::nullopt;
        }
        st->format = clip.channels() == 2 ? AL_FORMAT_STEREO_FLOAT32 : AL_FORMAT_MONO_FLOAT32;
        st->rate = clip.sampleRate();
        st->loop = loop;
        // Clears any older error, so that the check below judges alGenBuffers alone.
        alGetError();
        alGenBuffers(kStreamBuffers, st->buffers);
        if (alGetError() != AL_NO_ERROR) {
            freeSources.push_back(s);
            return std::nullopt;
        }
        alSourcei(s, AL_BUFFER, 0);
        // A looping source does not report its buffers as processed, so service() would have
        // nothing to refill.
        alSourcei(s, AL_LOOPING, AL_FALSE); // the decoder loops, not the source
        // A short sound may leave some buffers unqueued: 10000 frames without looping fit in two,
        // as 8192 and 1808. The spare ones stay listed in the stream and are deleted with the
        // others.
        for (ALuint b : st->buffers)
            if (fill(*st, b)) alSourceQueueBuffers(s, 1, &b);
        // The counter may wrap round to kNoVoice, which callers read as failure, so that value is
        // skipped.
        VoiceId id = nextVoice++;
        if (id == kNoVoice) id = nextVoice++;
        voices.emplace(id, Voice{s, 0, clip.id(), std::move(st)});
        return id;
    }

    // Prefers a source that an ended voice gave back, so the number of sources grows only to the
    // most voices held at once. When OpenAL has no more to give, the warning is logged once per
    // device and the sound is dropped.
    std::optional<ALuint> takeSource() {
        if (!freeSources.empty()) {
            const ALuint s = freeSources.back();
            freeSources.pop_back();
            return s;
        }
        alGetError();
        ALuint s = 0;
        alGenSources(1, &s);
        if (alGetError() != AL_NO_ERROR) {
            if (!warnedNoVoices)
                log::warning("audio: no voice left (" + std::to_string(voices.size()) + " playing)");
            warnedNoVoices = true;
            return std::nullopt;
        }
        return s;
    }

    // Uploads a clip the first time it is played and returns the same buffer from then on, until
    // release(). A failed decode is remembered and not tried again; a failed upload is not
    // remembered, so the next play tries once more.
    std::optional<ALuint> bufferFor(const SoundData& sound) {
        if (const auto it = buffers.find(sound.id()); it != buffers.end()) return it->second;
        // A deferred sound is decoded for its upload only: OpenAL keeps its own copy of the samples.
        std::optional<SoundData> whole;
        if (sound.deferred()) {
            if (undecodable.count(sound.id())) return std::nullopt;
            std::string why;
            whole = sound.decoded(&why);
            if (!whole) {
                log::warning("audio: cannot decode clip \"" + sound.name() + "\": " + why);
                undecodable.insert(sound.id()); // said once; the clip stays silent
                return std::nullopt;
            }
        }
        // May refer into `whole`, which is declared outside the branch so that the samples last
        // until the upload is done.
        const SoundData& clip = whole ? *whole : sound;
        const bool stereo = clip.channels() == 2;
        ALenum format = 0;
        const void* data = nullptr;
        std::size_t bytes = 0;
        if (clip.format() == SampleFormat::Int16) {
            format = stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
            data = clip.int16Samples().data();
            bytes = clip.int16Samples().size_bytes();
        } else {
            format = stereo ? AL_FORMAT_STEREO_FLOAT32 : AL_FORMAT_MONO_FLOAT32;
            data = clip.floatSamples().data();
            bytes = clip.floatSamples().size_bytes();
        }
        alGetError();
        ALuint b = 0;
        alGenBuffers(1, &b);
        alBufferData(b, format, data, static_cast<ALsizei>(bytes), clip.sampleRate());
        // One check covers both calls, since OpenAL holds the first error until it is read. If no
        // buffer was made, b is still 0, and deleting buffer 0 is allowed and does nothing.
        if (const ALenum err = alGetError(); err != AL_NO_ERROR) {
            alDeleteBuffers(1, &b);
            log::warning("audio: cannot upload clip \"" + clip.name() + "\" (OpenAL error " +
                         std::to_string(err) + ")");
            return std::nullopt;
        }
        buffers.emplace(clip.id(), b);
        return b;
    }

    // Rendering is what moves a loopback device's sources along; the samples themselves are thrown
    // away. The target is worked out from the total time since clockStart, so rounding does not
    // build up over many updates. An update 16 ms after the last renders about 353 frames.
    void advanceNullClock() {
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - clockStart).count();
        const auto target = static_cast<std::int64_t>(elapsed * kNullRate);
        const auto maxStep = static_cast<std::int64_t>(kMaxCatchUpSeconds * kNullRate);
        // The limit is 0.25 * 22050 = 5512 frames. After a stall of 2 s the target is 44100 frames
        // ahead, so 38588 are written off and the voices stand still for that part.
        if (target - renderedFrames > maxStep) renderedFrames = target - maxStep;
        // Goes in steps of at most 1024 frames to keep scratch small: 5512 frames take five full
        // steps and one of 392. The output is mono, so a frame is one sample.
        while (renderedFrames < target) {
            const auto n = static_cast<ALCsizei>(std::min<std::int64_t>(target - renderedFrames, 1024));
            scratch.resize(static_cast<std::size_t>(n));
            alcRenderSamplesSOFT(device, scratch.data(), n);
            renderedFrames += n;
        }
    }

    // Also runs for an Impl whose opening failed part way, so the context and the device are each
    // tested first.
    ~Impl() {
        if (context) {
            makeCurrent();
            for (auto& [id, v] : voices) {
                alSourceStop(v.source);
                alSourcei(v.source, AL_BUFFER, 0);
                alDeleteSources(1, &v.source);
                if (v.stream) alDeleteBuffers(kStreamBuffers, v.stream->buffers);
            }
            if (!freeSources.empty())
                alDeleteSources(static_cast<ALsizei>(freeSources.size()), freeSources.data());
            // Comes after the sources are gone, because a buffer still attached to one cannot be
            // deleted.
            for (auto& [clip, b] : buffers)
                alDeleteBuffers(1, &b);
            alcMakeContextCurrent(nullptr);
            // Without this, makeCurrent() could take a later context at the same address for the
            // current one and skip the switch.
            gCurrent = nullptr;
            alcDestroyContext(context);
        }
        if (device) alcCloseDevice(device); // the wave writer completes its header here
        if (output == Output::WaveFile) finishWaveFile();
    }

    // Moves the finished recording to the path the caller asked for. The backend can write only to
    // the staging path it was configured with, so this has to follow alcCloseDevice, when the file
    // is complete.
    void finishWaveFile() {
        LibraryState& lib = library();
        std::lock_guard lock(lib.mutex);
        lib.waveOpen = false;
        std::error_code ec;
        std::filesystem::rename(lib.waveStaging, wavePath, ec);
        if (ec) { // another file system: copy instead
            ec.clear();
            std::filesystem::copy_file(lib.waveStaging, wavePath,
                                       std::filesystem::copy_options::overwrite_existing, ec);
            std::filesystem::remove(lib.waveStaging);
        }
        if (ec) log::error("audio: cannot write " + wavePath.string() + ": " + ec.message());
        std::error_code ignored;
        std::filesystem::remove(lib.waveStaging.parent_path(), ignored); // only if empty
    }
};

namespace {

// No voice feeds an effect slot (the game uses none), so voices are made without sends: OpenAL
// keeps each voice's send state for every input channel, a tenth of a context's memory.
constexpr ALCint kNoSends[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};

// Takes ownership of `impl`. If no context can be made it returns null, and the Impl is destroyed
// and closes its device. A name set beforehand, such as "null", is kept.
std::unique_ptr<AudioDevice::Impl> withContext(std::unique_ptr<AudioDevice::Impl> impl, const ALCint* attrs) {
    impl->context = alcCreateContext(impl->device, attrs);
    if (!impl->context) return nullptr;
    impl->makeCurrent();
    const ALCchar* specifier = alcGetString(impl->device, ALC_DEVICE_SPECIFIER);
    if (impl->name.empty()) impl->name = specifier ? specifier : "";
    return impl;
}

} // namespace

AudioDevice::AudioDevice(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because unique_ptr needs the complete Impl to destroy it.
AudioDevice::~AudioDevice() = default;

// A loopback device needs no sound hardware, yet opening it makes OpenAL read its configuration.
// The process therefore counts as bound to System, and openWaveFile() will refuse from then on.
std::unique_ptr<AudioDevice> AudioDevice::openNull() {
    {
        LibraryState& lib = library();
        std::lock_guard lock(lib.mutex);
        if (lib.binding == Binding::None) lib.binding = Binding::System;
    }
    auto impl = std::make_unique<Impl>();
    impl->output = Output::Null;
    impl->name = "null";
    impl->device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (!impl->device) return nullptr;
    if (!alcIsRenderFormatSupportedSOFT(impl->device, kNullRate, ALC_MONO_SOFT, ALC_SHORT_SOFT))
        return nullptr;
    // Pairs of name and value closed by a 0: the first of the two last zeros is the number of
    // sends, the second ends the list.
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                            ALC_MONO_SOFT,
                            ALC_FORMAT_TYPE_SOFT,
                            ALC_SHORT_SOFT,
                            ALC_FREQUENCY,
                            kNullRate,
                            ALC_MAX_AUXILIARY_SENDS,
                            0,
                            0};
    impl = withContext(std::move(impl), attrs);
    if (!impl) return nullptr;
    // Set once the context is ready, so that the time spent opening is not rendered as a backlog.
    impl->clockStart = std::chrono::steady_clock::now();
    return std::unique_ptr<AudioDevice>(new AudioDevice(std::move(impl)));
}

// The silent device still moves its voices on, so sounds end on time without a sound card. The
// result is null only if that cannot be opened either.
std::unique_ptr<AudioDevice> AudioDevice::openDefault() {
    if (auto device = openSystem()) return device;
    return openNull();
}

// In a process bound to the wave writer, alcOpenDevice would open the writer again and not the
// speakers, so it is not called at all.
std::unique_ptr<AudioDevice> AudioDevice::openSystem() {
    bool waveProcess = false;
    {
        LibraryState& lib = library();
        std::lock_guard lock(lib.mutex);
        if (lib.binding == Binding::None) lib.binding = Binding::System;
        waveProcess = lib.binding == Binding::Wave;
    }
    if (!waveProcess) {
        auto impl = std::make_unique<Impl>();
        impl->output = Output::System;
        impl->device = alcOpenDevice(nullptr);
        if (impl->device) {
            impl = withContext(std::move(impl), kNoSends);
            if (impl) return std::unique_ptr<AudioDevice>(new AudioDevice(std::move(impl)));
        }
    }
    log::warning(waveProcess ? "audio: OpenAL is bound to the wave-file writer in this process; sound is off"
                             : "audio: no sound device could be opened; the game runs without sound");
    return nullptr;
}

// Only one recording can be open at a time, and the first must come before any other device of the
// process. Later ones reuse the backend, and so must ask for the same number of channels.
std::unique_ptr<AudioDevice> AudioDevice::openWaveFile(const std::filesystem::path& path, int channels) {
    LibraryState& lib = library();
    std::unique_lock lock(lib.mutex);
    if (lib.waveOpen) {
        log::error("audio: a wave-file output is already open");
        return nullptr;
    }
    // Anything but 2 counts as mono, so a request for 6 channels records one.
    channels = channels == 2 ? 2 : 1;
    if (lib.binding == Binding::Wave && lib.waveChannels != channels) {
        log::error("audio: the wave-file writer of this process writes " + std::to_string(lib.waveChannels) +
                   " channel(s), not " + std::to_string(channels));
        return nullptr;
    }
    if (lib.binding == Binding::System) {
        log::error(
            "audio: OpenAL already drives the sound device in this process; open the wave-file output first");
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->output = Output::WaveFile;
    impl->wavePath = path;
    if (lib.binding == Binding::None) {
        // The first call into OpenAL: hand it a configuration that selects the wave writer.
        std::error_code ec;
        const auto dir =
            std::filesystem::temp_directory_path(ec) / ("redline-audio-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir, ec);
        const auto conf = dir / "alsoft.conf";
        lib.waveStaging = dir / "output.wav";
        {
            std::ofstream f(conf, std::ios::trunc);
            f << "[general]\ndrivers = wave\nchannels = " << (channels == 2 ? "stereo" : "mono")
              << "\nsample-type = int16\nfrequency = 44100\n"
              << "[wave]\nfile = " << lib.waveStaging.string() << "\n";
            if (!f) {
                log::error("audio: cannot write " + conf.string());
                return nullptr;
            }
        }
        // Set before the device is opened: that call makes OpenAL read its configuration, whether
        // or not a device comes of it.
        lib.binding = Binding::Wave;
        lib.waveChannels = channels;
        {
            ScopedEnv drivers("ALSOFT_DRIVERS", "wave");
            ScopedEnv config("ALSOFT_CONF", conf.string());
            impl->device = alcOpenDevice(nullptr);
        }
        // OpenAL has read the file by now and does not need it again.
        std::filesystem::remove(conf, ec);
    } else {
        std::error_code ec;
        // finishWaveFile() removes the directory once it is empty, and the writer opens the same
        // staging path again.
        std::filesystem::create_directories(lib.waveStaging.parent_path(), ec);
        impl->device = alcOpenDevice(nullptr);
    }
    if (!impl->device) {
        log::error("audio: the wave-file writer did not open");
        return nullptr;
    }
    lib.waveOpen = true;
    // Released before withContext(): if that fails, the Impl is destroyed and finishWaveFile()
    // takes this same mutex.
    lock.unlock();
    impl = withContext(std::move(impl), kNoSends);
    if (!impl) return nullptr; // Impl's destructor closed the device and released the writer
    return std::unique_ptr<AudioDevice>(new AudioDevice(std::move(impl)));
}

AudioDevice::Output AudioDevice::output() const {
    return impl_->output;
}
std::string AudioDevice::name() const {
    return impl_->name;
}

// Returns kNoVoice when the sound is empty, cannot be decoded or uploaded, or finds no free
// source. The buffer is obtained before the source, so a clip that fails there does not use one
// up.
VoiceId AudioDevice::play(const SoundData& clip, float gain, float pitch, bool loop) {
    if (clip.frames() == 0) return kNoVoice;
    impl_->makeCurrent();
    std::optional<ALuint> buffer;
    if (!clip.streamed()) {
        buffer = impl_->bufferFor(clip);
        if (!buffer) return kNoVoice;
    }
    const auto source = impl_->takeSource();
    if (!source) return kNoVoice;
    const ALuint s = *source;
    // A reused source keeps the settings of its last voice, so gain, pitch, position and looping
    // are set anew each time.
    alSourcef(s, AL_GAIN, audio::clampGain(gain));
    alSourcef(s, AL_PITCH, audio::clampPitch(pitch));
    // Plain (non-positional) playback: the listener's place does not colour the sound.
    alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(s, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(s, AL_ROLLOFF_FACTOR, 0.0f);
    VoiceId id = kNoVoice;
    if (clip.streamed()) {
        const auto streamed = impl_->playStream(clip, s, loop);
        if (!streamed) return kNoVoice;
        id = *streamed;
    } else {
        alSourcei(s, AL_BUFFER, static_cast<ALint>(*buffer));
        alSourcei(s, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        id = impl_->nextVoice++;
        if (id == kNoVoice) id = impl_->nextVoice++;
        impl_->voices.emplace(id, Voice{s, *buffer, clip.id(), nullptr});
    }
    alSourcePlay(s);
    return id;
}

namespace {
// OpenAL's axes are right-handed (-z ahead of a listener looking along its default): the game's
// forward is OpenAL's -z, so that +x stays on the right.
void alVector(ALuint source, ALenum what, const Vec3& v) {
    alSource3f(source, what, v.x, v.y, -v.z);
}
} // namespace

// The same z flip as in alVector, so listener and sources share one space: a listener at z 2 and a
// source at z 5 become -2 and -5, still 3 apart.
void AudioDevice::setListener(const Vec3& position, const Vec3& forward, const Vec3& up) {
    impl_->makeCurrent();
    alListener3f(AL_POSITION, position.x, position.y, -position.z);
    const ALfloat orientation[6] = {forward.x, forward.y, -forward.z, up.x, up.y, -up.z};
    alListenerfv(AL_ORIENTATION, orientation);
}

// Turns a voice from plain into positional playback; centre() undoes it. OpenAL places mono sounds
// only and plays stereo ones unplaced.
void AudioDevice::place(VoiceId voice, const Vec3& position, float minDistance, float maxDistance) {
    if (const Voice* v = impl_->find(voice)) {
        impl_->makeCurrent();
        // Keeps the reference distance above zero, and the maximum is raised to at least this
        // value. Under OpenAL's default distance model, a minimum of 2 gives a gain of 2 / (2 + 8)
        // = 0.2 at distance 10.
        const float nearest = std::max(minDistance, 0.01f);
        alSourcei(v->source, AL_SOURCE_RELATIVE, AL_FALSE);
        alVector(v->source, AL_POSITION, position);
        alSourcef(v->source, AL_REFERENCE_DISTANCE, nearest);
        alSourcef(v->source, AL_MAX_DISTANCE, std::max(maxDistance, nearest));
        alSourcef(v->source, AL_ROLLOFF_FACTOR, 1.0f);
    }
}

void AudioDevice::centre(VoiceId voice) {
    if (const Voice* v = impl_->find(voice)) {
        impl_->makeCurrent();
        alSourcei(v->source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(v->source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSourcef(v->source, AL_ROLLOFF_FACTOR, 0.0f);
    }
}

void AudioDevice::stop(VoiceId voice) {
    const auto it = impl_->voices.find(voice);
    if (it == impl_->voices.end()) return;
    impl_->makeCurrent();
    impl_->recycle(it);
}

void AudioDevice::stopAll() {
    impl_->makeCurrent();
    while (!impl_->voices.empty())
        impl_->recycle(impl_->voices.begin());
}

void AudioDevice::setGain(VoiceId voice, float gain) {
    if (const Voice* v = impl_->find(voice)) {
        impl_->makeCurrent();
        alSourcef(v->source, AL_GAIN, audio::clampGain(gain));
    }
}

void AudioDevice::setPitch(VoiceId voice, float pitch) {
    if (const Voice* v = impl_->find(voice)) {
        impl_->makeCurrent();
        alSourcef(v->source, AL_PITCH, audio::clampPitch(pitch));
    }
}

// A stream takes the change from the next decoded chunk on, since what is already queued plays as
// it is. One whose decoder has run out is not brought back by turning looping on.
void AudioDevice::setLoop(VoiceId voice, bool loop) {
    if (const Voice* v = impl_->find(voice)) {
        if (v->stream) { // the decoder goes round, or stops at the end of the pass it is in
            v->stream->loop = loop;
            return;
        }
        impl_->makeCurrent();
        alSourcei(v->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    }
}

// The state is checked because alSourcePlay on a source that is already playing would start it
// again from the beginning.
void AudioDevice::setPaused(VoiceId voice, bool paused) {
    if (const Voice* v = impl_->find(voice)) {
        impl_->makeCurrent();
        ALint state = AL_STOPPED;
        alGetSourcei(v->source, AL_SOURCE_STATE, &state);
        if (paused && state == AL_PLAYING) alSourcePause(v->source);
        if (!paused && state == AL_PAUSED) alSourcePlay(v->source);
    }
}

// False for a paused voice as well, though it still exists and can be resumed.
bool AudioDevice::isPlaying(VoiceId voice) const {
    const Voice* v = impl_->find(voice);
    if (!v) return false;
    impl_->makeCurrent();
    ALint state = AL_STOPPED;
    alGetSourcei(v->source, AL_SOURCE_STATE, &state);
    if (state == AL_STOPPED && v->stream && !v->stream->drained) return true; // starved, not ended
    return state == AL_PLAYING;
}

void AudioDevice::setMasterGain(float gain) {
    impl_->makeCurrent();
    alListenerf(AL_GAIN, audio::clampGain(gain));
}

// The silent clock moves first, so a voice that ends in this step is taken back in the same call.
void AudioDevice::update() {
    impl_->makeCurrent();
    if (impl_->output == Output::Null) impl_->advanceNullClock();
    // Asked only of a real sound device, and no longer once the loss has been logged.
    if (impl_->output == Output::System && !impl_->warnedLost) {
        ALCint connected = ALC_TRUE;
        alcGetIntegerv(impl_->device, ALC_CONNECTED, 1, &connected);
        if (connected == ALC_FALSE) {
            log::warning("audio: the sound device was lost; the game goes on without sound");
            impl_->warnedLost = true;
        }
    }
    for (auto it = impl_->voices.begin(); it != impl_->voices.end();) {
        // Comes before the state is read: a starved stream is started again here and is not
        // mistaken for one that has ended.
        if (it->second.stream) impl_->service(it->second);
        ALint state = AL_STOPPED;
        alGetSourcei(it->second.source, AL_SOURCE_STATE, &state);
        // Taken first because recycle() erases `it`; in an unordered_map the other iterators stay
        // valid.
        auto next = std::next(it);
        if (state == AL_STOPPED) impl_->recycle(it);
        it = next;
    }
}

std::size_t AudioDevice::voiceCount() const {
    return impl_->voices.size();
}

// Voices still playing the clip are cut off first, since their sources hold the buffer. A streamed
// clip has no entry in `buffers`, so for it the work ends with its voices.
void AudioDevice::release(const SoundData& clip) {
    impl_->makeCurrent();
    for (auto it = impl_->voices.begin(); it != impl_->voices.end();) {
        auto next = std::next(it);
        if (it->second.clip == clip.id()) impl_->recycle(it);
        it = next;
    }
    const auto b = impl_->buffers.find(clip.id());
    if (b == impl_->buffers.end()) return;
    alDeleteBuffers(1, &b->second);
    impl_->buffers.erase(b);
}

} // namespace rl
