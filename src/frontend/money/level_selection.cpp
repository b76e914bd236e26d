/*
 * Turns the saved unlock index into pressable buttons, then records which level is picked. Picking
 * and playing are separate steps: levelSelection only stores the number, and the Play choice later
 * loads the gameplay scene, so Play without a pick uses whatever number was stored before. The
 * loadLevel method is another way out, running the progress loader on this screen's own widgets.
 */
#include "frontend/money/level_selection.hpp"

#include "frontend/money/orvo_application.hpp"
#include "platform/core/log.hpp"
#include "platform/prefs/player_prefs.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/ui/widgets.hpp"
#include "progress/keys.hpp"
#include "shared/screen_actions.hpp"

namespace rl {

void LevelSelection::Start() {
    levelNo = PlayerPrefs::GetInt(keys::unLockLevels);
    const int buttons = static_cast<int>(levelsButton.size());
    // The unlock index is inclusive: 3 enables buttons 0 to 3. The loop only switches buttons on,
    // so the others keep the state the scene gave them.
    for (int i = 0; i <= levelNo && i < buttons; ++i)
        if (Button* b = levelsButton[static_cast<std::size_t>(i)].get()) b->interactable = true;
}

void LevelSelection::levelSelection(int level) {
    // An index outside 0 to 19 is ignored and the earlier selection stays stored.
    if (level >= 0 && level < kLevelCount) PlayerPrefs::SetInt(keys::selectLeveNo, level);
}

void LevelSelection::levelSelectionControler(int choice) {
    switch (static_cast<ScreenChoice>(choice)) {
    case ScreenChoice::Play:
        OrvoApplication::LoadLevel("GamePlay");
        break;
    case ScreenChoice::Back:
        OrvoApplication::LoadLevel("RiderSelection");
        break;
    default:
        break;
    }
}

void LevelSelection::loadLevel(std::string name) {
    // The name is moved into the routine, so it must not be used after this line.
    StartCoroutine(screen::localProgressLoader(world(), std::move(name), loadingScreen, slider, loadingText));
    log::info("Selected Level " + std::to_string(PlayerPrefs::GetInt(keys::selectLeveNo)));
}

static const Registrar<LevelSelection> reg("LevelSelection", [](TypeBuilder<LevelSelection>& t) {
    t.field("levelsButton", &LevelSelection::levelsButton);
    t.field("loadingScreen", &LevelSelection::loadingScreen);
    t.field("slider", &LevelSelection::slider);
    t.field("loadingText", &LevelSelection::loadingText);
    t.kept("levelNo", &LevelSelection::levelNo);
    t.method("levelSelection", &LevelSelection::levelSelection);
    t.method("levelSelectionControler", &LevelSelection::levelSelectionControler);
    t.method("loadLevel", &LevelSelection::loadLevel);
});

} // namespace rl
