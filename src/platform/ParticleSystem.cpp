/*
 * Simulates short 2D bursts. Play replaces the live particles with a new burst at the object's
 * world position, and OnFrame then moves and ages them until none are left. Particles keep world
 * positions, so a burst stays behind when its object moves.
 */
#include "platform/ParticleSystem.h"

#include <cmath>
#include <glm/gtc/constants.hpp>
#include <random>

#include "platform/Fields.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"

namespace ink {

void ParticleSystem::DescribeFields(FieldTable<Component>& t) {
    t.Add("count", &ParticleSystem::count)
        .Add("lifetime", &ParticleSystem::lifetime)
        .Add("speed", &ParticleSystem::speed)
        .Add("size", &ParticleSystem::size)
        .Add("gravity", &ParticleSystem::gravity)
        .Add("startColor", &ParticleSystem::startColor);
}

void ParticleSystem::Play() {
    // Looks only: its own generator, so effects never shift the game's draws.
    std::minstd_rand rng(static_cast<unsigned>(gameObject().id().slot * 7919u + ++plays_));
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const glm::vec2 at = glm::vec2(gameObject().position());
    particles_.clear();
    for (int i = 0; i < count; ++i) {
        const float a = unit(rng) * glm::two_pi<float>();
        // Scales speed by 0.4 to 1, so the default 4 gives 1.6 to 4 and the burst fills out
        // instead of forming a ring.
        const float v = speed * (0.4f + 0.6f * unit(rng));
        particles_.push_back({at, {std::cos(a) * v, std::sin(a) * v}, 0.0f});
    }
}

void ParticleSystem::OnFrame() {
    const float dt = scene().clock().deltaTime();
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity.y -= gravity * dt;
        p.position += p.velocity * dt;
    }
    // With a lifetime of 0.45 and frames of 0.1, a particle goes in the fifth frame.
    std::erase_if(particles_, [&](const Particle& p) { return p.age >= lifetime; });
}

}  // namespace ink
