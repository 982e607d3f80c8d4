// The geometry of a frame: every visible shape of a scene as coloured
// triangles in world space, in the order they are painted. The GL renderer
// uploads it as it is; nothing here needs a display.
#pragma once

#include <vector>

namespace ink {

class Scene;

struct MeshVertex {
    float x, y, z;
    float r, g, b, a;
};

/// Appends, as triangle fans, every enabled MeshRenderer on an active object
/// (its own shape or its collider's, over a darker outline when asked) and
/// the live particles of active particle systems. There is no depth buffer,
/// so the order is the painter's: far to near in half-unit depth layers, then
/// by `order` within a layer (particles over the shapes of theirs), then in
/// creation order.
void BuildSceneMesh(const Scene& scene, std::vector<MeshVertex>& out);

}  // namespace ink
