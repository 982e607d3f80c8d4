// The triangles of one solid, placed by its object's pose, coloured and
// culled as the renderer will see them, as shared vertices and indices. Part of the scene mesh.
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Types.h"
#include "platform/render/SceneMesh.h"
#include "platform/render/Solids.h"

namespace ink::mesh {

/// How one solid is painted.
struct SolidPaint {
    const Pose& pose;
    Color color;
    float paint = 0.0f;
    /// The place of a prism's sides in the painter's order: before every
    /// solid of its order in its depth layer, so that, seen from the front,
    /// a side never covers the face of a solid of its own order (two slabs
    /// end to end meet without a seam), while it still covers what is
    /// painted before them. Below zero: `paint`.
    float sidePaint = -1.0f;
    float lift = 0.0f;
    bool lit = true;
    /// An outline's hull keeps the faces that point away, so it shows only
    /// around the solid in front of it.
    bool hull = false;
    /// Where the camera is, or nullptr: the faces the renderer would cull
    /// from there are left out, which halves what the GPU is given.
    const glm::vec3* eye = nullptr;
    /// How far the renderer moves the points toward -z for this view.
    float drawnLift = 0.0f;
};

/// Where the triangles go: new vertices onto `vertices`, the triangles' corners
/// (indices into `vertices`) onto `indices`.
struct MeshOut {
    std::vector<MeshVertex>& vertices;
    std::vector<std::uint32_t>& indices;
};

/// Appends the triangles of `s` (a flat card when it has no depth).
void EmitSolid(const Solid& s, const SolidPaint& paint, MeshOut out);
/// Appends `s` as a ball of few rings, whatever its kind: a particle.
void EmitBall(const Solid& s, const SolidPaint& paint, MeshOut out);

}  // namespace ink::mesh
