// What the frame's geometry keeps from one frame to the next: the scene's
// renderers and particle systems, looked up again only when a component
// joins or leaves the scene, and each renderer's solid and outline hull,
// made again only when its shape changes. Part of the scene mesh.
#pragma once

#include <cstddef>
#include <cstdint>
#include <glm/vec2.hpp>
#include <unordered_map>
#include <vector>

#include "platform/render/MeshItem.h"
#include "platform/render/Solids.h"
#include "platform/render/Strokes.h"

namespace ink {
class Collider2D;
class MeshRenderer;
class ParticleSystem;
class Scene;
}  // namespace ink

namespace ink::mesh {

/// World units around every outlined shape.
constexpr float kOutline = 0.07f;

/// Which collider a renderer's shape comes from.
enum class ShapeSourceKind { None, Circle, Box, Capsule, Polygon };

/// Every value a renderer's solid is made from, to tell when it changed.
struct ShapeInputs {
    int shape = -1;
    glm::vec2 size{0.0f}, offset{0.0f};
    float depth = 0.0f;
    std::vector<glm::vec2> points;
    // The collider's, for a shape taken from it.
    glm::vec2 colliderOffset{0.0f}, colliderSize{0.0f};
    float radius = 0.0f;
    bool vertical = false;
    std::vector<glm::vec2> colliderPoints;

    bool operator==(const ShapeInputs&) const = default;
};

/// What the frame keeps of one renderer.
struct KeptShape {
    const MeshRenderer* renderer = nullptr;
    const Collider2D* source = nullptr;
    ShapeSourceKind sourceKind = ShapeSourceKind::None;
    ShapeInputs inputs;
    bool made = false;
    Solid solid, hull;
    /// The library's shapes of the solid and of its hull, for the library
    /// of `libraryGeneration`; kNoShape until looked up.
    static constexpr std::size_t kNoShape = static_cast<std::size_t>(-1);
    std::size_t shape = kNoShape, hullShape = kNoShape;
    std::uint64_t libraryGeneration = 0;
};

class FrameCache {
public:
    /// Looks the scene's renderers and particle systems up again when its
    /// components have changed since the last call.
    void Refresh(const Scene& scene);
    /// Every renderer of the scene in creation order, inactive and removed
    /// ones too.
    std::vector<KeptShape>& shapes() { return shapes_; }
    const std::vector<const ParticleSystem*>& particleSystems() const { return particles_; }
    /// Makes the solid and hull of `kept` anew if its shape changed.
    void Update(KeptShape& kept);

    // Storage reused from frame to frame, so a frame allocates nothing once
    // the scene has settled.
    std::vector<Item> items;
    std::vector<Item> solids;
    std::vector<const MeshRenderer*> shown;
    std::vector<Solid> tubes, tubeHulls;
    std::vector<Solid> balls;
    std::vector<float> lifts;
    /// The strokes' tubes as they were last built.
    StrokeKeeper strokes;

private:
    std::uint64_t version_ = 0;
    std::vector<KeptShape> shapes_;
    std::vector<const ParticleSystem*> particles_;
    ShapeInputs read_;
};

}  // namespace ink::mesh
