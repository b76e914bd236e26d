#include "app/automation_target.hpp"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/core/game_object.hpp"
#include "platform/core/world.hpp"

namespace rl::automation {

namespace {

struct Step {
    enum class Kind { Field, Colon } kind;
    std::string name;
    bool indexed = false;
    std::size_t index = 0;
};

bool parseIndex(std::string_view s, std::size_t& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && !s.empty();
}

// Where the walk stands after each step.
struct Cursor {
    GameObject* object = nullptr;
    Component* component = nullptr;
    const TypeInfo* type = nullptr; // of `instance`
    void* instance = nullptr;       // a component or a record inside one
    SlotRef slot;                   // the last field, when the last step was one
};

Component* componentOfType(GameObject& go, const TypeInfo& t) {
    for (auto& c : go.components())
        if (c->alive() && c->typeInfo() && c->typeInfo()->isA(t)) return c.get();
    return nullptr;
}

// Moves from a field slot into what it holds (a record, a referenced object or component).
bool enter(Cursor& c, std::string& error) {
    if (!c.slot) return true;
    const SlotOps& ops = *c.slot.ops;
    switch (ops.kind) {
    case FieldKind::Record:
        c.type = ops.recordType();
        c.instance = ops.record(c.slot.slot);
        if (!c.type) {
            error = "record type is not registered";
            return false;
        }
        break;
    case FieldKind::ComponentRef: {
        auto* comp = dynamic_cast<Component*>(ops.getRef(c.slot.slot));
        if (!comp) {
            error = "the reference is null";
            return false;
        }
        c.component = comp;
        c.object = &comp->gameObject();
        c.type = comp->typeInfo();
        c.instance = c.type ? instancePointer(*c.type, comp) : nullptr;
        break;
    }
    case FieldKind::ObjectRef: {
        auto* go = dynamic_cast<GameObject*>(ops.getRef(c.slot.slot));
        if (!go) {
            error = "the reference is null";
            return false;
        }
        c.object = go;
        c.component = nullptr;
        c.type = nullptr;
        c.instance = nullptr;
        break;
    }
    default:
        error = std::string("a ") + fieldKindName(ops.kind) + " has no fields";
        return false;
    }
    c.slot = SlotRef{};
    return true;
}

} // namespace

GameObject* findByPath(World& world, const std::string& path) {
    std::vector<std::string> parts;
    std::stringstream ss(path);
    std::string part;
    while (std::getline(ss, part, '/'))
        parts.push_back(part);
    if (parts.empty()) return nullptr;
    for (GameObject* root : world.roots()) {
        if (root->name != parts[0] || root->isPendingDestroy()) continue;
        GameObject* cur = root;
        for (size_t i = 1; i < parts.size() && cur; ++i) {
            GameObject* next = nullptr;
            for (Transform* ch : cur->transform().children())
                if (ch->gameObject().name == parts[i] && ch->gameObject().alive()) {
                    next = &ch->gameObject();
                    break;
                }
            cur = next;
        }
        if (cur) return cur;
    }
    return nullptr;
}

Resolved resolve(World& world, const std::string& expr) {
    Resolved r;
    if (expr.empty()) {
        r.error = "empty target";
        return r;
    }
    // Split into the head and the steps.
    size_t i = 0;
    const size_t n = expr.size();
    auto until = [&](const char* stops) {
        size_t s = i;
        while (i < n && !std::strchr(stops, expr[i]))
            ++i;
        return expr.substr(s, i - s);
    };
    Cursor c;
    if (expr[0] == '@') {
        i = 1;
        std::string path = until(".:");
        c.object = findByPath(world, path);
        if (!c.object) {
            r.error = "no object \"" + path + "\" in the scene";
            return r;
        }
    } else {
        std::string typeName = until(".:[");
        const TypeInfo* t = TypeRegistry::instance().find(typeName);
        if (!t) {
            r.error = "unknown type " + typeName;
            return r;
        }
        r.type = t;
        c.type = t;
        if (t->isComponent()) {
            c.component = world.FindComponentByTypeName(typeName);
            if (c.component) {
                c.object = &c.component->gameObject();
                c.instance = instancePointer(*t, c.component);
            }
        }
    }
    while (i < n) {
        char sep = expr[i++];
        if (sep == ':') {
            std::string typeName = until(".:");
            std::string error;
            if (!enter(c, error)) {
                r.error = error + " (before :" + typeName + ")";
                return r;
            }
            const TypeInfo* t = TypeRegistry::instance().find(typeName);
            if (!t) {
                r.error = "unknown type " + typeName;
                return r;
            }
            if (!c.object) {
                r.error = "no object to look for a " + typeName + " on";
                return r;
            }
            Component* comp = componentOfType(*c.object, *t);
            if (!comp) {
                r.error = "\"" + c.object->name + "\" has no " + typeName;
                return r;
            }
            c.component = comp;
            c.type = comp->typeInfo();
            c.instance = instancePointer(*c.type, comp);
            r.type = nullptr;
        } else if (sep == '.') {
            std::string part = until(".:");
            std::string name = part;
            bool indexed = false;
            size_t index = 0;
            if (auto br = part.find('['); br != std::string::npos) {
                if (part.back() != ']' ||
                    !parseIndex(std::string_view(part).substr(br + 1, part.size() - br - 2), index)) {
                    r.error = "bad index in \"" + part + "\"";
                    return r;
                }
                name = part.substr(0, br);
                indexed = true;
            }
            std::string error;
            if (!enter(c, error)) {
                r.error = error + " (before ." + name + ")";
                return r;
            }
            if (!c.type && c.object) {
                // An object: the first component that has this field.
                for (auto& comp : c.object->components())
                    if (comp->alive() && comp->typeInfo() && comp->typeInfo()->field(name)) {
                        c.component = comp.get();
                        c.type = comp->typeInfo();
                        c.instance = instancePointer(*c.type, c.component);
                        break;
                    }
            }
            if (!c.type) {
                r.error = "no component with a field '" + name + "'";
                return r;
            }
            const FieldInfo* f = c.type->field(name);
            if (!f) {
                r.error = "type " + c.type->name + " has no field '" + name + "'";
                return r;
            }
            if (!f->isStatic && !c.instance) {
                r.error = "no live " + c.type->name + " in the scene";
                return r;
            }
            SlotRef s;
            s.ops = &f->ops;
            s.slot = f->address(c.instance);
            if (indexed) {
                if (s.ops->kind != FieldKind::List) {
                    r.error = "field '" + name + "' is not a list";
                    return r;
                }
                size_t size = s.ops->size(s.slot);
                if (index >= size) {
                    r.error = "index " + std::to_string(index) + " is past the end of '" + name + "' (size " +
                              std::to_string(size) + ")";
                    return r;
                }
                s.slot = s.ops->element(s.slot, index);
                s.ops = s.ops->elementOps.get();
            }
            c.slot = s;
            r.type = nullptr;
        } else {
            r.error = "unexpected '" + std::string(1, sep) + "' in \"" + expr + "\"";
            return r;
        }
    }
    r.slot = c.slot;
    r.object = c.object;
    r.component = c.component;
    // A trailing reference also names what it points to.
    if (c.slot && (c.slot.ops->kind == FieldKind::ObjectRef || c.slot.ops->kind == FieldKind::ComponentRef)) {
        Object* o = c.slot.ops->getRef(c.slot.slot);
        r.component = dynamic_cast<Component*>(o);
        r.object = r.component ? &r.component->gameObject() : dynamic_cast<GameObject*>(o);
    }
    return r;
}

namespace {
std::vector<float> numbers(const std::string& text, bool& ok) {
    std::string t;
    for (char ch : text)
        t += (ch == '(' || ch == ')' || ch == ',') ? ' ' : ch;
    std::istringstream ss(t);
    std::vector<float> out;
    std::string tok;
    ok = true;
    while (ss >> tok) {
        char* end = nullptr;
        float v = std::strtof(tok.c_str(), &end);
        if (end != tok.c_str() + tok.size()) ok = false;
        out.push_back(v);
    }
    return out;
}
} // namespace

bool parseForSlot(World& world, const SlotOps& ops, const std::string& text, Value& out, std::string& error) {
    auto fail = [&](const char* what) {
        error = "\"" + text + "\" is not " + what;
        return false;
    };
    switch (ops.kind) {
    case FieldKind::Int: {
        int v = 0;
        auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        if (ec != std::errc() || p != text.data() + text.size()) return fail("an integer");
        out = v;
        return true;
    }
    case FieldKind::Float: {
        char* end = nullptr;
        float v = std::strtof(text.c_str(), &end);
        if (text.empty() || end != text.c_str() + text.size()) return fail("a number");
        out = v;
        return true;
    }
    case FieldKind::Bool:
        if (text == "true")
            out = true;
        else if (text == "false")
            out = false;
        else
            return fail("true or false");
        return true;
    case FieldKind::String:
        out = text;
        return true;
    case FieldKind::Enum: {
        for (size_t i = 0; i < ops.enumNames.size(); ++i)
            if (ops.enumNames[i] == text) {
                out = static_cast<int>(i);
                return true;
            }
        int v = 0;
        auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        if (ec != std::errc() || p != text.data() + text.size()) return fail("a value of the enum");
        out = v;
        return true;
    }
    case FieldKind::Vec2:
    case FieldKind::Vec3:
    case FieldKind::Quat:
    case FieldKind::Color: {
        bool ok = false;
        std::vector<float> v = numbers(text, ok);
        if (!ok) return fail("a list of numbers");
        if (ops.kind == FieldKind::Vec2 && v.size() == 2)
            out = Vec2(v[0], v[1]);
        else if (ops.kind == FieldKind::Vec3 && v.size() == 3)
            out = Vec3(v[0], v[1], v[2]);
        else if (ops.kind == FieldKind::Quat && v.size() == 3)
            out = math::Euler(v[0], v[1], v[2]);
        else if (ops.kind == FieldKind::Quat && v.size() == 4)
            out = Quat(v[3], v[0], v[1], v[2]);
        else if (ops.kind == FieldKind::Color && (v.size() == 3 || v.size() == 4))
            out = Color{v[0], v[1], v[2], v.size() == 4 ? v[3] : 1.0f};
        else
            return fail("the right number of values");
        return true;
    }
    case FieldKind::ObjectRef:
    case FieldKind::ComponentRef:
    case FieldKind::AssetRef: {
        if (text == "null") {
            out = Ref<Object>();
            return true;
        }
        if (ops.kind == FieldKind::AssetRef) return fail("null (assets are set in scene files)");
        Resolved r = resolve(world, text);
        if (!r.ok()) {
            error = r.error;
            return false;
        }
        Object* o = ops.kind == FieldKind::ObjectRef ? static_cast<Object*>(r.object)
                                                     : static_cast<Object*>(r.component);
        if (ops.kind == FieldKind::ComponentRef && !r.component && r.object) {
            // An object given for a component field: the first component on it that fits.
            for (auto& c : r.object->components())
                if (c->alive() && ops.acceptsRef(c.get())) {
                    o = c.get();
                    break;
                }
        }
        if (!o || !ops.acceptsRef(o)) return fail("something this field can refer to");
        out = Ref<Object>(o);
        return true;
    }
    case FieldKind::Record:
    case FieldKind::List:
        return fail("a single value (records and lists are set field by field)");
    }
    return fail("a value");
}

} // namespace rl::automation
