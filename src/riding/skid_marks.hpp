#pragma once
// Tyre marks on the ground. One instance on a bike's root is the designer's style; when the bike
// has built its wheel colliders it fits a copy onto each wheel collider's holder. The bike enables
// a wheel's copy while the wheel touches the ground and disables it in the air; an enabled copy
// lays a dark strip under the wheel wherever the tyre slides. The strips are one mesh in world
// space per wheel, the oldest piece overwritten once `maxMarks` are down.
#include <memory>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"

namespace rl {

class Mesh;
class WheelCollider;

class SkidMarks : public Component {
public:
    SkidMarks();
    ~SkidMarks() override;

    // Designer fields.
    float width = 0.18f;
    float minSlip = 0.25f;     // tyre slip (either direction) from which a mark is laid
    float minDistance = 0.25f; // metres between mark points
    int maxMarks = 256;        // pieces kept per wheel
    Color color{0.08f, 0.08f, 0.08f, 0.85f};

    // Working state.
    int markCount = 0; // pieces laid since the start
    bool onWheel = false;

    void Start() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Pieces currently kept (at most maxMarks).
    [[nodiscard]] int pieceCount() const { return static_cast<int>(pieces_.size()); }
    [[nodiscard]] const Mesh* mesh() const { return mesh_.get(); }

private:
    struct Piece {
        Vec3 a0, a1, b0, b1; // the strip's corners: previous edge, this edge
    };
    void fitToWheels();
    void writePiece(std::size_t slot);

    Ref<WheelCollider> wheel_;
    Ref<GameObject> strip_; // the world-space object that draws the marks
    std::unique_ptr<Mesh> mesh_;
    std::vector<Piece> pieces_;
    std::size_t next_ = 0;
    bool haveLast_ = false;
    Vec3 lastPoint_{0}, lastLeft_{0}, lastRight_{0};
};

} // namespace rl
