#pragma once
// Moves its object along a path of waypoints at a steady speed: opponents, civilians and animals.
// The path is either a list of waypoint objects or the children of a path object, in order. A
// looping path starts over at the first point; a one-way path stops at the last. Moving stops
// while the follower is disabled or paused; Pause(0) holds it until Resume.
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"

namespace rl {

class PathFollower : public Component {
public:
    // Designer fields.
    std::vector<Ref<GameObject>> waypoints; // used when set; else the children of `path`
    Ref<GameObject> path;
    float speed = 5;          // metres per second of game time
    bool loop = true;         // start over after the last point, or stop there
    bool moveOnStart = true;  // false: waits for StartMove
    bool orientToPath = true; // face the direction of travel
    int startPoint = 0;

    // Kept state.
    int currentPoint = 0;
    bool moving = false;
    bool paused = false;
    bool finished = false;
    float pauseLeft = 0; // seconds; 0 with `paused` = until Resume

    void Start() override;
    void FixedUpdate() override;

    void StartMove();
    void Stop();
    void Pause(float seconds);
    void Resume();
    void SetSpeed(float s) { speed = s; }

    [[nodiscard]] std::vector<Vec3> points() const;
    // One step of `dt` seconds from `from` toward the path: the new position and the point index
    // it heads for afterwards. Pure, so tests can walk a path without a world.
    struct StepResult {
        Vec3 position;
        int nextPoint;
        bool finished;
    };
    [[nodiscard]] static StepResult step(const std::vector<Vec3>& pts, Vec3 from, int target, float distance,
                                         bool loop);
};

} // namespace rl
