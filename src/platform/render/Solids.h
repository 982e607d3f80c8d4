// What a renderer's shape becomes in depth: a sphere, a capsule, a prism on
// its face, or a stretch of swept tube, with the outline it is seen as from
// the front. Part of the scene mesh; nothing here draws.
#pragma once

#include <cstddef>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <vector>

namespace ink {
class Collider2D;
class MeshRenderer;
}  // namespace ink

namespace ink::mesh {

using Polygon = std::vector<glm::vec2>;

enum class SolidKind { Sphere, Capsule, Prism, Tube };

constexpr int kCapSteps = 3;      // rows from a capsule's tip to its waist
constexpr int kTubeSegments = 8;  // around a swept tube and its end caps
constexpr int kTubeCapRings = 2;  // from a cap's pole to its rim

/// One solid in its object's own frame (a tube: in the world).
struct Solid {
    SolidKind kind = SolidKind::Prism;
    glm::vec2 centre{0.0f};  // sphere, capsule
    float radius = 0.0f;     // sphere, capsule
    float half = 0.0f;       // capsule: from its middle to a cap's centre
    bool vertical = true;    // capsule
    Polygon face;            // prism: the face; every kind: the outline seen from the front
    float depth = 0.0f;      // along z, whole
    int segments = 16;       // around a sphere or a capsule
    // Tube, in world space: the stretch from the previous centre `from` to
    // this one `to`, each ring square to its tangent, and a cap on `to`
    // where the tube ends there.
    glm::vec3 from{0.0f}, to{0.0f};
    glm::vec3 fromTangent{1, 0, 0}, toTangent{1, 0, 0};
    float fromRadius = 0.0f;
    glm::vec3 capAxis{1, 0, 0};  // from `to` out through the cap's pole
    bool linked = false;         // a stretch from `from`; without one only the cap
    bool cap = false;
    // Tube: which stroke it belongs to (its first joint's place among the
    // shown renderers), and the frame the stroke's tube is kept in, that
    // joint's object's.
    std::size_t stroke = 0;
    glm::vec3 strokeOrigin{0.0f};
    glm::quat strokeTurn{1.0f, 0.0f, 0.0f, 0.0f};
};

/// A ball (or, with `depth`, an ellipsoid) around `c`.
Solid SphereSolid(glm::vec2 c, float r, float depth, int segments = 16);
/// A ball around `c` as a particle is drawn, without the outline.
Solid BallSolid(glm::vec2 c, float r, int segments);
/// The solid of a renderer in its object's own frame.
Solid SolidOf(const MeshRenderer& mr);
/// The collider whose shape a renderer takes when told to (the first of a
/// circle, a box, a capsule and a polygon on its object), or nullptr.
const Collider2D* ShapeSource(const MeshRenderer& mr);
/// The solid of a renderer whose collider is `source` (as ShapeSource gives).
Solid SolidOf(const MeshRenderer& mr, const Collider2D* source);
/// The same solid grown by `by` on every side: its outline's hull.
Solid Grown(const Solid& s, float by);

}  // namespace ink::mesh
