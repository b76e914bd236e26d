#include "world/level_content.hpp"

#include <map>
#include <memory>

#include "platform/core/log.hpp"
#include "platform/core/world.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/scene/assets.hpp"
#include "platform/scene/scene_loader.hpp"

namespace rl {

namespace {

// A content file is read and checked once per run; replaying a level (a scene load) builds it
// again from the kept plan.
std::map<std::string, std::shared_ptr<const ScenePlan>>& plans() {
    static std::map<std::string, std::shared_ptr<const ScenePlan>> cache;
    return cache;
}

} // namespace

std::string LevelContent::pathOf(const std::string& name) {
    return assets::contentDir() + "/templates/levels/" + name + ".json";
}

void LevelContent::forgetFiles() {
    plans().clear();
}

void LevelContent::Awake() {
    build();
}

bool LevelContent::build() {
    if (built) return true;
    if (!assets::isSafeName(content)) {
        log::error("level content: bad content name \"" + content + "\" on " + gameObject().name);
        return false;
    }
    auto& cache = plans();
    auto it = cache.find(content);
    if (it == cache.end()) {
        std::string error;
        std::shared_ptr<const ScenePlan> plan = scene::parseFile(pathOf(content), error);
        if (!plan) {
            log::error("level content: " + error);
            return false;
        }
        it = cache.emplace(content, std::move(plan)).first;
    }
    built = true; // before building: the content's own wakes must not build it again
    scene::instantiate(world(), *it->second, &transform());
    return true;
}

static const Registrar<LevelContent> reg("LevelContent", [](TypeBuilder<LevelContent>& t) {
    t.field("content", &LevelContent::content);
    t.kept("built", &LevelContent::built);
});

} // namespace rl
