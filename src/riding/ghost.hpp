#pragma once
// The ghost: while a level is ridden, a see-through copy of the bike and rider of the player's best
// run of that level rides that run again, in step with the ride: both set off when the ride starts
// (the chain's start panel closes, its countdown ends), not when the level scene switches in, so a
// player who reads the objective for a while still has the ghost beside the bike.
//
// The ghost is only drawn: it has no body, collider or trigger, is not the bike any rider, camera
// or check point looks for, and belongs to the session rather than to the level (kept across loads,
// so a run's state samples leave it out), so it cannot change how a run goes. It moves along the
// best run's pose track (replay::PoseTrack): the ridden bike's moving parts 30 times a second,
// recorded by GhostRider while every run is ridden and saved with the run. Poses do not depend on
// the build, so a best run from another build rides as a ghost too.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"
#include "platform/core/world.hpp"
#include "platform/replay/recording.hpp"

namespace rl {

class BikeControl;
class Mesh;
class MeshRenderer;

// The ghost's object in the level, with what the ghost is doing (automation reads it).
class Ghost : public Component {
public:
    // Kept state.
    std::string source;          // the best run it rides
    bool started = false;        // this ride has started (before that it stands at the start)
    float seconds = 0;           // how far into that run's ride
    float duration = 0;          // how long that run's ride lasts on its track
    bool shown = false;          // drawn this frame (not switched off, not hidden by a near camera)
    float opacity = 0;           // of its pieces now
    Vec3 position{0, 0, 0};      // of the ghost bike
    float distanceToBike = -1;   // from the bike being ridden (-1 without one)
    float distanceToCamera = -1; // from the camera that draws (-1 without one)
};

class GhostRider : public IFrameSystem {
public:
    explicit GhostRider(World& world);
    ~GhostRider() override;
    GhostRider(const GhostRider&) = delete;
    GhostRider& operator=(const GhostRider&) = delete;

    // Joins `world` (between frames): best runs are read from `folder` (the recordings' library);
    // none: nothing is shown, and runs' pose tracks are still recorded.
    static GhostRider& attach(World& world, std::string folder);
    [[nodiscard]] static GhostRider* of(World& world);

    // The level's ride starts now: the bike is the rider's (the start panel closed, the countdown
    // ended). The chains' level code says so; riding code cannot tell a panel from a pause. The
    // ghost sets off, and this run's track keeps the moment. Only the first call of a run counts;
    // without a GhostRider it does nothing.
    static void rideStarts(World& world);

    void afterUpdate(World& world) override;
    void frameEnd(World& world) override;

    // How the bike being ridden has moved since the level scene switched in, with the moment its ride
    // started (what a recording of this run keeps for the ghosts of later runs).
    [[nodiscard]] const replay::PoseTrack& track() const { return track_; }
    // The ghost of the level being ridden, if one rides.
    [[nodiscard]] Ghost* ghost() const { return ghost_.get(); }

    std::string folder;
    static constexpr float kOpacity = 0.35f;
    // Nearer the camera than this the ghost is not drawn (it would hide the road); it fades in over
    // the next metre.
    static constexpr float kHideWithin = 2.0f;
    static constexpr float kFadeOver = 1.0f;

private:
    void runStarted();
    void startRide(World& world);
    void setUp(World& world);
    void tearDown();
    void pose(World& world);
    void record(World& world);
    bool captureLook(BikeControl& bike);

    World& world_;
    // The run being ridden.
    bool riding_ = false;
    bool setUpPending_ = false;
    // The run's clock is the physics steps' (the bike moves at them): its start is the time of the
    // last step before the run's first frame, so two runs of the same steps share one clock,
    // wherever the frames fell.
    double start_ = 0;
    double lastFrameEnd_ = 0; // the last step's time when the last frame ended
    // The ride's start in game time (the frame's time when the chain said so).
    bool rideStarted_ = false;
    double rideStartAt_ = 0;
    replay::PoseTrack track_;
    std::vector<Ref<GameObject>> parts_; // of the ridden bike, in the track's order
    Ref<BikeControl> bike_;
    std::vector<replay::PartPose> scratch_, blended_;
    std::vector<replay::PartPose> previous_; // the last frame's poses, and when it was
    double previousAt_ = 0;
    std::vector<Vec3> worldP_; // per part, this sample or frame
    std::vector<Quat> worldQ_;
    // The ghost shown.
    replay::PoseTrack best_;
    Ref<Ghost> ghost_;
    std::vector<Ref<GameObject>> ghostParts_;
    std::vector<Ref<MeshRenderer>> renderers_;
    std::vector<std::unique_ptr<Mesh>> meshes_;
    float appliedOpacity_ = -1;
};

} // namespace rl
