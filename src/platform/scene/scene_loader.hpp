#pragma once
// Scene and template files (docs/scene-format.md) turned into object trees.
//
// Loading is two steps, so that a bad file never touches the running game: parse() reads the file,
// expands templates and checks every type, field, value and reference into a plan; build() turns a
// checked plan into objects and cannot fail. A refused file gives one error line naming the file,
// the object path and the field.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/asset.hpp"

namespace rl {

class World;
class GameObject;
class Transform;

// A checked scene or template: objects, components, field values and resolved references.
struct ScenePlan;

namespace scene {

// Whether a file's plan joins the few kept for the process (see scene_loader.cpp), or is the
// caller's alone (level content, which keeps its own).
enum class KeepPlan : std::uint8_t { Yes, No };

// Reads and checks a file. Null when refused; `error` then holds the whole message line
// ("scene: FILE: object \"PATH\" component TYPE field \"FIELD\": REASON").
[[nodiscard]] std::shared_ptr<const ScenePlan> parseFile(const std::string& path, std::string& error,
                                                         KeepPlan keep = KeepPlan::Yes);
// The same for text already in memory; `label` stands for the file name in messages.
[[nodiscard]] std::shared_ptr<const ScenePlan> parseText(std::string_view json, const std::string& label,
                                                         std::string& error);

// Creates the plan's objects dormant (under `parent` when given) and returns its roots; the caller
// brings them to life, so that every wake and enable of the tree runs before any start.
std::vector<GameObject*> build(World& world, const ScenePlan& plan, Transform* parent = nullptr);
// build() and bring to life in one go.
std::vector<GameObject*> instantiate(World& world, const ScenePlan& plan, Transform* parent = nullptr);

[[nodiscard]] std::size_t objectCount(const ScenePlan& plan);

// The objects as a scene file: every designer field of every component, references as paths and
// resource names. Loading the text again gives the same objects.
[[nodiscard]] std::string write(const std::vector<GameObject*>& roots);

// Drops the cached template files (tests that rewrite them).
void clearTemplateCache();

} // namespace scene

// A template (prefab) file, as an asset that fields can refer to ({ "asset": "bike_0" }).
class Template : public Asset {
public:
    static constexpr const char* kKind = "Template";
    [[nodiscard]] const char* assetKind() const override { return kKind; }
    std::shared_ptr<const ScenePlan> plan; // one root object

    // A live copy of the template under `parent`.
    GameObject* instantiate(World& world, Transform* parent = nullptr) const;
};

} // namespace rl
