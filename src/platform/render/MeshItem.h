// One solid of the frame on its way into the mesh: where it is, what it
// belongs to, its colour and its place in the painter's order. Part of the
// scene mesh.
#pragma once

#include <cstddef>
#include <glm/vec2.hpp>

#include "platform/GameObject.h"
#include "platform/Types.h"
#include "platform/render/Solids.h"

namespace ink {
class MeshRenderer;
}

namespace ink::mesh {

struct KeptShape;

/// One solid of the frame. Its geometry is kept elsewhere (a renderer's
/// shape across frames, this frame's tubes and particles), so an item owns
/// nothing.
struct Item {
    int order = 0;
    float z = 0.0f;         // the object's, for the depth layers
    int layer = 0;          // the depth layer of `z`
    std::size_t owner = 0;  // the renderer (or particle) it belongs to
    bool hull = false;
    bool lit = true;
    bool translucent = false;
    bool particle = false;  // a small unlit ball that never stacks
    const Solid* solid = nullptr;
    KeptShape* kept = nullptr;  // the renderer's kept shape, for its library shapes
    Pose pose;
    Color color;
    glm::vec2 min{0.0f}, max{0.0f};  // world x-y bounds
    float front = 0.0f;              // nearest world z, before any lift
};

/// The colour of an outline around a solid of colour `c`.
Color Darker(Color c);
/// The material's colour as the player should see it now.
Color Shown(const MeshRenderer& mr, float now);
/// Sets the item's world x-y bounds and its nearest z from its solid and pose.
void Bounds(Item& item);

}  // namespace ink::mesh
