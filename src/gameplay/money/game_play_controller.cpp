/*
 * Runs a money-chain level from its start to its outcome. Start delays the set-up in Startt, which
 * shows the level, loads the clock and opens the objective; LateCalling then starts the countdown
 * that Update runs down to a failure. Panel buttons come in through gamePlayControl, which pauses,
 * changes steering, answers mission offers or leaves the scene. The stored preferences carry
 * level, bike and upgrade from one scene to the next, and the time scale is shared by the panels,
 * so a path that slows it needs another that restores it.
 */
#include "gameplay/money/game_play_controller.hpp"

#include <cmath>

#include "ads/ad_initializer.hpp"
#include "audio/money/sound_controller.hpp"
#include "frontend/money/orvo_application.hpp"
#include "gameplay/money/bike_switch.hpp"
#include "platform/core/format.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/core/time.hpp"
#include "platform/prefs/player_prefs.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/render/render_components.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/ui/widgets.hpp"
#include "progress/keys.hpp"
#include "riding/bike_control.hpp"
#include "riding/ghost.hpp"
#include "shared/body_ops.hpp"

namespace rl {

// Static, so the value outlives the controller and the scene: a new level sees the old time until
// Startt loads its own.
float GamePlayController::timerVar = 0;

// The variable exists for its initialiser, which registers the reset before any level runs; the
// reset puts the clock back to 0.
static const bool resetTimer = [] {
    World::addStaticReset([] { GamePlayController::timerVar = 0; });
    return true;
}();

namespace {
// An unbound reference is skipped, so a scene may leave out panels it doesn't use.
void show(const Ref<GameObject>& go, bool on) {
    if (GameObject* g = go.get()) g->SetActive(on);
}
// An index outside the list and an empty entry both give null, which lets callers pass stored
// numbers unchecked.
template <class T> T* at(const std::vector<Ref<T>>& list, int i) {
    if (i < 0 || i >= static_cast<int>(list.size())) return nullptr;
    return list[static_cast<std::size_t>(i)].get();
}
} // namespace

// ------------------------------------------------------------------ level list

bool GamePlayController::isBuiltLevel(int level) const {
    // A level needs both an object and a time limit. With 12 objects and 10 limits, level 10 is
    // not built, since the limits end at index 9.
    return level >= 0 && at(levelsList, level) != nullptr && level < static_cast<int>(levelsTimerList.size());
}

int GamePlayController::playableLevel(int level) const {
    if (isBuiltLevel(level)) return level;
    // Falls back to the highest built level below the one asked for: with levels 0 to 4 built, 9
    // gives 4. A negative number gives 0, and so does a list with nothing built, so level 0 may
    // still have no object.
    int best = 0;
    for (int i = 0; i < level && i < static_cast<int>(levelsList.size()); ++i)
        if (isBuiltLevel(i)) best = i;
    return best;
}

// ------------------------------------------------------------------ texts

GamePlayController::TimerTexts GamePlayController::timerTexts(float remaining) {
    // 125 seconds split into 2 minutes and 5 seconds, shown as "02" and "05".
    const float minutes = std::floor(remaining / 60.0f);
    const float seconds = std::fmod(remaining, 60.0f);
    return {fmt::zeroPad(minutes, 2), fmt::zeroPad(seconds, 2)};
}

// Levels count from 0 here. The empty text returned beyond level 15 tells showObjective to skip
// the panel.
std::string GamePlayController::objectiveFor(int level) {
    if (level == 0) return "Collect All the Check Points & Go on Finish Line within Given Time";
    if (level == 1) return "Find & Pass Through the Check Points Before The Time Run's Out";
    if (level == 2) return "Complete Level at Least on 2nd Position";
    if (level >= 3 && level <= 15)
        return "Find & Pass Through All Check Points Including Finish Check Point Within Given Time";
    return {};
}

// ------------------------------------------------------------------ start

void GamePlayController::Awake() {
    // Read early so that an outcome decided before the level starts still books the right level.
    selectedLevel = playableLevel(PlayerPrefs::GetInt(keys::selectLeveNo));
    // A first reading; Startt replaces it with the roster's checked number when there is a
    // BikeSwitch.
    selectedBike = PlayerPrefs::GetInt(keys::BikeSelect);
    // Cues asked for before the level starts (the low-time cue of a timer left at zero by the
    // previous level) still reach the player.
    soundControler = SoundController::instance_ ? SoundController::instance_
                                                : Ref<SoundController>(FindObjectOfType<SoundController>());
}

void GamePlayController::Start() {
    // The delay runs in game time. Until it ends, the level object is not shown and the clock is
    // not loaded.
    Invoke(
        "Startt", [this] { Startt(); }, 1.5f);
}

void GamePlayController::Startt() {
    // Clears a slowdown left by an earlier panel, before the timed calls below are scheduled.
    Time::setTimeScale(1);
    soundControler = FindObjectOfType<SoundController>();
    selectedBike = PlayerPrefs::GetInt(keys::BikeSelect);
    PlayerPrefs::SetInt(keys::WaterParticles, 0);

    bikeSwitch = FindObjectOfType<BikeSwitch>();
    if (bikeSwitch) selectedBike = bikeSwitch->currentBike; // the roster has already checked the index
    bikeControl = FindObjectOfType<BikeControl>();
    // Read before applyUpgrade writes to the same settings, so these fields hold the figures the
    // bike came with.
    if (BikeControl* bc = bikeControl.get()) {
        BikePOwer = bc->bikeSetting.bikePower;
        BikeShiftPOwer = bc->bikeSetting.shiftPower;
        BikeBreakPOwer = bc->bikeSetting.brakePower;
    }
    // Non-zero once an upgrade was taken: the stored figures then go into the bike. Otherwise the
    // bike's own figures go into the store, as the base a later upgrade adds to. A bike with power
    // 100 stores 100, an upgrade makes it 130, and the next level rides with 130.
    if (PlayerPrefs::GetInt(keys::checkValue) != 0) {
        log::info("speed updated");
        applyUpgrade();
    } else {
        PlayerPrefs::SetFloat(keys::BikePower, BikePOwer);
        PlayerPrefs::SetFloat(keys::ShiftPower, BikeShiftPOwer);
        PlayerPrefs::SetFloat(keys::BrakePower, BikeBreakPOwer);
    }

    log::info("start function of gameplay");
    show(at(noseButtons, selectedBike), true);

    const int stored = PlayerPrefs::GetInt(keys::selectLeveNo);
    // The number is checked again because the store may ask for a level past the last one built,
    // for example after the final level was completed.
    selectedLevel = playableLevel(stored);
    if (selectedLevel != stored)
        log::warning("level " + std::to_string(stored) + " is not built; playing level " +
                     std::to_string(selectedLevel));
    log::info(std::to_string(selectedLevel));
    show(at(levelsList, selectedLevel), true);
    // Must come after selectedLevel is settled, since the mission buttons work on the objects
    // taken from this level.
    takeLevelObjects(at(levelsList, selectedLevel));

    riderSelected = PlayerPrefs::GetInt(keys::RiderSelect);
    // The body skins decide whether the rider number is valid, and the helmet below uses the
    // result. With an empty skin list there is no rider 0 to fall back to, so the number stays.
    if (!at(riderBodyMaterials, riderSelected) && !riderBodyMaterials.empty()) {
        log::warning("rider " + std::to_string(riderSelected) + " has no skin; dressing rider 0");
        riderSelected = 0;
    }
    if (Material* m = PlayerBodyMaterial.get()) m->mainTexture = at(riderBodyMaterials, riderSelected);
    if (Material* m = PlayerHelmetMaterial.get()) m->mainTexture = at(riderHelmetMaterials, riderSelected);

    // Button steering is the mode a level starts in.
    playerControls_On();
    // Still tested, because playableLevel's fallback of 0 can lack a time limit; the clock then
    // keeps its value.
    if (selectedLevel < static_cast<int>(levelsTimerList.size()))
        timerVar = levelsTimerList[static_cast<std::size_t>(selectedLevel)];
    if (SoundController* s = soundControler.get()) s->InGamePlay();
    showObjective();
    // Scheduled in game time. The objective panel slows time to 0.01, at which 2.5 s would take
    // 250 real seconds, so in practice the countdown waits for the panel to be closed.
    Invoke(
        "LateCalling", [this] { LateCalling(); }, 2.5f);
}

// The upgrade is worth something only if the bike rides with it: the stored figures replace the
// bike's own power, shift power and brake power from the next level on.
void GamePlayController::applyUpgrade() {
    // Needs the bike that Startt looked up; without one the stored figures are left for a later
    // level.
    BikeControl* bc = bikeControl.get();
    if (!bc) return;
    bc->bikeSetting.bikePower = PlayerPrefs::GetFloat(keys::BikePower);
    bc->bikeSetting.shiftPower = PlayerPrefs::GetFloat(keys::ShiftPower);
    bc->bikeSetting.brakePower = PlayerPrefs::GetFloat(keys::BrakePower);
}

// Starts the clock and, by clearing UpdateCheck, lets Update declare a failure. Startt has loaded
// the time limit by then, so a zero left by the previous level isn't taken for this one's.
void GamePlayController::LateCalling() {
    timer = true;
    UpdateCheck = false;
}

void GamePlayController::showObjective() {
    const std::string text = objectiveFor(selectedLevel);
    if (text.empty()) {
        // The ride is announced in one of two places: here when there is no objective, or in the
        // CloseObjective choice when there is one.
        rideStarted = true;
        GhostRider::rideStarts(world()); // nothing to read: the ride starts now
        return;
    }
    show(objectivePanel, true);
    if (Text* t = objectiveText.get()) t->text = text;
    // Slowed rather than stopped, so game time still creeps on and scheduled calls stay pending
    // instead of being lost.
    Time::setTimeScale(0.01f);
}

// ------------------------------------------------------------------ frame

void GamePlayController::Update() {
    if (timer) {
        // Scaled time: with a panel holding the game at 0.01, a real second costs the player a
        // hundredth of a second.
        timerVar -= Time::deltaTime();
        const TimerTexts t = timerTexts(timerVar);
        if (Text* m = minutesText.get()) m->text = t.minutes;
        if (Text* s = secondsText.get()) s->text = t.seconds;
    }
    // Stands outside the timer test, so UpdateCheck is what limits it to one failure. It is set
    // before the call and stays set until LateCalling clears it.
    if (timerVar <= 0 && !UpdateCheck) {
        UpdateCheck = true;
        levelFailedPanel_On();
        timer = false;
    }
    // The cue sounds once on reaching 10 seconds. Time above 10 arms it again, as when an accepted
    // mission sets the clock to 300.
    if (timerVar <= 10) {
        if (!timerSound) {
            if (SoundController* s = soundControler.get()) s->TimerSoundOn();
            timerSound = true;
        }
    } else {
        timerSound = false;
    }
}

// ------------------------------------------------------------------ outcomes

void GamePlayController::levelFailedPanel_On() {
    // The first outcome stands: a failure after a finish, or a second failure, changes nothing.
    if (LevFail || LevComplete) return;
    timer = false;
    LevFail = true;
    if (SoundController* s = soundControler.get()) s->GameOverSound();
    AdInitializer::ShowGameFaillScreenAdd();
    show(levelFailedPanel, true);
    // Leaves 2.8 s at the current speed before the game slows behind the panel.
    Invoke(
        "SlowAfterFail", [] { Time::setTimeScale(0.01f); }, 2.8f);
}

void GamePlayController::LevelCompletePanel_On() {
    // The same guard as for a failure, which also keeps the reward from being paid twice.
    if (LevComplete || LevFail) return;
    timer = false;
    LevComplete = true;
    AdInitializer::ShowGameCompleteScreenAdd();
    // The store moves on at once, while selectedLevel keeps the finished level for the reward and
    // unlocking below. After level 4 the store holds 5, which NextLevel reads as it is.
    PlayerPrefs::SetInt(keys::selectLeveNo, selectedLevel + 1);
    show(levelCompletePanel, true);
    show(upGradesPanel, true);
    if (SoundController* s = soundControler.get()) {
        s->GameComplete();
        s->fireWorkSoundOn();
    }
    // A level without an entry in the points list pays 0.
    points = selectedLevel >= 0 && selectedLevel < static_cast<int>(levelCompletePoints.size())
                 ? levelCompletePoints[static_cast<std::size_t>(selectedLevel)]
                 : 0;
    const int total = PlayerPrefs::AddIntSaturating(keys::totalMoney, points);
    log::info("total points " + std::to_string(total));
    if (Text* t = rewardText.get()) t->text = std::to_string(points);
    const int unlocked = PlayerPrefs::GetInt(keys::unLockLevels);
    // Only a level at or past the unlocked count raises it, and by one: with 3 stored, finishing
    // level 3 gives 4, while finishing level 1 again leaves 3.
    if (selectedLevel >= unlocked)
        PlayerPrefs::SetInt(keys::unLockLevels, unlocked + 1);
    else
        log::info("select level value is less from level counter");
}

// Just opens the offer; the answer returns through gamePlayControl as AcceptBoxes or DeclineBoxes.
void GamePlayController::boxesPanel_On() {
    show(boxesPanel, true);
}
void GamePlayController::playersMeetPanel_On() {
    show(meetPlayersPanel, true);
}
void GamePlayController::congratulationPanel_On() {
    show(congratulationPanel, true);
}

// ------------------------------------------------------------------ choices

void GamePlayController::releaseBike() {
    // Looked up on demand, because a call before Startt would find the field not yet filled.
    if (!bikeSwitch) bikeSwitch = FindObjectOfType<BikeSwitch>();
    if (!bikeSwitch) return;
    // Goes by the roster's current bike, and at() turns an index without a bike into null.
    body::release(at(bikeSwitch->Bikes, bikeSwitch->currentBike));
}

// A pause counts from the moment it is asked for: either its delayed call is pending or its panel
// is visible. The string must match the name given to Invoke.
bool GamePlayController::isPaused() const {
    const GameObject* panel = gamePausePanel.get();
    return IsInvoking("Off_LoadingScreen") || (panel != nullptr && panel->activeInHierarchy());
}

// Second half of a pause. Time is slowed only here because the 1.5 s wait runs in game time;
// slowed at the request, it would last 150 real seconds.
void GamePlayController::Off_LoadingScreen() {
    show(LoadingScreen, false);
    show(gamePausePanel, true);
    Time::setTimeScale(0.01f);
}

// The single entry point for the panel buttons, which pass a PanelChoice as a number. A number
// without a case falls to the default and does nothing.
void GamePlayController::gamePlayControl(int choice) {
    switch (static_cast<PanelChoice>(choice)) {
    case PanelChoice::Pause:
        // Paused already, or the pause on its way: nothing more to ask for. A second pause used to
        // show a second ad and schedule a second loading screen in game time slowed a hundred
        // times, which then brought the pause panel back after RESUME.
        if (isPaused()) break;
        show(LoadingScreen, true);
        // The countdown stops at the request, so the wait for the pause panel costs the player no
        // time.
        timer = false;
        Invoke(
            "Off_LoadingScreen", [this] { Off_LoadingScreen(); }, 1.5f);
        AdInitializer::ShowGamePausedAdd();
        break;
    case PanelChoice::Resume:
        // A resume before the pause panel came calls the pause off: it must not come later.
        if (IsInvoking("Off_LoadingScreen")) {
            // The loading screen is hidden here too, since the cancelled call would have been the
            // one to do it.
            CancelInvoke("Off_LoadingScreen");
            show(LoadingScreen, false);
        }
        timer = true;
        show(gamePausePanel, false);
        Time::setTimeScale(1);
        break;
    case PanelChoice::Replay: {
        const int level = PlayerPrefs::GetInt(keys::selectLeveNo);
        // After a completed level the store already names the following one, so one step back
        // returns to the level just finished: 5 becomes 4. A stored 0 is left alone, which keeps
        // the number from going negative.
        if (level >= 1) PlayerPrefs::SetInt(keys::selectLeveNo, level - 1);
        OrvoApplication::LoadLevel(SceneManager::of(world()).activeScene());
        // A panel may have left time at 0.01, and the timed calls of the level being loaded would
        // then crawl.
        Time::setTimeScale(1);
        break;
    }
    case PanelChoice::Home:
        OrvoApplication::LoadLevel("OrvoStartLoading");
        Time::setTimeScale(1);
        break;
    // A steering choice turns one mode on and the other two off. The Off methods leave the
    // accelerator button alone, so what the chosen On method did to it stands.
    case PanelChoice::ButtonSteering:
        playerControls_On();
        tiltControls_Off();
        swipeControls_Off();
        break;
    case PanelChoice::TiltSteering:
        tiltControls_On();
        playerControls_Off();
        swipeControls_Off();
        break;
    case PanelChoice::SwipeSteering:
        swipeControls_On();
        tiltControls_Off();
        playerControls_Off();
        break;
    case PanelChoice::TakeUpgrade:
        // Changes the stored figures, not the bike being ridden; checkValue below makes the next
        // Startt apply them.
        upGradeBikePhysics();
        show(seccessfullyUpgradePanel, true);
        show(upGradesPanel, false);
        PlayerPrefs::SetInt(keys::checkValue, 1);
        break;
    case PanelChoice::DeclineUpgrade:
        show(upGradesPanel, false);
        break;
    case PanelChoice::CloseUpgradeConfirmation:
        show(seccessfullyUpgradePanel, false);
        break;
    case PanelChoice::NextLevel: {
        const int next = PlayerPrefs::GetInt(keys::selectLeveNo);
        log::info("selected level " + std::to_string(next));
        // The store was already advanced on completion, so it is tested without adding one.
        if (isBuiltLevel(next)) {
            OrvoApplication::LoadLevel("GamePlay");
        } else {
            // Past the last level that exists: back to the level list rather than into nothing.
            log::info("level " + std::to_string(next) + " is not built yet; back to the level selection");
            OrvoApplication::LoadLevel("LevelSelection");
        }
        break;
    }
    case PanelChoice::CloseObjective:
        show(objectivePanel, false);
        // Restoring full speed also lets the pending LateCalling arrive and start the countdown.
        Time::setTimeScale(1);
        rideStarted = true;
        GhostRider::rideStarts(world()); // the objective read, the ride starts
        break;
    case PanelChoice::ShowBoxesOffer:
        show(boxesPanel, true);
        break;
    // Declining hides the mission object along with the panel, then frees the bike to ride on.
    case PanelChoice::DeclineBoxes:
        show(boxesPanel, false);
        show(boxesMission, false);
        releaseBike();
        break;
    case PanelChoice::AcceptBoxes:
        enableBoxes();
        // Replaces the time left, whatever it was, with 300 seconds, shown as 05:00.
        timerVar = 300;
        releaseBike();
        break;
    case PanelChoice::CloseCongratulation:
        show(congratulationPanel, false);
        break;
    case PanelChoice::DeclineCheckPoints:
        show(checkPointsPanel, false);
        show(checkPointsMission, false);
        releaseBike();
        break;
    case PanelChoice::AcceptCheckPoints:
        checkPointsListEnable();
        timerVar = 300;
        releaseBike();
        break;
    case PanelChoice::DeclineRiders:
        show(meetPlayersPanel, false);
        show(riderMeetMission, false);
        releaseBike();
        break;
    case PanelChoice::AcceptRiders:
        meetWithRiders();
        show(riderMeetMission, false);
        show(checkPointsMission, false);
        show(boxesMission, false);
        // The same fresh 300 seconds as for the other two missions.
        timerVar = 300;
        releaseBike();
        break;
    case PanelChoice::RateGame:
        AdInitializer::RateUsButtonPress();
        break;
    case PanelChoice::Retry:
        // Unlike Replay, this reloads without the loading screen and leaves the stored level
        // number as it is.
        SceneManager::of(world()).ReloadActiveScene();
        Time::setTimeScale(1);
        break;
    default:
        break;
    }
}

// ------------------------------------------------------------------ control modes

void GamePlayController::playerControls_On() {
    show(playerControls, true);
    show(accelaratorButton, true);
    // Starts the mode with no steering value left over from another one.
    PlayerPrefs::SetFloat(keys::valueOfX, 0);
}
void GamePlayController::playerControls_Off() {
    show(playerControls, false);
}
void GamePlayController::tiltControls_On() {
    // Tilt controls are listed per bike, so selectedBike must be settled first; a bike without an
    // entry shows none.
    show(at(tiltControls, selectedBike), true);
    show(accelaratorButton, true);
}
void GamePlayController::tiltControls_Off() {
    show(at(tiltControls, selectedBike), false);
}

// The references are taken by value because the routine outlives the call that starts it. The
// right hint shows from 2 s to 5 s and the left one from 5 s to 8 s.
static Routine swipeHint(Ref<GameObject> right, Ref<GameObject> left) {
    co_await WaitForSeconds{2};
    show(right, true);
    co_await WaitForSeconds{3};
    show(right, false);
    show(left, true);
    co_await WaitForSeconds{3};
    show(left, false);
}

void GamePlayController::swipeControls_On() {
    show(swipeControl, true);
    show(accelaratorButton, false);
    // With the button hidden, the stored accelarator value is held at 1 for as long as this mode
    // is on; swipeControls_Off returns it to 0.
    PlayerPrefs::SetFloat(keys::accelarator, 1);
    PlayerPrefs::SetFloat(keys::valueOfX, 0);
    StartCoroutine(swipeHint(swipeRight, swipeLeft));
}
void GamePlayController::swipeControls_Off() {
    show(swipeControl, false);
    PlayerPrefs::SetFloat(keys::accelarator, 0);
}

// ------------------------------------------------------------------ missions and upgrade

void GamePlayController::enableBoxes() {
    // Pointers to the fields avoid copying the references. The other missions' lists and the
    // mission objects go first, then this mission's own list appears.
    for (auto* g : {&coinsAndClocks, &checkPointList, &boxesMission, &checkPointsMission, &riderMeetMission,
                    &boxesPanel})
        show(*g, false);
    show(boxesList, true);
}
void GamePlayController::checkPointsListEnable() {
    // Also closes the offer panel, so the AcceptCheckPoints choice needs no step for it.
    for (auto* g : {&coinsAndClocks, &boxesList, &checkPointsPanel, &boxesMission, &checkPointsMission,
                    &riderMeetMission})
        show(*g, false);
    show(checkPointList, true);
}
// Hides both other lists, so the riders are the one mission list left showing.
void GamePlayController::meetWithRiders() {
    for (auto* g : {&coinsAndClocks, &boxesList, &checkPointList, &meetPlayersPanel, &boxesMission,
                    &checkPointsMission, &riderMeetMission})
        show(*g, false);
    show(meetPlayersList, true);
}

// Each level carries its own pick-ups, and a level that offers the missions its own mission objects
// and offer volumes, under the names the dresser gives them. The scene's fields name one level's;
// the level shown takes them over, so that a mission accepted there hides that level's pick-ups
// and shows that level's boxes, check points or riders.
void GamePlayController::takeLevelObjects(GameObject* level) {
    // Null when even the fallback level has no object; the scene's own bindings then stay.
    if (!level) return;
    const Transform& t = level->transform();
    // A name the level lacks leaves its field as the scene bound it.
    auto take = [&t](Ref<GameObject>& field, const char* name) {
        if (Transform* found = t.Find(name)) field = &found->gameObject();
    };
    take(coinsAndClocks, "CoinsAndClocks");
    // BoxesMission serves as the mark of a level with missions. Without it only the pick-ups are
    // taken over.
    if (!t.Find("BoxesMission")) return;
    take(boxesList, "BoxesList");
    take(checkPointList, "CheckPointList");
    take(meetPlayersList, "MeetPlayersList");
    take(boxesMission, "BoxesMission");
    take(checkPointsMission, "CheckPointsMission");
    take(riderMeetMission, "MeetRidersMission");
}

// Adds to the stored figures, so repeated upgrades pile up: power 100 becomes 130, then 160. It
// relies on Startt having stored the bike's own figures first.
void GamePlayController::upGradeBikePhysics() {
    PlayerPrefs::SetFloat(keys::BikePower, PlayerPrefs::GetFloat(keys::BikePower) + 30);
    PlayerPrefs::SetFloat(keys::ShiftPower, PlayerPrefs::GetFloat(keys::ShiftPower) + 30);
    PlayerPrefs::SetFloat(keys::BrakePower, PlayerPrefs::GetFloat(keys::BrakePower) + 2000);
    show(seccessfullyUpgradePanel, true);
}

// ------------------------------------------------------------------ registration

static const Registrar<GamePlayController> reg("GamePlayController", [](TypeBuilder<GamePlayController>& t) {
    using G = GamePlayController;
    // The strings are the names under which the registry knows the members, so a renamed member
    // can keep its string and still match existing scene data.
    t.field("levelsList", &G::levelsList);
    t.field("levelsTimerList", &G::levelsTimerList);
    t.field("levelCompletePoints", &G::levelCompletePoints);
    t.field("instantiateBikePosition", &G::instantiateBikePosition);
    t.field("noseButtons", &G::noseButtons);
    t.field("tiltControls", &G::tiltControls);
    t.field("riderBodyMaterials", &G::riderBodyMaterials);
    t.field("riderHelmetMaterials", &G::riderHelmetMaterials);
    t.field("PlayerBodyMaterial", &G::PlayerBodyMaterial);
    t.field("PlayerHelmetMaterial", &G::PlayerHelmetMaterial);
    t.field("LoadingScreen", &G::LoadingScreen);
    t.field("levelCompletePanel", &G::levelCompletePanel);
    t.field("levelFailedPanel", &G::levelFailedPanel);
    t.field("gamePausePanel", &G::gamePausePanel);
    t.field("objectivePanel", &G::objectivePanel);
    t.field("upGradesPanel", &G::upGradesPanel);
    t.field("seccessfullyUpgradePanel", &G::seccessfullyUpgradePanel);
    t.field("boxesPanel", &G::boxesPanel);
    t.field("checkPointsPanel", &G::checkPointsPanel);
    t.field("meetPlayersPanel", &G::meetPlayersPanel);
    t.field("congratulationPanel", &G::congratulationPanel);
    t.field("objectiveText", &G::objectiveText);
    t.field("minutesText", &G::minutesText);
    t.field("secondsText", &G::secondsText);
    t.field("rewardText", &G::rewardText);
    t.field("remainingPointsText", &G::remainingPointsText);
    t.field("remainingPointsTextShow", &G::remainingPointsTextShow);
    t.field("playerControls", &G::playerControls);
    t.field("accelaratorButton", &G::accelaratorButton);
    t.field("swipeControl", &G::swipeControl);
    t.field("swipeRight", &G::swipeRight);
    t.field("swipeLeft", &G::swipeLeft);
    t.field("coinsAndClocks", &G::coinsAndClocks);
    t.field("boxesList", &G::boxesList);
    t.field("checkPointList", &G::checkPointList);
    t.field("meetPlayersList", &G::meetPlayersList);
    t.field("boxesMission", &G::boxesMission);
    t.field("checkPointsMission", &G::checkPointsMission);
    t.field("riderMeetMission", &G::riderMeetMission);
    t.field("fireParticles", &G::fireParticles);
    t.field("bloodParticles", &G::bloodParticles);
    t.field("waterParticles", &G::waterParticles);
    // Registered as a static, since the clock belongs to the class and not to one controller.
    t.staticField("timerVar", &G::timerVar);
    // From here on come values the controller sets while running, as opposed to the scene bindings
    // above.
    t.kept("timer", &G::timer);
    t.kept("UpdateCheck", &G::UpdateCheck);
    t.kept("timerSound", &G::timerSound);
    t.kept("LevComplete", &G::LevComplete);
    t.kept("rideStarted", &G::rideStarted);
    t.kept("LevFail", &G::LevFail);
    t.kept("selectedBike", &G::selectedBike);
    t.kept("selectedLevel", &G::selectedLevel);
    t.kept("riderSelected", &G::riderSelected);
    t.kept("points", &G::points);
    t.kept("soundControler", &G::soundControler);
    t.kept("bikeSwitch", &G::bikeSwitch);
    t.kept("bikeControl", &G::bikeControl);
    t.kept("BikePOwer", &G::BikePOwer);
    t.kept("BikeShiftPOwer", &G::BikeShiftPOwer);
    t.kept("BikeBreakPOwer", &G::BikeBreakPOwer);
    // Methods that can be reached by name, including the delayed steps Startt, LateCalling and
    // Off_LoadingScreen.
    t.method("levelFailedPanel_On", &G::levelFailedPanel_On);
    t.method("LevelCompletePanel_On", &G::LevelCompletePanel_On);
    t.method("boxesPanel_On", &G::boxesPanel_On);
    t.method("playersMeetPanel_On", &G::playersMeetPanel_On);
    t.method("congratulationPanel_On", &G::congratulationPanel_On);
    t.method("gamePlayControl", &G::gamePlayControl);
    t.method("playerControls_On", &G::playerControls_On);
    t.method("playerControls_Off", &G::playerControls_Off);
    t.method("tiltControls_On", &G::tiltControls_On);
    t.method("tiltControls_Off", &G::tiltControls_Off);
    t.method("swipeControls_On", &G::swipeControls_On);
    t.method("swipeControls_Off", &G::swipeControls_Off);
    t.method("enableBoxes", &G::enableBoxes);
    t.method("checkPointsListEnable", &G::checkPointsListEnable);
    t.method("meetWithRiders", &G::meetWithRiders);
    t.method("upGradeBikePhysics", &G::upGradeBikePhysics);
    t.method("Startt", &G::Startt);
    t.method("LateCalling", &G::LateCalling);
    t.method("Off_LoadingScreen", &G::Off_LoadingScreen);
});

} // namespace rl
