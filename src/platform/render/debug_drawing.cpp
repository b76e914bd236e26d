/*
 * Breaks wire boxes and markers down into plain segments appended through line(): twelve for a
 * box, three for a post.
 */
#include "platform/render/debug_drawing.hpp"

namespace rl::render {

void DebugDrawing::wireBox(const glm::mat4& toWorld, const Vec3& centre, const Vec3& size, const Color& c) {
    const Vec3 h = size * 0.5f;
    Vec3 corner[8];
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i pick the sign of x, y and z: corner 5, binary 101, is (+x, -y, +z).
        const Vec3 local = centre + Vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
        corner[i] = Vec3(toWorld * glm::vec4(local, 1));
    }
    // Corners differ in one bit along each edge.
    for (int i = 0; i < 8; ++i)
        for (int bit = 1; bit < 8; bit <<= 1)
            if (!(i & bit)) line(corner[i], corner[i | bit], c);
}

void DebugDrawing::post(const Vec3& base, float height, float cross, const Color& c) {
    line(base, base + Vec3(0, height, 0), c);
    line(base - Vec3(cross, 0, 0), base + Vec3(cross, 0, 0), c);
    line(base - Vec3(0, 0, cross), base + Vec3(0, 0, cross), c);
}

} // namespace rl::render
