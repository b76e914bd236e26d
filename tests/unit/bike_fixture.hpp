#pragma once
// A headless world with physics for the bike tests: flat ground with surface patches, and bikes
// either from the game's templates or built in code with only the parts a test needs.
#include <gtest/gtest.h>

#include <string>

#include "platform/audio/audio_source.hpp"
#include "platform/audio/clip.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/core/world.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/physics/wheel_collider.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/render/render_components.hpp"
#include "platform/scene/assets.hpp"
#include "platform/scene/scene_loader.hpp"
#include "platform/ui/widgets.hpp"
#include "riding/bike_control.hpp"

namespace rl::test {

class BikeTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::resetStatics();
        w.makeCurrent();
        pw = &w.service<PhysicsWorld>();
        mark = log::nextSeq();
    }

    // One frame holding exactly one physics step.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i)
            w.runFrame(0.02);
    }
    void seconds(float s) { step(static_cast<int>(s / 0.02f + 0.5f)); }
    std::size_t logged(const std::string& text) const { return log::countContaining(text, mark); }

    // A static slab whose top is at height `top`, tagged as a surface kind.
    GameObject& slab(const std::string& name, const std::string& tag, Vec3 centre, Vec3 size, float top = 0) {
        GameObject& g = w.CreateGameObject(name);
        g.tag = tag;
        g.transform().setPosition(Vec3(centre.x, top - size.y / 2, centre.z));
        g.AddComponent<BoxCollider>().size = size;
        return g;
    }
    // Flat ground as two triangles: ray casts against triangles stay exact however large the
    // ground is, where a huge box's are off by centimetres.
    GameObject& plane(const std::string& name, const std::string& tag, Vec3 centre, float halfX,
                      float halfZ) {
        GameObject& g = w.CreateGameObject(name);
        g.tag = tag;
        g.transform().setPosition(centre);
        MeshCollider& m = g.AddComponent<MeshCollider>();
        m.vertices = {Vec3(-halfX, 0, -halfZ), Vec3(-halfX, 0, halfZ), Vec3(halfX, 0, halfZ),
                      Vec3(halfX, 0, -halfZ)};
        m.triangles = {0, 1, 2, 0, 2, 3};
        return g;
    }
    GameObject& ground(float half = 2000) { return plane("Ground", "street", Vec3(0), half, half); }

    // A bike from the game's templates, standing on the ground at `at`.
    BikeControl& templateBike(int index, Vec3 at = Vec3(0), const std::string& name = "Bike") {
        const std::string text = R"({ "objects": [ { "template": "bike_)" + std::to_string(index) +
                                 R"(", "name": ")" + name + R"(", "position": [)" + std::to_string(at.x) +
                                 "," + std::to_string(at.y) + "," + std::to_string(at.z) + "] } ] }";
        std::string error;
        auto plan = scene::parseText(text, "bike test", error);
        EXPECT_TRUE(plan) << error;
        if (!plan) std::abort();
        auto roots = scene::instantiate(w, *plan);
        BikeControl* b = roots.at(0)->GetComponent<BikeControl>();
        EXPECT_TRUE(b);
        return *b;
    }

    // The least bike the controller runs with: a body, two wheels with axles, sounds and lights.
    struct Rig {
        GameObject* root = nullptr;
        BikeControl* bike = nullptr;
        Rigidbody* body = nullptr;
    };
    Rig codeBike(Vec3 at = Vec3(0), bool automatic = true) {
        // Wheel centres so the suspension rests at half travel with the tyres on the ground; the
        // root sits at wheel-centre height, so the riding centre of mass is near the ground.
        const float wy = 0.17f + 0.5f * 0.36f + 0.31f;
        GameObject& root = w.CreateDormant("CodeBike");
        root.transform().setLocalPosition(at + Vec3(0, wy, 0));
        Rigidbody& rb = root.AddComponent<Rigidbody>();
        rb.mass = 1000;
        BoxCollider& chassis = root.AddComponent<BoxCollider>();
        chassis.center = Vec3(0, -0.05f, 0); // below the wheel rays' origins, so landings cannot bury them
        chassis.size = Vec3(0.4f, 0.5f, 1.2f);
        GameObject& body = w.CreateDormant("Body", &root.transform());
        body.transform().setLocalPosition(Vec3(0, -wy, -0.7f));
        auto part = [&](const char* n, Transform* parent, Vec3 p) -> GameObject& {
            GameObject& g = w.CreateDormant(n, parent);
            g.transform().setLocalPosition(p);
            return g;
        };
        GameObject& axleF = part("AxleFront", &body.transform(), Vec3(0, wy, 1.4f));
        GameObject& axleB = part("AxleBack", &body.transform(), Vec3(0, wy, 0));
        GameObject& wheelF = part("WheelFront", &axleF.transform(), Vec3(0));
        GameObject& wheelB = part("WheelBack", &axleB.transform(), Vec3(0));
        for (GameObject* wh : {&wheelF, &wheelB}) {
            SphereCollider& s = wh->AddComponent<SphereCollider>();
            s.radius = 0.31f;
            s.setEnabled(false);
        }
        GameObject& bar = part("Handlebar", &body.transform(), Vec3(0, 1.2f, 1.2f));
        GameObject& sounds = part("Sounds", &root.transform(), Vec3(0));
        auto src = [&](const char* n) {
            AudioSource& a = part(n, &sounds.transform(), Vec3(0)).AddComponent<AudioSource>();
            a.playOnAwake = false;
            return Ref<AudioSource>(&a);
        };
        GameObject& light = part("BrakeLight", &body.transform(), Vec3(0, 1, -0.1f));
        Light& l = light.AddComponent<Light>();
        l.intensity = 0;
        GameObject& fl = part("FlameL", &body.transform(), Vec3(-0.2f, 0.5f, -0.1f));
        GameObject& fr = part("FlameR", &body.transform(), Vec3(0.2f, 0.5f, -0.1f));
        ParticleSystem& pl = fl.AddComponent<ParticleSystem>();
        ParticleSystem& pr = fr.AddComponent<ParticleSystem>();
        pl.emissionRate = pr.emissionRate = 0;
        GameObject& nose = part("NitroButton", &root.transform(), Vec3(0));
        Button& button = nose.AddComponent<Button>();

        BikeControl& b = root.AddComponent<BikeControl>();
        b.bikeWheels.wheels = {&wheelF, &wheelB, &axleF, &axleB};
        b.bikeWheels.setting.Radius = 0.31f;
        b.bikeWheels.setting.Weight = 300;
        b.bikeSetting.stiffness = 2;
        b.bikeWheels.setting.Distance = 0.36f;
        b.bikeSetting.MainBody = &body;
        b.bikeSetting.bikeSteer = &bar;
        b.bikeSetting.automaticGear = automatic;
        b.bikeSetting.LimitForwardSpeed = 200;
        b.bikeLights.brakeLights = {Ref<Light>(&l)};
        b.bikeSounds = {src("Idle"),  src("Low"),  src("High"),  src("Crash"),
                        src("Nitro"), src("Gear"), src("Click"), src("Wind")};
        b.bikeParticles.shiftParticle1 = &pl;
        b.bikeParticles.shiftParticle2 = &pr;
        b.noseButton = &button;
        w.bringToLife({&root});
        return Rig{&root, &b, &rb};
    }

    static AudioClip* clip(const char* name) {
        std::string error;
        AudioClip* c = assets::load<AudioClip>(name, error);
        EXPECT_TRUE(c) << error;
        return c;
    }
    // Street, dirt and sand as the game's bikes know them, and the dust template they copy.
    void addSurfaces(BikeControl& b) {
        GameObject& t = w.CreateGameObject("DustTemplate", &b.transform());
        t.SetActive(false);
        ParticleSystem& e = t.AddComponent<ParticleSystem>();
        e.emissionRate = 40;
        e.emissionEnabled = false;
        b.bikeParticles.brakeParticlePrefab = &t;
        b.bikeSetting.hitGround = {
            {"street", false, clip("skid_street"), clip("dust_street"), Color{0.8f, 0.8f, 0.8f, 1}},
            {"dirt", true, clip("skid_dirt"), clip("dust_dirt"), Color{0.45f, 0.33f, 0.2f, 1}},
            {"sand", true, clip("skid_sand"), clip("dust_sand"), Color{0.86f, 0.76f, 0.52f, 1}},
        };
    }

    World w;
    PhysicsWorld* pw = nullptr;
    std::uint64_t mark = 0;
};

} // namespace rl::test
