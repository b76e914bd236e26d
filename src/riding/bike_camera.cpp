/*
 * Drives the view and the on-screen controls of one bike. Each frame Update fetches the controller
 * and rigid body from the target again, handles two keys, runs down the recovery cooldown,
 * refreshes the dashboard and then places the camera. The button handlers send values the other
 * way, into BikeControl's fields; throttle and steering also go through PlayerPrefs, where
 * BikeControl reads them back. The police light and the water spray are reached through reflection
 * by registered name. The bike's viewpoints and rider are copied once, in Start.
 */
#include "riding/bike_camera.hpp"

#include <cmath>

#include "platform/core/format.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/core/time.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/prefs/player_prefs.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/render/render_components.hpp"
#include "platform/ui/widgets.hpp"
#include "progress/keys.hpp"
#include "riding/bike_control.hpp"
#include "riding/swipe.hpp"

namespace rl {

namespace {
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kGreen{0, 1, 0, 1};

// The level's water-spray objects live on the gameplay controller, which the points chain and the
// test scenes do not have; it is reached by its registered name so the camera works without it.
constexpr const char* kGamePlayControllerType = "GamePlayController";

// The police light is an optional extra a bike may carry; it is switched through its registered
// on-flag, so bikes without one (and builds without the component) simply ignore the switch.
constexpr const char* kPoliceLightType = "PoliceLight";
constexpr const char* kPoliceLightFlag = "isOn";

// Searches the bike and its children by registered type name, so no header of the light is needed.
// The result is an empty slot when no part matches.
SlotRef policeLightFlag(GameObject& bike) {
    std::vector<Component*> parts;
    bike.GetComponentsInChildren<Component>(parts);
    for (Component* c : parts) {
        const TypeInfo* ti = c->typeInfo();
        if (!ti || ti->name != kPoliceLightType) continue;
        SlotRef s = resolvePath(*ti, instancePointer(*ti, c), kPoliceLightFlag);
        // The kind is checked because the caller writes a bool into this slot.
        if (s && s.ops->kind == FieldKind::Bool) return s;
    }
    return {};
}

// Reads an object reference through a reflected path such as "waterParticles[2]". An unregistered
// type, a path that does not resolve and a value that is no object reference all give an empty
// reference.
Ref<Object> objectAt(Component& c, const std::string& path) {
    if (!c.typeInfo()) return {};
    SlotRef slot = resolvePath(*c.typeInfo(), instancePointer(*c.typeInfo(), &c), path);
    if (!slot) return {};
    Value v = readSlot(slot);
    if (auto* ref = std::get_if<Ref<Object>>(&v)) return *ref;
    return {};
}
} // namespace

// ------------------------------------------------------------------ pure rules

BikeCamera::GearDisplay BikeCamera::gearDisplay(bool automaticGear, bool neutralGear, int gear, float speed) {
    // An automatic gearbox ignores the neutral flag and goes by speed instead: gear 1 at speed 0.5
    // shows N, gear 1 at speed 5 shows 1, gear 0 at speed 5 shows R.
    if (automaticGear) {
        if (gear >= 1 && speed > 1) return {fmt::num(gear), kGreen};
        if (speed > 1) return {"R", kRed};
        return {"N", kWhite};
    }
    // Neutral must be tested before the gear, because BikeControl keeps currentGear at 0 while a
    // manual gearbox is in neutral; otherwise it would show as R.
    if (neutralGear) return {"N", kWhite};
    if (gear == 0) return {"R", kRed};
    return {fmt::num(gear), kGreen};
}

// The cast drops the fraction, so 57.9 shows as 57.
std::string BikeCamera::speedTextFor(float speed) {
    return fmt::num(static_cast<int>(speed));
}

// One degree per 20 rpm: 0 rpm gives -175, 3500 gives 0, and from 5300 upwards the needle rests at
// 90.
float BikeCamera::needleAngleFor(float motorRPM) {
    return math::Clamp(motorRPM / 20 - 175, -180.0f, 90.0f);
}

// One degree per 10 units of speed: 0 gives 60, 150 gives 75, and 300 or more stays at 90.
float BikeCamera::fieldOfViewFor(float speed) {
    return math::Clamp(speed / 10 + 60, 60.0f, 90.0f);
}

// Position 0 is the follow camera and position n is viewpoint n - 1, so with three viewpoints the
// cycle is 0, 1, 2, 3, 0. Without viewpoints it stays at 0.
int BikeCamera::nextSwitch(int current, int viewpointCount) {
    int next = current + 1;
    return next > viewpointCount ? 0 : next;
}

// ------------------------------------------------------------------ lifecycle

void BikeCamera::Awake() {
    gamePlayController = world().FindComponentByTypeName(kGamePlayControllerType);
    // The index picks this bike's entry in the controller's spray list; a later change of the
    // stored choice is not seen here.
    currentBike = PlayerPrefs::GetInt(keys::BikeSelect);
}

void BikeCamera::Start() {
    isForward = false;
    GameObject* t = target.get();
    if (!t) return;
    bikeScript = t->GetComponent<BikeControl>();
    myRigidbody = t->GetComponent<Rigidbody>();
    if (BikeControl* b = bikeScript.get()) {
        // The bike's own list and rider replace what was set on the camera. Update renews the
        // controller and body but not these two.
        cameraSwitchView = b->bikeSetting.cameraSwitchView;
        BikerMan = b->bikeSetting.bikerMan;
    }
}

void BikeCamera::Update() {
    if (BikeControl* b = bikeScript.get()) {
        // Values strictly between 0 and 1 leave the flag as it was.
        if (b->accelFwd == 1.0f)
            isForward = true;
        else if (b->accelFwd == 0.0f)
            isForward = false;
    }
    GameObject* t = target.get();
    if (!t) return;
    // Fetched every frame, so a newly assigned target is followed without running Start again.
    bikeScript = t->GetComponent<BikeControl>();
    myRigidbody = t->GetComponent<Rigidbody>();
    if (!bikeScript) return; // a target without a controller: nothing to follow or show

    if (Input::GetKeyDown("g")) RestBike();
    if (Input::GetKeyDown("e")) PoliceLightSwitch();

    const float dt = Time::deltaTime();
    // MoveTowards stops exactly at 0, which the test in RestBike relies on.
    if (restTime != 0) restTime = math::MoveTowards(restTime, 0, dt);

    ShowBikeUI();
    if (Camera* cam = GetComponent<Camera>()) cam->fieldOfView = fieldOfViewFor(bikeScript->speed);
    placeCamera(dt);
}

void BikeCamera::placeCamera(float dt) {
    Transform& me = transform();
    BikeControl& bike = *bikeScript;
    // After a crash the camera stays where it is and just turns towards the rider; without a rider
    // it does not move at all.
    if (bike.crash) {
        if (GameObject* rider = BikerMan.get()) me.LookAt(rider->transform().position());
        return;
    }
    // An empty entry in the list falls through to the follow camera below.
    if (Switch != 0 && Switch - 1 < static_cast<int>(cameraSwitchView.size())) {
        if (GameObject* view = cameraSwitchView[static_cast<size_t>(Switch - 1)].get()) {
            me.setPosition(view->transform().position());
            // The position is taken over at once while the rotation eases in: a frame of 0.02 s
            // covers a tenth of the remaining turn.
            me.setRotation(math::Lerp(me.rotation(), view->transform().rotation(), dt * 5));
            return;
        }
    }
    // Follow camera (also the fallback when a viewpoint is missing).
    Transform& tt = target->transform();
    // yVelocity carries the smoothing speed from frame to frame, so it must stay a member and not
    // be reset here.
    const float yaw =
        math::SmoothDampAngle(me.eulerAngles().y, tt.eulerAngles().y, yVelocity, smooth, math::Infinity, dt);
    // The rotation is set before the position because the offset is computed from it. The camera
    // backs off along its own line of sight from a point `height` above the bike, which keeps that
    // point in the middle of the view.
    me.setEulerAngles(Vec3(Angle, yaw, 0));
    const Vec3 dir = math::Rotate(me.rotation(), Vec3(0, 0, -1));
    const Vec3 origin = tt.position() + Vec3(0, height, 0);
    me.setPosition(origin + dir * AdjustLineOfSight(origin, dir));
}

float BikeCamera::AdjustLineOfSight(const Vec3& origin, const Vec3& direction) const {
    if (lineOfSightMask == 0) return distance; // an empty mask blocks nothing
    RaycastHit hit;
    if (Physics::Raycast(origin, direction, hit, distance, lineOfSightMask)) return hit.distance;
    return distance;
}

// ------------------------------------------------------------------ on-screen controls

void BikeCamera::setWaterSpray(bool on) {
    // Looked up at wake; looked up again here in case the controller's object woke after ours.
    if (!gamePlayController) gamePlayController = world().FindComponentByTypeName(kGamePlayControllerType);
    Component* gpc = gamePlayController.get();
    if (!gpc) return; // no gameplay controller in this scene: no spray to switch
    // A bike index past the end of the list has no spray either.
    Ref<Object> spray = objectAt(*gpc, "waterParticles[" + std::to_string(currentBike) + "]");
    // The path may lead to some other kind of object or to nothing; the cast lets just a game
    // object through.
    if (auto* go = dynamic_cast<GameObject*>(spray.get())) go->SetActive(on);
}

void BikeCamera::BikeAccelForward(float amount) {
    // The stored value is the one that lasts: BikeControl::FixedUpdate overwrites accelFwd from
    // this key in its step.
    PlayerPrefs::SetFloat(keys::accelarator, amount);
    if (BikeControl* b = bikeScript.get()) b->accelFwd = amount;
    if (PlayerPrefs::GetInt(keys::WaterParticles) == 1) {
        log::info("particles on");
        setWaterSpray(true);
    }
}

void BikeCamera::BikeAccelBack(float amount) {
    // Unlike the forward throttle this has no stored channel, so the field itself must keep the
    // value between calls.
    if (BikeControl* b = bikeScript.get()) b->accelBack = amount;
    setWaterSpray(false);
}

void BikeCamera::BikeSteer(float amount) {
    // BikeControl::Update reloads steerAmount from this key, so writing the field alone would be
    // undone in the next frame.
    PlayerPrefs::SetFloat(keys::valueOfX, amount);
    if (BikeControl* b = bikeScript.get()) b->steerAmount = amount;
}

void BikeCamera::BikeHandBrake(bool HBrakeing) {
    // Lasts until the next call in touch mode; in simple mode BikeControl reads the brake from the
    // keyboard in each step and replaces this value.
    if (BikeControl* b = bikeScript.get()) b->brake = HBrakeing;
}

void BikeCamera::BikeShift(bool Shifting) {
    if (BikeControl* b = bikeScript.get()) b->shift = Shifting;
}

void BikeCamera::RestBike() {
    // Gives a stuck bike an upward push and sets it level, at most once in two seconds. The
    // cooldown keeps repeated presses from adding up pushes.
    if (restTime != 0) return;
    Rigidbody* rb = myRigidbody.get();
    if (!rb) return;
    rb->AddForce(Vec3(0, 500000, 0));
    // The heading comes from the camera, not from the bike, so the bike ends up facing where the
    // player looks.
    rb->MoveRotation(math::Euler(0, transform().eulerAngles().y, 0));
    restTime = 2;
}

void BikeCamera::CameraSwitch() {
    Switch = nextSwitch(Switch, static_cast<int>(cameraSwitchView.size()));
}

void BikeCamera::PoliceLightSwitch() {
    GameObject* t = target.get();
    if (!t) return;
    // The flag is looked up before the counter moves, so pressing the switch on a bike without a
    // light leaves PLValue unchanged.
    SlotRef flag = policeLightFlag(*t);
    if (!flag) return;
    // Alternates 0, 1, 0; the light is on at 1.
    PLValue = PLValue + 1 < 2 ? PLValue + 1 : 0;
    writeSlot(flag, Value(PLValue == 1));
}

void BikeCamera::ShowBikeUI() {
    BikeControl* b = bikeScript.get();
    // Each widget below is optional and is skipped when not hooked up.
    if (!b) return;
    gearst = b->currentGear;
    if (Text* s = BikeUI.speedText.get()) s->text = speedTextFor(b->speed);
    if (Text* g = BikeUI.GearText.get()) {
        GearDisplay d = gearDisplay(b->bikeSetting.automaticGear, b->NeutralGear, gearst, b->speed);
        g->text = std::move(d.text);
        g->color = d.color;
    }
    thisAngle = needleAngleFor(b->motorRPM);
    if (Image* needle = BikeUI.tachometerNeedle.get())
        needle->transform().setLocalRotation(math::Euler(0, 0, -thisAngle));
    // The charge runs up to 100, so a charge of 40 scales the bar to 0.4 of its width.
    if (Image* bar = BikeUI.barShiftGUI.get())
        bar->transform().setLocalScale(Vec3(b->powerShift / 100, 1, 1));
}

static const Registrar<BikeUIClass> regUI("BikeUIClass", [](TypeBuilder<BikeUIClass>& t) {
    t.field("tachometerNeedle", &BikeUIClass::tachometerNeedle);
    t.field("barShiftGUI", &BikeUIClass::barShiftGUI);
    t.field("speedText", &BikeUIClass::speedText);
    t.field("GearText", &BikeUIClass::GearText);
});

// Fields that a designer sets are registered with field, working state with kept. The strings are
// the names used for lookup, so they must stay in step with whatever refers to them.
static const Registrar<BikeCamera> reg("BikeCamera", [](TypeBuilder<BikeCamera>& t) {
    t.field("isForward", &BikeCamera::isForward);
    t.field("target", &BikeCamera::target);
    t.field("BikerMan", &BikeCamera::BikerMan);
    t.field("smooth", &BikeCamera::smooth);
    t.field("distance", &BikeCamera::distance);
    t.field("height", &BikeCamera::height);
    t.field("Angle", &BikeCamera::Angle);
    t.field("swipeControls", &BikeCamera::swipeControls);
    t.kept("desiredPosition", &BikeCamera::desiredPosition);
    t.field("cameraSwitchView", &BikeCamera::cameraSwitchView);
    t.field("BikeUI", &BikeCamera::BikeUI);
    t.field("lineOfSightMask", &BikeCamera::lineOfSightMask);
    t.field("InGameText", &BikeCamera::InGameText);
    t.kept("gamePlayController", &BikeCamera::gamePlayController);
    t.kept("currentBike", &BikeCamera::currentBike);
    t.kept("yVelocity", &BikeCamera::yVelocity);
    t.kept("xVelocity", &BikeCamera::xVelocity);
    t.field("Switch", &BikeCamera::Switch);
    t.kept("gearst", &BikeCamera::gearst);
    t.kept("thisAngle", &BikeCamera::thisAngle);
    t.kept("restTime", &BikeCamera::restTime);
    t.kept("myRigidbody", &BikeCamera::myRigidbody);
    t.kept("bikeScript", &BikeCamera::bikeScript);
    t.kept("PLValue", &BikeCamera::PLValue);
    // These can be called by name, which suits the on-screen buttons.
    t.method("BikeAccelForward", &BikeCamera::BikeAccelForward);
    t.method("BikeAccelBack", &BikeCamera::BikeAccelBack);
    t.method("BikeSteer", &BikeCamera::BikeSteer);
    t.method("BikeHandBrake", &BikeCamera::BikeHandBrake);
    t.method("BikeShift", &BikeCamera::BikeShift);
    t.method("RestBike", &BikeCamera::RestBike);
    t.method("CameraSwitch", &BikeCamera::CameraSwitch);
    t.method("PoliceLightSwitch", &BikeCamera::PoliceLightSwitch);
    t.method("ShowBikeUI", &BikeCamera::ShowBikeUI);
});

} // namespace rl
