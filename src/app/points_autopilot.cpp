#include "app/points_autopilot.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "gameplay/points/dia_log_boxes_controller.hpp"
#include "gameplay/points/game_play.hpp"
#include "gameplay/points/time_counter.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/time.hpp"
#include "platform/core/transform.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/ui/widgets.hpp"
#include "world/level_route.hpp"
#include "world/points/route_racer.hpp"

namespace rl {

namespace {

// The choices the level's buttons are bound to.
constexpr int kDialogResume = static_cast<int>(DiaLogBoxesController::DialogChoice::Resume);
constexpr int kDialogCloseGoals = static_cast<int>(DiaLogBoxesController::DialogChoice::CloseGoals);
constexpr int kPumpFillUp = static_cast<int>(GamePlay::PumpChoice::Fill);
constexpr int kPumpDone = static_cast<int>(GamePlay::PumpChoice::Filled);

// The riding buttons, in the order of GamePlay.VControls.
enum RideButton { kAccelerate = 0, kBrake = 1, kLeft = 2, kRight = 3 };

// The race's check points, then its finish: the volumes "1" to "4" of the race's level group.
constexpr int kRaceCheckPoints = 4;

GameObject* at(const std::vector<Ref<GameObject>>& list, int i) {
    return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(i)].get() : nullptr;
}

bool shown(const Ref<GameObject>& go) {
    return go && go->activeInHierarchy();
}

// A finger on a riding button: down while wanted, up when not. A button that is hidden takes no
// press, as under a finger.
void hold(GameObject* go, bool on) {
    Button* b = go ? go->GetComponent<Button>() : nullptr;
    if (!b) return;
    if (on && !b->isPressed())
        b->press();
    else if (!on && b->isPressed())
        b->release();
}

float flatDistance(const Vec3& a, const Vec3& b) {
    return glm::length(Vec3(a.x - b.x, 0, a.z - b.z));
}

} // namespace

bool PointsAutopilot::completed(const GamePlay& gp) {
    return shown(gp.OnCompleteDialogBox);
}

bool PointsAutopilot::failed(const GamePlay& gp, const DiaLogBoxesController* dialogs) {
    return shown(gp.LevelFailedDialogBox) || shown(gp.RaceLostDialogBox) ||
           (dialogs && shown(dialogs->LevelFailed));
}

float PointsAutopilot::alongNear(const LevelRoute& route, const Vec3& p, float near) {
    // The window searched: a little behind, further ahead.
    constexpr float kBehind = 40, kAhead = 80;
    const auto& pts = route.points;
    float best = near, bestDistance = INFINITY, start = 0;
    for (std::size_t i = 1; i < pts.size(); ++i) {
        const Vec3& a = pts[i - 1];
        const Vec3& b = pts[i];
        const float dx = b.x - a.x, dz = b.z - a.z;
        const float len = std::sqrt(dx * dx + dz * dz);
        if (start + len >= near - kBehind && start <= near + kAhead && len > 0) {
            // Only the part of the piece within the window counts.
            const float lo = std::max(0.0f, (near - kBehind - start) / len);
            const float hi = std::min(1.0f, (near + kAhead - start) / len);
            const float t = std::clamp(((p.x - a.x) * dx + (p.z - a.z) * dz) / (len * len), lo, hi);
            const float d = std::hypot(a.x + dx * t - p.x, a.z + dz * t - p.z);
            if (d < bestDistance) {
                bestDistance = d;
                best = start + len * t;
            }
        }
        start += len;
    }
    // Far from the road near where it was (put back on it elsewhere): wherever it is nearest.
    if (bestDistance > 30) return route.project(p).along;
    return best;
}

float PointsAutopilot::secondsLeft(const DiaLogBoxesController* dialogs) {
    const TimeCounter* t = dialogs ? dialogs->timer.get() : nullptr;
    return t ? t->Minutes * 60 + t->Seconds : 0;
}

GameObject* PointsAutopilot::control(int i) const {
    const GamePlay* gp = gp_.get();
    return gp ? at(gp->VControls, i) : nullptr;
}

void PointsAutopilot::sendControls(float accel, float back, float steer) {
    // Fingers come off before others go down, so that moving from one steering button to the
    // other never ends with the lifted one's release cancelling the new press.
    bool want[4] = {};
    want[kAccelerate] = accel > 0;
    want[kBrake] = back < 0;
    want[kLeft] = steer < 0;
    want[kRight] = steer > 0;
    for (int i = 0; i < 4; ++i)
        if (!want[i]) hold(control(i), false);
    for (int i = 0; i < 4; ++i)
        if (want[i]) hold(control(i), true);
}

void PointsAutopilot::resetBike() {
    const GamePlay* gp = gp_.get();
    if (!gp || !gp->VehicleControls) return;
    if (Transform* reset = gp->VehicleControls->transform().Find("Reset"))
        if (Button* b = reset->gameObject().GetComponent<Button>()) b->click();
}

bool PointsAutopilot::answerDialogs() {
    DiaLogBoxesController* d = dialogs_.get();
    if (!d) return false;
    if (clickChoice(d->GoalsDialogBox.get(), "OnPress", kDialogCloseGoals)) return true;
    if (clickChoice(d->PauseDialogBox.get(), "OnPress", kDialogResume)) return true;
    return false;
}

// The stop at the pump: fill up, watch the pump run for a moment, then done.
bool PointsAutopilot::atThePump(GamePlay& gp) {
    GameObject* pump = at(gp.PetrolPumpControls, gp.BikeNo);
    if (!pump || !pump->activeInHierarchy()) {
        fuellingFor = -1;
        return false;
    }
    if (fuellingFor < 0) {
        clickChoice(pump, "OnPress", kPumpFillUp);
        fuellingFor = 0;
        return true;
    }
    fuellingFor += Time::deltaTime();
    if (fuellingFor >= fuellingSeconds) clickChoice(pump, "OnPress", kPumpDone);
    return true;
}

GameObject* PointsAutopilot::targetAt(GamePlay& gp, int i) const {
    if (GamePlay::missionKind(gp.levelNumber) != GamePlay::kRace) return at(gp.Target, i);
    GameObject* race = at(gp.Levels, 0);
    if (!race || i < 0 || i >= kRaceCheckPoints) return nullptr;
    Transform* t = race->transform().Find(std::to_string(i + 1));
    return t ? &t->gameObject() : nullptr;
}

GameObject* PointsAutopilot::currentTarget(GamePlay& gp, const Vec3& bike) {
    // A fuel delivery and a rescue ride at the guide arrow's target.
    if (GamePlay::missionKind(gp.levelNumber) != GamePlay::kRace) return targetAt(gp, gp.index);
    // A race rides at its check points in turn: one counts as passed when the bike is near it or
    // beyond it along the leg that led there. The finish stays the target to the end.
    while (checkPoint < kRaceCheckPoints - 1) {
        GameObject* cp = targetAt(gp, checkPoint);
        if (!cp) return nullptr;
        const Vec3 p = cp->transform().position();
        const Vec3 leg = p - legStart_, left = p - bike;
        const bool beyond = leg.x * left.x + leg.z * left.z < 0;
        if (flatDistance(p, bike) > passRadius && !beyond) return cp;
        legStart_ = p;
        ++checkPoint;
    }
    return targetAt(gp, checkPoint);
}

// The road to the target: steer at a point a little ahead on it (never past the target, which is
// then steered at itself), and ride no faster than the bends ahead allow.
void PointsAutopilot::followRoad(GameObject& bike, const LevelRoute& route, const Vec3& target) {
    const Vec3 position = bike.transform().position();
    along = alongNear(route, position, along);
    const float goal = alongNear(route, target, along + 40);
    const float metresPerSecond = speed / 2.7f; // the dashboard's speed in metres per second
    const float carrot = along + lookAhead + lookAheadPerSpeed * metresPerSecond;
    const Vec3 aim = carrot < goal ? route.pointAt(carrot) : target;
    RacerPace pace;
    pace.cornering = cornering;
    pace.topSpeed = cruise_ / 2.7f;
    if (roadOf_ != &route) {
        road_ = RoadAhead(route);
        roadOf_ = &route;
    }
    bendLimit = RouteRacer::speedFor(road_, along, pace, braking) * 2.7f;
    cruiseSpeed = std::max(turnSpeed * 0.6f, bendLimit);
    rideTowards(bike, aim, std::nullopt, true);
}

void PointsAutopilot::Update() {
    if (!gp_) gp_ = FindObjectOfType<GamePlay>();
    if (!dialogs_) dialogs_ = FindObjectOfType<DiaLogBoxesController>();
    GamePlay* gp = gp_.get();
    if (!gp) return;

    finished = completed(*gp) || failed(*gp, dialogs_.get());
    if (finished) {
        letGo();
        return;
    }
    if (answerDialogs()) return;
    if (atThePump(*gp)) {
        letGo();
        return;
    }

    // Like a player, wait for the riding controls: they come up when the start countdown ends.
    GameObject* throttleButton = control(kAccelerate);
    if (!throttleButton || !throttleButton->activeInHierarchy()) {
        letGo();
        return;
    }

    // The level manager sits on the bike it places.
    GameObject& bike = gp->gameObject();
    const Vec3 position = bike.transform().position();
    if (!started_) {
        legStart_ = position;
        started_ = true;
    }
    GameObject* target = currentTarget(*gp, position);
    if (!target) {
        letGo();
        return;
    }
    if (cruise_ < 0) cruise_ = cruiseSpeed;
    GameObject* start = at(gp->spawnPoints, gp->levelNumber - 1);
    if (const LevelRoute* route = start ? start->GetComponent<LevelRoute>() : nullptr;
        route && route->points.size() >= 2) {
        followRoad(bike, *route, target->transform().position());
        return;
    }
    // The turn after the target: the race's next check point, or the second stop of a delivery
    // or a rescue.
    const bool race = GamePlay::missionKind(gp->levelNumber) == GamePlay::kRace;
    std::optional<Vec3> next;
    if (GameObject* n = race                 ? targetAt(*gp, checkPoint + 1)
                        : gp->index % 2 == 0 ? targetAt(*gp, gp->index + 1)
                                             : nullptr)
        next = n->transform().position();
    rideTowards(bike, target->transform().position(), next, true);
}

static const Registrar<PointsAutopilot> reg("PointsAutopilot", [](TypeBuilder<PointsAutopilot>& t) {
    t.base<AutopilotRider>();
    t.field("fuellingSeconds", &PointsAutopilot::fuellingSeconds);
    t.field("passRadius", &PointsAutopilot::passRadius);
    t.field("lookAhead", &PointsAutopilot::lookAhead);
    t.field("lookAheadPerSpeed", &PointsAutopilot::lookAheadPerSpeed);
    t.field("cornering", &PointsAutopilot::cornering);
    t.field("braking", &PointsAutopilot::braking);
    t.kept("checkPoint", &PointsAutopilot::checkPoint);
    t.kept("fuellingFor", &PointsAutopilot::fuellingFor);
    t.kept("along", &PointsAutopilot::along);
    t.kept("bendLimit", &PointsAutopilot::bendLimit);
});

} // namespace rl
