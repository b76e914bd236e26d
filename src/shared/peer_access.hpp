#pragma once
// Reaching components of other subsystems by their registered type name and field paths.
// The gameplay pieces talk to the bike controller, the bike camera and the ad manager through the
// type registry, the same way scene bindings and the automation runner do, so that each side can be
// built and tested on its own.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/object.hpp"
#include "platform/reflect/value.hpp"

namespace rl {
class Component;
class GameObject;
class World;
} // namespace rl

namespace rl::peer {

// The first component of registered type `type` on `go` (not its children).
Component* componentOn(const GameObject* go, std::string_view type);
// The first findable component of that type in the world.
Component* find(World& world, std::string_view type);

// Field access by dotted path ("bikeSetting.bikePower"); false/nullopt when the path does not exist.
bool set(Component* c, std::string_view path, const Value& v);
std::optional<Value> get(Component* c, std::string_view path);
std::optional<float> getFloat(Component* c, std::string_view path);
// A list of object references ("bikeSetting.cameraSwitchView") read as objects.
std::vector<Ref<Object>> getRefList(Component* c, std::string_view path);
bool setRefList(Component* c, std::string_view path, const std::vector<Ref<Object>>& items);

// Calls a registered method; `arg` in the method's argument kind (or monostate).
bool call(Component* c, std::string_view method, const Value& arg = {});
// Calls a class-wide method of a registered type; false when the type or method is not there.
bool callStatic(std::string_view type, std::string_view method, const Value& arg = {});

} // namespace rl::peer
