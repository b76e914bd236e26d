/*
 * Writes one CSV line per frame for the first bike found in the world, flushing nothing
 * explicitly. Attaching opens the output and then joins the frame loop, whose after-update hook
 * calls the row writer. Rows count time from the first one written, and the route's check points
 * go in once as comment lines, possibly after some rows.
 */
#include "app/replay_telemetry.hpp"

#include <cmath>

#include "platform/core/format.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/transform.hpp"
#include "platform/physics/wheel_collider.hpp"
#include "riding/bike_control.hpp"
#include "world/money/road_map_arrows.hpp"

namespace rl::replay {

Telemetry::Telemetry(World&) {}

bool Telemetry::attach(World& world, const std::string& path) {
    Telemetry& t = world.service<Telemetry>();
    // Opening comes before joining, so a path that cannot be written leaves no system added to the
    // world.
    if (!t.open(path)) return false;
    world.addSystem(&t);
    return true;
}

bool Telemetry::open(const std::string& path) {
    out_.open(path, std::ios::trunc);
    if (!out_) return false;
    out_ << "time,speed,rpm,gear,throttle,brake,steer,lean,slip_front,slip_back,contact_front,contact_back,x,"
            "y,z,"
            "checkpoint\n";
    return true;
}

namespace {

// A wheel's slip: how far its contact patch slides, along and across (0 off the ground).
float slipOf(const WheelCollider* w) {
    WheelHit hit;
    if (!w || !w->GetGroundHit(hit)) return 0;
    return std::sqrt(hit.forwardSlip * hit.forwardSlip + hit.sidewaysSlip * hit.sidewaysSlip);
}

// The pointer lasts only until the next call on this thread; the << chains work because C++17
// evaluates them left to right, printing each value before the next overwrites it.
const char* num(float v) {
    static thread_local std::string s;
    s = fmt::num(v);
    return s.c_str();
}

} // namespace

void Telemetry::row(World& world) {
    if (!out_) return;
    BikeControl* bike = world.FindObjectOfType<BikeControl>();
    if (!bike) return;
    // Negative means no row yet: if the first comes at game time 12.5, it reads 0 and one at 13
    // reads 0.5.
    if (start_ < 0) start_ = world.time().time;
    auto* arrows = world.FindObjectOfType<RoadMapArrows>();
    // Tried again each frame until the list has entries.
    if (!marked_ && arrows && !arrows->arrowsList.empty()) {
        // The route's check points, for the map: written once, as comment lines the plot reads.
        marked_ = true;
        for (std::size_t i = 0; i < arrows->arrowsList.size(); ++i)
            if (GameObject* a = arrows->arrowsList[i].get()) {
                const Vec3 p = a->transform().position();
                out_ << "# checkpoint " << i << ' ' << num(p.x) << ' ' << num(p.y) << ' ' << num(p.z) << '\n';
            }
    }
    const Transform& t = bike->transform();
    const Vec3 p = t.position();
    // Lean: how far the bike's right side has dipped below the horizon, in degrees.
    const Vec3 right = t.rotation() * Vec3(1, 0, 0);
    // Rounding can push right.y just past 1, where asin gives NaN; 0.5 gives 30 degrees.
    const float lean = std::asin(std::clamp(right.y, -1.0f, 1.0f)) * 57.29578f;
    const WheelCollider* front = nullptr;
    const WheelCollider* back = nullptr;
    // A wheel that is absent stays null and is written as slip 0, contact 0.
    if (!bike->wheels.empty()) front = bike->wheels.front().collider.get();
    if (bike->wheels.size() > 1) back = bike->wheels[1].collider.get();
    out_ << num(static_cast<float>(world.time().time - start_)) << ',' << num(bike->speed) << ','
         << num(bike->motorRPM) << ',' << bike->currentGear << ',' << num(bike->accelFwd) << ','
         << num(bike->accelBack) << ',' << num(bike->steerAmount) << ',' << num(lean) << ','
         << num(slipOf(front)) << ',' << num(slipOf(back)) << ',' << (front && front->isGrounded() ? 1 : 0)
         << ',' << (back && back->isGrounded() ? 1 : 0) << ',' << num(p.x) << ',' << num(p.y) << ','
         << num(p.z) << ',' << (arrows ? arrows->arrowNum : -1) << '\n';
}

} // namespace rl::replay
