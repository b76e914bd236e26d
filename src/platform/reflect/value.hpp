#pragma once
// A dynamically typed field or argument value, for scene bindings and automation.
#include <string>
#include <variant>

#include "platform/core/math.hpp"
#include "platform/core/object.hpp"

namespace rl {

using Value =
    std::variant<std::monostate, int, float, bool, std::string, Vec2, Vec3, Quat, Color, Ref<Object>>;

// "12", "1.5", "true", "text", "(1, 2, 3)" ... as the automation runner prints them.
std::string valueToString(const Value& v);

} // namespace rl
