#include "app/autopilot.hpp"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <initializer_list>

#include "gameplay/money/bike_switch.hpp"
#include "gameplay/money/game_play_controller.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/time.hpp"
#include "platform/reflect/binding.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/ui/widgets.hpp"
#include "riding/bike_camera.hpp"
#include "riding/bike_control.hpp"
#include "world/money/road_map_arrows.hpp"

namespace rl {

float Autopilot::headingTo(const Vec3& position, const Vec3& forward, const Vec3& target) {
    const float fx = forward.x, fz = forward.z;
    const float tx = target.x - position.x, tz = target.z - position.z;
    if ((fx == 0 && fz == 0) || (tx == 0 && tz == 0)) return 0;
    // Left-handed, y up: turning right (clockwise seen from above) is a positive yaw.
    const float cross = fz * tx - fx * tz;
    const float dot = fx * tx + fz * tz;
    return std::atan2(cross, dot) * 57.29578f;
}

float Autopilot::steerFor(float errorDegrees, float deadband) {
    if (errorDegrees > deadband) return 1;
    if (errorDegrees < -deadband) return -1;
    return 0;
}

void Autopilot::drive(BikeCamera* camera, float accel, float back, float steer) {
    throttle = accel;
    steering = steer;
    if (!camera) return;
    // Like a finger on a button: only changes are sent.
    if (accel != sentAccel_) camera->BikeAccelForward(accel), sentAccel_ = accel;
    if (back != sentBack_) camera->BikeAccelBack(back), sentBack_ = back;
    if (steer != sentSteer_) camera->BikeSteer(steer), sentSteer_ = steer;
}

// Clicks the first button under `panel` bound to one of the controller's choices, as a player
// would; without such a button the choice is made directly.
bool Autopilot::pressChoice(const Ref<GameObject>& panel,
                            std::initializer_list<GamePlayController::PanelChoice> choices,
                            GamePlayController& gp) {
    GameObject* p = panel.get();
    if (!p || !p->activeInHierarchy()) return false;
    std::vector<Button*> buttons;
    p->GetComponentsInChildren<Button>(buttons);
    for (GamePlayController::PanelChoice choice : choices) {
        // Buttons bind the choice's number.
        const std::string arg = std::to_string(static_cast<int>(choice));
        for (Button* b : buttons)
            for (const EventBinding& e : b->onClick)
                if (e.method == "gamePlayControl" && e.argument == arg && b->interactable &&
                    b->isActiveAndEnabled()) {
                    b->click();
                    return true;
                }
    }
    gp.gamePlayControl(static_cast<int>(*choices.begin()));
    return true;
}

bool Autopilot::answerPanels(GamePlayController& gp) {
    using Choice = GamePlayController::PanelChoice;
    if (pressChoice(gp.objectivePanel, {Choice::CloseObjective}, gp)) return true;
    if (pressChoice(gp.congratulationPanel, {Choice::CloseCongratulation}, gp)) return true;
    if (pressChoice(gp.boxesPanel, {acceptMissions ? Choice::AcceptBoxes : Choice::DeclineBoxes}, gp))
        return true;
    if (pressChoice(gp.checkPointsPanel,
                    {acceptMissions ? Choice::AcceptCheckPoints : Choice::DeclineCheckPoints}, gp))
        return true;
    if (pressChoice(gp.meetPlayersPanel, {acceptMissions ? Choice::AcceptRiders : Choice::DeclineRiders}, gp))
        return true;
    return false;
}

GameObject* Autopilot::currentTarget(GamePlayController& gp) {
    // The level's arrows appear when the level is shown; look for them again now and then, not
    // every frame (a scene-wide search is the dearest thing a frame can do).
    if (!arrows_ && (lookups_++ % 30) == 0) arrows_ = FindObjectOfType<RoadMapArrows>();
    if (RoadMapArrows* arrows = arrows_.get())
        if (GameObject* a = arrows->currentArrow(); a && a->activeInHierarchy()) return a;
    if (finish_) return finish_.get();
    // No arrow left: the finish of the level being played.
    if (GameObject* level = gp.levelsList.empty() ? nullptr
                            : gp.selectedLevel < static_cast<int>(gp.levelsList.size())
                                ? gp.levelsList[static_cast<std::size_t>(gp.selectedLevel)].get()
                                : nullptr)
        if (Transform* f = level->transform().Find("FinishCheckpoint"))
            return (finish_ = &f->gameObject()).get();
    return (finish_ = world().Find("FinishCheckpoint")).get();
}

float Autopilot::speedLimitFor(const Vec3& bike, const Vec3& target, const GameObject* next,
                               float absError) const {
    float limit = cruiseSpeed;
    if (absError > 30) limit = std::min(limit, turnSpeed);
    if (absError > 70) limit = std::min(limit, turnSpeed * 0.6f);
    if (next) {
        const Vec3 n = next->transform().position();
        const float ax = target.x - bike.x, az = target.z - bike.z;
        const float bx = n.x - target.x, bz = n.z - target.z;
        const float la = std::sqrt(ax * ax + az * az), lb = std::sqrt(bx * bx + bz * bz);
        if (la > 0 && lb > 0) {
            const float turn =
                std::acos(std::clamp((ax * bx + az * bz) / (la * lb), -1.0f, 1.0f)) * 57.29578f;
            if (turn > 15 && la < 70)
                limit =
                    std::min(limit, turnSpeed + (cruiseSpeed - turnSpeed) * std::max(0.0f, (la - 30) / 40));
        }
    }
    return limit;
}

GameObject* Autopilot::nextTarget(GamePlayController& gp) {
    RoadMapArrows* arrows = arrows_.get();
    if (!arrows) return nullptr;
    const int n = arrows->arrowNum + 1;
    if (n < 0 || n >= static_cast<int>(arrows->arrowsList.size())) return nullptr;
    // The last arrow stands past the finish; the finish itself is the next thing to reach.
    if (n == static_cast<int>(arrows->arrowsList.size()) - 1) return finish_ ? finish_.get() : nullptr;
    (void)gp;
    return arrows->arrowsList[static_cast<std::size_t>(n)].get();
}

void Autopilot::Update() {
    if (!gp_) gp_ = FindObjectOfType<GamePlayController>();
    if (!roster_) roster_ = FindObjectOfType<BikeSwitch>();
    if (!camera_) camera_ = FindObjectOfType<BikeCamera>();
    GamePlayController* gp = gp_.get();
    BikeSwitch* roster = roster_.get();
    if (!gp || !roster) return;

    finished = gp->LevComplete || gp->LevFail;
    if (finished) {
        drive(camera_.get(), 0, 0, 0);
        return;
    }
    if (answerPanels(*gp)) return;

    const int b = roster->currentBike;
    GameObject* bike = b >= 0 && b < static_cast<int>(roster->Bikes.size())
                           ? roster->Bikes[static_cast<std::size_t>(b)].get()
                           : nullptr;
    GameObject* target = currentTarget(*gp);
    if (!bike || !target) return;

    const Transform& t = bike->transform();
    targetPosition = target->transform().position();
    headingError = headingTo(t.position(), t.forward(), targetPosition);
    bikePosition = t.position();
    // The dashboard's speed when the bike has a controller, else the body's own.
    BikeControl* control = bike->GetComponent<BikeControl>();
    if (control)
        speed = control->speed;
    else
        speed = glm::length(bikePosition - lastPosition_) / std::max(Time::deltaTime(), 1e-6f) * 2.7f;
    lastPosition_ = bikePosition;
    const float dt = Time::deltaTime();

    // Stuck against something: back off for a second, then a reset if that did not help.
    if (gp->timer && speed < stuckSpeed && reverseFor <= 0)
        stuckFor += dt;
    else if (speed >= stuckSpeed)
        stuckFor = 0;
    if (stuckFor > stuckSeconds) {
        stuckFor = 0;
        reverseFor = 1.0f;
        if (++resets % 2 == 0)
            if (BikeCamera* c = camera_.get()) c->RestBike();
    }
    if (reverseFor > 0) {
        reverseFor -= dt;
        drive(camera_.get(), 0, -1, -steerFor(headingError, steerDeadband));
        return;
    }

    // A thrown rider gets back on by himself; nothing answers the controls until then.
    if (control && control->crash) {
        stuckFor = 0;
        drive(camera_.get(), 0, 0, 0);
        return;
    }

    // Like a rider who looks ahead: slow down for the turn after the check point coming up, and
    // for any large heading error.
    const float limit = speedLimitFor(t.position(), targetPosition, nextTarget(*gp), std::fabs(headingError));
    const float steer = steerFor(headingError, steerDeadband);
    float accel = speed < limit ? 1.0f : 0.0f;
    float back = speed > limit + 15 ? -1.0f : 0.0f;
    if (back < 0) accel = 0;
    drive(camera_.get(), accel, back, steer);
}

static const Registrar<Autopilot> reg("Autopilot", [](TypeBuilder<Autopilot>& t) {
    t.field("acceptMissions", &Autopilot::acceptMissions);
    t.field("steerDeadband", &Autopilot::steerDeadband);
    t.field("stuckSpeed", &Autopilot::stuckSpeed);
    t.field("stuckSeconds", &Autopilot::stuckSeconds);
    t.field("cruiseSpeed", &Autopilot::cruiseSpeed);
    t.field("turnSpeed", &Autopilot::turnSpeed);
    t.kept("targetPosition", &Autopilot::targetPosition);
    t.kept("bikePosition", &Autopilot::bikePosition);
    t.kept("speed", &Autopilot::speed);
    t.kept("headingError", &Autopilot::headingError);
    t.kept("steering", &Autopilot::steering);
    t.kept("throttle", &Autopilot::throttle);
    t.kept("stuckFor", &Autopilot::stuckFor);
    t.kept("resets", &Autopilot::resets);
    t.kept("finished", &Autopilot::finished);
});

} // namespace rl
