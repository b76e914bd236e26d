#pragma once
// Targets of the automation language, resolved against a running World:
//   T                 the first live component of type T (the type itself for class-wide fields)
//   T.field           what a field refers to, or the field itself; dotted through records
//   T.field[i]        an element of a list field
//   @path/to/object   an object of the scene by names (inactive ones too)
//   X:T               the component of type T on the object that X is or refers to
#include <string>

#include "platform/reflect/registry.hpp"

namespace rl {
class World;
class GameObject;
class Component;
} // namespace rl

namespace rl::automation {

struct Resolved {
    GameObject* object = nullptr;   // set for objects, and for components (their object)
    Component* component = nullptr; // set when the target is a component
    const TypeInfo* type = nullptr; // a bare type name: its registered type (even with no live one)
    SlotRef slot;                   // set when the expression ends in a field
    std::string error;              // set when resolution failed
    [[nodiscard]] bool ok() const { return error.empty(); }
};

// Resolves an expression. When it ends in a field, `slot` is that field; references are also
// followed into `object`/`component` when they are set.
Resolved resolve(World& world, const std::string& expr);

// Finds an object by "a/b/c" from the roots, whether active or not.
GameObject* findByPath(World& world, const std::string& path);

// Converts a literal to a value of the slot's kind ("3", "1.5", "true", "1 2 3", "(1, 2, 3)",
// an enum name, "null" or a target for references). False, with `error`, when it does not fit.
bool parseForSlot(World& world, const SlotOps& ops, const std::string& text, Value& out, std::string& error);

} // namespace rl::automation
