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
    int count = 16;
    float lifetime = 0.45f;
    float speed = 4.0f;
    float size = 0.18f;
    float gravity = 6.0f;
    Color startColor{1.0f, 1.0f, 1.0f, 1.0f};

    struct Particle {
        glm::vec2 position;
        glm::vec2 velocity;
        float age;
    };
    void Play();
    bool isPlaying() const { return !particles_.empty(); }
    const std::vector<Particle>& particles() const { return particles_; }
    int playCount() const { return plays_; }

    static void DescribeFields(FieldTable<Component>& t);

protected:
    void OnFrame() override;

private:
    std::vector<Particle> particles_;
    int plays_ = 0;
};

}  // namespace ink
