/*
 * Keeps the playback state of sound sources as plain bookkeeping and makes no call that produces
 * sound. Play and PlayOneShot create Voice records stamped with real time and a new id;
 * advanceVoices later moves their positions and ends those that have run out. Starts and stops are
 * also written to a process-wide log, which can be read back by sequence number. The registration
 * at the end exposes the fields by name, so values can arrive without passing through the setters,
 * and advanceVoices puts that right on its next call.
 */
#include "platform/audio/audio_source.hpp"

#include <algorithm>
#include <cmath>
#include <deque>

#include "platform/audio/audio_device.hpp"
#include "platform/audio/audio_system.hpp"
#include "platform/core/game_object.hpp"
#include "platform/reflect/registry.hpp"

namespace rl {

namespace {

// Negative pitches are legal as a field value; advanceVoices raises them to the output's minimum
// when it works out the running speed.
constexpr float kMinSourcePitch = -3.0f;
constexpr float kMaxSourcePitch = 3.0f;
// One-shots beyond this many on one source drop the oldest: an effect fired every frame must
// not pile up voices without end (the output has a few hundred at most, for everything).
constexpr std::size_t kMaxOneShots = 32;

std::string clipName(const Ref<AudioClip>& c) {
    return c ? c->name : std::string();
}

} // namespace

// The group volumes are multiplied in per voice by gainOf. The master volume is left out there,
// because the audio system sends it to the device as one overall gain.
float AudioListener::volume = 1.0f;
float AudioListener::musicVolume = 1.0f;
float AudioListener::effectsVolume = 1.0f;

AudioSource::AudioSource() = default;
AudioSource::~AudioSource() = default;

// Must be the same clock the audio system passes to advanceVoices, since startedAt is compared
// with that time.
double AudioSource::now() const {
    return world().time().realtimeSinceStartup;
}

bool AudioSource::canPlay() const {
    return isActiveAndEnabled();
}

// Play and PlayOneShot call this as well as Awake, so a source is known to the system before its
// first voice exists. The flag spares repeat calls the search through the system's list.
void AudioSource::trackSelf() {
    if (tracked_) return;
    world().service<audio::AudioSystem>().track(*this);
    tracked_ = true;
}

// Resetting the whole Voice clears the old position and pause. The new id is what makes the output
// treat a restart as a different voice.
void AudioSource::startMain() {
    main_ = Voice{};
    main_.clip = clip;
    main_.startedAt = now();
    main_.playing = true;
    main_.id = world().service<audio::AudioSystem>().newVoiceId();
    audiolog::record({.source = name(), .clip = clipName(clip), .frame = world().time().frameCount});
}

// Does nothing when the main voice is idle, so callers may end it freely without logging a second
// stop. The log uses main_.clip, the clip that was started, because the clip field may already
// hold another one.
void AudioSource::endMain(bool ranOut) {
    if (!main_.playing) return;
    audiolog::record({.source = name(),
                      .clip = clipName(main_.clip),
                      .started = false,
                      .ranOut = ranOut,
                      .frame = world().time().frameCount});
    main_.playing = false;
    main_.paused = false;
    main_.position = 0;
}

void AudioSource::Play() {
    if (!canPlay()) return;
    trackSelf();
    // This comes before the clip check below, so Play on a source with no clip or an empty one
    // still stops what was playing.
    endMain(false); // a restart cuts the old pass
    paused_ = false;
    for (Voice& v : oneShots_)
        v.paused = false;
    if (!clip || clip->samples() == 0) return;
    startMain();
}

void AudioSource::Stop() {
    stopAll();
}

void AudioSource::stopAll() {
    endMain(false);
    for (const Voice& v : oneShots_)
        audiolog::record({.source = name(),
                          .clip = clipName(v.clip),
                          .oneShot = true,
                          .started = false,
                          .frame = world().time().frameCount});
    oneShots_.clear();
    paused_ = false;
}

void AudioSource::Pause() {
    if (!canPlay()) return;
    paused_ = true;
    // An idle main voice is not marked paused; only paused_ remembers the request then.
    main_.paused = main_.playing;
    for (Voice& v : oneShots_)
        v.paused = true;
}

void AudioSource::UnPause() {
    paused_ = false;
    main_.paused = false;
    for (Voice& v : oneShots_)
        v.paused = false;
}

void AudioSource::PlayOneShot(AudioClip* c, float volumeScale) {
    if (!canPlay() || c == nullptr || c->samples() == 0) return;
    trackSelf();
    if (oneShots_.size() >= kMaxOneShots) {
        // New voices are appended, so the front is the oldest. The reference dies with the erase,
        // hence the log entry first.
        const Voice& oldest = oneShots_.front();
        audiolog::record({.source = name(),
                          .clip = clipName(oldest.clip),
                          .oneShot = true,
                          .started = false,
                          .frame = world().time().frameCount});
        oneShots_.erase(oneShots_.begin());
    }
    Voice v;
    v.clip = Ref<AudioClip>(c);
    v.startedAt = now();
    // NaN needs its own test because it compares false with 0. Scales above 1 are kept: they can
    // lift a quiet source, and gainOf caps the product.
    v.volumeScale = (std::isnan(volumeScale) || volumeScale < 0) ? 0.0f : volumeScale;
    v.oneShot = true;
    v.playing = true;
    v.id = world().service<audio::AudioSystem>().newVoiceId();
    oneShots_.push_back(std::move(v));
    audiolog::record(
        {.source = name(), .clip = c->name, .oneShot = true, .frame = world().time().frameCount});
}

void AudioSource::setClip(AudioClip* c) {
    // Setting the clip it already has leaves the voice playing.
    if (clip.get() == c) return;
    endMain(false);
    clip = Ref<AudioClip>(c);
}

void AudioSource::setVolume(float v) {
    volume = audio::clampGain(v);
}

void AudioSource::setPitch(float p) {
    // std::clamp would pass NaN through, so it is replaced first.
    pitch = std::isnan(p) ? 1.0f : std::clamp(p, kMinSourcePitch, kMaxSourcePitch);
}

void AudioSource::setLoop(bool on) {
    loop = on;
}

bool AudioSource::isPlaying() const {
    // The clip comparison makes this false as soon as another clip is assigned to the field,
    // before advanceVoices has ended the old voice.
    return main_.playing && !main_.paused && main_.clip == clip;
}

bool AudioSource::isSounding() const {
    if (isPlaying()) return true;
    return std::any_of(oneShots_.begin(), oneShots_.end(),
                       [](const Voice& v) { return v.playing && !v.paused; });
}

float AudioSource::time() const {
    return main_.playing ? static_cast<float>(main_.position) : 0.0f;
}

// Volume and mix are clamped singly, then the product. Volume 0.5, scale 3 and mix 0.5 give 0.75;
// with mix 1 the product 1.5 is cut to 1.
float AudioSource::gainOf(const Voice& v) const {
    if (mute) return 0.0f;
    const float mix = group == AudioGroup::Music ? AudioListener::musicVolume : AudioListener::effectsVolume;
    return audio::clampGain(audio::clampGain(volume) * v.volumeScale * audio::clampGain(mix));
}

void AudioSource::advanceVoices(double t) {
    // Fields written directly (scene files, game code) settle into range here.
    setVolume(volume);
    setPitch(pitch);
    // The output cannot play backwards or stand still; the voice runs at the pitch it hears.
    const double rate = audio::clampPitch(pitch);
    // Advances one voice and tells whether it goes on. A voice begun since the last call counts
    // only from its start: with clock_ 10.0, startedAt 10.25, t 10.5 and rate 2 it moves 0.5 s. A
    // missing or zero-length clip ends at once, which also keeps fmod from dividing by zero.
    auto runs = [&](Voice& v) {
        const double from = std::max(clock_, v.startedAt);
        if (!v.paused && t > from) v.position += (t - from) * rate;
        const double length = v.clip ? v.clip->data().lengthSeconds() : 0.0;
        if (length <= 0) return false;
        if (v.position < length) return true;
        if (!v.oneShot && loop) {
            // Keeps the overshoot, so loops do not drift: 5.5 s into a 2 s clip becomes 1.5 s.
            v.position = std::fmod(v.position, length);
            return true;
        }
        return false;
    };
    if (main_.playing) {
        if (main_.clip != clip)
            endMain(false); // a new clip was assigned to the field
        else if (!runs(main_))
            endMain(true);
    }
    for (auto it = oneShots_.begin(); it != oneShots_.end();) {
        if (runs(*it)) {
            ++it;
            continue;
        }
        audiolog::record({.source = name(),
                          .clip = clipName(it->clip),
                          .oneShot = true,
                          .started = false,
                          .ranOut = true,
                          .frame = world().time().frameCount});
        it = oneShots_.erase(it);
    }
    // Set last, because runs needs the previous time. It moves on for paused voices too, so time
    // spent paused is not added later.
    clock_ = t;
}

void AudioSource::Awake() {
    trackSelf();
}

void AudioSource::OnEnable() {
    // Tied to enabling, so a source switched off and on again starts its clip from the beginning.
    if (playOnAwake && clip) Play();
}

// Disabling the source or deactivating its object silences all of it, one-shots included.
void AudioSource::OnDisable() {
    stopAll();
}

void AudioSource::OnDestroy() {
    // Adds no duplicate stops after OnDisable: the main voice is idle and the one-shot list empty
    // by then.
    stopAll();
}

// ---------------------------------------------------------------- the record

namespace {
// Long headless runs start thousands of sounds; the record keeps the recent ones.
constexpr std::size_t kLogCapacity = 20000;
// Events stay sorted by seq, because record numbers them as it appends and removes only from the
// front.
struct AudioLogState {
    std::deque<AudioEvent> events;
    std::uint64_t next = 1;
};
// A function-local static is built on first use, so it does not depend on the order in which
// globals are initialised.
AudioLogState& logState() {
    static AudioLogState s;
    return s;
}
} // namespace

namespace audiolog {
std::uint64_t nextSeq() {
    return logState().next;
}

// Take nextSeq() before an action and pass it here to get what the action logged. A number older
// than the oldest kept event returns all that is kept.
std::vector<AudioEvent> since(std::uint64_t seq) {
    const auto& events = logState().events;
    auto first = std::lower_bound(events.begin(), events.end(), seq,
                                  [](const AudioEvent& e, std::uint64_t s) { return e.seq < s; });
    return {first, events.end()};
}

void record(AudioEvent e) {
    AudioLogState& s = logState();
    e.seq = s.next++;
    s.events.push_back(std::move(e));
    if (s.events.size() > kLogCapacity) s.events.pop_front();
}

// The counter is not reset, so a sequence number taken before the clear still selects only later
// events.
void clear() {
    logState().events.clear();
}
} // namespace audiolog

// ---------------------------------------------------------------- registration

namespace {
const Registrar<AudioSource> regSource("AudioSource", [](TypeBuilder<AudioSource>& t) {
    t.field("clip", &AudioSource::clip);
    // The labels follow the order of AudioGroup's values: Effects is 0, Music is 1.
    t.field("group", &AudioSource::group, {"Effects", "Music"});
    t.field("playOnAwake", &AudioSource::playOnAwake);
    t.field("loop", &AudioSource::loop);
    t.field("mute", &AudioSource::mute);
    t.field("volume", &AudioSource::volume);
    t.field("pitch", &AudioSource::pitch);
    t.field("spatialBlend", &AudioSource::spatialBlend);
    t.field("minDistance", &AudioSource::minDistance);
    t.field("maxDistance", &AudioSource::maxDistance);
    t.method("Play", &AudioSource::Play);
    t.method("Stop", &AudioSource::Stop);
    t.method("Pause", &AudioSource::Pause);
    t.method("UnPause", &AudioSource::UnPause);
});

const Registrar<AudioListener> regListener("AudioListener", [](TypeBuilder<AudioListener>& t) {
    t.staticField("volume", &AudioListener::volume);
    t.staticField("musicVolume", &AudioListener::musicVolume);
    t.staticField("effectsVolume", &AudioListener::effectsVolume);
});

// The variable exists so that its initialiser runs at program start and registers the reset. These
// volumes and the log are static and would otherwise carry over from one world to the next.
const bool resets = [] {
    World::addStaticReset([] {
        AudioListener::volume = 1.0f;
        AudioListener::musicVolume = 1.0f;
        AudioListener::effectsVolume = 1.0f;
        audiolog::clear();
    });
    return true;
}();
} // namespace

} // namespace rl
