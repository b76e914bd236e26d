/*
 * Mirrors the voices kept by the audio sources onto a real output device. At frame start the
 * sources advance their own voices; after the update, sync compares them with a table of what the
 * device was last told, then starts, adjusts or stops output voices to match. Sources never call
 * the device themselves, so with none attached their state runs on just the same. The functions at
 * the end open a device and attach it to a world's AudioSystem.
 */
#include "platform/audio/audio_system.hpp"

#include <algorithm>
#include <unordered_map>

#include "platform/audio/audio_device.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"

namespace rl::audio {

// Holds the device and the table that links source voices to output voices. follow and sync use
// the device unchecked, so they may run only while one is attached.
struct AudioSystem::Backend {
    std::unique_ptr<AudioDevice> device;
    // What the output was last told of a voice, so unchanged settings cost no OpenAL call.
    struct Mapped {
        // kNoVoice in a stored entry means "known, but silent": the output refused the voice, it
        // had no clip, or it was skipped on purpose.
        VoiceId voice = kNoVoice;
        // The value of `frame` when the voice was last met; an entry left behind by the current
        // sync belongs to a voice that has ended.
        std::uint64_t seenFrame = 0;
        float gain = 0, pitch = 0;
        bool loop = false, paused = false;
        bool sourcePaused = false; // the source's own pause, as against the output held
    };
    std::unordered_map<std::uint64_t, Mapped> voices; // by the source voice's id
    std::uint64_t frame = 0;
    // Outside the range clampGain returns, so the next sync is bound to send the real gain.
    float masterGain = -1;
    bool held = false; // setPaused
    float effectsPitch = 1;
    bool effectsMuted = false;

    // Brings one output voice in line with its source voice, starting it when the id is new. The
    // effects mute and pitch factor apply to the Effects group only: a source pitch of 1.5 with
    // factor 0.5 plays at 0.75, while music keeps its own pitch.
    void follow(const AudioSource& s, const AudioSource::Voice& v) {
        const bool effect = s.group == AudioGroup::Effects;
        const float gain = effect && effectsMuted ? 0.0f : s.gainOf(v);
        const float pitch = clampPitch(effect ? s.pitch * effectsPitch : s.pitch);
        const bool loop = !v.oneShot && s.loop;
        const bool paused = v.paused || held;
        auto [it, fresh] = voices.try_emplace(v.id);
        Mapped& m = it->second;
        m.seenFrame = frame;
        // A placed source is heard from where its object is now.
        if (s.placed() && m.voice != kNoVoice)
            device->place(m.voice, s.transform().position(), s.minDistance, s.maxDistance);
        if (fresh) {
            // A voice the output cannot take (no voice left) stays silent rather than retrying.
            if (v.clip) m.voice = device->play(v.clip->data(), gain, pitch, loop);
            // The placing above passed over a new voice, which had no output id yet.
            if (s.placed() && m.voice != kNoVoice)
                device->place(m.voice, s.transform().position(), s.minDistance, s.maxDistance);
            // A voice first met while its source is paused or the output is held must not be heard
            // until that ends.
            if (paused) device->setPaused(m.voice, true);
            m.gain = gain;
            m.pitch = pitch;
            m.loop = loop;
            m.paused = paused;
            m.sourcePaused = v.paused;
            return;
        }
        // Silent entries stop here on every later sync, so they are never started late.
        if (m.voice == kNoVoice) return;
        if (gain != m.gain) device->setGain(m.voice, m.gain = gain);
        if (pitch != m.pitch) device->setPitch(m.voice, m.pitch = pitch);
        if (loop != m.loop) device->setLoop(m.voice, m.loop = loop);
        // Stored even when the combined pause is unchanged, since hold relies on it to know which
        // voices stay paused after release.
        m.sourcePaused = v.paused;
        if (paused != m.paused) device->setPaused(m.voice, m.paused = paused);
    }

    // Acts at once instead of waiting for the next sync. Releasing the hold resumes only voices
    // whose source is not paused itself. Without a device the flag is still kept, and follow
    // applies it later.
    void hold(bool on) {
        held = on;
        if (!device) return;
        for (auto& [id, m] : voices) {
            const bool paused = on || m.sourcePaused;
            if (m.voice != kNoVoice && paused != m.paused) device->setPaused(m.voice, m.paused = paused);
        }
    }

    // The order matters: the counter goes up first, each live voice is stamped by follow, and only
    // then can unstamped entries be taken for ended ones.
    void sync(World& world, const std::vector<Ref<AudioSource>>& sources) {
        ++frame;
        // The ears: the active listener (on the camera), else the world's origin looking ahead.
        if (const AudioListener* l = world.FindObjectOfType<AudioListener>()) {
            const Transform& t = l->transform();
            device->setListener(t.position(), t.forward(), t.up());
        } else {
            device->setListener(Vec3{0, 0, 0}, Vec3{0, 0, 1}, Vec3{0, 1, 0});
        }
        for (const Ref<AudioSource>& r : sources) {
            const AudioSource* s = r.get();
            if (!s) continue;
            if (s->mainVoice().playing) follow(*s, s->mainVoice());
            for (const AudioSource::Voice& v : s->oneShots())
                follow(*s, v);
        }
        // Covers voices that ran out, were stopped, or lost their source. A restart ends up here
        // too: if id 7 is replaced by id 9, follow starts 9 and this loop stops 7 in the same
        // sync.
        for (auto it = voices.begin(); it != voices.end();) {
            if (it->second.seenFrame == frame) {
                ++it;
                continue;
            }
            device->stop(it->second.voice);
            it = voices.erase(it);
        }
        const float master = clampGain(AudioListener::volume);
        if (master != masterGain) device->setMasterGain(masterGain = master);
        device->update();
    }
};

AudioSystem::AudioSystem(World& world) : backend_(std::make_unique<Backend>()) {
    world.addSystem(this);
}

// The world drops its services after its frame systems, so there is nothing to unhook here.
AudioSystem::~AudioSystem() = default;

// Keeps a source in the list once, however often it is tracked.
void AudioSystem::track(AudioSource& source) {
    if (std::find(sources_.begin(), sources_.end(), Ref<AudioSource>(&source)) == sources_.end())
        sources_.emplace_back(&source);
}

std::vector<AudioSource*> AudioSystem::sources() const {
    std::vector<AudioSource*> out;
    for (const Ref<AudioSource>& r : sources_)
        if (AudioSource* s = r.get()) out.push_back(s);
    return out;
}

void AudioSystem::frameStart(World& world) {
    // Emptied references go first, because the loop below dereferences without checking. All
    // sources then advance to the same instant.
    std::erase_if(sources_, [](const Ref<AudioSource>& r) { return !r; });
    const double now = world.time().realtimeSinceStartup;
    for (const Ref<AudioSource>& r : sources_)
        r->advanceVoices(now);
}

void AudioSystem::afterUpdate(World& world) {
    if (backend_->device) backend_->sync(world, sources_);
}

// The table must be emptied because its voice ids belong to the old device. Voices still playing
// therefore look new to the next sync, which starts their clips from the beginning;
// skipVoicesStartedSoFar prevents that for non-looping ones.
void AudioSystem::attachDevice(std::unique_ptr<AudioDevice> device) {
    if (backend_->device) backend_->device->stopAll();
    backend_->voices.clear();
    backend_->masterGain = -1;
    backend_->device = std::move(device);
}

// Hands ownership to the caller and leaves the pointer null, so afterUpdate stops syncing. The
// hold and the effects settings stay for the next device.
std::unique_ptr<AudioDevice> AudioSystem::detachDevice() {
    if (backend_->device) backend_->device->stopAll();
    backend_->voices.clear();
    backend_->masterGain = -1;
    return std::move(backend_->device);
}

// Counts what can be heard now: paused and silent entries answer "not playing". outputVoiceCount
// includes paused voices, as they are not reclaimed.
std::size_t AudioSystem::soundingVoiceCount() const {
    const AudioDevice* d = backend_->device.get();
    if (!d) return 0;
    return static_cast<std::size_t>(
        std::count_if(backend_->voices.begin(), backend_->voices.end(),
                      [d](const auto& e) { return d->isPlaying(e.second.voice); }));
}

void AudioSystem::setPaused(bool paused) {
    backend_->hold(paused);
}

bool AudioSystem::paused() const {
    return backend_->held;
}

// Takes effect at the next sync, where follow sees the changed pitch and passes it on.
void AudioSystem::setEffectsPitch(float factor) {
    backend_->effectsPitch = factor;
}

void AudioSystem::setEffectsMuted(bool muted) {
    backend_->effectsMuted = muted;
}

// Enters current one-shots and non-looping main voices as silent, so follow does not start them.
// Looping main voices are left out and will start. Call it after attachDevice, which would wipe
// these entries.
void AudioSystem::skipVoicesStartedSoFar() {
    auto skip = [this](const AudioSource::Voice& v) {
        auto [it, fresh] = backend_->voices.try_emplace(v.id);
        if (!fresh) return; // already on the output: it goes on
        it->second.seenFrame = backend_->frame;
    };
    for (const Ref<AudioSource>& r : sources_) {
        const AudioSource* s = r.get();
        if (!s) continue;
        if (s->mainVoice().playing && !s->loop) skip(s->mainVoice());
        for (const AudioSource::Voice& v : s->oneShots())
            skip(v);
    }
}

AudioDevice* AudioSystem::device() const {
    return backend_->device.get();
}

std::size_t AudioSystem::outputVoiceCount() const {
    return backend_->device ? backend_->device->voiceCount() : 0;
}

bool enableDevice(World& world, std::unique_ptr<AudioDevice> device) {
    if (!device) {
        log::warning("audio: no sound output could be opened; the game runs silent");
        return false;
    }
    // The null output hears nothing; the sources keep their state without it, as headless.
    if (device->output() == AudioDevice::Output::Null) return false;
    // The name has to be read before the device is moved away.
    log::info("audio: playing on " + device->name());
    world.service<AudioSystem>().attachDevice(std::move(device));
    return true;
}

// Without a sound card the game goes silent (openSystem's warning line says so): the null output
// would hear nothing, so it is not made at all.
std::unique_ptr<AudioDevice> openOutput() {
    std::unique_ptr<AudioDevice> device = AudioDevice::openSystem();
    if (device) log::info("audio: playing on " + device->name());
    return device;
}

bool enableDevice(World& world) {
    std::unique_ptr<AudioDevice> device = openOutput();
    if (!device) return false;
    // Attaches directly instead of calling the other overload, which would log the device name a
    // second time.
    world.service<AudioSystem>().attachDevice(std::move(device));
    return true;
}

} // namespace rl::audio
