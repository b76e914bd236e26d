/*
 * Turns the contacts of its object into game events, chosen by the touched object's name or, for
 * coins, by its tag. Startt looks up the level's controllers and the bike's index, and the contact
 * handlers call ensureReady before they use them. The rules then drive the panels, sounds, arrows,
 * timer and saved money, and freeze the bike. Boxes, listed check points and riders share one
 * counter, boxesCounter, each with its own target. Delayed effects run as coroutines.
 */
#include "world/money/collision_detection.hpp"

#include "audio/money/sound_controller.hpp"
#include "gameplay/money/bike_switch.hpp"
#include "gameplay/money/game_play_controller.hpp"
#include "platform/anim/animator.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/collision.hpp"
#include "platform/prefs/player_prefs.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/sdk/path_follower.hpp"
#include "platform/ui/widgets.hpp"
#include "progress/keys.hpp"
#include "shared/body_ops.hpp"
#include "world/money/road_map_arrows.hpp"

namespace rl {

namespace {
void show(const Ref<GameObject>& go, bool on) {
    if (GameObject* g = go.get()) g->SetActive(on);
}
// Looks on the object itself, then its parents, then its children, so the collider that was
// touched need not carry the animator. Null when none is found.
Animator* animatorOf(GameObject& go) {
    if (auto* a = go.GetComponent<Animator>()) return a;
    if (auto* a = go.GetComponentInParent<Animator>()) return a;
    return go.GetComponentInChildren<Animator>();
}
void setFlag(GameObject& go, const char* flag) {
    if (Animator* a = animatorOf(go)) a->SetBool(flag, true);
}
// fn is taken by value so that it lives in the coroutine's own frame; a reference to the caller's
// temporary would dangle after the wait.
Routine afterSeconds(float s, std::function<void()> fn) {
    co_await WaitForSeconds{s};
    fn();
}
} // namespace

void CollisionDetection::Start() {
    Invoke(
        "Startt", [this] { Startt(); }, 1.7f);
}

void CollisionDetection::Startt() {
    gamePlayControler = FindObjectOfType<GamePlayController>();
    soundController = FindObjectOfType<SoundController>();
    bikeSwitch = FindObjectOfType<BikeSwitch>();
    roadMapCheckPoints = FindObjectOfType<RoadMapArrows>();
    currentBike = bikeSwitch ? bikeSwitch->currentBike : PlayerPrefs::GetInt(keys::BikeSelect);
    if (!ready) boxesCounter = 0; // a count begun by an early contact is kept
    ready = true;
}

// A contact in the first moments of a level, before Startt, counts like any other: the level's
// pieces are looked up on the spot instead of being met as empty references.
void CollisionDetection::ensureReady() {
    if (!ready) Startt();
}

SoundController* CollisionDetection::sound() {
    return soundController.get();
}

void CollisionDetection::bikeFreez() {
    if (!bikeSwitch) return;
    const auto& bikes = bikeSwitch->Bikes;
    // The index may come from a stored preference, so it is checked against the list before use.
    if (currentBike < 0 || currentBike >= static_cast<int>(bikes.size())) return;
    body::freezePosition(bikes[static_cast<std::size_t>(currentBike)].get());
}

void CollisionDetection::unfreezeBike() {
    if (!bikeSwitch) return;
    const auto& bikes = bikeSwitch->Bikes;
    if (currentBike < 0 || currentBike >= static_cast<int>(bikes.size())) return;
    body::release(bikes[static_cast<std::size_t>(currentBike)].get());
}

void CollisionDetection::payment(int amount) {
    // earnings keeps the balance from before this payment and totalCoins the one after it: with
    // 200 saved, a coin's 50 leaves them at 200 and 250.
    earnings = PlayerPrefs::GetInt(keys::totalMoney);
    totalCoins = PlayerPrefs::AddIntSaturating(keys::totalMoney, amount);
    if (GamePlayController* gp = gamePlayControler.get())
        if (Text* t = gp->rewardText.get()) t->text = std::to_string(totalCoins);
}

void CollisionDetection::countPopUp() {
    GamePlayController* gp = gamePlayControler.get();
    if (!gp) return;
    if (Text* t = gp->remainingPointsText.get()) t->text = std::to_string(remainingCheckPoints);
    show(gp->remainingPointsTextShow, true);
    Ref<GameObject> popUp = gp->remainingPointsTextShow;
    StartCoroutine(afterSeconds(3, [popUp] { show(popUp, false); }));
}

void CollisionDetection::failRoutine() {
    log::info("############# Fail Is Calling ");
    Ref<GamePlayController> gp = gamePlayControler;
    StartCoroutine(afterSeconds(1, [gp] {
        if (GamePlayController* g = gp.get()) g->levelFailedPanel_On();
    }));
}

// Counts first, so the number shown is what is still to be collected: the first of 20 boxes shows
// 19, the twentieth 0. The reward hangs on equality with the target, so pieces touched beyond it
// do not pay again.
void CollisionDetection::missionStep(GameObject& touched, int target) {
    boxesCounter += 1;
    world().Destroy(&touched);
    remainingCheckPoints = target - boxesCounter;
    countPopUp();
    if (SoundController* s = sound()) s->CoinsPickSound();
    if (boxesCounter == target) {
        payment(5000);
        if (GamePlayController* gp = gamePlayControler.get()) gp->congratulationPanel_On();
    }
}

// Takes the remainder before counting, unlike missionStep, so four riders show 3, 2, 1 and 0 and
// the fourth brings the reward. The rider's collider is switched off because the rider stays in
// the scene for seconds more and must not be counted twice.
void CollisionDetection::riderStep(Collider& rider) {
    remainingCheckPoints = 3 - boxesCounter;
    boxesCounter += 1;
    countPopUp();
    rider.setEnabled(false);
    Ref<GameObject> riderObject(&rider.gameObject());
    bikeFreez();
    setFlag(rider.gameObject(), "Talking");
    // The lambda takes its values as parameters, not captures: parameters are copied into the
    // coroutine's frame, while captures would die with the temporary lambda. The rider talks at
    // once, turns after 2 seconds, walks off as the bike is released after 4, and is destroyed
    // after 7.
    StartCoroutine([](CollisionDetection* self, Ref<GameObject> who) -> Routine {
        Ref<CollisionDetection> me(self);
        co_await WaitForSeconds{2};
        if (GameObject* g = who.get()) setFlag(*g, "Turn");
        co_await WaitForSeconds{2};
        if (GameObject* g = who.get()) setFlag(*g, "Walk");
        if (me) me->unfreezeBike();
        co_await WaitForSeconds{3};
        if (GameObject* g = who.get(); g && me) me->world().Destroy(g);
    }(this, riderObject));
    if (SoundController* s = sound()) s->CoinsPickSound();
    if (boxesCounter == 4) {
        payment(5000);
        if (GamePlayController* gp = gamePlayControler.get()) gp->congratulationPanel_On();
    }
}

// Every rule whose test holds runs, in the table's order: the names exclude one another, but a
// coin's tag goes with any name, so a "CheckPoint" tagged "coin" both moves the arrow on and pays.
void CollisionDetection::OnTriggerEnter(Collider& other) {
    // Has to come before gp and s are read below, or an early contact would find both null.
    ensureReady();
    GameObject& go = other.gameObject();
    const std::string& n = go.name;
    GamePlayController* gp = gamePlayControler.get();
    SoundController* s = sound();

    if (n == "FinishCheckpoint") {
        if (gp) gp->LevelCompletePanel_On();
        StartCoroutine([](CollisionDetection* self) -> Routine {
            co_await WaitForSeconds{1};
            self->bikeFreez();
        }(this));
    }
    if (n == "CheckPoint") {
        if (RoadMapArrows* a = roadMapCheckPoints.get()) a->arrowsEnable();
        if (s) s->CheckPointSound();
    }
    if (n == "ResetTIme") {
        if (RoadMapArrows* a = roadMapCheckPoints.get()) a->arrowsEnable();
        // Sets the timer whatever is left on it, where "IncreaseTime" adds to it: with 12 left,
        // this rule gives 30 and that one 42.
        GamePlayController::timerVar = 30;
    }
    if (n == "IncreaseTime") {
        go.SetActive(false);
        GamePlayController::timerVar += 30;
    }
    if (go.CompareTag("coin")) {
        go.SetActive(false);
        if (s) s->CoinsPickSound();
        payment(50);
    }
    if (n == "Civilian") {
        setFlag(go, "Death");
        if (gp) gp->levelFailedPanel_On();
        if (s) s->DeathSoundOn();
        failRoutine();
    }
    if (n == "PoliceHornOn") {
        if (s) s->PoliceBikeHornOn();
    }
    if (n == "PoliceHornOff") {
        if (s) s->InGamePlay();
    }
    if (n == "WaterSound") {
        log::info("in water");
        PlayerPrefs::SetInt(keys::WaterParticles, 1);
        if (s) s->WaterSoundOn();
    }
    if (n == "WaterFailed") {
        if (gp) gp->levelFailedPanel_On();
    }
    if (n == "BoxesMission") {
        if (gp) gp->boxesPanel_On();
        bikeFreez();
    }
    if (n == "Box") {
        missionStep(go, 20);
    }
    if (n == "CheckPointsMission") {
        if (gp) show(gp->checkPointsPanel, true);
        bikeFreez();
    }
    if (n == "CheckPointList") {
        missionStep(go, 15);
    }
    if (n == "MeetRidersMission") {
        if (gp) gp->playersMeetPanel_On();
        bikeFreez();
    }
    if (n == "Rider") {
        riderStep(other);
    }
    if (n == "Buffalo") {
        if (s) s->buffalloDeadSound();
        // The blood effects are indexed by currentBike, so their order has to match that of the
        // bikes in BikeSwitch.
        if (gp && currentBike >= 0 && currentBike < static_cast<int>(gp->bloodParticles.size())) {
            Ref<GameObject> blood = gp->bloodParticles[static_cast<std::size_t>(currentBike)];
            show(blood, true);
            StartCoroutine(afterSeconds(2, [blood] { show(blood, false); }));
        }
        setFlag(go, "Death");
        bikeFreez();
        failRoutine();
        // The path follower may sit on a parent of the collider that was hit, so the search goes
        // upwards.
        if (auto* f = go.GetComponentInParent<PathFollower>()) f->Pause(0);
    }
}

// Undoes the entry into the water: the sound stops, the saved flag goes from 1 back to 0 and this
// bike's water effect is hidden. InGamePlay comes last, after the water sound has been stopped.
void CollisionDetection::OnTriggerExit(Collider& other) {
    if (other.gameObject().name != "WaterSound") return;
    ensureReady();
    log::info("out water");
    if (SoundController* s = sound()) s->waterSoundStop();
    PlayerPrefs::SetInt(keys::WaterParticles, 0);
    if (GamePlayController* gp = gamePlayControler.get())
        if (currentBike >= 0 && currentBike < static_cast<int>(gp->waterParticles.size()))
            show(gp->waterParticles[static_cast<std::size_t>(currentBike)], false);
    if (SoundController* s = sound()) s->InGamePlay();
}

// Barrels are met as a solid collision, not a trigger, so their rule stands apart from the table
// above. The bike freezes at once, while the failed panel follows a second later through
// failRoutine.
void CollisionDetection::OnCollisionEnter(const Collision& c) {
    if (!c.gameObject || c.gameObject->name != "OilBarrels") return;
    ensureReady();
    bikeFreez();
    if (SoundController* s = sound()) {
        s->StopMusicPlay();
        s->BlastSoundOn();
        s->DeathSoundOn();
    }
    if (GamePlayController* gp = gamePlayControler.get())
        for (const auto& f : gp->fireParticles)
            show(f, true);
    failRoutine();
}

static const Registrar<CollisionDetection> reg("CollisionDetection", [](TypeBuilder<CollisionDetection>& t) {
    using C = CollisionDetection;
    t.kept("gamePlayControler", &C::gamePlayControler);
    t.kept("soundController", &C::soundController);
    t.kept("bikeSwitch", &C::bikeSwitch);
    t.kept("roadMapCheckPoints", &C::roadMapCheckPoints);
    t.kept("currentBike", &C::currentBike);
    t.kept("earnings", &C::earnings);
    t.kept("totalCoins", &C::totalCoins);
    t.kept("boxesCounter", &C::boxesCounter);
    t.kept("remainingCheckPoints", &C::remainingCheckPoints);
    t.kept("ready", &C::ready);
    t.method("Startt", &C::Startt);
    t.method("bikeFreez", &C::bikeFreez);
});

} // namespace rl
