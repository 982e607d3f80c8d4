// The geometry of a frame: every visible shape of a scene as coloured
// triangles in world space, back to front. No GL here, so it can be tested.
#pragma once

#include <vector>

namespace ink {

class Scene;

struct MeshVertex {
    float x, y, z;
    float r, g, b, a;
};

/// Appends the triangles of every enabled MeshRenderer on an active object
/// (its own shape or its collider's, outlined when asked) and of the live
/// particles, sorted by draw order.
void BuildSceneMesh(const Scene& scene, std::vector<MeshVertex>& out);

}  // namespace ink
