// Conversions between the engine's glm types and Box2D's, for the backend only.
#pragma once

#include <box2d/box2d.h>

#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>

namespace ink {

inline b2Vec2 ToB2(glm::vec2 v) {
    return {v.x, v.y};
}
inline glm::vec2 ToGlm(b2Vec2 v) {
    return {v.x, v.y};
}

/// The turn about z, in radians, of a rotation seen in the x-y plane.
inline float AngleOf(glm::quat q) {
    const glm::vec3 x = q * glm::vec3(1, 0, 0);
    return std::atan2(x.y, x.x);
}
inline glm::quat AngleRotation(float radians) {
    return glm::angleAxis(radians, glm::vec3(0, 0, 1));
}

/// Where a collider's shapes sit in its body's frame.
struct ShapePlacement {
    glm::vec2 position{0.0f};
    float angle = 0.0f;
    glm::vec2 scale{1.0f};

    /// A point of the collider's own frame in the body's frame.
    b2Vec2 Place(glm::vec2 local) const {
        const glm::vec2 s = local * scale;
        const float c = std::cos(angle), n = std::sin(angle);
        return {position.x + c * s.x - n * s.y, position.y + n * s.x + c * s.y};
    }
};

}  // namespace ink
