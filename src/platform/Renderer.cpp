/*
 * Registers the renderer's fields, times its hit flash, and tests a world-space line against the
 * box around its solid. CrossesSolid takes that box from SolidBox in the object's frame, brings
 * both end points into the same frame and clips the line against one axis at a time.
 */
#include "platform/Renderer.h"

#include <algorithm>
#include <glm/common.hpp>
#include <utility>

#include "platform/Fields.h"
#include "platform/GameObject.h"
#include "platform/render/Solids.h"

namespace ink {

void MeshRenderer::DescribeFields(FieldTable<Component>& t) {
    t.Add("enabled", &MeshRenderer::enabled)
        .Add("color", &MeshRenderer::color)
        .Add("outline", &MeshRenderer::outline)
        .Add("shape", &MeshRenderer::shape)
        .Add("size", &MeshRenderer::size)
        .Add("offset", &MeshRenderer::offset)
        .Add("points", &MeshRenderer::points)
        .Add("order", &MeshRenderer::order)
        .Add("depth", &MeshRenderer::depth)
        .Add("lit", &MeshRenderer::lit)
        .Add("backdrop", &MeshRenderer::backdrop);
}

float MeshRenderer::FlashAt(float now) const {
    const float age = now - flashStart_;
    // A `now` earlier than the start gives 0 too; halfway, at an age of 0.09 s, the result is 0.5.
    if (age < 0.0f || age >= kFlashSeconds)
        return 0.0f;
    return 1.0f - age / kFlashSeconds;
}

bool SolidBox(const MeshRenderer& mr, glm::vec3& lo, glm::vec3& hi) {
    const mesh::Solid solid = mesh::SolidOf(mr);
    if (solid.face.empty())
        return false;
    // Starts inside out so that the first vertex sets both corners; `lo` and `hi` stay untouched
    // when there is no face.
    lo = glm::vec3(1e30f);
    hi = glm::vec3(-1e30f);
    for (const glm::vec2 v : solid.face) {
        lo = glm::min(lo, glm::vec3(v, 0.0f));
        hi = glm::max(hi, glm::vec3(v, 0.0f));
    }
    // A flat card still stops a line that meets it.
    const float halfDepth = std::max(solid.depth * 0.5f, 1e-3f);
    lo.z = -halfDepth;
    hi.z = halfDepth;
    return true;
}

bool CrossesSolid(const MeshRenderer& mr, glm::vec3 from, glm::vec3 to) {
    glm::vec3 lo, hi;
    if (!SolidBox(mr, lo, hi))
        return false;
    const Pose pose = mr.gameObject().WorldPose();
    // The scale is divided by below.
    if (pose.scale.x == 0.0f || pose.scale.y == 0.0f || pose.scale.z == 0.0f)
        return false;
    const glm::quat toLocal = glm::inverse(pose.rotation);
    // Undoes position, rotation, then scale; fractions along the line stay the same in this frame.
    const glm::vec3 a = toLocal * (from - pose.position) / pose.scale;
    const glm::vec3 b = toLocal * (to - pose.position) / pose.scale;
    // The stretch of the line inside each pair of the box's faces, narrowed.
    float enter = 0.0f, leave = 1.0f;
    for (int axis = 0; axis < 3; ++axis) {
        const float d = b[axis] - a[axis];
        // Parallel to this pair of faces: no crossing to divide for, so the line is between them
        // or misses.
        if (d == 0.0f) {
            if (a[axis] < lo[axis] || a[axis] > hi[axis])
                return false;
            continue;
        }
        // With faces at -1 and 1, a line from -3 to 1 has d = 4 and is inside from 0.5 to 1.
        float t0 = (lo[axis] - a[axis]) / d, t1 = (hi[axis] - a[axis]) / d;
        if (t0 > t1)
            std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        // Equality passes, so touching an edge or corner counts as crossing.
        if (enter > leave)
            return false;
    }
    return true;
}

}  // namespace ink
