// The geometry of a frame: every visible shape of a scene as a lit solid in
// world space (spheres, capsules, boxes, extruded polygons), with a darker
// inverted hull as its outline, grouped in material batches. The GL renderer
// uploads it as it is; nothing here needs a display.
#pragma once

#include <cstddef>
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <vector>

namespace ink {

class Scene;

struct MeshVertex {
    float x, y, z;
    /// Outward unit normal; zero for what is not lit (outlines, glows, particles).
    float nx, ny, nz;
    float r, g, b, a;
    /// Place in the painter's order, 0 (painted first) to 1 (last). From the
    /// front the renderer takes it as depth, so the game's front view keeps
    /// the order the scene gives.
    float paint;
    /// How far toward -z the solid moves when seen from an angle, so a shape
    /// painted over another still shows from the side (an eye on a head).
    float lift;
};

/// What a batch needs of the GL state: opaque solids write depth, the
/// translucent ones (particles, clouds, flashes fading) are blended after them.
enum class MeshMaterial { Opaque, Translucent };

/// One draw call: the triangles of `count` indices from `first`, all of one
/// material.
struct MeshBatch {
    MeshMaterial material;
    std::size_t first;
    std::size_t count;
};

struct SceneMesh {
    /// Each shared by the triangles of one face or band of a solid.
    std::vector<MeshVertex> vertices;
    /// Triangles, three indices into `vertices` each, front faces
    /// counter-clockwise on screen.
    std::vector<std::uint32_t> indices;
    /// The opaque batch (its solids nearest first) then the translucent one
    /// (far to near); empty ones left out.
    std::vector<MeshBatch> batches;
};

/// Builds the solids of every enabled MeshRenderer on an active object (its
/// own shape or its collider's, over its outline when asked) and the live
/// particles of active particle systems. The painter's order is far to near
/// in half-unit depth layers, then by `order` within a layer (particles over
/// the shapes of theirs), then in creation order.
void BuildSceneMesh(const Scene& scene, SceneMesh& out);

/// The main camera's heading: its turn about the upright axis away from
/// looking along +z (none without a camera, or looking straight up or down).
glm::quat ViewHeading(const Scene& scene);

/// How much the view along `forward` counts as the game's front view: 1
/// looking straight along +z (the painter's order decides what covers
/// what), 0 from a few degrees off (true depth decides), smooth between.
float FrontViewWeight(glm::vec3 forward);

}  // namespace ink
