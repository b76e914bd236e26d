/*
 * Prepares the scene for one level: Awake reads the stored level number, has GamePlay turn it into
 * a playable one and passes it to stage, which switches the levels' contents and moves the shared
 * objects.
 */
#include "world/points/level_staging.hpp"

#include "gameplay/points/game_play.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/transform.hpp"
#include "platform/prefs/player_prefs.hpp"
#include "platform/reflect/registry.hpp"
#include "progress/keys.hpp"
#include "shared/body_ops.hpp"

namespace rl {

void LevelStaging::Awake() {
    // The level the manager will play: an absent or unknown number is level 1.
    stage(GamePlay::playableLevel(PlayerPrefs::GetInt(keys::LevelNo)));
}

void LevelStaging::stage(int level) {
    staged = level;
    // Level numbers start at 1 and the list at 0, so index 2 is shown for level 3.
    for (std::size_t i = 0; i < levels.size(); ++i)
        if (GameObject* content = levels[i].get()) content->SetActive(static_cast<int>(i) + 1 == level);
    for (const StagedPlace& p : places) {
        GameObject* go = p.object.get();
        // Places of other levels are skipped, so an object with no place on this level stays where
        // it was.
        if (!go || p.level != level) continue;
        body::teleport(go, p.position, math::Euler(p.rotation));
        // show only ever switches an object on; false leaves its state alone.
        if (p.show) go->SetActive(true);
    }
}

static const Registrar<StagedPlace> regPlace("StagedPlace", [](TypeBuilder<StagedPlace>& t) {
    t.field("object", &StagedPlace::object);
    t.field("level", &StagedPlace::level);
    t.field("position", &StagedPlace::position);
    t.field("rotation", &StagedPlace::rotation);
    t.field("show", &StagedPlace::show);
});

static const Registrar<LevelStaging> reg("LevelStaging", [](TypeBuilder<LevelStaging>& t) {
    t.field("levels", &LevelStaging::levels);
    t.field("places", &LevelStaging::places);
    t.kept("staged", &LevelStaging::staged);
});

} // namespace rl
