#include "world/level_content.hpp"

#include <deque>
#include <memory>

#include "platform/core/log.hpp"
#include "platform/core/world.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/scene/assets.hpp"
#include "platform/scene/scene_loader.hpp"

namespace rl {

namespace {

// The content files read last are kept, checked: replaying a level (a scene load) builds it again
// from the kept plan. Only the last two: a big level's plan is a few MB, and a session (or a run of
// the autopilot through a chain) that kept every level it showed would grow by each of them.
constexpr std::size_t kKeptFiles = 2;

struct KeptPlan {
    std::string content;
    std::shared_ptr<const ScenePlan> plan;
};

std::deque<KeptPlan>& plans() { // the one used last first
    static std::deque<KeptPlan> kept;
    return kept;
}

std::shared_ptr<const ScenePlan> keptPlan(const std::string& content) {
    auto& kept = plans();
    for (auto it = kept.begin(); it != kept.end(); ++it)
        if (it->content == content) {
            KeptPlan k = std::move(*it);
            kept.erase(it);
            kept.push_front(std::move(k));
            return kept.front().plan;
        }
    return nullptr;
}

void keep(const std::string& content, std::shared_ptr<const ScenePlan> plan) {
    auto& kept = plans();
    kept.push_front({content, std::move(plan)});
    while (kept.size() > kKeptFiles)
        kept.pop_back();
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
    std::shared_ptr<const ScenePlan> plan = keptPlan(content);
    if (!plan) {
        std::string error;
        plan = scene::parseFile(pathOf(content), error, scene::KeepPlan::No);
        if (!plan) {
            log::error("level content: " + error);
            return false;
        }
        keep(content, plan);
    }
    built = true; // before building: the content's own wakes must not build it again
    scene::instantiate(world(), *plan, &transform());
    return true;
}

static const Registrar<LevelContent> reg("LevelContent", [](TypeBuilder<LevelContent>& t) {
    t.field("content", &LevelContent::content);
    t.kept("built", &LevelContent::built);
});

} // namespace rl
