/*
 * Holds the tables of registered types and does the generic work on them: looking up fields and
 * methods along the base chain, walking dotted paths to a slot, reading and writing slots as
 * values, and cloning object trees. Registrars fill the single registry during static
 * initialisation; links between types are stored as type indexes and looked up when asked for, so
 * registration order does not matter. Path walking yields a SlotRef, which readSlot and writeSlot
 * then use. Cloning first builds the whole tree, then copies fields and redirects references.
 */
#include "platform/reflect/registry.hpp"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

#include "platform/core/format.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/core/world.hpp"

namespace rl {

// The switch has no default, so a compiler's switch warning can point out a newly added kind. "?"
// is left for values outside the enum.
const char* fieldKindName(FieldKind k) {
    switch (k) {
    case FieldKind::Int:
        return "int";
    case FieldKind::Float:
        return "float";
    case FieldKind::Bool:
        return "bool";
    case FieldKind::String:
        return "text";
    case FieldKind::Vec2:
        return "vector2";
    case FieldKind::Vec3:
        return "vector3";
    case FieldKind::Quat:
        return "rotation";
    case FieldKind::Color:
        return "colour";
    case FieldKind::Enum:
        return "enum";
    case FieldKind::ObjectRef:
        return "object reference";
    case FieldKind::ComponentRef:
        return "component reference";
    case FieldKind::AssetRef:
        return "asset reference";
    case FieldKind::Record:
        return "record";
    case FieldKind::List:
        return "list";
    }
    return "?";
}

std::string sourcePathFromRoot(std::string_view compilerPath) {
    std::string_view rel = compilerPath;
#ifdef REDLINE_SOURCE_DIR
    // The project root first: a root that itself lies under some "src/" folder must not be cut there.
    constexpr std::string_view root = REDLINE_SOURCE_DIR;
    // The slash check keeps a root "/w/game" from matching "/w/game2/src/a.cpp". The size check
    // comes first, so the index stays inside the text.
    if (!root.empty() && rel.size() > root.size() && rel.starts_with(root) && rel[root.size()] == '/')
        rel.remove_prefix(root.size() + 1);
#endif
    if (rel.starts_with("src/")) return std::string(rel.substr(4));
    if (rel.size() != compilerPath.size()) return std::string(rel); // in the project, outside src/
    // Compiled from another checkout: its innermost "src/" folder is the source root.
    if (auto at = rel.rfind("/src/"); at != std::string_view::npos) return std::string(rel.substr(at + 5));
    return std::string(compilerPath);
}

// std::visit needs an overload for each alternative of Value, so a new alternative must be given
// one here. The text is for reading, not for parsing back: an empty value and a null reference
// both print as "null".
std::string valueToString(const Value& v) {
    struct V {
        std::string operator()(std::monostate) const { return "null"; }
        std::string operator()(int i) const { return std::to_string(i); }
        std::string operator()(float f) const { return fmt::num(f); }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(const Vec2& p) const {
            return "(" + fmt::num(p.x) + ", " + fmt::num(p.y) + ")";
        }
        std::string operator()(const Vec3& p) const {
            return "(" + fmt::num(p.x) + ", " + fmt::num(p.y) + ", " + fmt::num(p.z) + ")";
        }
        std::string operator()(const Quat& q) const {
            return "(" + fmt::num(q.x) + ", " + fmt::num(q.y) + ", " + fmt::num(q.z) + ", " + fmt::num(q.w) +
                   ")";
        }
        std::string operator()(const Color& c) const {
            return "RGBA(" + fmt::num(c.r) + ", " + fmt::num(c.g) + ", " + fmt::num(c.b) + ", " +
                   fmt::num(c.a) + ")";
        }
        std::string operator()(const Ref<Object>& r) const {
            Object* o = r.get();
            if (!o) return "null";
            if (auto* g = dynamic_cast<GameObject*>(o)) return g->name;
            if (auto* c = dynamic_cast<Component*>(o)) return c->name() + " (" + c->typeName() + ")";
            if (auto* a = dynamic_cast<Asset*>(o)) return a->name;
            return "object";
        }
    };
    return std::visit(V{}, v);
}

// ---------------------------------------------------------------- registry

TypeRegistry& TypeRegistry::instance() {
    // Built on first use, because registrars in other source files call this during static
    // initialisation, whose order across files is not fixed.
    static TypeRegistry r;
    return r;
}

TypeInfo& TypeRegistry::add(std::string name, std::type_index type) {
    // operator[] makes an empty slot for a new name, so a filled one means the name is taken. The
    // map keeps its own copy of the key, which lets `name` be moved from below.
    auto& slot = byName_[name];
    if (slot) {
        // Two types under one name would have scenes build one while code reads the other's fields.
        // This is a programming mistake found at start-up, in every build.
        std::fprintf(stderr, "type registry: \"%s\" is registered twice\n", name.c_str());
        std::abort();
    }
    slot = std::make_unique<TypeInfo>();
    slot->name = std::move(name);
    slot->type = type;
    // byType_ does not own the TypeInfo. Each one sits on the heap, so its address survives a
    // rehash of either map, and other code may keep and compare these pointers.
    byType_[type] = slot.get();
    return *slot;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second.get();
}
const TypeInfo* TypeRegistry::find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}
// typeid on the reference gives the object's dynamic type. A derived class that is not registered
// itself therefore finds nothing, even when its base is registered.
const TypeInfo* TypeRegistry::findByInstance(const Component& c) const {
    return find(typeid(c));
}
// The order is that of the hash map; a caller that needs stable output must sort.
std::vector<const TypeInfo*> TypeRegistry::all() const {
    std::vector<const TypeInfo*> out;
    for (auto& [n, t] : byName_)
        out.push_back(t.get());
    return out;
}

// Null when the record type was never registered, so callers have to check.
const TypeInfo* SlotOps::recordType() const {
    return TypeRegistry::instance().find(refType);
}
std::string SlotOps::refTypeName() const {
    if (kind == FieldKind::ObjectRef) return "GameObject";
    if (const TypeInfo* t = TypeRegistry::instance().find(refType)) return t->name;
    return "?";
}

// typeid(void) marks a type without a base. A base that was named but not registered also gives
// null, which ends every walk up the chain there.
const TypeInfo* TypeInfo::base() const {
    return baseType == typeid(void) ? nullptr : TypeRegistry::instance().find(baseType);
}
// A type counts as itself. Comparing addresses is enough, because lookups hand out the registry's
// one TypeInfo for a type.
bool TypeInfo::isA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base())
        if (t == &other) return true;
    return false;
}
// Own fields are searched before inherited ones, so a derived type's field hides a base field of
// the same name. method() follows the same rule.
const FieldInfo* TypeInfo::field(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base())
        for (const FieldInfo& f : t->fields)
            if (f.name == n) return &f;
    return nullptr;
}
const MethodInfo* TypeInfo::method(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base())
        for (const MethodInfo& m : t->methods)
            if (m.name == n) return &m;
    return nullptr;
}
// Inserting at the front turns the walk from derived to base around: for C derived from B derived
// from A, the chain becomes A, B, C. The pointers lead into each type's `fields` vector, so they
// hold only while no field is added to it.
std::vector<const FieldInfo*> TypeInfo::allFields() const {
    std::vector<const TypeInfo*> chain;
    for (const TypeInfo* t = this; t; t = t->base())
        chain.insert(chain.begin(), t);
    std::vector<const FieldInfo*> out;
    for (const TypeInfo* t : chain)
        for (const FieldInfo& f : t->fields)
            out.push_back(&f);
    return out;
}

// The builder's accessors cast a void pointer straight to T, and T's address can differ from its
// Component part under multiple inheritance. fromComponent makes that adjustment, and gives null
// when the component is not a T.
void* instancePointer(const TypeInfo& type, Component* c) {
    if (!c) return nullptr;
    if (type.fromComponent) return type.fromComponent(c);
    return c;
}

// ---------------------------------------------------------------- paths

SlotRef resolvePath(const TypeInfo& type, void* instance, std::string_view path) {
    // Each turn of the loop resolves one part against `cur` and `obj`. For "Bikes[1].name" with a
    // list of records, the first turn ends on element 1 and makes it the new instance; the second
    // finds `name` in it. An empty path gives a false SlotRef with no error text.
    SlotRef out;
    const TypeInfo* cur = &type;
    void* obj = instance;
    const SlotOps* ops = nullptr;
    void* slot = nullptr;
    while (!path.empty()) {
        size_t dot = path.find('.');
        std::string_view part = path.substr(0, dot);
        path = dot == std::string_view::npos ? std::string_view{} : path.substr(dot + 1);
        std::string_view name = part;
        std::optional<size_t> index;
        // In "Bikes[1]" the bracket is at 5 of 8 characters, so the number is the 8 - 5 - 2 = 1
        // character after it. A part takes one index: "a[0][1]" yields "0][1", which fails the
        // full-length check, as do "a[]" and "a[-1]".
        if (size_t br = part.find('['); br != std::string_view::npos && part.back() == ']') {
            name = part.substr(0, br);
            std::string_view num = part.substr(br + 1, part.size() - br - 2);
            size_t i = 0;
            auto [p, ec] = std::from_chars(num.data(), num.data() + num.size(), i);
            if (ec != std::errc() || p != num.data() + num.size()) {
                out.error = "bad index in '" + std::string(part) + "'";
                return out;
            }
            index = i;
        }
        // The previous turn clears `cur` when its value cannot be entered, so for "speed.x" on a
        // float field the message names "x". An unregistered record type ends here too.
        if (!cur) {
            out.error = "'" + std::string(name) + "' is inside a value that has no fields";
            return out;
        }
        const FieldInfo* f = cur->field(name);
        if (!f) {
            out.error = "type " + cur->name + " has no field '" + std::string(name) + "'";
            return out;
        }
        ops = &f->ops;
        slot = f->address(obj);
        if (index) {
            if (ops->kind != FieldKind::List) {
                out.error = "field '" + std::string(name) + "' is not a list";
                return out;
            }
            // Must come before element(), which indexes the vector without a check.
            if (*index >= ops->size(slot)) {
                out.error = "index " + std::to_string(*index) + " is past the end of '" + std::string(name) +
                            "' (size " + std::to_string(ops->size(slot)) + ")";
                return out;
            }
            // The element is fetched through the list's ops, so this has to happen before `ops`
            // moves on to the element's.
            slot = ops->element(slot, *index);
            ops = ops->elementOps.get();
        }
        if (!path.empty()) {
            if (ops->kind == FieldKind::Record) {
                cur = ops->recordType();
                obj = ops->record(slot);
            } else if (ops->kind == FieldKind::ComponentRef) {
                // Walking through a reference: continue in the referenced component.
                auto* c = dynamic_cast<Component*>(ops->getRef(slot));
                if (!c || !c->typeInfo()) {
                    out.error = "reference '" + std::string(name) + "' is null";
                    return out;
                }
                // The type comes from the component itself, not from the field's declared type.
                cur = c->typeInfo();
                obj = instancePointer(*cur, c);
            } else {
                // Object and asset references and lists without an index land here too, so a path
                // can end on them but not go through them.
                cur = nullptr;
            }
        }
    }
    // Filled in only on success; each error return above leaves `ops` and `slot` null, so the
    // result tests false.
    out.ops = ops;
    out.slot = slot;
    return out;
}

Value readSlot(const SlotRef& s) {
    if (!s) return {};
    switch (s.ops->kind) {
    case FieldKind::ObjectRef:
    case FieldKind::ComponentRef:
    case FieldKind::AssetRef:
        return Value(Ref<Object>(s.ops->getRef(s.slot)));
    case FieldKind::Record:
        return Value(std::string("{record}"));
    case FieldKind::List:
        return Value(static_cast<int>(s.ops->size(s.slot)));
    default:
        return s.ops->get(s.slot);
    }
}

bool writeSlot(const SlotRef& s, const Value& v) {
    if (!s) return false;
    switch (s.ops->kind) {
    case FieldKind::ObjectRef:
    case FieldKind::ComponentRef:
    case FieldKind::AssetRef: {
        // An empty value clears the reference. Any other value that is not a reference is refused,
        // and the slot keeps what it had.
        Object* o = nullptr;
        if (auto* r = std::get_if<Ref<Object>>(&v))
            o = r->get();
        else if (!std::holds_alternative<std::monostate>(v))
            return false;
        // Asked first because setRef stores null for an object of the wrong type, which would wipe
        // the old reference instead of failing.
        if (!s.ops->acceptsRef(o)) return false;
        s.ops->setRef(s.slot, o);
        return true;
    }
    case FieldKind::Record:
    // Whole records and lists cannot be assigned; write to a field or an element through its own
    // path.
    case FieldKind::List:
        return false;
    default:
        return s.ops->set(s.slot, v);
    }
}

// ---------------------------------------------------------------- cloning

namespace {
using Remap = std::unordered_map<const Object*, Object*>;

void remapSlot(const SlotOps& ops, void* slot, const Remap& map) {
    switch (ops.kind) {
    case FieldKind::ObjectRef:
    case FieldKind::ComponentRef: {
        Object* o = ops.getRef(slot);
        // An object outside the cloned tree is not in the map, so the copy goes on sharing it with
        // the original. Asset references are shared in the same way through the default case.
        if (auto it = map.find(o); o && it != map.end()) ops.setRef(slot, it->second);
        break;
    }
    case FieldKind::Record:
        if (const TypeInfo* t = ops.recordType())
            for (const FieldInfo* f : t->allFields())
                if (!f->isStatic) remapSlot(f->ops, f->address(ops.record(slot)), map);
        break;
    case FieldKind::List: {
        size_t n = ops.size(slot);
        for (size_t i = 0; i < n; ++i)
            remapSlot(*ops.elementOps, ops.element(slot, i), map);
        break;
    }
    default:
        break;
    }
}

// Builds one object and its components, then its children, so a parent exists before anything is
// attached to it. `map` records original to copy for objects and components; `pairs` lists the
// components whose fields are still to be copied.
GameObject* cloneNode(World& world, const GameObject& src, Transform* parent, Remap& map,
                      std::vector<std::pair<Component*, const Component*>>& pairs) {
    GameObject& dst = world.CreateDormant(src.name, parent);
    dst.tag = src.tag;
    dst.layer = src.layer;
    dst.SetActive(src.activeSelf());
    dst.transform().setLocalPosition(src.transform().localPosition());
    dst.transform().setLocalRotation(src.transform().localRotation());
    dst.transform().setLocalScale(src.transform().localScale());
    map[&src] = &dst;
    for (auto& c : src.components()) {
        // A component skipped here or below gets no map entry, so copied references to it still
        // point at the original.
        if (!c->alive()) continue;
        const TypeInfo* t = c->typeInfo();
        if (!t || !t->createComponent) {
            log::warning("Instantiate: component of unregistered type on '" + src.name + "' is not copied");
            continue;
        }
        Component* copy = dst.AddComponent(t->name);
        if (!copy) continue;
        copy->setEnabled(c->enabled());
        map[c.get()] = copy;
        pairs.emplace_back(copy, c.get());
    }
    for (Transform* ch : src.transform().children())
        cloneNode(world, ch->gameObject(), &dst.transform(), map, pairs);
    return &dst;
}
} // namespace

// Fields wait until the whole tree exists, because a component may refer to an object that is
// cloned after it. Remapping during the build would miss those.
GameObject* TypeRegistry::cloneTree(World& world, const GameObject& original, Transform* parent) const {
    Remap map;
    std::vector<std::pair<Component*, const Component*>> pairs;
    GameObject* root = cloneNode(world, original, parent, map, pairs);
    for (auto& [dst, src] : pairs) {
        const TypeInfo* t = dst->typeInfo();
        void* d = instancePointer(*t, dst);
        // The cast is only there because instancePointer takes a mutable pointer; the source is
        // just read.
        const void* s = instancePointer(*t, const_cast<Component*>(src));
        // Copy first, then remap: remapSlot reads the references that the copy has just put in
        // place. Kept fields are included, while members that were never registered keep the
        // values their constructor gave them. Static fields are skipped, since both instances
        // share them.
        for (const FieldInfo* f : t->allFields())
            if (!f->isStatic) f->copy(d, s);
        for (const FieldInfo* f : t->allFields())
            if (!f->isStatic) remapSlot(f->ops, f->address(d), map);
    }
    return root;
}

} // namespace rl
