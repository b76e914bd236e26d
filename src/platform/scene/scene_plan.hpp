#pragma once
// The checked form of a scene or template file, shared by the loader and the writer. Internal to
// src/platform/scene; everything else holds plans only through scene_loader.hpp.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/reflect/registry.hpp"

namespace rl {

struct FieldSet;
struct PayloadMore;

// One value to write into a slot, checked against the slot's kind. Kept small: a plan holds one for
// every field a file sets (tens of thousands for a big level, kept while the level may be shown
// again), and most are plain values; lists, records and references still to resolve keep the rest
// apart.
struct Payload {
    enum class Kind : std::uint8_t { Plain, Null, Object, Component, Asset, List, Record };
    Kind kind = Kind::Plain;
    int node = -1;                     // Object, Component: the referenced object in the plan
    int component = -1;                // Component: index among that object's components
    Value value;                       // Plain
    Object* asset = nullptr;           // Asset
    std::unique_ptr<PayloadMore> more; // List, Record; Object and Component until resolved

    PayloadMore& extra(); // `more`, made on first use
};

struct FieldSet {
    const FieldInfo* field = nullptr;
    Payload value;
    int file = -1; // the file that gave it, when not its object's (a template override)
};

struct PayloadMore {
    std::vector<Payload> items;   // List
    std::vector<FieldSet> fields; // Record (only the fields given)
    const TypeInfo* recordType = nullptr;
    // Unresolved references, until the whole tree is known.
    std::string path; // Object, Component
    const TypeInfo* componentType = nullptr;
    int scopeRoot = -1; // -1: from the scene's roots; else relative to this object
};

inline PayloadMore& Payload::extra() {
    if (!more) more = std::make_unique<PayloadMore>();
    return *more;
}

struct ComponentPlan {
    const TypeInfo* type = nullptr;
    bool enabled = true;
    std::vector<FieldSet> sets; // applied in order; later ones win
};

struct NodePlan {
    std::string name;
    int tag = 0; // index into ScenePlan::tags
    int layer = 0;
    bool active = true;
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1, 1, 1};
    int parent = -1;
    int file = 0; // index into ScenePlan::files, for messages
    std::vector<ComponentPlan> components;
    std::vector<int> children;
};

struct ScenePlan {
    std::vector<NodePlan> nodes; // parents before children
    std::vector<int> roots;
    std::deque<std::string> files;             // deque: messages hold pointers to names while more are added
    std::vector<std::string> tags{"Untagged"}; // each tag once: a few for thousands of objects
};

} // namespace rl
