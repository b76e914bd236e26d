/*
 * Runs methods that are named in data: for each binding it takes the live target object, picks a
 * component of the named type, converts the argument text and calls the method through the type
 * registry. The registrar makes a binding a record type, so components can hold bindings as
 * registered fields. The argument is parsed before the call, so bad text ends in a log line and
 * the method does not run.
 */
#include "platform/reflect/binding.hpp"

#include <charconv>
#include <cstdlib>

#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/reflect/registry.hpp"

namespace rl {

static const rl::Registrar<EventBinding> regBinding("EventBinding", [](TypeBuilder<EventBinding>& t) {
    t.field("target", &EventBinding::target);
    t.field("component", &EventBinding::component);
    t.field("method", &EventBinding::method);
    t.field("argument", &EventBinding::argument);
});

namespace {
// A method without an argument ignores the text. A number must use up the whole text: for an Int,
// "7" passes, while "7.5" stops at the dot and fails.
bool parseArg(const MethodInfo& m, const std::string& text, Value& out) {
    if (!m.arg) {
        out = {};
        return true;
    }
    switch (*m.arg) {
    case FieldKind::Int: {
        int v = 0;
        auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        if (ec != std::errc() || p != text.data() + text.size()) return false;
        out = v;
        return true;
    }
    case FieldKind::Float: {
        char* end = nullptr;
        float v = std::strtof(text.c_str(), &end);
        if (text.empty() || end != text.c_str() + text.size()) return false;
        out = v;
        return true;
    }
    case FieldKind::Bool:
        if (text == "true" || text == "1")
            out = true;
        else if (text == "false" || text == "0")
            out = false;
        else
            return false;
        return true;
    case FieldKind::String:
        out = text;
        return true;
    default:
        return false;
    }
}
} // namespace

bool invokeMethod(Component& c, const std::string& method, const std::string& argument) {
    const TypeInfo* t = c.typeInfo();
    const MethodInfo* m = t ? t->method(method) : nullptr;
    if (!m) {
        log::error("binding: " + c.typeName() + " has no method '" + method + "'");
        return false;
    }
    Value arg;
    if (!parseArg(*m, argument, arg)) {
        log::error("binding: '" + argument + "' is not a valid argument for " + t->name + "." + method);
        return false;
    }
    // The registered call casts this pointer straight to its class, so it needs the type's own
    // view of the object.
    m->invoke(instancePointer(*t, &c), arg);
    return true;
}

void invokeBindings(const std::vector<EventBinding>& bindings) {
    // Copy: a bound method may load a scene or destroy the button that holds the list.
    std::vector<EventBinding> list = bindings;
    for (const EventBinding& b : list) {
        GameObject* go = b.target.get();
        if (!go) {
            log::warning("binding: target of " + b.component + "." + b.method + " is gone");
            continue;
        }
        // An unregistered name leaves `comp` null and ends in the same error as a component the
        // object lacks.
        const TypeInfo* t = TypeRegistry::instance().find(b.component);
        Component* comp = nullptr;
        if (t)
            for (auto& c : go->components())
                if (c->alive() && c->typeInfo() && c->typeInfo()->isA(*t)) {
                    // The first live match wins, derived types included. The search ends before
                    // the call, so a method that changes the component list cannot disturb it.
                    comp = c.get();
                    break;
                }
        if (!comp) {
            log::error("binding: '" + go->name + "' has no component " + b.component);
            continue;
        }
        invokeMethod(*comp, b.method, b.argument);
    }
}

} // namespace rl
