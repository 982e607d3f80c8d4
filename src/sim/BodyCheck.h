// Whether the physics is still sound: every simulated body where a body can be.
#pragma once

#include <optional>
#include <string>

namespace ink {

class Scene;

/// How far bodies may go. The stages are some 80 m wide, so nothing has a
/// reason to be a kilometre away sideways or up. Down is different: the
/// game's physics puts a body that falls through a gap to rest at its kill
/// depth, but a scene without one lets it fall for the rest of the match,
/// and Box2D's speed limit (2 m per sub-step: 200 m/s at the game's 0.01 s)
/// in the simulator's 120 s cap takes it at most 24 km.
struct BodyBounds {
    float maxAbsX = 1000.0f;
    float maxY = 1000.0f;
    float minY = -30000.0f;
};

/// The first dynamic or kinematic body whose position or velocity is not a
/// finite number or whose position is out of `bounds`, described with its
/// object's path; nothing when every body is sound.
std::optional<std::string> FindRunawayBody(const Scene& scene, const BodyBounds& bounds = {});

}  // namespace ink
