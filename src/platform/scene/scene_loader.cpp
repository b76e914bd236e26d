// Checked plans turned into objects, and the Template and Settings asset kinds.
#include "platform/scene/scene_loader.hpp"

#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "platform/core/game_object.hpp"
#include "platform/core/world.hpp"
#include "platform/scene/assets.hpp"
#include "platform/scene/scene_parser.hpp"

namespace rl {

using namespace scene_detail;

namespace {

// ---------------------------------------------------------------- building

struct Builder {
    // Held by reference: the plan must outlive the builder.
    const ScenePlan& plan;
    // Both arrays are indexed by node number, in step with plan.nodes; run() fills them completely
    // before its first apply().
    std::vector<GameObject*> objects;
    std::vector<std::vector<Component*>> components;

    // Gives null for a component index out of range and for a component that could not be added.
    // The node index itself is not checked, so it must be one of the plan's.
    Object* target(const Payload& p) const {
        if (p.kind == Payload::Kind::Object) return objects[static_cast<size_t>(p.node)];
        if (p.kind == Payload::Kind::Component) {
            const auto& cs = components[static_cast<size_t>(p.node)];
            return p.component >= 0 && static_cast<size_t>(p.component) < cs.size()
                       ? cs[static_cast<size_t>(p.component)]
                       : nullptr;
        }
        return nullptr;
    }

    // Writes one checked value into the memory at `slot`, using the operations of the slot's type.
    // Lists and records call back into this method for their parts, so nested values take the same
    // path as top-level ones.
    void apply(const SlotOps& ops, void* slot, const Payload& p) const {
        switch (p.kind) {
        case Payload::Kind::Plain:
            ops.set(slot, p.value);
            break;
        case Payload::Kind::Null:
            ops.setRef(slot, nullptr);
            break;
        case Payload::Kind::Object:
        case Payload::Kind::Component:
            ops.setRef(slot, target(p));
            break;
        case Payload::Kind::Asset:
            ops.setRef(slot, p.asset);
            break;
        case Payload::Kind::List:
            // The list gets its full size first, because element() needs an existing slot: for two
            // items, resize to 2, then write elements 0 and 1.
            ops.resize(slot, p.more->items.size());
            for (size_t i = 0; i < p.more->items.size(); ++i)
                apply(*ops.elementOps, ops.element(slot, i), p.more->items[i]);
            break;
        case Payload::Kind::Record: {
            // Addresses of the nested fields count from this record, not from the object that
            // holds it.
            void* rec = ops.record(slot);
            for (const FieldSet& s : p.more->fields)
                apply(s.field->ops, s.field->address(rec), s.value);
            break;
        }
        }
    }

    // Works in two passes: the first creates every object and component, the second sets the
    // fields. A field of node 0 can therefore refer to node 5, which would not exist yet in a
    // single pass.
    std::vector<GameObject*> run(World& world, Transform* parent) {
        objects.resize(plan.nodes.size());
        components.resize(plan.nodes.size());
        for (size_t i = 0; i < plan.nodes.size(); ++i) {
            const NodePlan& n = plan.nodes[i];
            // A parent must come before its children in plan.nodes, since its entry in `objects`
            // is filled only when its own turn has passed. A negative index puts the node under
            // the caller's parent.
            Transform* p = n.parent >= 0 ? &objects[static_cast<size_t>(n.parent)]->transform() : parent;
            GameObject& go = world.CreateDormant(n.name, p);
            go.tag = plan.tags[static_cast<size_t>(n.tag)];
            go.layer = n.layer;
            go.SetActive(n.active);
            go.transform().setLocalPosition(n.position);
            go.transform().setLocalRotation(n.rotation);
            go.transform().setLocalScale(n.scale);
            objects[i] = &go;
            components[i].reserve(n.components.size());
            for (const ComponentPlan& c : n.components) {
                Component* comp = go.AddComponent(c.type->name);
                if (comp && !c.enabled) comp->setEnabled(false);
                // A null is stored too, so that component numbers in the plan still match
                // positions here; the second pass and target() both allow for it.
                components[i].push_back(comp);
            }
        }
        for (size_t i = 0; i < plan.nodes.size(); ++i) {
            const NodePlan& n = plan.nodes[i];
            for (size_t c = 0; c < n.components.size(); ++c) {
                Component* comp = components[i][c];
                if (!comp) continue;
                // Field addresses are computed from the pointer returned here, which need not
                // equal the Component pointer.
                void* inst = instancePointer(*n.components[c].type, comp);
                for (const FieldSet& s : n.components[c].sets)
                    apply(s.field->ops, s.field->address(inst), s.value);
            }
        }
        std::vector<GameObject*> roots;
        roots.reserve(plan.roots.size());
        for (int r : plan.roots)
            roots.push_back(objects[static_cast<size_t>(r)]);
        return roots;
    }
};

// ---------------------------------------------------------------- template and settings assets

const bool templateLoader = assets::registerLoader(
    Template::kKind, [](const std::string& name, std::string& error) -> std::unique_ptr<Asset> {
        std::string text;
        std::string why;
        const std::string path = templatePath(name);
        if (!readFile(path, text, why)) {
            // An empty `why` is reported as an unknown name; otherwise the message gives the path
            // and the reason.
            error = why.empty() ? "no template named \"" + name + "\""
                                : "template \"" + name + "\" (" + path + "): " + why;
            return nullptr;
        }
        auto plan = parseDocument(text, path, error, &name);
        if (!plan) return nullptr;
        auto t = std::make_unique<Template>();
        t->plan = std::move(plan);
        return t;
    });

// Initializing this constant registers the loader. A load lets parseSettings() find the type and
// check the values, then makes an instance of that type and writes the values into it.
const bool settingsLoader = assets::registerLoader(
    "Settings", [](const std::string& name, std::string& error) -> std::unique_ptr<Asset> {
        const std::string path = assets::contentDir() + "/settings/" + name + ".json";
        std::string text;
        std::string why;
        if (!readFile(path, text, why)) {
            error = why.empty() ? "no settings named \"" + name + "\"" : "settings: " + path + ": " + why;
            return nullptr;
        }
        ScenePlan plan;
        const TypeInfo* type = nullptr;
        std::vector<FieldSet> sets;
        if (!parseSettings(text, path, type, sets, plan, error)) return nullptr;
        void* instance = nullptr;
        // The call yields two things: the asset that is returned, and through `instance` the
        // address its fields are written at. Both are needed to go on.
        std::unique_ptr<Asset> asset = assets::makeSettings(type->type, instance);
        if (!asset || !instance) {
            error = "settings: " + path + ": " + type->name + " is not a settings type";
            return nullptr;
        }
        // No objects exist here, so target() has nothing to index: settings values must be plain
        // values, nulls, assets, or lists and records of these.
        Builder b{plan, {}, {}};
        for (const FieldSet& s : sets)
            b.apply(s.field->ops, s.field->address(instance), s.value);
        return asset;
    });

} // namespace

namespace {

// Parsed scene files, kept for the process: a short run loads the big GamePlay scene for every
// level, and a plan is read-only once checked. A plan is reused while its file has the same
// modification time and size and the assets it points at were not dropped (assets::clearCache);
// templates are read once per process anyway (clearTemplateCache drops both). A few plans at most,
// the least recently used going first, so that a long session does not hold every scene.
struct FileStamp {
    std::int64_t modified = 0;
    std::uintmax_t size = 0;
    // False means the file could not be examined or no caching was asked for; such a stamp neither
    // finds nor stores a plan.
    bool valid = false;
    bool operator==(const FileStamp&) const = default;
};

// Both queries report through the error code rather than throw, and a failure of either leaves the
// stamp invalid.
FileStamp stampOf(const std::string& path) {
    std::error_code ec;
    FileStamp s;
    const auto t = std::filesystem::last_write_time(path, ec);
    if (ec) return s;
    s.size = std::filesystem::file_size(path, ec);
    if (ec) return s;
    // Raw clock ticks, compared only for equality and never read as a date.
    s.modified = static_cast<std::int64_t>(t.time_since_epoch().count());
    s.valid = true;
    return s;
}

struct CachedPlan {
    std::string path;
    FileStamp stamp;
    std::uint64_t assetGeneration = 0;
    // The value of planUses at the last store or hit; a larger one is more recent.
    std::uint64_t lastUse = 0;
    std::shared_ptr<const ScenePlan> plan;
};
constexpr std::size_t kCachedPlans = 4;
std::uint64_t planUses = 0;

// A static inside the function is built on the first call, so it does not depend on the order in
// which other files' statics are initialized.
std::vector<CachedPlan>& planCache() {
    static std::vector<CachedPlan> plans;
    return plans;
}

// An outdated entry is passed over but not removed; keepPlan() replaces it once the file has been
// parsed again.
std::shared_ptr<const ScenePlan> cachedPlan(const std::string& path, const FileStamp& stamp) {
    if (!stamp.valid) return nullptr;
    for (CachedPlan& c : planCache())
        if (c.path == path) {
            if (!(c.stamp == stamp) || c.assetGeneration != assets::generation()) return nullptr;
            c.lastUse = ++planUses;
            return c.plan;
        }
    return nullptr;
}

void keepPlan(const std::string& path, const FileStamp& stamp, const std::shared_ptr<const ScenePlan>& plan) {
    if (!stamp.valid) return;
    auto& plans = planCache();
    // The old entry for this path goes before the count is taken, so refreshing a file does not
    // push out another scene. With four other paths last used at 3, 7, 5 and 9, a new one replaces
    // the plan of 3.
    std::erase_if(plans, [&](const CachedPlan& c) { return c.path == path; });
    if (plans.size() >= kCachedPlans)
        plans.erase(
            std::min_element(plans.begin(), plans.end(),
                             [](const CachedPlan& a, const CachedPlan& b) { return a.lastUse < b.lastUse; }));
    // The cache shares ownership, so a plan dropped from it later lives on for whoever still holds
    // it.
    plans.push_back({path, stamp, assets::generation(), ++planUses, plan});
}

} // namespace

namespace scene {

std::shared_ptr<const ScenePlan> parseText(std::string_view text, const std::string& label,
                                           std::string& error) {
    return parseDocument(text, label, error, nullptr);
}

std::shared_ptr<const ScenePlan> parseFile(const std::string& path, std::string& error, KeepPlan keep) {
    // The stamp is taken before the file is read. If the file changes in between, the plan is
    // stored under the older stamp and the next call reads it again. With KeepPlan::No the empty
    // stamp turns both the lookup and the storing off.
    const FileStamp stamp = keep == KeepPlan::Yes ? stampOf(path) : FileStamp{};
    if (auto plan = cachedPlan(path, stamp)) return plan;
    std::string text;
    std::string why;
    if (!readFile(path, text, why)) {
        error = "scene: " + path + ": " + (why.empty() ? std::string("cannot read the file") : why);
        return nullptr;
    }
    auto plan = parseText(text, path, error);
    if (plan) keepPlan(path, stamp, plan);
    return plan;
}

std::vector<GameObject*> build(World& world, const ScenePlan& plan, Transform* parent) {
    Builder b{plan, {}, {}};
    return b.run(world, parent);
}

// Objects wake only after build() has returned, when the whole tree exists and its fields and
// references are set.
std::vector<GameObject*> instantiate(World& world, const ScenePlan& plan, Transform* parent) {
    std::vector<GameObject*> roots = build(world, plan, parent);
    world.bringToLife(roots);
    return roots;
}

std::size_t objectCount(const ScenePlan& plan) {
    return plan.nodes.size();
}

void clearTemplateCache() {
    clearTemplateFiles();
    // Scene plans have their templates already expanded, so dropping the template files alone
    // would keep the old contents in use.
    planCache().clear();
}

} // namespace scene

// Null without a plan or without roots; otherwise the first root, already brought to life.
GameObject* Template::instantiate(World& world, Transform* parent) const {
    if (!plan) return nullptr;
    std::vector<GameObject*> roots = scene::instantiate(world, *plan, parent);
    return roots.empty() ? nullptr : roots.front();
}

} // namespace rl
