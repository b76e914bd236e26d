/*
 * Picks a scene set from the catalogue file, turns scene names into paths and replaces the world's
 * scene. The catalogue is shared by all managers and read on first use or on request, while the
 * chosen set, the active scene and the queue of asynchronous loads belong to one manager. A name
 * goes through pathOf() and prepare() to a checked plan before anything is unloaded, so a missing
 * or refused file leaves the running scene alone. Immediate, deferred and asynchronous loads all
 * end in switchTo(), the last two by way of the world's pending load.
 */
#include "platform/scene/scene_manager.hpp"

#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <sstream>

#include "platform/core/bounded_file.hpp"
#include "platform/core/log.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/scene/assets.hpp"
#include "platform/scene/json_limits.hpp"
#include "platform/scene/scene_loader.hpp"

namespace rl {

namespace {

// One set of the catalogue; `first` is empty when the file gives none or names a scene the set
// does not hold.
struct SceneSet {
    std::string first;
    std::map<std::string, std::string> scenes; // name -> file under content/scenes
};

// A catalogue path must stay inside content/scenes: relative, no "..", plain names.
bool safeRelativePath(const std::string& p) {
    // The ".." test looks anywhere in the text, so "a..b.json" is refused as well as "../b.json".
    if (p.empty() || p.front() == '/' || p.find("..") != std::string::npos ||
        p.find("//") != std::string::npos)
        return false;
    std::string part;
    std::istringstream ss(p);
    while (std::getline(ss, part, '/'))
        if (!assets::isSafeName(part)) return false;
    return true;
}

struct Catalogue {
    std::map<std::string, SceneSet> sets;
    bool loaded = false;

    void load() {
        // Set before reading, so that a failed load is not tried and logged again at every lookup;
        // only reloadCatalogue() reads once more. As the sets are cleared too, a failed reload
        // leaves the catalogue empty rather than as it was.
        loaded = true;
        sets.clear();
        const std::string path = assets::contentDir() + "/scenes/catalogue.json";
        std::string text;
        if (const files::ReadResult r = files::readRegularFile(path, scene_detail::kMaxCatalogueBytes, text);
            !r.ok()) {
            log::error("scene: " + path + ": cannot read the scene catalogue" +
                       (r.status == files::ReadStatus::Missing ? std::string() : " (" + r.reason + ")"));
            return;
        }
        if (!scene_detail::nestingWithin(text)) {
            log::error("scene: " + path + ": the catalogue is " + scene_detail::nestingTooDeep());
            return;
        }
        // The last argument turns exceptions off: bad syntax gives a discarded value, which the
        // next line tests before it looks for members.
        nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
        if (doc.is_discarded() || !doc.is_object() || !doc.contains("sets") || !doc["sets"].is_object()) {
            log::error("scene: " + path + ": the catalogue is not { \"sets\": { ... } }");
            return;
        }
        for (auto& [name, set] : doc["sets"].items()) {
            SceneSet s;
            // A faulty set or scene entry is left out by itself and the rest of the catalogue
            // still loads.
            if (!set.is_object() || !set.contains("scenes") || !set["scenes"].is_object()) {
                log::error("scene: " + path + ": set \"" + name + "\" has no \"scenes\" map; skipped");
                continue;
            }
            if (set.contains("first") && set["first"].is_string()) s.first = set["first"].get<std::string>();
            for (auto& [scene, file] : set["scenes"].items()) {
                if (!file.is_string() || !safeRelativePath(file.get<std::string>())) {
                    log::error("scene: " + path + ": set \"" + name + "\" scene \"" + scene +
                               "\": the file must be a relative path inside content/scenes; skipped");
                    continue;
                }
                s.scenes[scene] = file.get<std::string>();
            }
            // Checked after the loop, when the map is complete. This also catches a first scene
            // whose own entry was skipped for its path; the set is kept, without a first scene.
            if (!s.first.empty() && !s.scenes.count(s.first)) {
                log::error("scene: " + path + ": set \"" + name + "\": first scene \"" + s.first +
                           "\" is not in it");
                s.first.clear();
            }
            sets[name] = std::move(s);
        }
    }
};

Catalogue& catalogue() {
    static Catalogue c;
    if (!c.loaded) c.load();
    return c;
}

// The store key the chosen set is remembered under; empty until the game names it.
std::string& chainKey() {
    static std::string key;
    return key;
}

// Each frame of an asynchronous load moves it one step closer to "loaded, waiting to switch in".
constexpr float kAsyncStages[] = {0.3f, 0.6f, 0.9f};

} // namespace

SceneManager::SceneManager(World& world) : world_(world) {
    // frameStart(), which moves asynchronous loads on, depends on this registration.
    world_.addSystem(this);
}
// The world destroys its services after everything else; there is nothing left to detach from.
SceneManager::~SceneManager() = default;

SceneManager& SceneManager::of(World& world) {
    return world.service<SceneManager>();
}

void SceneManager::reloadCatalogue() {
    catalogue().load();
}

void SceneManager::setChainKey(std::string key) {
    chainKey() = std::move(key);
}

std::vector<std::string> SceneManager::sets() {
    std::vector<std::string> out;
    for (auto& [n, s] : catalogue().sets)
        out.push_back(n);
    return out;
}

// An unknown name leaves the earlier choice in place. The active scene is not touched; the new set
// counts from the next lookup by name.
bool SceneManager::setChain(const std::string& set) {
    if (!catalogue().sets.count(set)) {
        log::error("scene: no scene set \"" + set + "\" in the catalogue");
        return false;
    }
    chain_ = set;
    if (!chainKey().empty()) world_.prefs().setString(chainKey(), set);
    return true;
}

// Tries in turn the set chosen in this manager, the remembered one if the catalogue still has it,
// "money", and the first in name order. With only "beta" and "alpha" present and nothing chosen,
// the result is "alpha". A chosen set is not checked again and may be gone after a reload, so
// callers test their lookup.
std::string SceneManager::chain() const {
    if (!chain_.empty()) return chain_;
    std::string remembered = chainKey().empty() ? std::string() : world_.prefs().getString(chainKey());
    if (catalogue().sets.count(remembered)) return remembered;
    if (catalogue().sets.count("money")) return "money";
    return catalogue().sets.empty() ? std::string() : catalogue().sets.begin()->first;
}

std::string SceneManager::firstScene() const {
    auto it = catalogue().sets.find(chain());
    return it == catalogue().sets.end() ? std::string() : it->second.first;
}

bool SceneManager::hasScene(const std::string& name) const {
    return !pathOf(name).empty();
}

std::vector<std::string> SceneManager::sceneNames() const {
    std::vector<std::string> out;
    if (auto it = catalogue().sets.find(chain()); it != catalogue().sets.end())
        for (auto& [n, f] : it->second.scenes)
            out.push_back(n);
    return out;
}

// An empty result stands for an unknown set as well as an unknown scene; hasScene() and prepare()
// rely on it.
std::string SceneManager::pathOf(const std::string& name) const {
    auto it = catalogue().sets.find(chain());
    if (it == catalogue().sets.end()) return {};
    auto s = it->second.scenes.find(name);
    return s == it->second.scenes.end() ? std::string() : assets::contentDir() + "/scenes/" + s->second;
}

std::shared_ptr<const ScenePlan> SceneManager::prepare(const std::string& name) {
    const std::string path = pathOf(name);
    if (path.empty()) {
        log::error("scene: no scene \"" + name + "\" in the set \"" + chain() + "\"; nothing loaded");
        return nullptr;
    }
    std::string error;
    auto plan = scene::parseFile(path, error);
    if (!plan) log::error(error);
    return plan;
}

// Needs a checked plan, since the old scene is gone before the new one is built. Handlers of
// sceneUnloaded run between the two; those of activeSceneChanged and then sceneLoaded run once the
// new objects are alive.
void SceneManager::switchTo(const std::string& name, const std::shared_ptr<const ScenePlan>& plan) {
    // Copied because active_ is overwritten before activeSceneChanged is told the old name.
    const std::string previous = active_;
    world_.unloadScene();
    // Nothing is announced as unloaded on the first load. Here and below the handlers run from a
    // copy of the list, so one that adds or removes handlers does not disturb the loop.
    if (!previous.empty())
        for (auto& f : std::vector(sceneUnloaded))
            f(previous);
    std::vector<GameObject*> roots = scene::build(world_, *plan);
    // Set before the objects come to life, so that code run by their waking already finds the new
    // name.
    active_ = name;
    // The new scene's clock starts now, so its wakes and starts see no time since the load.
    world_.markLevelLoaded();
    world_.bringToLife(roots);
    for (auto& f : std::vector(activeSceneChanged))
        f(previous, name);
    for (auto& f : std::vector(sceneLoaded))
        f(name);
    world_.prefs().flush();
    log::info("scene: \"" + name + "\" loaded (" + std::to_string(scene::objectCount(*plan)) + " objects)");
}

// True means the plan was accepted; unless the timing is Now, the switch is still to come. The
// queued call holds its own copy of the name and a share of the plan, so it does not depend on the
// caller's string or on the plan cache.
bool SceneManager::LoadScene(const std::string& name, Timing when) {
    auto plan = prepare(name);
    if (!plan) return false;
    if (when == Timing::Now)
        switchTo(name, plan);
    else
        world_.setPendingSceneLoad([this, name, plan] { switchTo(name, plan); });
    return true;
}

bool SceneManager::ReloadActiveScene() {
    if (active_.empty()) {
        log::error("scene: no active scene to reload");
        return false;
    }
    // The name is looked up in the current set, so after setChain() it may lead to another file or
    // to none.
    return LoadScene(active_);
}

// The file is read and checked right here; the later frames only pace the switch. A failed load
// still returns an operation, marked failed and never queued, so the caller need not test for
// null.
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    op->scene_ = name;
    op->plan_ = prepare(name);
    if (!op->plan_) {
        op->failed_ = true;
        return op;
    }
    async_.push_back(op);
    return op;
}

// With nothing in the way, an operation at the front shows 0.3, 0.6 and 0.9 on three successive
// frames and queues its switch on the fourth.
void SceneManager::frameStart(World&) {
    // Only the oldest load moves; one held at 0.9 holds back every later one.
    if (async_.empty()) return;
    std::shared_ptr<AsyncOperation> op = async_.front();
    if (op->switching_) {
        // Our switch was queued, yet it neither ran nor waits: a load at once asked for in between
        // took its place. Try again once that one is done.
        if (world_.hasPendingSceneLoad()) return;
        op->switching_ = false;
    }
    if (op->stage_ < static_cast<int>(std::size(kAsyncStages))) {
        op->progress_ = kAsyncStages[op->stage_++];
        return;
    }
    // Waits at 0.9 until the caller allows activation and no other load is pending, so this one
    // does not displace it.
    if (!op->allowSceneActivation || world_.hasPendingSceneLoad()) return;
    op->switching_ = true;
    world_.setPendingSceneLoad([this, op] {
        // The front is still this operation, as new ones join at the back. It leaves the queue
        // before switchTo() runs handlers, which may ask for further loads; the captured pointer
        // keeps it alive.
        async_.erase(async_.begin());
        switchTo(op->scene_, op->plan_);
        // A caller may keep the operation for long, so its share of the plan is let go. Handlers
        // run by switchTo() still see it as not done.
        op->plan_.reset();
        op->progress_ = 1;
        op->done_ = true;
    });
}

} // namespace rl
