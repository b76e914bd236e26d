/*
 * Ties a level's clock, goal pictures and dialog buttons to the level manager, GamePlay. Start
 * settles the level number, which picks the minutes and the pictures. Update then polls the clock,
 * and at 0:00 the failure dialog goes up only if GamePlay still has the outcome open. Button
 * presses arrive through OnPress, which shows or hides a dialog or loads a scene. The chosen level
 * passes to the next scene through the stored LevelNo, so it has to be written before the load.
 */
#include "gameplay/points/dia_log_boxes_controller.hpp"

#include "audio/points/sound_controller_scr.hpp"
#include "gameplay/points/game_play.hpp"
#include "gameplay/points/initiallizing_objects_on_game_play.hpp"
#include "gameplay/points/time_counter.hpp"
#include "platform/core/game_object.hpp"
#include "platform/prefs/player_prefs.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/ui/widgets.hpp"
#include "progress/keys.hpp"
#include "riding/tilt_control.hpp"
#include "shared/screen_actions.hpp"

namespace rl {

namespace {
void show(const Ref<GameObject>& go, bool on) {
    screen::setActive(go, on);
}
} // namespace

void DiaLogBoxesController::Start() {
    initializingObjects = FindObjectOfType<InitiallizingObjectsOnGamePlay>();
    soundController = FindObjectOfType<SoundControllerScr>();
    gamePlay = FindObjectOfType<GamePlay>();
    // The same level the level manager plays: an absent or unknown number is level 1.
    Levelno = GamePlay::playableLevel(PlayerPrefs::GetInt(keys::LevelNo));

    // Only the minutes are set here; the seconds stay as the clock has them. The three groups
    // repeat every three levels: level 8 falls in the second, so it gets 4 minutes and the second
    // pair of pictures.
    TimeCounter* t = timer.get();
    switch (Levelno) {
    case 1:
    case 4:
    case 7:
    case 10:
        if (t) t->Minutes = 3;
        showGoal(GoalImage1);
        show(_2ndGoalImage1, true);
        break;
    case 2:
    case 5:
    case 8:
        if (t) t->Minutes = 4;
        showGoal(GoalImage2);
        show(_2ndGoalImage2, true);
        break;
    case 3:
    case 6:
    case 9:
        if (t) t->Minutes = 3;
        showGoal(GoalImage3);
        show(_2ndGoalImage3, true);
        break;
    default:
        break;
    }
}

// Relies on Levelno being set already, since it selects the sentence. Level 4 shows GoalImage1
// with levelGoals[3], so one picture can carry a different goal for each of its levels. With no
// entry or an empty one, the picture keeps the text it has.
void DiaLogBoxesController::showGoal(const Ref<GameObject>& picture) {
    show(picture, true);
    // A Levelno of 0 would wrap to a huge index here, which the size check below turns away.
    const std::size_t slot = static_cast<std::size_t>(Levelno - 1);
    if (slot >= levelGoals.size() || levelGoals[slot].empty()) return;
    if (GameObject* p = picture.get())
        if (Text* t = p->GetComponent<Text>()) t->text = levelGoals[slot];
}

void DiaLogBoxesController::Update() {
    // Found while the bike that carries it is up: a finished level hides it.
    manager();
    // Both parts must be zero: 1:00 and 0:30 are still running. Without a clock the level has no
    // time limit.
    if (TimeCounter* t = timer.get())
        if (t->Minutes == 0 && t->Seconds == 0) OnLevelFailed();
}

// The first outcome holds: a level already finished (its completion dialog waiting) or failed does
// not fail again when the clock runs out.
void DiaLogBoxesController::OnLevelFailed() {
    // Update calls this on each frame the clock stands at 0:00, so the latch keeps the sound and
    // the dialog to a single run. It closes before the manager is asked, so a refused failure is
    // not tried again either.
    if (!UpdateCheck) return;
    UpdateCheck = false;
    // timeUp both asks and claims: it returns true only while the outcome is open, and records the
    // time-up in the same call. If no manager is found, the failure is shown all the same.
    if (GamePlay* gp = manager(); gp && !gp->timeUp()) return;
    if (SoundControllerScr* s = soundController.get()) {
        s->StopMusicPlay();
        s->GameOverSound();
    }
    show(LevelFailed, true);
}

// Level 10 is the last of the chain: its next-level button plays it again.
void DiaLogBoxesController::nextLevel() {
    const int L = Levelno;
    const int M = PlayerPrefs::GetInt(keys::UnlockLevels);
    // At level 10 the stored level stays 10 and the unlock marker is left alone, so the load that
    // follows starts level 10 again.
    if (L >= GamePlay::kLevelCount) {
        PlayerPrefs::SetInt(keys::LevelNo, GamePlay::kLevelCount);
        return;
    }
    if (L == M) PlayerPrefs::SetInt(keys::UnlockLevels, L + 2);
    Levelno = L + 1;
    PlayerPrefs::SetInt(keys::LevelNo, L + 1);
}

void DiaLogBoxesController::OnPress(int Choice) {
    // Stored ahead of the switch, so a number with no case is kept too.
    PlayerPrefs::SetInt(keys::value, Choice);
    switch (static_cast<DialogChoice>(Choice)) {
    case DialogChoice::MainMenu:
        SceneManager::of(world()).LoadScene("MainMenu");
        break;
    case DialogChoice::NextLevel:
        // Must come before the load: the new scene's Start reads LevelNo to decide what to play.
        nextLevel();
        SceneManager::of(world()).LoadScene("GamePlay");
        break;
    case DialogChoice::Pause:
        show(PauseDialogBox, true);
        break;
    case DialogChoice::Resume:
        show(PauseDialogBox, false);
        break;
    case DialogChoice::ShowGoals:
        show(GoalsDialogBox, true);
        break;
    case DialogChoice::CloseGoals:
        show(GoalsDialogBox, false);
        break;
    case DialogChoice::Retry:
        // LevelNo is untouched, so the same level starts over.
        SceneManager::of(world()).LoadScene("GamePlay");
        break;
    default:
        break;
    }
}

GamePlay* DiaLogBoxesController::manager() {
    // The manager sits on the chosen bike, which the roster switches on after this dialog starts.
    if (!gamePlay) gamePlay = FindObjectOfType<GamePlay>();
    return gamePlay.get();
}

// The first two entries of VControls stay on in both modes; the third and fourth are shown only
// when steering by buttons. Entries past the fourth are left as they are.
void DiaLogBoxesController::showControls(bool steering) {
    GamePlay* gp = manager();
    if (!gp) return;
    for (int i = 0; i < static_cast<int>(gp->VControls.size()) && i < 4; ++i)
        show(gp->VControls[static_cast<std::size_t>(i)], i < 2 || steering);
}

// The two mode buttons work as a pair: the chosen one stops responding and the other becomes
// available, so the mode in use can't be picked twice. buttonControler is the mirror image.
void DiaLogBoxesController::tiltControler() {
    if (Button* b = tiltControls.get()) b->interactable = false;
    if (Button* b = buttonControls.get()) b->interactable = true;
    if (InitiallizingObjectsOnGamePlay* roster = initializingObjects.get())
        if (GameObject* tilt = roster->tilt.get())
            if (tiltControl* c = tilt->GetComponent<tiltControl>()) c->setEnabled(true);
    showControls(false);
}

void DiaLogBoxesController::buttonControler() {
    if (Button* b = buttonControls.get()) b->interactable = false;
    if (Button* b = tiltControls.get()) b->interactable = true;
    if (InitiallizingObjectsOnGamePlay* roster = initializingObjects.get())
        if (GameObject* tilt = roster->tilt.get())
            if (tiltControl* c = tilt->GetComponent<tiltControl>()) c->setEnabled(false);
    showControls(true);
}

// Members are registered under the quoted names, which are separate from the C++ identifiers:
// renaming a member does not change the name the registry holds.
static const Registrar<DiaLogBoxesController>
    reg("DiaLogBoxesController", [](TypeBuilder<DiaLogBoxesController>& t) {
        t.field("GoalImage1", &DiaLogBoxesController::GoalImage1);
        t.field("GoalImage2", &DiaLogBoxesController::GoalImage2);
        t.field("GoalImage3", &DiaLogBoxesController::GoalImage3);
        t.field("_2ndGoalImage1", &DiaLogBoxesController::_2ndGoalImage1);
        t.field("_2ndGoalImage2", &DiaLogBoxesController::_2ndGoalImage2);
        t.field("_2ndGoalImage3", &DiaLogBoxesController::_2ndGoalImage3);
        t.field("LevelFailed", &DiaLogBoxesController::LevelFailed);
        t.field("PauseDialogBox", &DiaLogBoxesController::PauseDialogBox);
        t.field("GoalsDialogBox", &DiaLogBoxesController::GoalsDialogBox);
        t.field("timer", &DiaLogBoxesController::timer);
        t.field("tiltControls", &DiaLogBoxesController::tiltControls);
        t.field("buttonControls", &DiaLogBoxesController::buttonControls);
        t.field("levelGoals", &DiaLogBoxesController::levelGoals);
        t.kept("Levelno", &DiaLogBoxesController::Levelno);
        t.kept("UpdateCheck", &DiaLogBoxesController::UpdateCheck);
        t.kept("soundController", &DiaLogBoxesController::soundController);
        t.kept("gamePlay", &DiaLogBoxesController::gamePlay);
        t.kept("initializingObjects", &DiaLogBoxesController::initializingObjects);
        t.method("OnPress", &DiaLogBoxesController::OnPress);
        t.method("tiltControler", &DiaLogBoxesController::tiltControler);
        t.method("buttonControler", &DiaLogBoxesController::buttonControler);
        t.method("OnLevelFailed", &DiaLogBoxesController::OnLevelFailed);
    });

} // namespace rl
