#pragma once
// The gameplay camera: follows the active bike from behind and above with smoothed yaw, pulls in
// in front of walls, widens its view with speed, cycles through the bike's fixed viewpoints and
// watches the thrown rider after a crash. It also hosts the handlers of the on-screen bike
// buttons, which feed the bike controller and the throttle and steering channels, and it keeps
// the dashboard (speed, gear, tachometer, nitro bar) up to date.
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"

namespace rl {

class BikeControl;
class Image;
class Rigidbody;
class Swipe;
class Text;

// The dashboard widgets a designer hooks up.
struct BikeUIClass {
    Ref<Image> tachometerNeedle;
    Ref<Image> barShiftGUI; // nitro bar
    Ref<Text> speedText;
    Ref<Text> GearText;
};

class BikeCamera : public Component {
public:
    // Designer fields.
    bool isForward = false;
    Ref<GameObject> target;
    Ref<GameObject> BikerMan;
    float smooth = 0.3f;
    float distance = 5;
    float height = 1;
    float Angle = 20;
    Ref<Swipe> swipeControls; // not used
    std::vector<Ref<GameObject>> cameraSwitchView;
    BikeUIClass BikeUI;
    int lineOfSightMask = 0;
    Ref<Text> InGameText; // not used
    int Switch = 0;

    // Working state.
    Vec3 desiredPosition{0, 0, 0}; // not used
    Ref<Component> gamePlayController;
    int currentBike = 0;
    float yVelocity = 0;
    float xVelocity = 0; // not used
    int gearst = 0;
    float thisAngle = -150;
    float restTime = 0;
    Ref<Rigidbody> myRigidbody;
    Ref<BikeControl> bikeScript;
    int PLValue = 0;

    void Awake() override;
    void Start() override;
    void Update() override;

    // On-screen controls.
    void BikeAccelForward(float amount);
    void BikeAccelBack(float amount);
    void BikeSteer(float amount);
    void BikeHandBrake(bool HBrakeing);
    void BikeShift(bool Shifting);
    void RestBike();
    void CameraSwitch();
    void PoliceLightSwitch();
    void ShowBikeUI();

    // The distance the camera may sit from `origin` along `direction`: up to the first obstacle
    // on `lineOfSightMask`, at most `distance`.
    [[nodiscard]] float AdjustLineOfSight(const Vec3& origin, const Vec3& direction) const;

    // The rules behind the dashboard and the view, kept free of scene state.
    struct GearDisplay {
        std::string text;
        Color color;
    };
    [[nodiscard]] static GearDisplay gearDisplay(bool automaticGear, bool neutralGear, int gear, float speed);
    [[nodiscard]] static std::string speedTextFor(float speed);
    [[nodiscard]] static float needleAngleFor(float motorRPM);
    [[nodiscard]] static float fieldOfViewFor(float speed);
    [[nodiscard]] static int nextSwitch(int current, int viewpointCount);

private:
    void setWaterSpray(bool on);
    void placeCamera(float dt);
};

} // namespace rl
