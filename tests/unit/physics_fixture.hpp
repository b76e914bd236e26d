/*
 * Sets up small physics scenes, advances them in fixed steps and records the callbacks they cause.
 * Builders put objects into the fixture's world, and step then runs frames of 0.02 s. Log
 * components write what they hear into the fixture's shared list through a pointer, and count
 * searches that list afterwards. A test that runs several scenes has to clear the list between
 * them.
 */
#pragma once
// A headless world with physics, and small builders for the physics tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/game_object.hpp"
#include "platform/core/world.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/collision.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/physics/wheel_collider.hpp"

namespace rl::test {

// Writes every physics callback it receives as "<object>:<Kind><Phase>:<other object>".
struct PhysicsLog : Component {
    std::vector<std::string>* out = nullptr;
    explicit PhysicsLog(std::vector<std::string>* o = nullptr) : out(o) {}
    // Without a list the entry is dropped. An entry reads like "Gate:TriggerEnter:Ball", with the
    // receiver first.
    void put(const std::string& what, const GameObject& other) {
        if (out) out->push_back(gameObject().name + ":" + what + ":" + other.name);
    }
    void OnTriggerEnter(Collider& c) override { put("TriggerEnter", c.gameObject()); }
    void OnTriggerStay(Collider& c) override { put("TriggerStay", c.gameObject()); }
    void OnTriggerExit(Collider& c) override { put("TriggerExit", c.gameObject()); }
    void OnCollisionEnter(const Collision& c) override {
        // Kept for enters only, so a test can look at contacts and impulse after the step. A later
        // enter overwrites it.
        last = c;
        put("CollisionEnter", *c.gameObject);
    }
    void OnCollisionStay(const Collision& c) override { put("CollisionStay", *c.gameObject); }
    void OnCollisionExit(const Collision& c) override { put("CollisionExit", *c.gameObject); }
    Collision last;
};

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        w.makeCurrent();
        pw = &w.service<PhysicsWorld>();
    }
    // One frame of one fixed step.
    void step(int n = 1) {
        // Fifty steps make one second of game time.
        for (int i = 0; i < n; ++i)
            w.runFrame(0.02);
    }
    // The position is in world space even under a parent. Mass 0 means no Rigidbody: the box is
    // static, or part of a parent's body.
    GameObject& box(const std::string& name, Vec3 pos, Vec3 size, float mass = 0,
                    Transform* parent = nullptr) {
        GameObject& g = w.CreateGameObject(name, parent);
        g.transform().setPosition(pos);
        g.AddComponent<BoxCollider>().size = size;
        if (mass > 0) g.AddComponent<Rigidbody>().mass = mass;
        return g;
    }
    GameObject& sphere(const std::string& name, Vec3 pos, float radius, float mass = 0) {
        GameObject& g = w.CreateGameObject(name);
        g.transform().setPosition(pos);
        g.AddComponent<SphereCollider>().radius = radius;
        if (mass > 0) g.AddComponent<Rigidbody>().mass = mass;
        return g;
    }
    GameObject& ground(float y = 0, float half = 50) {
        // The slab is 1 m thick with its top face at y, so a box of side 1 rests at y + 0.5.
        return box("Ground", Vec3(0, y - 0.5f, 0), Vec3(2 * half, 1, 2 * half));
    }
    // Counts entries that match in full, not by prefix.
    std::size_t count(const std::string& entry) const {
        std::size_t n = 0;
        for (auto& e : log)
            if (e == entry) ++n;
        return n;
    }

    World w;
    PhysicsWorld* pw = nullptr;
    std::vector<std::string> log;
};

} // namespace rl::test
