/*
 * Turns the text of a target into the object, component or field it names, and the text of a value
 * into the type a field holds. resolve() walks the expression from left to right with a cursor: a
 * head picks the starting object or type, then each step moves to a component or a field. A field
 * is only pointed at when it is named and is entered when another step follows, so the last one
 * remains available as a slot to read or write. parseForSlot() calls back into resolve() when a
 * reference field is given a target as its value.
 */
#include "app/automation_target.hpp"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/core/game_object.hpp"
#include "platform/core/world.hpp"

namespace rl::automation {

namespace {

// Accepts plain digits only: a sign, trailing characters, an empty text or a number too large for
// size_t all fail.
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
    // isA also accepts derived types, so asking for a base type finds the first live component
    // built on it.
    for (auto& c : go.components())
        if (c->alive() && c->typeInfo() && c->typeInfo()->isA(t)) return c.get();
    return nullptr;
}

// Moves from a field slot into what it holds (a record, a referenced object or component).
bool enter(Cursor& c, std::string& error) {
    // With no field pending the cursor already stands on something that can be stepped from.
    if (!c.slot) return true;
    const SlotOps& ops = *c.slot.ops;
    switch (ops.kind) {
    case FieldKind::Record:
        // Only type and instance change here. Object and component still name the owner, so a ":T"
        // step after a record field searches the owner's object.
        c.type = ops.recordType();
        c.instance = ops.record(c.slot.slot);
        if (!c.type) {
            error = "record type is not registered";
            return false;
        }
        break;
    case FieldKind::ComponentRef: {
        // The cast gives null for an empty reference, so the walk stops here instead of following
        // it.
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
        // An object has no fields of its own in this language. Clearing the type makes the next
        // field step search the object's components for the name.
        c.component = nullptr;
        c.type = nullptr;
        c.instance = nullptr;
        break;
    }
    default:
        error = std::string("a ") + fieldKindName(ops.kind) + " has no fields";
        return false;
    }
    // The slot has been used up; left in place, it would be entered again by the next step or
    // reported by finish() as the target.
    c.slot = SlotRef{};
    return true;
}

} // namespace

GameObject* findByPath(World& world, const std::string& path) {
    std::vector<std::string> parts;
    std::stringstream ss(path);
    std::string part;
    // "Cars/Red" splits into "Cars" and "Red". An empty path gives no parts and finds nothing.
    while (std::getline(ss, part, '/'))
        parts.push_back(part);
    if (parts.empty()) return nullptr;
    // Several roots may share a name, so a root under which the rest of the path is missing does
    // not end the search; the next one is tried.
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

namespace {

// A field step's name, and the list index it may end in ("wheels[2]").
struct FieldName {
    std::string name;
    bool indexed = false;
    size_t index = 0;
};

// For "wheels[2]" the bracket is at 6 and the length is 9, so one character from position 7 is
// parsed, giving index 2 and the name "wheels". Empty brackets leave nothing to parse and fail.
bool splitIndex(const std::string& part, FieldName& out) {
    out.name = part;
    auto br = part.find('[');
    if (br == std::string::npos) return true;
    if (part.back() != ']' ||
        !parseIndex(std::string_view(part).substr(br + 1, part.size() - br - 2), out.index))
        return false;
    out.name = part.substr(0, br);
    out.indexed = true;
    return true;
}

// An object given where a field is named: the first live component that has that field.
void pickComponentWithField(Cursor& c, const std::string& name) {
    for (auto& comp : c.object->components())
        if (comp->alive() && comp->typeInfo() && comp->typeInfo()->field(name)) {
            c.component = comp.get();
            c.type = comp->typeInfo();
            c.instance = instancePointer(*c.type, c.component);
            return;
        }
}

// One walk through an expression, left to right: the head, then each ":T" or ".field" step. A
// failing step leaves its message in the result and ends the walk.
class Walk {
public:
    // The expression and the result are held by reference, so both must outlive the walk.
    Walk(World& world, const std::string& expr, Resolved& r) : world_(world), expr_(expr), r_(r) {}

    [[nodiscard]] bool done() const { return i_ >= expr_.size(); }

    // "@path/to/object", or a type name.
    bool head() {
        // Reading the first character relies on resolve() having turned away an empty expression.
        if (expr_[0] == '@') {
            i_ = 1;
            return objectHead();
        }
        return typeHead();
    }

    bool step() {
        const char sep = expr_[i_++];
        if (sep == ':') return componentStep();
        if (sep == '.') return fieldStep();
        // Reached by "Type[0]": a type name ends at a bracket, but only a field can be indexed.
        return fail("unexpected '" + std::string(1, sep) + "' in \"" + expr_ + "\"");
    }

    // What the walk ended on; a trailing reference also names what it points to.
    void finish() {
        r_.slot = c_.slot;
        r_.object = c_.object;
        r_.component = c_.component;
        // For a trailing reference, object and component are replaced by what it points to, while
        // the slot still names the field itself. A null reference leaves both null. After any
        // other kind of field they stay those of the owner.
        if (c_.slot &&
            (c_.slot.ops->kind == FieldKind::ObjectRef || c_.slot.ops->kind == FieldKind::ComponentRef)) {
            Object* o = c_.slot.ops->getRef(c_.slot.slot);
            r_.component = dynamic_cast<Component*>(o);
            r_.object = r_.component ? &r_.component->gameObject() : dynamic_cast<GameObject*>(o);
        }
    }

private:
    bool fail(std::string why) {
        r_.error = std::move(why);
        return false;
    }

    // The text from here up to the next of `stops` (or the end).
    std::string until(const char* stops) {
        const size_t s = i_;
        // Stops on the separator without consuming it, because step() reads it to choose what
        // comes next.
        while (i_ < expr_.size() && !std::strchr(stops, expr_[i_]))
            ++i_;
        return expr_.substr(s, i_ - s);
    }

    bool objectHead() {
        std::string path = until(".:");
        c_.object = findByPath(world_, path);
        if (!c_.object) return fail("no object \"" + path + "\" in the scene");
        return true;
    }

    // A type: its first live component when it is a component type, else (or when there is none)
    // the type alone, for its class-wide fields.
    bool typeHead() {
        std::string typeName = until(".:[");
        const TypeInfo* t = TypeRegistry::instance().find(typeName);
        if (!t) return fail("unknown type " + typeName);
        // Marks a target that is a bare type. Each later step that succeeds clears it, so it
        // remains set only when nothing followed the type name.
        r_.type = t;
        c_.type = t;
        if (t->isComponent()) {
            c_.component = world_.FindComponentByTypeName(typeName);
            // Without a live component the instance stays null, and fieldStep() then lets only
            // static fields through.
            if (c_.component) {
                c_.object = &c_.component->gameObject();
                c_.instance = instancePointer(*t, c_.component);
            }
        }
        return true;
    }

    // ":T": the component of type T on the object the walk stands on.
    bool componentStep() {
        std::string typeName = until(".:");
        std::string error;
        // A pending reference is followed first, so in "Car.driver:Health" the component is looked
        // for on the driver, not on the car.
        if (!enter(c_, error)) return fail(error + " (before :" + typeName + ")");
        const TypeInfo* t = TypeRegistry::instance().find(typeName);
        if (!t) return fail("unknown type " + typeName);
        if (!c_.object) return fail("no object to look for a " + typeName + " on");
        Component* comp = componentOfType(*c_.object, *t);
        if (!comp) return fail("\"" + c_.object->name + "\" has no " + typeName);
        c_.component = comp;
        // The component's own type is used rather than the one asked for, so fields of a derived
        // type can be reached through its base name.
        c_.type = comp->typeInfo();
        c_.instance = instancePointer(*c_.type, comp);
        r_.type = nullptr;
        return true;
    }

    // ".field" or ".field[i]" on the component, record or object the walk stands on.
    bool fieldStep() {
        const std::string part = until(".:");
        FieldName fn;
        if (!splitIndex(part, fn)) return fail("bad index in \"" + part + "\"");
        const std::string& name = fn.name;
        std::string error;
        if (!enter(c_, error)) return fail(error + " (before ." + name + ")");
        // Only an object without a chosen component comes here, from "@path" or an object
        // reference. If no component has the field, the type stays null and the next check reports
        // it.
        if (!c_.type && c_.object) pickComponentWithField(c_, name);
        if (!c_.type) return fail("no component with a field '" + name + "'");
        const FieldInfo* f = c_.type->field(name);
        if (!f) return fail("type " + c_.type->name + " has no field '" + name + "'");
        if (!f->isStatic && !c_.instance) return fail("no live " + c_.type->name + " in the scene");
        SlotRef s;
        s.ops = &f->ops;
        s.slot = f->address(c_.instance);
        // The cursor takes the slot only after the index has been accepted.
        if (fn.indexed && !intoElement(s, fn)) return false;
        c_.slot = s;
        r_.type = nullptr;
        return true;
    }

    // From a list field to one of its elements.
    bool intoElement(SlotRef& s, const FieldName& fn) {
        if (s.ops->kind != FieldKind::List) return fail("field '" + fn.name + "' is not a list");
        size_t size = s.ops->size(s.slot);
        // Indexes start at 0, so a list of size 3 takes 0 to 2.
        if (fn.index >= size)
            return fail("index " + std::to_string(fn.index) + " is past the end of '" + fn.name + "' (size " +
                        std::to_string(size) + ")");
        // The element has to be fetched before the operations are switched, since only the list's
        // operations can find it.
        s.slot = s.ops->element(s.slot, fn.index);
        s.ops = s.ops->elementOps.get();
        return true;
    }

    World& world_;
    const std::string& expr_;
    Resolved& r_;
    Cursor c_;
    size_t i_ = 0;
};

} // namespace

// For "@Cars/Red:Engine.power" the head finds the object Red, ":Engine" moves to its component and
// ".power" sets the slot. When a step fails, finish() is not run, so object, component and slot
// stay unset beside the error.
Resolved resolve(World& world, const std::string& expr) {
    Resolved r;
    if (expr.empty()) {
        r.error = "empty target";
        return r;
    }
    Walk walk(world, expr, r);
    if (!walk.head()) return r;
    while (!walk.done())
        if (!walk.step()) return r;
    walk.finish();
    return r;
}

namespace {
std::vector<float> numbers(const std::string& text, bool& ok) {
    std::string t;
    // Brackets and commas become spaces, so "(1, 2, 3)" and "1 2 3" give the same three numbers.
    // An empty text gives none and leaves ok true; the caller's check on the count refuses it.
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

// The field's kind decides how the text is read. `out` is assigned only on success, and every
// failure sets `error`.
bool parseForSlot(World& world, const SlotOps& ops, const std::string& text, Value& out, std::string& error) {
    auto fail = [&](const char* what) {
        error = "\"" + text + "\" is not " + what;
        return false;
    };
    switch (ops.kind) {
    case FieldKind::Int: {
        int v = 0;
        // from_chars takes no leading plus sign or space, and a number outside the range of int
        // fails instead of wrapping.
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
        // A name stands for its position in the list, so the third name gives 2. Names are tried
        // first, and a text that matches none is read as the number itself.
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
        // The count of numbers selects the form. Three for a rotation are Euler angles; four are
        // reordered so that the last goes first, turning "0 0 0 1" into Quat(1, 0, 0, 0). A colour
        // given three numbers gets 1 as its fourth.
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
        // Any other text is a target in its own right, resolved against the same world as the
        // field.
        Resolved r = resolve(world, text);
        if (!r.ok()) {
            error = r.error;
            return false;
        }
        Object* o = ops.kind == FieldKind::ObjectRef ? static_cast<Object*>(r.object)
                                                     : static_cast<Object*>(r.component);
        // A target such as "@Cars/Red" names no component, so the object's live components are
        // searched for one that the field accepts.
        if (ops.kind == FieldKind::ComponentRef && !r.component && r.object) {
            // An object given for a component field: the first component on it that fits.
            for (auto& c : r.object->components())
                if (c->alive() && ops.acceptsRef(c.get())) {
                    o = c.get();
                    break;
                }
        }
        // A component reference takes this same check, so a component named directly still has to
        // fit the field.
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
