/*
 * Each fixed tick gathers the path's points afresh, works out in the stateless step how far speed
 * times the tick's time carries the object, and writes the result to the transform or to a
 * kinematic rigidbody. The index being headed for, currentPoint, is what carries over between
 * ticks. Start sets it from startPoint; StartMove raises the flag that FixedUpdate waits for and
 * clears finished, which the end of a one-way path sets.
 */
#include "platform/sdk/path_follower.hpp"

#include <algorithm>

#include <glm/geometric.hpp>

#include "platform/core/game_object.hpp"
#include "platform/core/time.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/reflect/registry.hpp"

namespace rl {

// Waypoints whose object is gone are skipped, which shifts the indexes after them. A non-empty
// waypoint list wins even if it yields no points; `path` is not tried then.
std::vector<Vec3> PathFollower::points() const {
    std::vector<Vec3> out;
    if (!waypoints.empty()) {
        for (const auto& w : waypoints)
            if (GameObject* g = w.get()) out.push_back(g->transform().position());
    } else if (GameObject* p = path.get()) {
        for (Transform* ch : p->transform().children())
            out.push_back(ch->position());
    }
    return out;
}

// Walks point to point until the distance is used up. With points at x = 0, 10 and 20, from 8
// toward index 1 with distance 5: reaching 10 costs 2, and the remaining 3 lead to 13, heading for
// index 2.
PathFollower::StepResult PathFollower::step(const std::vector<Vec3>& pts, Vec3 from, int target,
                                            float distance, bool loopPath) {
    const int n = static_cast<int>(pts.size());
    if (n == 0) return {from, target, true};
    target = std::clamp(target, 0, n - 1);
    Vec3 pos = from;
    float left = distance;
    // Several points may be passed in one step when they lie close together; bounded by n turns.
    for (int guard = 0; guard <= n; ++guard) {
        const Vec3 d = pts[static_cast<std::size_t>(target)] - pos;
        const float len = glm::length(d);
        // A point exactly `left` away counts as reached, so the position snaps onto it and the
        // target moves on.
        if (len > left) return {pos + d * (left / len), target, false};
        pos = pts[static_cast<std::size_t>(target)];
        left -= len;
        if (target + 1 < n)
            ++target;
        else if (loopPath)
            target = 0;
        else
            return {pos, target, true};
        if (left <= 0) break;
    }
    return {pos, target, false};
}

void PathFollower::Start() {
    currentPoint = startPoint;
    if (moveOnStart) StartMove();
}

void PathFollower::StartMove() {
    // currentPoint is left alone, so a follower that was stopped goes on toward the same point.
    moving = true;
    finished = false;
    paused = false;
}

void PathFollower::Stop() {
    moving = false;
}

void PathFollower::Pause(float seconds) {
    paused = true;
    pauseLeft = seconds;
}

void PathFollower::Resume() {
    paused = false;
}

void PathFollower::FixedUpdate() {
    if (!enabled() || !moving || finished) return;
    const float dt = Time::deltaTime();
    if (paused) {
        if (pauseLeft <= 0) return; // held until Resume
        pauseLeft -= dt;
        if (pauseLeft > 0) return;
        // Cleared in the tick the time runs out; otherwise the spent pauseLeft would read as a
        // hold until Resume.
        paused = false;
    }
    const std::vector<Vec3> pts = points();
    if (pts.empty()) return;
    Transform& t = transform();
    const Vec3 from = t.position();
    const StepResult r = step(pts, from, currentPoint, speed * dt, loop);
    currentPoint = r.nextPoint;
    finished = r.finished;
    Quat rot = t.rotation();
    const Vec3 dir = r.position - from;
    // A move of 0.0001 or less gives no usable direction, so the old rotation stays.
    if (orientToPath && glm::dot(dir, dir) > 1e-8f) rot = math::LookRotation(dir, Vec3(0, 1, 0));
    // A kinematic body sweeps to its next pose in the coming step, so what it passes through sees it.
    if (auto* rb = gameObject().GetComponent<Rigidbody>(); rb && rb->isKinematic) {
        rb->MovePosition(r.position);
        rb->MoveRotation(rot);
    } else {
        t.setPosition(r.position);
        t.setRotation(rot);
    }
}

static const Registrar<PathFollower> reg("PathFollower", [](TypeBuilder<PathFollower>& t) {
    t.field("waypoints", &PathFollower::waypoints);
    t.field("path", &PathFollower::path);
    t.field("speed", &PathFollower::speed);
    t.field("loop", &PathFollower::loop);
    t.field("moveOnStart", &PathFollower::moveOnStart);
    t.field("orientToPath", &PathFollower::orientToPath);
    t.field("startPoint", &PathFollower::startPoint);
    t.kept("currentPoint", &PathFollower::currentPoint);
    t.kept("moving", &PathFollower::moving);
    t.kept("paused", &PathFollower::paused);
    t.kept("finished", &PathFollower::finished);
    t.kept("pauseLeft", &PathFollower::pauseLeft);
    t.method("StartMove", &PathFollower::StartMove);
    t.method("Stop", &PathFollower::Stop);
    t.method("Pause", &PathFollower::Pause);
    t.method("Resume", &PathFollower::Resume);
    t.method("SetSpeed", &PathFollower::SetSpeed);
});

} // namespace rl
