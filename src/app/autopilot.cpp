#include "app/autopilot.hpp"

#include <optional>

#include "gameplay/money/bike_switch.hpp"
#include "gameplay/money/game_play_controller.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/time.hpp"
#include "platform/reflect/registry.hpp"
#include "riding/bike_camera.hpp"
#include "world/level_route.hpp"
#include "world/money/road_map_arrows.hpp"

namespace rl {

void Autopilot::sendControls(float accel, float back, float steer) {
    BikeCamera* camera = camera_.get();
    if (!camera) return;
    // Like a finger on a button: only changes are sent.
    if (accel != sentAccel_) camera->BikeAccelForward(accel), sentAccel_ = accel;
    if (back != sentBack_) camera->BikeAccelBack(back), sentBack_ = back;
    if (steer != sentSteer_) camera->BikeSteer(steer), sentSteer_ = steer;
}

void Autopilot::resetBike() {
    if (BikeCamera* c = camera_.get()) c->RestBike();
}

// Clicks the first button under `panel` bound to one of the controller's choices, as a player
// would; without such a button the choice is made directly.
bool Autopilot::pressChoice(const Ref<GameObject>& panel,
                            std::initializer_list<GamePlayController::PanelChoice> choices,
                            GamePlayController& gp) {
    GameObject* p = panel.get();
    if (!p || !p->activeInHierarchy()) return false;
    for (GamePlayController::PanelChoice choice : choices)
        if (clickChoice(p, "gamePlayControl", static_cast<int>(choice))) return true;
    gp.gamePlayControl(static_cast<int>(*choices.begin()));
    return true;
}

bool Autopilot::answerPanels(GamePlayController& gp) {
    using Choice = GamePlayController::PanelChoice;
    if (pressChoice(gp.objectivePanel, {Choice::CloseObjective}, gp)) return true;
    if (pressChoice(gp.congratulationPanel, {Choice::CloseCongratulation}, gp)) return true;
    if (pressChoice(gp.boxesPanel, {acceptMissions ? Choice::AcceptBoxes : Choice::DeclineBoxes}, gp))
        return true;
    if (pressChoice(gp.checkPointsPanel,
                    {acceptMissions ? Choice::AcceptCheckPoints : Choice::DeclineCheckPoints}, gp))
        return true;
    if (pressChoice(gp.meetPlayersPanel, {acceptMissions ? Choice::AcceptRiders : Choice::DeclineRiders}, gp))
        return true;
    return false;
}

GameObject* Autopilot::currentTarget(GamePlayController& gp) {
    // The level's arrows appear when the level is shown; look for them again now and then, not
    // every frame (a scene-wide search is the dearest thing a frame can do).
    if (!arrows_ && (lookups_++ % 30) == 0) arrows_ = FindObjectOfType<RoadMapArrows>();
    if (RoadMapArrows* arrows = arrows_.get())
        if (GameObject* a = arrows->currentArrow(); a && a->activeInHierarchy()) return a;
    if (finish_) return finish_.get();
    // No arrow left: the finish of the level being played.
    if (GameObject* level = gp.levelsList.empty() ? nullptr
                            : gp.selectedLevel < static_cast<int>(gp.levelsList.size())
                                ? gp.levelsList[static_cast<std::size_t>(gp.selectedLevel)].get()
                                : nullptr)
        if (Transform* f = level->transform().Find("FinishCheckpoint"))
            return (finish_ = &f->gameObject()).get();
    return (finish_ = world().Find("FinishCheckpoint")).get();
}

GameObject* Autopilot::nextTarget(GamePlayController& gp) {
    RoadMapArrows* arrows = arrows_.get();
    if (!arrows) return nullptr;
    const int n = arrows->arrowNum + 1;
    if (n < 0 || n >= static_cast<int>(arrows->arrowsList.size())) return nullptr;
    // The last arrow stands past the finish; the finish itself is the next thing to reach.
    if (n == static_cast<int>(arrows->arrowsList.size()) - 1) return finish_ ? finish_.get() : nullptr;
    (void)gp;
    return arrows->arrowsList[static_cast<std::size_t>(n)].get();
}

// The demo goes on as a player would once the outcome has been shown for a while: past the
// upgrade offer to the next level, or the same level again after a failure. Counted in real
// seconds: a failed level slows the game down.
void Autopilot::afterTheOutcome(GamePlayController& gp) {
    using Choice = GamePlayController::PanelChoice;
    outcomeFor += Time::unscaledDeltaTime();
    if (outcomeFor < moveOnAfter) return;
    if (pressChoice(gp.upGradesPanel, {Choice::DeclineUpgrade}, gp)) return;
    if (gp.LevComplete) {
        if (pressChoice(gp.levelCompletePanel, {Choice::NextLevel}, gp)) moveOn = false;
    } else if (pressChoice(gp.levelFailedPanel, {Choice::Retry}, gp)) {
        moveOn = false;
    }
}

void Autopilot::Update() {
    if (!gp_) gp_ = FindObjectOfType<GamePlayController>();
    if (!roster_) roster_ = FindObjectOfType<BikeSwitch>();
    if (!camera_) camera_ = FindObjectOfType<BikeCamera>();
    GamePlayController* gp = gp_.get();
    BikeSwitch* roster = roster_.get();
    if (!gp || !roster) return;

    finished = gp->LevComplete || gp->LevFail;
    if (finished) {
        letGo();
        if (moveOn) afterTheOutcome(*gp);
        return;
    }
    if (answerPanels(*gp)) return;
    // Not before the objective has been shown and closed, as a player first reads it: a ride that
    // set off while the level was still being shown would start metres ahead of the player's.
    if (!gp->rideStarted) {
        letGo();
        return;
    }

    const int b = roster->currentBike;
    GameObject* bike = b >= 0 && b < static_cast<int>(roster->Bikes.size())
                           ? roster->Bikes[static_cast<std::size_t>(b)].get()
                           : nullptr;
    GameObject* target = currentTarget(*gp);
    if (!bike || !target) return;
    // The level being played carries its road; a rider follows it rather than cutting across.
    if (roadLevel_ != gp->selectedLevel) {
        roadLevel_ = gp->selectedLevel;
        GameObject* level = roadLevel_ >= 0 && roadLevel_ < static_cast<int>(gp->levelsList.size())
                                ? gp->levelsList[static_cast<std::size_t>(roadLevel_)].get()
                                : nullptr;
        // The bend signs stand beside the road, under the level's "BendSigns".
        std::vector<Vec3> signs;
        if (level)
            if (Transform* group = level->transform().Find("BendSigns"))
                for (int i = 0; i < group->childCount(); ++i)
                    signs.push_back(group->GetChild(i)->position());
        followRoad(level ? level->GetComponent<LevelRoute>() : nullptr, signs);
    }
    // Slow down for the turn after the check point coming up.
    std::optional<Vec3> next;
    if (GameObject* n = nextTarget(*gp)) next = n->transform().position();
    rideTowards(*bike, target->transform().position(), next, gp->timer);
}

static const Registrar<Autopilot> reg("Autopilot", [](TypeBuilder<Autopilot>& t) {
    t.base<AutopilotRider>();
    t.field("acceptMissions", &Autopilot::acceptMissions);
    t.field("moveOn", &Autopilot::moveOn);
    t.field("moveOnAfter", &Autopilot::moveOnAfter);
    t.kept("outcomeFor", &Autopilot::outcomeFor);
});

} // namespace rl
