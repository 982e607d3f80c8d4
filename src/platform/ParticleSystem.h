// Bursts of particles for hits and breaks. Looks only: they touch neither
// physics nor the game's random draws.
#pragma once

#include <glm/vec2.hpp>
#include <vector>

#include "platform/Component.h"
#include "platform/Types.h"

namespace ink {

/// A burst of particles: Play emits `count` of them from the object with
/// `startColor`; they fly, fall and fade over `lifetime`.
class ParticleSystem : public Component {
public:
    int count = 16;                            ///< particles per burst
    float lifetime = 0.45f;                    ///< seconds each one lives
    float speed = 4.0f;                        ///< how fast they leave, units per second
    float size = 0.18f;                        ///< each one's diameter
    float gravity = 6.0f;                      ///< downward pull, units per second squared
    Color startColor{1.0f, 1.0f, 1.0f, 1.0f};  ///< fading out as they age

    /// One live particle, in world x, y.
    struct Particle {
        glm::vec2 position;  ///< where it is now
        glm::vec2 velocity;  ///< units per second
        float age;           ///< seconds since it was emitted
    };
    /// Emits a burst of `count` particles from the object.
    void Play();
    /// Whether any particle still lives.
    bool isPlaying() const { return !particles_.empty(); }
    /// The live particles.
    const std::vector<Particle>& particles() const { return particles_; }
    /// How often Play was called, for tests and headless runs.
    int playCount() const { return plays_; }

    /// The fields a scene or template file may set, for the type registry.
    static void DescribeFields(FieldTable<Component>& t);

protected:
    void OnFrame() override;

private:
    std::vector<Particle> particles_;
    int plays_ = 0;
};

}  // namespace ink
