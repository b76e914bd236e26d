#pragma once
// A level's road as data: its centre line (with height) and width, written by the level dresser
// beside the level's content. The level checker, the rescue, the designer view and the autopilots
// read the road from here rather than guessing it from the props laid along it.
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"

namespace rl {

class LevelRoute : public Component {
public:
    std::vector<Vec3> points; // centre line in world space, start to finish, sampled a few metres apart
    float width = 12;         // road width in metres

    // Where a position stands relative to the centre line, measured on the ground plane.
    struct Projection {
        float along = 0;  // metres from the start to the nearest centre-line point
        float offset = 0; // horizontal distance from the centre line
        int segment = -1; // index of the segment holding the nearest point (-1: no route)
        Vec3 nearest{0};  // the nearest centre-line point
    };

    [[nodiscard]] float length() const;
    [[nodiscard]] Projection project(const Vec3& p) const;
    // The centre-line point `along` metres from the start (clamped to the route's ends), and the
    // road's heading there in degrees about the vertical axis (0 along +z, 90 along +x).
    [[nodiscard]] Vec3 pointAt(float along) const;
    [[nodiscard]] float headingAt(float along) const;

private:
    // The segments' lengths on the ground plane, worked out once for the points they were measured
    // from: the autopilots and racers walk the route every frame, and a square root per segment
    // per call was most of their cost. Kept beside a copy of the points, so that any edit of them
    // (the dresser, the designer view, a test) is seen on the next call.
    [[nodiscard]] const std::vector<float>& segmentLengths() const;
    mutable std::vector<Vec3> measuredPoints_;
    mutable std::vector<float> segmentLengths_;
};

} // namespace rl
