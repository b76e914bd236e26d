/*
 * Measures a road, held as a line of points, on the ground plane: height is left out of distances
 * but kept in the points returned. project turns a position into a distance along the line;
 * pointAt and headingAt turn such a distance back into a place and a direction. length, pointAt
 * and headingAt share the lengths cached by segmentLengths, while project works out its own.
 */
#include "world/level_route.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/reflect/registry.hpp"

namespace rl {

namespace {

float flatDistance(const Vec3& a, const Vec3& b) {
    return std::hypot(b.x - a.x, b.z - a.z);
}

} // namespace

float LevelRoute::length() const {
    float total = 0;
    for (const float segLen : segmentLengths())
        total += segLen;
    return total;
}

// Tries each segment and keeps the nearest point. With points at x,z (0,0), (10,0), (10,10) and p
// at (12,4), the second segment wins: t is 0.4, along 14, offset 2, segment 1.
LevelRoute::Projection LevelRoute::project(const Vec3& p) const {
    Projection best;
    if (points.empty()) return best;
    if (points.size() == 1) {
        best = {0, flatDistance(points[0], p), 0, points[0]};
        return best;
    }
    float start = 0;
    best.offset = INFINITY;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const Vec3& a = points[i - 1];
        const Vec3& b = points[i];
        const float dx = b.x - a.x, dz = b.z - a.z;
        const float len2 = dx * dx + dz * dz;
        // Two equal points in a row give a zero length; t = 0 avoids dividing by it.
        const float t =
            len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.z - a.z) * dz) / len2, 0.0f, 1.0f) : 0.0f;
        const Vec3 q = a + (b - a) * t;
        const float d = flatDistance(q, p);
        const float segLen = std::sqrt(len2);
        // The strict test keeps the earlier segment on a tie.
        if (d < best.offset) best = {start + segLen * t, d, static_cast<int>(i - 1), q};
        start += segLen;
    }
    return best;
}

const std::vector<float>& LevelRoute::segmentLengths() const {
    // The points are compared byte by byte, so an edit in place is noticed as well as a change of
    // count.
    const bool same = measuredPoints_.size() == points.size() &&
                      (points.empty() ||
                       std::memcmp(measuredPoints_.data(), points.data(), points.size() * sizeof(Vec3)) == 0);
    if (!same) {
        measuredPoints_ = points;
        segmentLengths_.clear();
        for (std::size_t i = 1; i < points.size(); ++i)
            segmentLengths_.push_back(flatDistance(points[i - 1], points[i]));
    }
    return segmentLengths_;
}

// The walk subtracts segment after segment from `along` as before, so every point and heading
// rounds exactly as it always did; only the lengths come from the cache.
Vec3 LevelRoute::pointAt(float along) const {
    if (points.empty()) return Vec3{0};
    const std::vector<float>& lengths = segmentLengths();
    float left = std::max(along, 0.0f);
    for (std::size_t i = 1; i < points.size(); ++i) {
        const float segLen = lengths[i - 1];
        // A segment of no length is passed over, as left / segLen would divide by zero.
        if (left <= segLen && segLen > 0)
            return points[i - 1] + (points[i] - points[i - 1]) * (left / segLen);
        left -= segLen;
    }
    return points.back();
}

float LevelRoute::headingAt(float along) const {
    if (points.size() < 2) return 0;
    const std::vector<float>& lengths = segmentLengths();
    float left = std::max(along, 0.0f);
    std::size_t seg = 1;
    // Stops at the last segment, so a distance beyond the end gives the last segment's heading.
    for (; seg + 1 < points.size(); ++seg) {
        const float segLen = lengths[seg - 1];
        if (left <= segLen) break;
        left -= segLen;
    }
    const Vec3 d = points[seg] - points[seg - 1];
    return glm::degrees(std::atan2(d.x, d.z));
}

static const Registrar<LevelRoute> reg("LevelRoute", [](TypeBuilder<LevelRoute>& t) {
    t.field("points", &LevelRoute::points);
    t.field("width", &LevelRoute::width);
});

} // namespace rl
