// The ink's tubes as instances: each stroke's tube (and its outline's) built
// in the frame of the stroke's first joint when the stroke changes, and
// otherwise only placed where that joint now is. A drawn sword is rigid
// through the duel, so its tube is built once. Part of the scene mesh.
#pragma once

#include <cstddef>
#include <cstdint>
#include <glm/vec3.hpp>
#include <vector>

#include "platform/Types.h"
#include "platform/render/MeshItem.h"
#include "platform/render/SceneMesh.h"

namespace ink::mesh {

class StrokeKeeper {
public:
    /// Places the tubes of the opaque links `links` (indices into `items`,
    /// in the painter's order, which has `steps` places) as instances and
    /// draws of `frame`, building them into `frame.strokes` when they
    /// changed. A tube whose links are not next to one another in the
    /// painter's order (something painted between them) cannot be one
    /// instance: its links go to `cpu`, to be drawn as before.
    void Place(const std::vector<Item>& items, const std::vector<float>& lift,
               const std::vector<std::size_t>& links, float steps, SceneFrame& frame,
               std::vector<std::size_t>& cpu);

private:
    /// One link as its tube is built: in the stroke's frame, with its paint.
    struct Link {
        glm::vec3 to, from, toTangent, fromTangent, capAxis;
        float radius, fromRadius;
        bool linked, cap, lit;
        Color color;
        float lift;
        bool operator==(const Link& o) const;
    };
    /// A run of links drawn as one instance: a tube or its outline's hull.
    struct Run {
        std::size_t first, count;  // into links_
        std::size_t at;            // into order_
        bool hull;
    };

    void Build(const std::vector<Item>& items, SceneFrame& frame) const;

    std::vector<Link> links_, built_;
    std::vector<Run> runs_, builtRuns_;
    std::vector<std::size_t> order_;  // the links' items, as runs
    std::uint64_t generation_ = 0;
};

}  // namespace ink::mesh
