/*
 * Lays tyre marks as quads in one mesh per wheel. Start settles the role: an instance without a
 * wheel collider only hands its settings to the wheels, while one on a wheel does the drawing.
 * There LateUpdate turns each slide into left and right edge points, joins them to the previous
 * edge as a piece, and has writePiece copy that piece into its own four vertices.
 */
#include "riding/skid_marks.hpp"

#include <cmath>

#include "platform/core/game_object.hpp"
#include "platform/physics/wheel_collider.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/render/render_components.hpp"

namespace rl {

// Defined here because the header only declares Mesh, and destroying the unique_ptr needs the full
// type.
SkidMarks::SkidMarks() = default;
SkidMarks::~SkidMarks() = default;

void SkidMarks::Start() {
    if (!wheel_) wheel_ = GetComponent<WheelCollider>();
    onWheel = static_cast<bool>(wheel_);
    if (!onWheel) fitToWheels();
}

// The bike's wheel colliders are built when the bike wakes, so the style instance hands itself
// out to them at start.
void SkidMarks::fitToWheels() {
    for (WheelCollider* w : GetComponentsInChildren<WheelCollider>(true)) {
        // A wheel that already has its own marks keeps its settings and is not fitted twice.
        if (w->gameObject().GetComponent<SkidMarks>()) continue;
        SkidMarks& m = w->gameObject().AddComponent<SkidMarks>();
        // Set before the copy's Start runs its check, so the copy counts as a wheel's and does not
        // fit others in turn.
        m.wheel_ = w;
        m.onWheel = true;
        m.width = width;
        m.minSlip = minSlip;
        m.minDistance = minDistance;
        m.maxMarks = maxMarks;
        m.color = color;
    }
}

void SkidMarks::LateUpdate() {
    if (!onWheel || !wheel_) return;
    WheelHit hit;
    const bool touching = wheel_->GetGroundHit(hit);
    const bool sliding =
        touching && (std::fabs(hit.sidewaysSlip) >= minSlip || std::fabs(hit.forwardSlip) >= minSlip);
    if (!sliding) {
        haveLast_ = false; // the next mark starts a new strip
        return;
    }
    const Vec3 p = hit.point + hit.normal * 0.02f; // just above the ground, so it is not hidden
    Vec3 side = hit.sidewaysDir;
    // A sideways direction of almost no length cannot be normalized, so the wheel's right axis
    // stands in.
    if (glm::dot(side, side) < 1e-6f) side = wheel_->transform().right();
    side = math::Normalized(side) * (width * 0.5f);
    const Vec3 left = p - side, right = p + side;
    if (!haveLast_) {
        haveLast_ = true;
        lastPoint_ = p;
        lastLeft_ = left;
        lastRight_ = right;
        return;
    }
    // The last point stays put here, so short moves add up: at 0.1 m a frame and a 0.25 m minimum,
    // the third frame lays a 0.3 m piece.
    if (glm::distance(p, lastPoint_) < minDistance) return;

    const Piece piece{lastLeft_, lastRight_, left, right};
    // At least 1, which keeps the modulo below valid. With 256 marks, pieces fill slots 0 to 255,
    // then the 257th overwrites slot 0 and next_ moves to 1.
    const std::size_t cap = static_cast<std::size_t>(maxMarks > 0 ? maxMarks : 1);
    std::size_t slot = 0;
    if (pieces_.size() < cap) {
        slot = pieces_.size();
        pieces_.push_back(piece);
    } else {
        slot = next_;
        pieces_[next_] = piece;
        next_ = (next_ + 1) % cap;
    }
    ++markCount;
    lastPoint_ = p;
    lastLeft_ = left;
    lastRight_ = right;
    writePiece(slot);
}

void SkidMarks::OnDisable() {
    // Otherwise the first mark after a jump would be joined to the last one before it.
    haveLast_ = false;
}

void SkidMarks::OnDestroy() {
    // The strip is an object of its own, not a child of the wheel, so it has to be destroyed
    // explicitly.
    if (strip_) world().Destroy(strip_.get());
}

// Only the piece that changed is written: a long strip would otherwise be rebuilt whole for every
// new mark.
void SkidMarks::writePiece(std::size_t slot) {
    if (!mesh_) {
        mesh_ = std::make_unique<Mesh>();
        mesh_->name = gameObject().name + " skid marks";
        GameObject& g = world().CreateGameObject("SkidMarks");
        MeshRenderer& r = g.AddComponent<MeshRenderer>();
        r.builtin = BuiltinMesh::None;
        r.mesh = Ref<Mesh>(mesh_.get());
        r.color = color;
        r.castShadows = false;
        strip_ = &g;
    }
    Mesh& m = *mesh_;
    const std::size_t first = slot * 4;
    // Slot n owns vertices 4n to 4n + 3. New slots come one at a time, so growth adds one quad and
    // its triangles; a reused slot keeps its indices.
    if (m.vertices.size() < first + 4) {
        m.vertices.resize(first + 4);
        m.normals.resize(first + 4, Vec3(0, 1, 0));
        m.colors.resize(first + 4, color);
        m.uvs.resize(first + 4);
        const int base = static_cast<int>(first);
        // Both windings, so the strip shows whichever way the renderer culls.
        m.triangles.insert(m.triangles.end(), {base, base + 2, base + 1, base + 1, base + 2, base + 3, base,
                                               base + 1, base + 2, base + 1, base + 3, base + 2});
    }
    const Piece& q = pieces_[slot];
    const Vec3 corners[4] = {q.a0, q.a1, q.b0, q.b1};
    const Vec2 uv[4] = {Vec2(0, 0), Vec2(1, 0), Vec2(0, 1), Vec2(1, 1)};
    for (std::size_t k = 0; k < 4; ++k) {
        m.vertices[first + k] = corners[k];
        m.uvs[first + k] = uv[k];
    }
    // Overwriting a slot leaves the mesh's sizes unchanged, so this count is what shows that its
    // contents differ.
    ++m.revision;
}

static const Registrar<SkidMarks> reg("SkidMarks", [](TypeBuilder<SkidMarks>& t) {
    t.field("width", &SkidMarks::width);
    t.field("minSlip", &SkidMarks::minSlip);
    t.field("minDistance", &SkidMarks::minDistance);
    t.field("maxMarks", &SkidMarks::maxMarks);
    t.field("color", &SkidMarks::color);
    t.kept("markCount", &SkidMarks::markCount);
    t.kept("onWheel", &SkidMarks::onWheel);
});

} // namespace rl
