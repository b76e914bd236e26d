#include "app/replay_theatre.hpp"

#include <algorithm>
#include <utility>

#include "app/replay_run.hpp"
#include "platform/audio/audio_device.hpp"
#include "platform/audio/audio_system.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/world.hpp"
#include "platform/scene/scene_manager.hpp"
#include "riding/bike_camera.hpp"

namespace rl::replay {

Theatre::Theatre(Recording run) : run_(std::move(run)), end_(run_.frames()) {}

Theatre::~Theatre() {
    sound_.reset();
    if (!world_) return;
    world_.reset();
    // The run's class-wide state goes with its world.
    World::resetStatics();
}

bool Theatre::start(std::string& error) {
    error = replayRefusal(run_);
    if (!error.empty()) return false;
    world_.reset();
    world_ = replayWorld(run_, error);
    if (!world_) return false;
    next_ = 0;
    budget_ = 0;
    left_ = false;
    if (worldStarted) worldStarted(*world_);
    playFrame();
    applyCamera();
    if (sound_) attachSound(std::move(sound_));
    return true;
}

void Theatre::attachSound(std::unique_ptr<AudioDevice> device) {
    if (!device) return;
    if (!world_) {
        sound_ = std::move(device);
        return;
    }
    audio::AudioSystem& sys = world_->service<audio::AudioSystem>();
    sys.attachDevice(std::move(device));
    sys.skipVoicesStartedSoFar();
    applySound();
}

std::unique_ptr<AudioDevice> Theatre::detachSound() {
    if (sound_) return std::move(sound_);
    if (!world_) return nullptr;
    audio::AudioSystem* sys = world_->findService<audio::AudioSystem>();
    return sys ? sys->detachDevice() : nullptr;
}

void Theatre::applySound() {
    if (!world_) return;
    audio::AudioSystem* sys = world_->findService<audio::AudioSystem>();
    if (!sys || !sys->device()) return;
    sys->setPaused(paused_);
    sys->setEffectsPitch(effectsPitchAt(speed()));
    sys->setEffectsMuted(!effectsHeardAt(speed()));
}

void Theatre::restart() {
    // The sound goes on to the fresh world, silent while it re-simulates.
    std::unique_ptr<AudioDevice> sound = detachSound();
    // The old world goes first: a fresh one starts from reset class-wide state, as a replay does.
    world_.reset();
    std::string error;
    world_ = replayWorld(run_, error);
    next_ = 0;
    budget_ = 0;
    left_ = false;
    if (!world_) return; // it replayed a moment ago: cannot happen short of running out of memory
    if (worldStarted) worldStarted(*world_);
    playFrame();
    applyCamera();
    attachSound(std::move(sound));
}

void Theatre::playFrame() {
    if (atEnd()) return;
    // The game's class-wide facades (Input, Time, PlayerPrefs) talk to the current world.
    world_->makeCurrent();
    replayFrame(*world_, run_, next_);
    ++next_;
    if (next_ > 1 && SceneManager::of(*world_).activeScene() != run_.scene) {
        // This frame left the level (HOME, RETRY, NEXT): it is the recording's last, and what it shows
        // is the next screen. The theatre ends on the frame before, which only a re-simulation can
        // show again; it happens once, as the end is first reached.
        end_ = next_ - 1;
        rewindTo(end_);
        return;
    }
    if (eachFrame && !rewinding_) eachFrame(*world_);
    left_ = world_->hasPendingSceneLoad();
}

void Theatre::rewindTo(std::size_t frame) {
    rewinding_ = true;
    restart();
    std::unique_ptr<AudioDevice> sound = detachSound(); // frames not watched start no sound
    while (!atEnd() && next_ < frame)
        playFrame();
    attachSound(std::move(sound));
    rewinding_ = false;
}

double Theatre::time() const {
    return world_ ? world_->time().time - run_.clock.time : 0;
}

int Theatre::advance(double wallSeconds) {
    if (!world_ || paused_) return 0;
    budget_ += std::max(0.0, wallSeconds) * speed();
    int played = 0;
    while (!atEnd() && budget_ >= run_.frameTimes[next_]) {
        budget_ -= run_.frameTimes[next_];
        playFrame();
        if (++played >= kMaxFramesPerAdvance) {
            budget_ = 0;
            break;
        }
    }
    if (atEnd()) {
        paused_ = true;
        budget_ = 0;
        applySound();
    }
    return played;
}

void Theatre::setPaused(bool paused) {
    // Playing on from the end starts the run again.
    if (!paused && atEnd()) restart();
    paused_ = paused;
    budget_ = 0;
    applySound();
}

void Theatre::togglePause() {
    setPaused(!paused_);
}

void Theatre::step() {
    paused_ = true;
    budget_ = 0;
    applySound(); // the frame's voices start held: a single frame is not heard
    if (world_) playFrame();
}

void Theatre::setSpeedIndex(int index) {
    speed_ = std::clamp(index, 0, static_cast<int>(kSpeeds.size()) - 1);
    applySound();
}
void Theatre::faster() {
    setSpeedIndex(speed_ + 1);
}
void Theatre::slower() {
    setSpeedIndex(speed_ - 1);
}

void Theatre::seek(double seconds) {
    if (!world_) return;
    seconds = std::clamp(seconds, 0.0, length());
    // Back, or to the very start: the frames already played cannot be undone.
    if (seconds < time()) restart();
    std::unique_ptr<AudioDevice> sound = detachSound(); // frames not watched start no sound
    // To the end: every frame, so a last frame that leaves the level is found and left out.
    const bool toEnd = seconds >= length();
    while (!atEnd() && (toEnd || time() < seconds))
        playFrame();
    attachSound(std::move(sound));
    budget_ = 0;
}

void Theatre::applyCamera() {
    if (camera_ == 0) return;
    if (auto* cam = world_->FindObjectOfType<BikeCamera>())
        for (int i = 0; i < camera_; ++i)
            cam->CameraSwitch();
}

void Theatre::nextCamera() {
    if (!world_) return;
    auto* cam = world_->FindObjectOfType<BikeCamera>();
    if (!cam) return;
    const int views = static_cast<int>(cam->cameraSwitchView.size()) + 1;
    camera_ = (camera_ + 1) % views;
    cam->CameraSwitch();
}

std::string Theatre::cameraName() {
    if (!world_) return {};
    auto* cam = world_->FindObjectOfType<BikeCamera>();
    if (!cam || cam->Switch <= 0 || cam->Switch > static_cast<int>(cam->cameraSwitchView.size()))
        return "follow";
    GameObject* view = cam->cameraSwitchView[static_cast<std::size_t>(cam->Switch - 1)].get();
    return view ? view->name : "follow";
}

std::unique_ptr<Theatre> openTheatre(const std::string& path, std::string& error) {
    Recording r;
    if (!load(path, r, error)) return nullptr;
    auto theatre = std::make_unique<Theatre>(std::move(r));
    if (!theatre->start(error)) return nullptr;
    return theatre;
}

} // namespace rl::replay
