#include "gameplay/points/game_play.hpp"

#include <string>

#include <glm/geometric.hpp>

#include "audio/points/sound_controller_scr.hpp"
#include "gameplay/points/initiallizing_objects_on_game_play.hpp"
#include "platform/anim/animator.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/core/time.hpp"
#include "platform/core/transform.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/collision.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/prefs/player_prefs.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/sdk/path_follower.hpp"
#include "platform/ui/widgets.hpp"
#include "progress/keys.hpp"
#include "riding/ghost.hpp"
#include "shared/body_ops.hpp"

namespace rl {

namespace {
void show(const Ref<GameObject>& go, bool on) {
    if (GameObject* g = go.get()) g->SetActive(on);
}
GameObject* at(const std::vector<Ref<GameObject>>& list, int i) {
    return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(i)].get() : nullptr;
}
void listener(const Ref<GameObject>& go, bool on) {
    if (GameObject* g = go.get())
        if (AudioListener* l = g->GetComponent<AudioListener>()) l->setEnabled(on);
}
// Which opponent groups race on each level number (index 0 unused).
struct Opponents {
    bool first, second;
};
constexpr Opponents kOpponents[GamePlay::kLevelCount + 1] = {
    {false, false}, {false, false}, {true, false},  {true, true},   {false, false}, {false, false},
    {false, false}, {true, true},   {false, false}, {false, false}, {false, true}};
constexpr int kKinds[GamePlay::kLevelCount + 1] = {0, 1, 1, 1, 3, 2, 3, 1, 2, 3, 1};

// Whether something solid stands in the way of a bike at `place`, facing along `forward`, within a
// few metres ahead. Rays run along the bike's heading at the heights of its wheels, engine and rider,
// down its middle and a little outside its two sides, from behind its tail; the bike's own colliders
// and trigger volumes do not count.
bool wayAheadBlocked(const Transform& bike, const Vec3& place, const Vec3& forward, const Vec3& right,
                     const Vec3& up) {
    constexpr float kBehind = 1.2f, kAhead = 4.0f;
    for (float height : {0.7f, 1.1f, 1.5f})
        for (float side : {-0.7f, 0.0f, 0.7f}) {
            Vec3 from = place + up * height + right * side - forward * kBehind;
            float length = kBehind + kAhead;
            // A ray meets the bike's own parts on its way out; it goes on from just past them.
            for (int pass = 0; pass < 8 && length > 0; ++pass) {
                RaycastHit hit;
                if (!Physics::Raycast(from, forward, hit, length, Physics::DefaultRaycastLayers, false))
                    break;
                if (!hit.transform || !hit.transform->IsChildOf(bike)) return true;
                const float past = hit.distance + 0.01f;
                from += forward * past;
                length -= past;
            }
        }
    return false;
}
} // namespace

int GamePlay::playableLevel(int stored) {
    return stored >= 1 && stored <= kLevelCount ? stored : 1;
}

int GamePlay::missionKind(int level) {
    return level >= 1 && level <= kLevelCount ? kKinds[level] : 0;
}

void GamePlay::Start() {
    soundController = FindObjectOfType<SoundControllerScr>();
    if (SoundControllerScr* s = soundController.get()) s->StopMusicPlay();

    const int storedLevel = PlayerPrefs::GetInt(keys::LevelNo);
    levelNumber = playableLevel(storedLevel);
    if (levelNumber != storedLevel)
        log::info("level " + std::to_string(storedLevel) + " is not one of the ten; playing level 1");
    LevelNo = levelNumber;
    BikeNo = PlayerPrefs::GetInt(keys::Bike);

    initializingObjects = FindObjectOfType<InitiallizingObjectsOnGamePlay>();
    if (InitiallizingObjectsOnGamePlay* roster = initializingObjects.get()) {
        BikeNo = InitiallizingObjectsOnGamePlay::validBike(BikeNo, static_cast<int>(roster->Bikes.size()));
        GameObject* bike = at(roster->Bikes, BikeNo);
        GameObject* spawn = at(spawnPoints, LevelNo - 1);
        if (bike && spawn) body::teleport(bike, spawn->transform().position(), spawn->transform().rotation());
    }

    AfterFillingPetrol = false;
    index = 0;

    if (LevelNo >= 2 && LevelNo <= kLevelCount) {
        const Opponents o = kOpponents[LevelNo];
        if (o.first) show(wayPointBikes.size() > 0 ? wayPointBikes[0] : Ref<GameObject>(), true);
        if (o.second) show(wayPointBikes.size() > 1 ? wayPointBikes[1] : Ref<GameObject>(), true);
        LevelNo = missionKind(LevelNo);
    }

    StartCoroutine(startCountdown());

    switch (LevelNo) {
    case kRace:
        show(Arrow, false);
        show(Levels.size() > 0 ? Levels[0] : Ref<GameObject>(), true);
        break;
    case kFuelDelivery:
        show(oilTank, true);
        show(Levels.size() > 1 ? Levels[1] : Ref<GameObject>(), true);
        break;
    case kPatientRescue:
        index = 2;
        show(Levels.size() > 2 ? Levels[2] : Ref<GameObject>(), true);
        break;
    default:
        break;
    }
}

// The riding controls wait for the countdown: they are hidden when it begins, whatever the scene
// had, and shown when it ends.
Routine GamePlay::startCountdown() {
    for (int i = 0; i < 4; ++i)
        if (GameObject* c = at(VControls, i)) c->SetActive(false);
    co_await WaitForSeconds{1.0f};
    if (SoundControllerScr* s = soundController.get()) s->CounterSoundPlay();
    for (int i = 0; i < 3; ++i) {
        co_await WaitForSeconds{0.8f};
        if (GameObject* img = at(counterImg, i)) img->SetActive(true);
        co_await WaitForSeconds{0.8f};
        if (GameObject* img = at(counterImg, i)) img->SetActive(false);
    }
    if (SoundControllerScr* s = soundController.get()) s->InGamePlay();
    show(counterPanel, false);
    for (int i = 0; i < 4; ++i)
        if (GameObject* c = at(VControls, i)) c->SetActive(true);
    GhostRider::rideStarts(world()); // the ghost sets off with the player too
    // The opponents set off with the player.
    if (InitiallizingObjectsOnGamePlay* roster = initializingObjects.get())
        if (GameObject* group = roster->wayPointBikes.get()) {
            const auto& riders = group->transform().children();
            for (std::size_t i = 0; i < riders.size() && i < 4; ++i)
                if (auto* path = riders[i]->gameObject().GetComponent<PathFollower>()) path->setEnabled(true);
        }
}

// The pump controls of the bike that rides: a stored number outside the roster rides bike 0, and
// must not leave the player at the pump without a done button.
GameObject* GamePlay::petrolPumpControls() const {
    return at(PetrolPumpControls, BikeNo);
}

// The bike stops at the pump's pose. A pose that leaves it nose to the pump, or to anything else
// solid, traps it: once fuelled it cannot ride on, and only the brake's reverse gets it out. So the
// bike stands beside whatever blocks its way: it keeps the pose's heading and moves sideways to the
// nearest place from which the way ahead is free, trying first the side where the delivery's drop
// point lies. It runs once the station is shown, so the pump's collider is there to be found.
void GamePlay::standClearOfThePump() {
    const Transform& t = gameObject().transform();
    const Vec3 place = t.position(), forward = t.forward(), right = t.right(), up = t.up();
    if (!wayAheadBlocked(t, place, forward, right, up)) return;
    float towardDrop = 1;
    if (GameObject* drop = at(Target, 1))
        if (glm::dot(drop->transform().position() - place, right) < 0) towardDrop = -1;
    constexpr float kStep = 0.5f, kFarthest = 4.0f;
    for (float offset = kStep; offset <= kFarthest; offset += kStep)
        for (float side : {towardDrop, -towardDrop}) {
            const Vec3 beside = place + right * (side * offset);
            if (wayAheadBlocked(t, beside, forward, right, up)) continue;
            body::teleport(&gameObject(), beside, t.rotation());
            return;
        }
    log::warning("no free way out beside the pump; the bike stays at its pose");
}

void GamePlay::applyAfterFuelling() {
    log::info("aftetpetrol");
    show(Pointingarrow, true);
    index = 1;
    show(PetrolNozzle, false);
    show(StationCam, false);
    show(MainCamera, true);
    show(VehicleControls, true);
    if (GameObject* pump = petrolPumpControls()) pump->SetActive(false);
    listener(StationCam, true);
    if (Rigidbody* body = rgd.get()) body->setKinematic(false);
}

void GamePlay::Update() {
    if (GameObject* arrow = Pointingarrow.get())
        if (GameObject* target = at(Target, index)) arrow->transform().LookAt(target->transform().position());
    // Once fuelled the level stays in the after-fuelling state to its end.
    if (AfterFillingPetrol) applyAfterFuelling();
}

void GamePlay::OnPress(int choice) {
    switch (static_cast<PumpChoice>(choice)) {
    case PumpChoice::Fill:
        show(PetrolNozzle, true);
        if (GameObject* nozzle = PetrolNozzle.get())
            if (Animator* a = nozzle->GetComponent<Animator>()) a->setEnabled(true);
        break;
    case PumpChoice::Filled:
        AfterFillingPetrol = true;
        break;
    default:
        break;
    }
}

Routine GamePlay::halfSecondWait(float seconds) {
    co_await WaitForSeconds{seconds};
    if (LevelNo == kFuelDelivery)
        OnComplete();
    else if (LevelNo == kPatientRescue)
        if (Rigidbody* body = rgd.get()) body->setKinematic(false);
}

bool GamePlay::firstTouch(const GameObject& other) {
    const double now = Time::time();
    if (now != touchStep_) {
        touchStep_ = now;
        touchedThisStep_.clear();
    }
    for (std::uint64_t id : touchedThisStep_)
        if (id == other.instanceId()) return false;
    touchedThisStep_.push_back(other.instanceId());
    return true;
}

void GamePlay::OnTriggerEnter(Collider& other) {
    GameObject& volume = other.gameObject();
    // A volume switched off by an earlier reaction of this step (a coin, the parking point) is gone.
    if (!volume.activeInHierarchy() || !firstTouch(volume)) return;
    const std::string& name = volume.name;
    SoundControllerScr* sound = soundController.get();
    if (name == "Parkingpoint") {
        show(Pointingarrow, false);
        volume.SetActive(false);
        if (GameObject* pose = BikePosOnPetrolStation.get())
            body::teleport(&gameObject(), pose->transform().position(), pose->transform().rotation());
        show(StationCam, true);
        show(MainCamera, false);
        show(VehicleControls, false);
        if (GameObject* pump = petrolPumpControls()) pump->SetActive(true);
        listener(StationCam, false);
        if (Rigidbody* body = rgd.get()) body->setKinematic(true);
        show(gasStation, true);
        standClearOfThePump();
    }
    if (name == "PetrolDroppingPoint") StartCoroutine(halfSecondWait(0.5f));
    if (name == "1" || name == "2" || name == "3")
        if (sound) sound->CheckPointSound();
    if (name == "4") {
        PlayerPrefs::SetInt(keys::Racer, 0);
        if (complete() && sound) {
            sound->StopMusicPlay();
            sound->GameComplete();
        }
    }
    if (name == "InjuredPickPoint") {
        if (GameObject* pose = BikePosOnFriendPickPoint.get())
            body::teleport(&gameObject(), pose->transform().position(), pose->transform().rotation());
        show(AnimatedPateint, true);
        index = 3;
        if (Rigidbody* body = rgd.get()) body->setKinematic(true);
        volume.SetActive(false);
        StartCoroutine(halfSecondWait(0.5f));
    }
    if (name == "InjuredDropPoint") OnComplete();
    if (volume.CompareTag("Coin")) coinPickUp(volume);
}

void GamePlay::coinPickUp(GameObject& coin) {
    count = PlayerPrefs::GetInt(keys::Points);
    log::info("Points Before Add Coins = " + std::to_string(count));
    coin.SetActive(false);
    count = PlayerPrefs::AddIntSaturating(keys::Points, kCoinPoints);
    log::info("Points after Add Coins = " + std::to_string(count));
    log::info(std::to_string(count));
}

void GamePlay::OnCollisionEnter(const Collision& c) {
    if (!c.gameObject || !c.gameObject->CompareTag("OilBarrel") || !firstTouch(*c.gameObject)) return;
    show(explosionParticles, true);
    if (SoundControllerScr* s = soundController.get()) {
        s->StopMusicPlay();
        s->ExplosionPlay();
    }
}

// A failed level plays the game-over cue: the completion fanfare would tell the player the
// opposite of what happened. A finished level no longer falls, and a level whose time is up keeps
// its own dialog; each new fall of a level still being ridden or fallen shows the dialog again.
void GamePlay::OnLevelFailed() {
    if (outcome == Outcome::Complete || outcome == Outcome::TimeUp || outcome == Outcome::Beaten) return;
    outcome = Outcome::Fell;
    if (SoundControllerScr* s = soundController.get()) s->GameOverSound();
    show(LevelFailedDialogBox, true);
}

// The first opponent across the finish wins the race: the player who comes second has lost it, as
// the goal says ("first across the finish"). Later opponents, and the player's own crossing, change
// nothing more.
void GamePlay::OnRaceLost() {
    if (outcome != Outcome::Open) return;
    outcome = Outcome::Beaten;
    log::info("beaten to the finish");
    if (SoundControllerScr* s = soundController.get()) {
        s->StopMusicPlay();
        s->GameOverSound();
    }
    show(RaceLostDialogBox, true);
}

bool GamePlay::timeUp() {
    if (outcome != Outcome::Open) return false;
    outcome = Outcome::TimeUp;
    return true;
}

void GamePlay::OnComplete() {
    complete();
}

bool GamePlay::complete() {
    if (outcome != Outcome::Open) return false;
    outcome = Outcome::Complete;
    const int before = PlayerPrefs::GetInt(keys::Points);
    log::info(std::to_string(before));
    if (Text* t = Points.get()) t->text = std::to_string(kLevelPoints);
    const int after = PlayerPrefs::AddIntSaturating(keys::Points, kLevelPoints);
    log::info("temp" + std::to_string(after));
    show(OnCompleteDialogBox, true);
    // The marker follows the level number, the same number the next-level button compares it with.
    const int marker = PlayerPrefs::GetInt(keys::UnlockLevels);
    if (marker == levelNumber && marker != kLevelCount) PlayerPrefs::SetInt(keys::UnlockLevels, marker + 1);
    if (InitiallizingObjectsOnGamePlay* roster = initializingObjects.get()) {
        show(roster->wayPointBikes, false);
        // The manager sits on this bike: hiding it ends the level's reactions.
        if (GameObject* bike = roster->chosenBike()) bike->SetActive(false);
    }
    return true;
}

static const Registrar<GamePlay> reg("GamePlay", [](TypeBuilder<GamePlay>& t) {
    t.field("spawnPoints", &GamePlay::spawnPoints);
    t.field("Levels", &GamePlay::Levels);
    t.field("wayPointBikes", &GamePlay::wayPointBikes);
    t.field("counterImg", &GamePlay::counterImg);
    t.field("counterPanel", &GamePlay::counterPanel);
    t.field("VControls", &GamePlay::VControls);
    t.field("MainCamera", &GamePlay::MainCamera);
    t.field("StationCam", &GamePlay::StationCam);
    t.field("VehicleControls", &GamePlay::VehicleControls);
    t.field("PetrolPumpControls", &GamePlay::PetrolPumpControls);
    t.field("BikePosOnPetrolStation", &GamePlay::BikePosOnPetrolStation);
    t.field("gasStation", &GamePlay::gasStation);
    t.field("PetrolNozzle", &GamePlay::PetrolNozzle);
    t.field("oilTank", &GamePlay::oilTank);
    t.field("Pointingarrow", &GamePlay::Pointingarrow);
    t.field("Target", &GamePlay::Target);
    t.field("Arrow", &GamePlay::Arrow);
    t.field("BikePosOnFriendPickPoint", &GamePlay::BikePosOnFriendPickPoint);
    t.field("AnimatedPateint", &GamePlay::AnimatedPateint);
    t.field("rgd", &GamePlay::rgd);
    t.field("OnCompleteDialogBox", &GamePlay::OnCompleteDialogBox);
    t.field("LevelFailedDialogBox", &GamePlay::LevelFailedDialogBox);
    t.field("RaceLostDialogBox", &GamePlay::RaceLostDialogBox);
    t.field("Points", &GamePlay::Points);
    t.field("explosionParticles", &GamePlay::explosionParticles);
    t.kept("LevelNo", &GamePlay::LevelNo);
    t.kept("BikeNo", &GamePlay::BikeNo);
    t.kept("index", &GamePlay::index);
    t.kept("AfterFillingPetrol", &GamePlay::AfterFillingPetrol);
    t.kept("initializingObjects", &GamePlay::initializingObjects);
    t.kept("soundController", &GamePlay::soundController);
    t.kept("count", &GamePlay::count);
    t.kept("levelNumber", &GamePlay::levelNumber);
    t.field("outcome", &GamePlay::outcome, {"Open", "Complete", "Fell", "TimeUp", "Beaten"}, false);
    t.method("OnPress", &GamePlay::OnPress);
    t.method("OnLevelFailed", &GamePlay::OnLevelFailed);
    t.method("OnComplete", &GamePlay::OnComplete);
    t.method("OnRaceLost", &GamePlay::OnRaceLost);
});

} // namespace rl
