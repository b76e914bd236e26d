#include "riding/ghost.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include "frontend/game_options.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/core/transform.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/render/mesh_builder.hpp"
#include "platform/render/render_components.hpp"
#include "platform/scene/assets.hpp"
#include "platform/scene/scene_manager.hpp"
#include "progress/keys.hpp"
#include "riding/bike_control.hpp"

namespace rl {

namespace {

// The scene both chains ride their levels in.
constexpr const char* kLevelScene = "GamePlay";
// The ghost's colours: each piece's own, taken this far towards a pale blue.
constexpr Color kTint{0.62f, 0.85f, 1.0f, 1};
constexpr float kTintAmount = 0.4f;
// A sample due this close after a frame is that frame's (the clock's rounding).
constexpr double kSameMoment = 1e-7;

replay::PartPose partPose(const Vec3& p, const Quat& q) {
    replay::PartPose out;
    out.position[0] = p.x, out.position[1] = p.y, out.position[2] = p.z;
    out.rotation[0] = q.x, out.rotation[1] = q.y, out.rotation[2] = q.z, out.rotation[3] = q.w;
    return out;
}

Vec3 positionOf(const replay::PartPose& p) {
    return {p.position[0], p.position[1], p.position[2]};
}

Quat rotationOf(const replay::PartPose& p) {
    return glm::normalize(Quat(p.rotation[3], p.rotation[0], p.rotation[1], p.rotation[2]));
}

// The ridden bike's moving parts, the bike itself first: its body, the axles and wheels
// (suspension, spin), the handlebar (steering), the rider and each of its limbs (lean, and the
// rag-doll after a crash). Every drawn piece of the bike moves with one of them.
std::vector<Ref<GameObject>> movingParts(BikeControl& bike) {
    std::vector<Ref<GameObject>> parts{Ref<GameObject>(bike.gameObject())};
    const auto add = [&parts](const Ref<GameObject>& g) {
        if (g && std::find(parts.begin(), parts.end(), g) == parts.end()) parts.push_back(g);
    };
    const ConnectWheel& w = bike.bikeWheels.wheels;
    for (const Ref<GameObject>& g : {bike.bikeSetting.MainBody, w.AxleFront, w.wheelFront, w.AxleBack,
                                     w.wheelBack, bike.bikeSetting.bikeSteer, bike.bikeSetting.bikerMan})
        add(g);
    if (GameObject* rider = bike.bikeSetting.bikerMan.get())
        for (Transform* limb : rider->transform().children())
            add(Ref<GameObject>(limb->gameObject()));
    return parts;
}

bool ghostOn(World& world) {
    return world.prefs().getInt(options::kGhost, 1) != 0;
}

// The pieces of one part as one mesh, each piece's vertices placed and coloured: a ghost part is
// one see-through draw instead of a dozen.
std::unique_ptr<Mesh> mergedPart(const replay::PoseTrack& track, std::uint32_t part) {
    auto out = std::make_unique<Mesh>();
    for (const replay::PosePiece& piece : track.pieces) {
        if (piece.part != part) continue;
        std::string ignored;
        const Mesh* m = piece.builtin != 0 ? meshes::builtin(static_cast<BuiltinMesh>(piece.builtin), 1)
                                           : assets::load<Mesh>(piece.mesh, ignored);
        if (m == nullptr || m->vertices.empty()) continue;
        glm::mat4 local(1);
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 3; ++r)
                local[c][r] = piece.local[c * 3 + r];
        const glm::mat3 normals = glm::transpose(glm::inverse(glm::mat3(local)));
        const Color tint{piece.color[0] + (kTint.r - piece.color[0]) * kTintAmount,
                         piece.color[1] + (kTint.g - piece.color[1]) * kTintAmount,
                         piece.color[2] + (kTint.b - piece.color[2]) * kTintAmount, 1};
        const int base = static_cast<int>(out->vertices.size());
        for (std::size_t i = 0; i < m->vertices.size(); ++i) {
            out->vertices.push_back(Vec3(local * glm::vec4(m->vertices[i], 1)));
            const Vec3 n = i < m->normals.size() ? normals * m->normals[i] : Vec3(0, 1, 0);
            out->normals.push_back(glm::length(n) > 0 ? glm::normalize(n) : Vec3(0, 1, 0));
            out->uvs.push_back(i < m->uvs.size() ? m->uvs[i] : Vec2(0));
            const Color c = i < m->colors.size() ? m->colors[i] : Color{};
            out->colors.push_back({tint.r * c.r, tint.g * c.g, tint.b * c.b, 1});
        }
        // A mirroring matrix turns the winding over: put it back so the front faces stay in front.
        const bool mirrored = glm::determinant(glm::mat3(local)) < 0;
        for (std::size_t t = 0; t + 2 < m->triangles.size(); t += 3) {
            out->triangles.push_back(base + m->triangles[t]);
            out->triangles.push_back(base + m->triangles[t + (mirrored ? 2 : 1)]);
            out->triangles.push_back(base + m->triangles[t + (mirrored ? 1 : 2)]);
        }
    }
    out->revision++;
    return out;
}

} // namespace

GhostRider::GhostRider(World& world) : world_(world) {
    lastFrameEnd_ = world.time().fixedTime;
    SceneManager& sm = SceneManager::of(world);
    sm.sceneUnloaded.push_back([this](const std::string& was) {
        if (was != kLevelScene) return;
        riding_ = false;
        tearDown();
    });
    sm.activeSceneChanged.push_back([this](const std::string&, const std::string& now) {
        if (now == kLevelScene) runStarted();
    });
}

GhostRider::~GhostRider() = default;

GhostRider& GhostRider::attach(World& world, std::string folder) {
    const bool joined = world.findService<GhostRider>() != nullptr;
    GhostRider& g = world.service<GhostRider>();
    g.folder = std::move(folder);
    if (!joined) world.addSystem(&g);
    return g;
}

GhostRider* GhostRider::of(World& world) {
    return world.findService<GhostRider>();
}

void GhostRider::rideStarts(World& world) {
    if (GhostRider* g = of(world)) g->startRide(world);
}

void GhostRider::startRide(World& world) {
    if (!riding_ || rideStarted_) return;
    rideStarted_ = true;
    // The frame's time, not the last step's: the rider's first inputs come with this frame, and the
    // steps fall after it however far the last one lies behind (a slowed objective panel leaves
    // anything up to a step), so two rides from the same frame inputs match on this clock.
    rideStartAt_ = world.time().time;
    track_.rideStart = std::max(0.0, rideStartAt_ - start_);
}

void GhostRider::runStarted() {
    tearDown();
    riding_ = true;
    rideStarted_ = false;
    setUpPending_ = true;
    start_ = lastFrameEnd_;
    track_ = replay::PoseTrack{};
    previous_.clear();
    parts_.clear();
    bike_.reset();
}

void GhostRider::afterUpdate(World& world) {
    if (setUpPending_) {
        setUpPending_ = false;
        setUp(world);
    }
    if (ghost_) pose(world);
}

void GhostRider::frameEnd(World& world) {
    if (riding_) record(world);
    lastFrameEnd_ = world.time().fixedTime;
}

// ---- The run being ridden: its pose track -------------------------------------------------------

bool GhostRider::captureLook(BikeControl& bike) {
    parts_ = movingParts(bike);
    track_.parts = static_cast<std::uint32_t>(parts_.size());
    track_.pieces.clear();
    // Each part rides on the nearest part above it (the bike itself for one found nowhere below).
    track_.parents.assign(parts_.size(), 0);
    for (std::size_t i = 1; i < parts_.size(); ++i)
        for (Transform* up = parts_[i]->transform().parent(); up != nullptr; up = up->parent()) {
            const auto it = std::find(parts_.begin(), parts_.end(), Ref<GameObject>(up->gameObject()));
            if (it == parts_.end()) continue;
            if (it < parts_.begin() + static_cast<std::ptrdiff_t>(i))
                track_.parents[i] = static_cast<std::uint8_t>(it - parts_.begin());
            break;
        }
    std::vector<glm::mat4> toPart;
    // A part's pose is where it is and how it is turned, not its size: its pieces keep that.
    for (const Ref<GameObject>& p : parts_) {
        const Transform& t = p->transform();
        toPart.push_back(
            glm::inverse(glm::translate(glm::mat4(1), t.position()) * glm::mat4_cast(t.rotation())));
    }
    std::vector<Transform*> stack{&bike.transform()};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        if (!t->gameObject().activeInHierarchy()) continue;
        for (Transform* c : t->children())
            stack.push_back(c);
        const auto* r = t->gameObject().GetComponent<MeshRenderer>();
        if (r == nullptr || !r->enabled()) continue;
        replay::PosePiece piece;
        if (r->builtin != BuiltinMesh::None) {
            piece.builtin = static_cast<std::uint8_t>(r->builtin);
        } else if (r->mesh && !r->mesh->name.empty()) {
            piece.mesh = r->mesh->name;
        } else {
            continue; // made at run time: nothing a later run could build it from
        }
        const Material* mat = r->material.get();
        const Color c = mat ? Color{mat->color.r * r->color.r, mat->color.g * r->color.g,
                                    mat->color.b * r->color.b, mat->color.a * r->color.a}
                            : r->color;
        if (c.a <= 0) continue;
        piece.color[0] = c.r, piece.color[1] = c.g, piece.color[2] = c.b, piece.color[3] = c.a;
        // The nearest moving part above the piece carries it.
        std::size_t part = 0;
        for (Transform* up = t; up != nullptr; up = up->parent()) {
            const auto it = std::find(parts_.begin(), parts_.end(), Ref<GameObject>(up->gameObject()));
            if (it != parts_.end()) {
                part = static_cast<std::size_t>(it - parts_.begin());
                break;
            }
        }
        piece.part = static_cast<std::uint8_t>(part);
        const glm::mat4 local = toPart[part] * t->localToWorld();
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 3; ++row)
                piece.local[col * 3 + row] = local[col][row];
        track_.pieces.push_back(std::move(piece));
    }
    return !track_.pieces.empty();
}

// At each thirtieth of a second of game time: the bike in the world, every other part as it sits on
// the part it rides on (parts that never move there then cost next to nothing in the file). The
// physics steps seldom fall on those moments (a pause puts the clock off the grid, a window's frames
// vary), so a sample is taken between the steps before and after its moment: a ghost is then where
// the bike was at that moment, not a step off.
void GhostRider::record(World& world) {
    // The bike is where the last fixed step put it: its pose belongs to that step's moment.
    const double elapsed = world.time().fixedTime - start_;
    if (!bike_ || parts_.empty()) {
        // The level's objects wake after the scene switches in: the bike is there by the first
        // frame's end (a level without one records nothing).
        auto* bike = world.FindObjectOfType<BikeControl>();
        if (bike == nullptr || !captureLook(*bike)) return;
        bike_ = bike;
        previous_.clear();
    }
    for (const Ref<GameObject>& p : parts_)
        if (!p) return; // the bike is gone (the level is being left)
    worldP_.clear();
    worldQ_.clear();
    scratch_.clear();
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        const Transform& t = parts_[i]->transform();
        worldP_.push_back(t.position());
        worldQ_.push_back(t.rotation());
        if (i == 0) {
            scratch_.push_back(partPose(worldP_[0], worldQ_[0]));
            continue;
        }
        const std::size_t up = track_.parents[i];
        const Quat toParent = glm::inverse(worldQ_[up]);
        scratch_.push_back(partPose(toParent * (worldP_[i] - worldP_[up]), toParent * worldQ_[i]));
    }
    // The first frame (or a bike found late) stands for the moments before it.
    if (previous_.empty()) {
        previous_ = scratch_;
        previousAt_ = elapsed;
    }
    const double span = elapsed - previousAt_;
    for (double at = static_cast<double>(track_.samples()) / replay::PoseTrack::kRate;
         at <= elapsed + kSameMoment; at = static_cast<double>(track_.samples()) / replay::PoseTrack::kRate) {
        const float f =
            span > kSameMoment ? static_cast<float>(std::clamp((at - previousAt_) / span, 0.0, 1.0)) : 1;
        blended_.clear();
        for (std::size_t i = 0; i < scratch_.size(); ++i)
            blended_.push_back(partPose(glm::mix(positionOf(previous_[i]), positionOf(scratch_[i]), f),
                                        glm::slerp(rotationOf(previous_[i]), rotationOf(scratch_[i]), f)));
        track_.add(blended_);
    }
    std::swap(previous_, scratch_);
    previousAt_ = elapsed;
}

// ---- The ghost shown: the best run's bike riding its track ---------------------------------------

void GhostRider::setUp(World& world) {
    if (folder.empty()) return;
    const std::string chain = SceneManager::of(world).chain();
    const int level = world.prefs().getInt(chain == "money" ? keys::selectLeveNo : keys::LevelNo);
    const std::string path = replay::Library{folder}.bestPath(chain, level);
    replay::Recording best;
    std::string error;
    if (!replay::load(path, best, error)) return; // no best run yet
    if (best.poses.empty() || best.poses.pieces.empty()) {
        log::info("ghost: " + path + " has no pose track (recorded before ghosts were kept)");
        return;
    }
    best_ = std::move(best.poses);
    GameObject& root = world.CreateGameObject("Ghost");
    world.DontDestroyOnLoad(root); // the session's, not the level's: a run's state leaves it out
    Ghost& g = root.AddComponent<Ghost>();
    g.source = path;
    const double last = static_cast<double>(best_.samples() - 1) / replay::PoseTrack::kRate;
    best_.rideStart = std::clamp(best_.rideStart, 0.0, last);
    g.duration = static_cast<float>(last - best_.rideStart);
    ghost_ = g;
    for (std::uint32_t p = 0; p < best_.parts; ++p) {
        GameObject& part = world.CreateGameObject("Part" + std::to_string(p), &root.transform());
        ghostParts_.push_back(Ref<GameObject>(part));
        std::unique_ptr<Mesh> mesh = mergedPart(best_, p);
        if (mesh->triangles.empty()) continue;
        auto& r = part.AddComponent<MeshRenderer>();
        r.builtin = BuiltinMesh::None;
        r.mesh = mesh.get();
        r.castShadows = false;
        r.color = Color{1, 1, 1, 0};
        renderers_.push_back(Ref<MeshRenderer>(r));
        meshes_.push_back(std::move(mesh));
    }
    appliedOpacity_ = -1;
    pose(world);
}

void GhostRider::tearDown() {
    if (GameObject* g = ghost_ ? &ghost_->gameObject() : nullptr) world_.Destroy(g);
    ghost_.reset();
    ghostParts_.clear();
    renderers_.clear();
    meshes_.clear(); // the renderers holding them go in this frame's destruction
    best_ = replay::PoseTrack{};
}

void GhostRider::pose(World& world) {
    Ghost& g = *ghost_;
    const std::size_t samples = best_.samples();
    if (samples == 0) return;
    // Where the best run was at this moment of its ride (the moment of the last physics step, as for
    // the bike beside it): both rides' clocks start when their ride did. Until this ride starts it
    // stands where the best run stood when its own started; after its end it waits where it ended.
    const double intoRide = rideStarted_ ? std::max(0.0, world.time().fixedTime - rideStartAt_) : 0.0;
    const double at = std::clamp((best_.rideStart + intoRide) * replay::PoseTrack::kRate, 0.0,
                                 static_cast<double>(samples - 1));
    const std::size_t i = std::min(static_cast<std::size_t>(at), samples - 1);
    const std::size_t j = std::min(i + 1, samples - 1);
    const float f = static_cast<float>(at - static_cast<double>(i));
    g.started = rideStarted_;
    g.seconds = static_cast<float>(at / replay::PoseTrack::kRate - best_.rideStart);
    const auto blend = [&](std::uint32_t part, Vec3& p, Quat& q) {
        const replay::PartPose a = best_.pose(i, part), b = best_.pose(j, part);
        p = glm::mix(positionOf(a), positionOf(b), f);
        q = glm::slerp(rotationOf(a), rotationOf(b), f);
    };
    float nearest = -1;
    const Camera* cam = Camera::main();
    const Vec3 camAt = cam ? cam->transform().position() : Vec3(0);
    worldP_.resize(best_.parts);
    worldQ_.resize(best_.parts);
    for (std::uint32_t p = 0; p < best_.parts && p < ghostParts_.size(); ++p) {
        Vec3& pos = worldP_[p];
        Quat& rot = worldQ_[p];
        blend(p, pos, rot);
        if (p > 0) {
            const std::size_t up = best_.parents[p];
            pos = worldP_[up] + worldQ_[up] * pos;
            rot = worldQ_[up] * rot;
        }
        if (GameObject* part = ghostParts_[p].get()) {
            part->transform().setLocalPosition(pos);
            part->transform().setLocalRotation(rot);
        }
        if (cam) {
            const float d = glm::length(pos - camAt);
            nearest = nearest < 0 ? d : std::min(nearest, d);
        }
    }
    g.position = worldP_[0];
    g.distanceToCamera = nearest;
    const BikeControl* bike = world.FindObjectOfType<BikeControl>();
    g.distanceToBike = bike ? glm::length(bike->transform().position() - worldP_[0]) : -1;
    // Hidden while the camera is nearly inside it (the cockpit view, a pass), faded in beyond.
    float opacity = ghostOn(world) ? kOpacity : 0;
    if (nearest >= 0) opacity *= std::clamp((nearest - kHideWithin) / kFadeOver, 0.0f, 1.0f);
    g.opacity = opacity;
    g.shown = opacity > 0;
    if (opacity == appliedOpacity_) return;
    appliedOpacity_ = opacity;
    for (const Ref<MeshRenderer>& r : renderers_)
        if (r) r->color.a = opacity;
}

static const Registrar<Ghost> reg("Ghost", [](TypeBuilder<Ghost>& t) {
    t.kept("source", &Ghost::source);
    t.kept("started", &Ghost::started);
    t.kept("seconds", &Ghost::seconds);
    t.kept("duration", &Ghost::duration);
    t.kept("shown", &Ghost::shown);
    t.kept("opacity", &Ghost::opacity);
    t.kept("position", &Ghost::position);
    t.kept("distanceToBike", &Ghost::distanceToBike);
    t.kept("distanceToCamera", &Ghost::distanceToCamera);
});

} // namespace rl
