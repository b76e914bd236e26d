#include "app/level_start.hpp"

#include "frontend/money/level_selection.hpp"
#include "frontend/money/orvo_application.hpp"
#include "gameplay/points/game_play.hpp"
#include "platform/core/log.hpp"
#include "platform/core/world.hpp"
#include "platform/prefs/player_prefs.hpp"
#include "platform/scene/scene_manager.hpp"
#include "progress/keys.hpp"

namespace rl::app {

std::optional<LevelRange> levelRange(std::string_view chain) {
    if (chain == "money") return LevelRange{0, LevelSelection::kLevelCount - 1};
    if (chain == "points") return LevelRange{1, GamePlay::kLevelCount};
    return std::nullopt;
}

bool startLevel(World& world, int level, std::string& error) {
    world.makeCurrent();
    const std::string chain = SceneManager::of(world).chain();
    const std::optional<LevelRange> range = levelRange(chain);
    if (!range) {
        error = "the scene set \"" + chain + "\" has no levels (use --chain money or --chain points)";
        return false;
    }
    if (level < range->first || level > range->last) {
        error = "the " + chain + " chain's levels are " + std::to_string(range->first) + " to " +
                std::to_string(range->last) + "; there is no level " + std::to_string(level);
        return false;
    }
    log::info("start: level " + std::to_string(level) + " of the " + chain + " chain");
    if (chain == "money") {
        // The level screen's button stores the level; its play choice goes through the in-game
        // loading screen.
        PlayerPrefs::SetInt(keys::selectLeveNo, level);
        OrvoApplication::LoadLevel("GamePlay");
    } else {
        // The chain's dialogs store the next level's number; the bike shop's start loads the level
        // at once.
        PlayerPrefs::SetInt(keys::LevelNo, level);
        SceneManager::of(world).LoadScene("GamePlay");
    }
    return true;
}

} // namespace rl::app
