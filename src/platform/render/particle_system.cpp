/*
 * Simulates particles on the CPU: each update ages and moves the live ones, removes the expired,
 * then works out how many new ones are due. Automatic emission and direct Emit calls both end in
 * spawn, so the particle limit holds for both. Playing controls emission only, so particles
 * already in flight finish their lives after a stop.
 */
#include <algorithm>
#include <cmath>

#include "platform/core/game_object.hpp"
#include "platform/core/world.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/render/render_components.hpp"

namespace rl {

void ParticleSystem::Play() {
    // Playing again while already playing keeps the elapsed time, so repeated calls do not prolong
    // a one-shot effect.
    if (!playing_) playTime_ = 0;
    playing_ = true;
}

void ParticleSystem::Stop() {
    playing_ = false;
}

void ParticleSystem::Clear() {
    particles_.clear();
    emitDebt_ = 0;
}

void ParticleSystem::Emit(int count) {
    // A zero or negative count spawns nothing, and requests beyond maxParticles are dropped.
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i)
        spawn();
}

void ParticleSystem::spawn() {
    // A small deterministic generator, so headless runs and their golden hashes repeat exactly.
    auto next = [this] {
        rng_ = rng_ * 1664525u + 1013904223u;
        // The top 24 bits fit a float exactly, so the result is at least 0 and stays below 1.
        return static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
    };
    const float kPi = 3.14159265f;
    float around = next() * 2 * kPi;
    // The square root offsets the crowding towards the axis that a uniform tilt would give. With
    // spreadAngle 25, a draw of 0.25 tilts by 12.5 degrees.
    float tilt = std::sqrt(next()) * spreadAngle * math::Deg2Rad;
    Vec3 local(std::sin(tilt) * std::cos(around), std::sin(tilt) * std::sin(around), std::cos(tilt));
    Vec3 dir = transform().TransformDirection(local);
    particles_.push_back(
        Particle{transform().position(), dir * startSpeed, 0.0f, std::max(0.01f, startLifetime)});
}

void ParticleSystem::OnEnable() {
    if (playOnAwake) Play();
}

void ParticleSystem::Update() {
    const float dt = world().time().deltaTime;
    for (Particle& p : particles_) {
        p.age += dt;
        // Velocity changes before position, so the new speed already counts in this step.
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    if (!playing_) return;
    playTime_ += dt;
    // The update that reaches the duration emits nothing.
    if (!loop && playTime_ >= duration) {
        playing_ = false;
        return;
    }
    if (!emissionEnabled) {
        emitDebt_ = 0;
        return;
    }
    // Carries fractions of a particle between frames: at 20 per second and 0.02 s steps the debt
    // grows by 0.4, so the third step reaches 1.2, emits one and keeps 0.2. The whole part is
    // taken off even when the limit drops particles, so no burst builds up.
    emitDebt_ += std::max(0.0f, emissionRate) * dt;
    int n = static_cast<int>(emitDebt_);
    emitDebt_ -= static_cast<float>(n);
    Emit(n);
}

namespace {
const Registrar<ParticleSystem> reg("ParticleSystem", [](TypeBuilder<ParticleSystem>& t) {
    t.field("playOnAwake", &ParticleSystem::playOnAwake);
    t.field("loop", &ParticleSystem::loop);
    t.field("emissionRate", &ParticleSystem::emissionRate);
    t.field("startLifetime", &ParticleSystem::startLifetime);
    t.field("startSpeed", &ParticleSystem::startSpeed);
    t.field("startSize", &ParticleSystem::startSize);
    t.field("startColor", &ParticleSystem::startColor);
    t.field("gravity", &ParticleSystem::gravity);
    t.field("maxParticles", &ParticleSystem::maxParticles);
    t.field("emissionEnabled", &ParticleSystem::emissionEnabled);
    t.field("duration", &ParticleSystem::duration);
    t.field("spreadAngle", &ParticleSystem::spreadAngle);
    t.field("colorOverLifetime", &ParticleSystem::colorOverLifetime);
    t.field("endColor", &ParticleSystem::endColor);
    t.field("endSize", &ParticleSystem::endSize);
    t.field("additive", &ParticleSystem::additive);
    t.field("stretch", &ParticleSystem::stretch);
    t.method("Play", &ParticleSystem::Play);
    t.method("Stop", &ParticleSystem::Stop);
    t.method("Clear", &ParticleSystem::Clear);
    t.method("Emit", &ParticleSystem::Emit);
});
} // namespace

} // namespace rl
