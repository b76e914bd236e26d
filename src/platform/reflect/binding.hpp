#pragma once
// A button or event binding as a designer sets it up: a target object, a component type on it, a
// registered method and its argument (written as text, converted to the method's argument kind).
#include <string>
#include <vector>

#include "platform/core/object.hpp"

namespace rl {

class GameObject;

struct EventBinding {
    Ref<GameObject> target;
    std::string component; // registered type name on the target
    std::string method;    // registered method of that type
    std::string argument;  // "" for methods without an argument
};

// Calls every binding in order. A binding whose target is gone, or whose type or method is
// unknown, is logged and skipped.
void invokeBindings(const std::vector<EventBinding>& bindings);
// Calls one registered method on a component by name; false (and a log line) when impossible.
bool invokeMethod(class Component& c, const std::string& method, const std::string& argument);

} // namespace rl
