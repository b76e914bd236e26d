// Automation words that place things in the physical world: spawn a trigger volume or a solid box
// at an object, teleport or nudge an object together with its rigid body.
#include <cstdlib>

#include "app/automation_ext.hpp"
#include "app/automation_target.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/world.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigidbody.hpp"

namespace rl::automation {
namespace {

// The parse has to use up the whole string, so "1.5" passes while "1.5m" and an empty string do
// not.
bool number(const std::string& s, float& out) {
    char* end = nullptr;
    out = std::strtof(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size();
}

// Reads three arguments starting at index `at`. `out` is written only when all three parse, so a
// caller's default survives a failure.
bool vec3(Context& c, size_t at, Vec3& out) {
    const auto& a = c.args();
    float v[3];
    for (int i = 0; i < 3; ++i)
        if (at + static_cast<size_t>(i) >= a.size() || !number(a[at + static_cast<size_t>(i)], v[i])) {
            c.error("expected three numbers X Y Z");
            return false;
        }
    out = Vec3(v[0], v[1], v[2]);
    return true;
}

// spawn trigger|solid NAME [tag TAG] at TARGET [size X Y Z]
void spawn(Context& c) {
    const auto& a = c.args();
    const char* usage = "usage: spawn trigger|solid NAME [tag TAG] at TARGET [size X Y Z]";
    // Four arguments are the least a valid line has: kind, name, "at" and target.
    if (a.size() < 4 || (a[0] != "trigger" && a[0] != "solid")) return c.error(usage);
    size_t i = 2;
    std::string tag = "Untagged";
    if (a[i] == "tag") {
        if (i + 1 >= a.size()) return c.error(usage);
        tag = a[i + 1];
        i += 2;
    }
    if (i + 1 >= a.size() || a[i] != "at") return c.error(usage);
    GameObject* at = c.object(a[i + 1]);
    if (!at) return;
    i += 2;
    Vec3 size(1, 1, 1);
    if (i < a.size()) {
        // The size must be the end of the line. In "spawn solid Box at Car size 1 2 3" the word
        // size is argument 4 of 8, and 4 + 4 = 8; one more word would be refused.
        if (a[i] != "size" || !vec3(c, i + 1, size) || i + 4 != a.size()) return c.error(usage);
    }
    World& w = c.world();
    // The object is created dormant and brought to life last, so its tag, position, box size and
    // trigger flag are all set before it goes live.
    GameObject& go = w.CreateDormant(a[1]);
    go.tag = tag;
    go.transform().setPosition(at->transform().position());
    auto& box = go.AddComponent<BoxCollider>();
    box.size = size;
    box.isTrigger = a[0] == "trigger";
    w.bringToLife({&go});
}

void move(Context& c, bool relative) {
    const auto& a = c.args();
    if (a.size() != 4)
        return c.error(relative ? "usage: nudge TARGET DX DY DZ" : "usage: teleport TARGET X Y Z");
    GameObject* go = c.object(a[0]);
    if (!go) return;
    Vec3 v;
    if (!vec3(c, 1, v)) return;
    // A nudge of 0 3 0 from (1, 0, 2) ends at (1, 3, 2); a teleport takes the numbers as they are.
    const Vec3 to = relative ? go->transform().position() + v : v;
    go->transform().setPosition(to);
    // The body is given the same position as the transform, so the two do not disagree after the
    // move.
    if (Rigidbody* rb = go->GetComponent<Rigidbody>()) rb->setPosition(to);
}

const bool registered = registerCommand("spawn", spawn) &&
                        registerCommand("teleport", [](Context& c) { move(c, false); }) &&
                        registerCommand("nudge", [](Context& c) { move(c, true); });

} // namespace
} // namespace rl::automation
