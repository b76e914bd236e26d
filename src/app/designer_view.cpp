#include "app/designer_view.hpp"

#include <algorithm>
#include <string>

#include "gameplay/road_rescue.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/transform.hpp"
#include "platform/core/world.hpp"
#include "platform/physics/collider.hpp"

namespace rl::app {

namespace {

constexpr Color kVolume{1.0f, 0.2f, 0.85f, 1};     // trigger volumes
constexpr Color kRoute{0.25f, 0.85f, 1.0f, 1};     // the route and its points
constexpr Color kPassed{0.25f, 0.55f, 0.7f, 0.8f}; // stretches already ridden
constexpr Color kNext{1.0f, 0.9f, 0.1f, 1};        // the next check point and the stretch to it
constexpr Color kEdge{1.0f, 0.3f, 0.2f, 0.7f};     // how far off the stretch the rescue comes
// The names of volumes far down the road would pile up on the horizon: only near ones are named.
constexpr float kVolumeLabelDistance = 90;

// A collider's volume as a box in its object's space: boxes as they are, spheres and capsules by
// the box around them.
bool volumeBox(const Collider& c, Vec3& size) {
    if (const auto* b = dynamic_cast<const BoxCollider*>(&c)) {
        size = b->size;
        return true;
    }
    if (const auto* s = dynamic_cast<const SphereCollider*>(&c)) {
        size = Vec3(s->radius * 2);
        return true;
    }
    if (const auto* k = dynamic_cast<const CapsuleCollider*>(&c)) {
        size = Vec3(k->radius * 2);
        size[std::clamp(k->direction, 0, 2)] = std::max(k->height, k->radius * 2);
        return true;
    }
    return false;
}

void triggerVolumes(const World& world, render::DebugDrawing& out) {
    for (const Collider* c : world.FindObjectsOfType<Collider>()) {
        Vec3 size(0);
        if (!c->isTrigger || !c->enabled() || !volumeBox(*c, size)) continue;
        const glm::mat4 toWorld = c->transform().localToWorld();
        out.wireBox(toWorld, c->center, size, kVolume);
        const Vec3 top = Vec3(toWorld * glm::vec4(c->center + Vec3(0, size.y * 0.5f, 0), 1));
        out.label(top, c->gameObject().name, kVolume, kVolumeLabelDistance);
    }
}

// The stretch being ridden with its two edges at the rescue's distance on either side.
void corridor(const Vec3& a, const Vec3& b, float halfWidth, render::DebugDrawing& out) {
    const Vec3 way(b.x - a.x, 0, b.z - a.z);
    const float len = glm::length(way);
    if (len <= 1e-3f) return;
    const Vec3 side = Vec3(way.z, 0, -way.x) / len * halfWidth;
    const Vec3 ga(a.x, 0.2f, a.z), gb(b.x, 0.2f, b.z);
    out.line(ga + side, gb + side, kEdge);
    out.line(ga - side, gb - side, kEdge);
}

void route(const World& world, render::DebugDrawing& out) {
    const RoadRescue* rescue = world.FindObjectOfType<RoadRescue>();
    if (!rescue) return;
    const std::vector<Ref<GameObject>>& points = rescue->route();
    const int next = rescue->nextPoint;
    const GameObject* previous = nullptr;
    for (int i = 0; i < static_cast<int>(points.size()); ++i) {
        const GameObject* p = points[static_cast<std::size_t>(i)].get();
        if (!p) continue;
        const Vec3 at = p->transform().position();
        const bool isNext = i == next;
        if (previous) {
            const Vec3 from = previous->transform().position();
            out.line(from, at, isNext ? kNext : i < next ? kPassed : kRoute);
            if (isNext) corridor(from, at, rescue->offRouteDistance, out);
        }
        // Each point stands on a post from the road up to where it hangs (arrows float over it).
        const Vec3 foot(at.x, std::min(at.y, 0.1f), at.z);
        const Color c = isNext ? kNext : kRoute;
        out.post(foot, std::max(at.y - foot.y, 3.0f), isNext ? 3.0f : 1.5f, c);
        out.label(Vec3(at.x, std::max(at.y, 3.0f) + 0.5f, at.z), isNext ? "NEXT  " + p->name : p->name, c);
        previous = p;
    }
}

} // namespace

void buildDesignerView(const World& world, render::DebugDrawing& out) {
    out.clear();
    triggerVolumes(world, out);
    route(world, out);
}

void placeLabels(const render::DebugDrawing& drawing, const glm::mat4& viewProjection, Vec2 screen,
                 std::vector<ui::ScreenLabel>& out) {
    out.clear();
    for (const render::DebugLabel& l : drawing.labels) {
        const glm::vec4 clip = viewProjection * glm::vec4(l.at, 1);
        if (clip.w <= 0.01f) continue; // behind the camera
        if (l.farthest > 0 && clip.w > l.farthest) continue;
        const Vec2 ndc(clip.x / clip.w, clip.y / clip.w);
        if (ndc.x < -1.05f || ndc.x > 1.05f || ndc.y < -1.05f || ndc.y > 1.05f) continue;
        out.push_back({Vec2((ndc.x + 1) * 0.5f * screen.x, (1 - ndc.y) * 0.5f * screen.y), l.text, l.color});
    }
}

} // namespace rl::app
