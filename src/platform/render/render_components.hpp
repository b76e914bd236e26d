#pragma once
// Drawing as plain component state: what the renderer draws when a window exists.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/asset.hpp"
#include "platform/core/component.hpp"
#include "platform/core/math.hpp"

namespace rl {

// A texture: a PNG from content, a procedural pattern, or pixels set at run time.
class Texture : public Asset {
public:
    static constexpr const char* kKind = "Texture";
    [[nodiscard]] const char* assetKind() const override { return kKind; }
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba; // width*height*4
    std::uint64_t revision = 0;      // bump when pixels change
};

// A mesh in local coordinates.
class Mesh : public Asset {
public:
    static constexpr const char* kKind = "Mesh";
    [[nodiscard]] const char* assetKind() const override { return kKind; }
    std::vector<Vec3> vertices;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<Color> colors;
    std::vector<int> triangles;
    std::uint64_t revision = 0;
};

class Material : public Asset {
public:
    static constexpr const char* kKind = "Material";
    [[nodiscard]] const char* assetKind() const override { return kKind; }
    Color color{1, 1, 1, 1};
    Ref<Texture> mainTexture;
    Color emission{0, 0, 0, 1};
    float smoothness = 0.3f;
};

enum class BuiltinMesh { None, Box, Cylinder, Sphere, Capsule, Cone, Plane, Quad };

class Camera : public Component {
public:
    float fieldOfView = 60; // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    Color backgroundColor{0.45f, 0.65f, 0.9f, 1};
    int depth = 0;         // the highest enabled camera draws
    static Camera* main(); // the enabled camera tagged "MainCamera", else the first enabled one
};

class MeshRenderer : public Component {
public:
    BuiltinMesh builtin = BuiltinMesh::Box;
    Ref<Mesh> mesh; // used when builtin is None
    Ref<Material> material;
    Color color{1, 1, 1, 1}; // used without a material
    Ref<Texture> texture;    // main texture override; the rider skins swap it
    bool castShadows = true;
};

enum class LightType { Directional, Point, Spot };

class Light : public Component {
public:
    LightType type = LightType::Point;
    Color color{1, 1, 1, 1};
    float intensity = 1;
    float range = 10;
    // Head lights and street lamps: shine only when the scene's Environment is at dusk or night.
    bool nightOnly = false;
};

enum class TimeOfDay { Day, Dusk, Night };

// The scene's look: sun, ambient, fog, sky and clouds. A level theme sets these; docs/graphics.md
// lists values that read well for day, dusk and night.
class Environment : public Component {
public:
    TimeOfDay timeOfDay = TimeOfDay::Day; // at dusk and night the lights marked nightOnly shine
    Vec3 sunDirection{-0.4f, -1, 0.3f};
    Color sunColor{1, 0.97f, 0.9f, 1};
    Color ambient{0.35f, 0.38f, 0.45f, 1};
    Color skyTop{0.3f, 0.55f, 0.9f, 1};
    Color skyHorizon{0.8f, 0.88f, 0.95f, 1};
    Color fogColor{0.75f, 0.82f, 0.9f, 1};
    float fogStart = 80;
    float fogEnd = 400;
    float cloudCover = 0.45f;     // 0: clear sky, 1: overcast
    Color cloudColor{1, 1, 1, 1}; // lit side of the clouds
    float shadowStrength = 0.65f; // how much of the sun a shadow takes away (0..1)
    float exposure = 1;           // scales light before the tone curve
};

// A soft dark patch on the ground under a body (bike, rider, car), drawn where the graphics preset
// has no shadow map. The patch lies level `groundOffset` below the object's origin.
class BlobShadow : public Component {
public:
    float radius = 0.6f;    // across
    float length = 1.2f;    // along the object's forward axis
    float groundOffset = 0; // from the origin down to the ground it stands on
    float strength = 0.55f;
};

// Billboard particles. Simulation runs headless too, so tests can count live particles.
class ParticleSystem : public Component {
public:
    bool playOnAwake = true;
    bool loop = true;
    float emissionRate = 20; // per second
    float startLifetime = 1;
    float startSpeed = 2;
    float startSize = 0.3f;
    Color startColor{1, 1, 1, 1};
    Vec3 gravity{0, -1, 0};
    int maxParticles = 200;
    bool emissionEnabled = true; // the emission module's switch
    float duration = 5;          // seconds of emission per play when not looping
    float spreadAngle = 25;      // degrees around the object's forward axis
    // The look (drawing only): colour over a particle's life (start to end when set, else the start
    // colour fading out), size at the end of its life as a multiple of its start, glowing (added to
    // what is behind: flames, sparks), and stretched along its motion (sparks, drops, streaks).
    bool colorOverLifetime = false;
    Color endColor{1, 1, 1, 0};
    float endSize = 1.5f;
    bool additive = false;
    float stretch = 0; // extra length per metre a second of speed, as a multiple of the size

    void Play();
    void Stop();
    void Clear();
    [[nodiscard]] bool isPlaying() const { return playing_; }
    [[nodiscard]] bool isEmitting() const { return playing_ && emissionEnabled; }
    [[nodiscard]] int particleCount() const { return static_cast<int>(particles_.size()); }
    void Emit(int count);

    struct Particle {
        Vec3 position;
        Vec3 velocity;
        float age;
        float lifetime;
    };
    [[nodiscard]] const std::vector<Particle>& particles() const { return particles_; }

    void OnEnable() override;
    void Update() override;

private:
    std::vector<Particle> particles_;
    void spawn();
    float emitDebt_ = 0;
    float playTime_ = 0;
    bool playing_ = false;
    std::uint32_t rng_ = 12345;
};

} // namespace rl
