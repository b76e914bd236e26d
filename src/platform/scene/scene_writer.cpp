// Objects back to a scene file: the inverse of the loader, for tools and for round-trip tests.
#include <nlohmann/json.hpp>

#include <unordered_map>

#include "platform/core/game_object.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/scene/scene_loader.hpp"

namespace rl::scene {

namespace {

using json = nlohmann::ordered_json;

// Works in two passes: the constructor walks the whole tree and records a path for each object,
// then node() builds the JSON. A reference can therefore be written as a path even when its target
// comes later in the output. Names and parents must not change between the two, or the stored
// paths go stale.
class Writer {
public:
    explicit Writer(const std::vector<GameObject*>& roots) {
        for (GameObject* r : roots)
            index(*r, r->name);
    }

    // Tag, layer and active are left out when they equal NodePlan's starting values, while the
    // transform is written in full. Children are nested by recursion.
    json node(const GameObject& go) const {
        json j;
        j["name"] = go.name;
        if (go.tag != "Untagged") j["tag"] = go.tag;
        if (go.layer != 0) j["layer"] = go.layer;
        if (!go.activeSelf()) j["active"] = false;
        const Transform& t = go.transform();
        j["position"] = {t.localPosition().x, t.localPosition().y, t.localPosition().z};
        // The scalar part goes last, so an identity rotation is written as [0, 0, 0, 1].
        j["rotation"] = {t.localRotation().x, t.localRotation().y, t.localRotation().z, t.localRotation().w};
        j["scale"] = {t.localScale().x, t.localScale().y, t.localScale().z};
        json comps = json::array();
        for (auto& c : go.components()) {
            const TypeInfo* type = c->typeInfo();
            // A component without a registered type has no name to write, and one without
            // createComponent has no factory to rebuild it from.
            if (!c->alive() || !type || !type->createComponent) continue;
            json cj;
            cj["type"] = type->name;
            if (!c->enabled()) cj["enabled"] = false;
            cj["fields"] = fields(*type, instancePointer(*type, c.get()));
            comps.push_back(std::move(cj));
        }
        if (!comps.empty()) j["components"] = std::move(comps);
        json children = json::array();
        for (Transform* ch : t.children())
            if (ch->gameObject().alive()) children.push_back(node(ch->gameObject()));
        if (!children.empty()) j["children"] = std::move(children);
        return j;
    }

private:
    // Paths join names from the root down: C under B under root A gets "A/B/C".
    void index(const GameObject& go, const std::string& path) {
        paths_.emplace(&go, path); // the first object of a path keeps it, as the loader resolves
        for (Transform* ch : go.transform().children())
            index(ch->gameObject(), path + "/" + ch->gameObject().name);
    }

    // Serves components and nested records alike, so both follow the same designer, non-static
    // filter. A field is written even when it holds its default.
    json fields(const TypeInfo& type, void* inst) const {
        json out = json::object();
        for (const FieldInfo* f : type.allFields())
            if (f->designer && !f->isStatic) out[f->name] = value(f->ops, f->address(inst));
        return out;
    }

    // Lists and records recurse through here. The alternative read by std::get must match the
    // slot's kind, or it throws.
    json value(const SlotOps& ops, void* slot) const {
        switch (ops.kind) {
        case FieldKind::Int:
            return std::get<int>(ops.get(slot));
        case FieldKind::Float:
            return std::get<float>(ops.get(slot));
        case FieldKind::Bool:
            return std::get<bool>(ops.get(slot));
        case FieldKind::String:
            return std::get<std::string>(ops.get(slot));
        case FieldKind::Vec2: {
            Vec2 v = std::get<Vec2>(ops.get(slot));
            return {v.x, v.y};
        }
        case FieldKind::Vec3: {
            Vec3 v = std::get<Vec3>(ops.get(slot));
            return {v.x, v.y, v.z};
        }
        case FieldKind::Quat: {
            Quat q = std::get<Quat>(ops.get(slot));
            return {q.x, q.y, q.z, q.w};
        }
        case FieldKind::Color: {
            Color c = std::get<Color>(ops.get(slot));
            return {c.r, c.g, c.b, c.a};
        }
        case FieldKind::Enum: {
            int i = std::get<int>(ops.get(slot));
            // With three names, 2 is written as the third name, while 3 or -1 falls through to the
            // plain number.
            if (i >= 0 && static_cast<size_t>(i) < ops.enumNames.size())
                return ops.enumNames[static_cast<size_t>(i)];
            return i;
        }
        case FieldKind::ObjectRef: {
            auto it = paths_.find(ops.getRef(slot));
            if (it == paths_.end()) return nullptr; // none, or outside the written objects
            // The doubled braces make an object, {"object": "A/B"}, and not a two-element array.
            return json{{"object", it->second}};
        }
        case FieldKind::ComponentRef: {
            // The cast also turns an empty reference into null. Only the owner has a path, so the
            // type name is added to pick out the component.
            auto* c = dynamic_cast<Component*>(ops.getRef(slot));
            if (!c) return nullptr;
            auto it = paths_.find(&c->gameObject());
            if (it == paths_.end() || !c->typeInfo()) return nullptr;
            return json{{"object", it->second}, {"component", c->typeInfo()->name}};
        }
        case FieldKind::AssetRef: {
            auto* a = dynamic_cast<Asset*>(ops.getRef(slot));
            if (!a) return nullptr;
            return json{{"asset", a->name}};
        }
        case FieldKind::Record: {
            const TypeInfo* rt = ops.recordType();
            return rt ? fields(*rt, ops.record(slot)) : json::object();
        }
        case FieldKind::List: {
            json arr = json::array();
            size_t n = ops.size(slot);
            for (size_t i = 0; i < n; ++i)
                arr.push_back(value(*ops.elementOps, ops.element(slot, i)));
            return arr;
        }
        }
        return nullptr;
    }

    // Keyed by Object so that the pointer from getRef can be looked up directly. The keys are not
    // owned.
    std::unordered_map<const Object*, std::string> paths_;
};

} // namespace

// Entries must be non-null, and their order is kept. No roots gives an empty "objects" array. The
// dump throws if a string is not valid UTF-8.
std::string write(const std::vector<GameObject*>& roots) {
    Writer w(roots);
    json objects = json::array();
    for (GameObject* r : roots)
        objects.push_back(w.node(*r));
    json doc;
    doc["objects"] = std::move(objects);
    return doc.dump(2);
}

} // namespace rl::scene
