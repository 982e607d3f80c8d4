/*
 * Turns a renderer's own shape, or that of the collider it follows, into a Solid in the object's
 * frame. SolidOf picks the shape and its measures, and the makers below fill in the kind, the
 * depth and the outline polygon. A negative depth asks for one derived from the shape's size,
 * while zero is kept and means a flat card. Grown then makes the larger copy that an outline's
 * hull needs.
 */
#include "platform/render/Solids.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "platform/GameObject.h"
#include "platform/Physics2D.h"
#include "platform/Renderer.h"

namespace ink::mesh {

namespace {

// Shapes in the object's plane: the face of a prism, and the outline every
// solid is seen as from the front.

void Circle(Polygon& out, glm::vec2 c, float r, int segments = 20) {
    // Appends counterclockwise from angle 0 and leaves the last side open: with 16 segments the
    // points stand 22.5 degrees apart and the first is not repeated.
    for (int i = 0; i < segments; ++i) {
        const float a = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(segments);
        out.push_back(c + r * glm::vec2(std::cos(a), std::sin(a)));
    }
}

// Replaces what `out` held, where Circle and Capsule append to it; counterclockwise from the lower
// left corner.
void Box(Polygon& out, glm::vec2 c, glm::vec2 size) {
    const glm::vec2 h = size * 0.5f;
    out = {c + glm::vec2(-h.x, -h.y), c + glm::vec2(h.x, -h.y), c + glm::vec2(h.x, h.y),
           c + glm::vec2(-h.x, h.y)};
}

// Two half circles of seven points each, both ends included, so the straight sides are simply the
// steps from one cap to the next. Vertical sweeps 0 to 180 degrees around the upper centre, then
// 180 to 360 around the lower; horizontal starts at -90 degrees with the right cap.
void Capsule(Polygon& out, glm::vec2 c, float r, float half, bool vertical) {
    const glm::vec2 axis = vertical ? glm::vec2(0, 1) : glm::vec2(1, 0);
    const float start = vertical ? 0.0f : -glm::half_pi<float>();
    const int n = 2 * kCapSteps;
    for (int end = 0; end < 2; ++end) {
        const glm::vec2 centre = c + axis * (end == 0 ? half : -half);
        for (int i = 0; i <= n; ++i) {
            const float a =
                start + glm::pi<float>() * (static_cast<float>(i) / n + static_cast<float>(end));
            out.push_back(centre + r * glm::vec2(std::cos(a), std::sin(a)));
        }
    }
}

/// The polygon pushed outward by `by` along the directions from its centre.
Polygon Grow(const Polygon& p, float by) {
    // An empty polygon comes back empty: its centre is never used.
    Polygon out(p.size());
    const std::size_t n = p.size();
    glm::vec2 centre(0.0f);
    for (glm::vec2 v : p)
        centre += v;
    centre /= static_cast<float>(n);
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec2 d = p[i] - centre;
        const float len = glm::length(d);
        // Each corner moves by the full `by`, so a square's sides move out by about 0.71 of it. A
        // corner right on the centre has no direction and stays.
        out[i] = len > 0.0f ? p[i] + d / len * by : p[i];
    }
    return out;
}

// A vertical 1 by 3 capsule gets radius 0.5 and half 1. A size shorter along the axis than across
// it would give a negative half, so it is held at 0 and the capsule becomes a ball.
Solid CapsuleSolid(glm::vec2 c, glm::vec2 size, bool vertical, float depth) {
    Solid s;
    s.kind = SolidKind::Capsule;
    s.centre = c;
    s.vertical = vertical;
    s.radius = (vertical ? size.x : size.y) * 0.5f;
    s.half = std::max((vertical ? size.y : size.x) * 0.5f - s.radius, 0.0f);
    s.depth = depth < 0.0f ? 2.0f * s.radius : depth;
    s.segments = 8;
    Capsule(s.face, c, s.radius, s.half, vertical);
    return s;
}

Solid PrismSolid(Polygon face, float depth) {
    Solid s;
    s.face = std::move(face);
    // The derived depth is the shorter side of the face's bounds: a 2 by 0.5 plank becomes 0.5
    // deep. An empty face has no first point to start from and ends up with depth 0.
    if (depth < 0.0f && !s.face.empty()) {
        glm::vec2 lo = s.face[0], hi = s.face[0];
        for (glm::vec2 v : s.face)
            lo = glm::min(lo, v), hi = glm::max(hi, v);
        depth = std::min(hi.x - lo.x, hi.y - lo.y);
    }
    s.depth = std::max(depth, 0.0f);
    return s;
}

}  // namespace

Solid SphereSolid(glm::vec2 c, float r, float depth, int segments) {
    Solid s;
    s.kind = SolidKind::Sphere;
    s.centre = c;
    s.radius = r;
    s.depth = depth < 0.0f ? 2.0f * r : depth;
    s.segments = segments;
    Circle(s.face, c, r, segments);
    return s;
}

// Leaves `face` empty, which spares a particle the polygon's allocation; code that reads the
// outline must not expect one here.
Solid BallSolid(glm::vec2 c, float r, int segments) {
    Solid s;
    s.kind = SolidKind::Sphere;
    s.centre = c;
    s.radius = r;
    s.depth = 2.0f * r;
    s.segments = segments;
    return s;
}

Solid SolidOf(const MeshRenderer& mr) {
    return SolidOf(mr, ShapeSource(mr));
}

// The order of the tests decides when an object has several colliders: a circle wins over a box, a
// box over a capsule.
const Collider2D* ShapeSource(const MeshRenderer& mr) {
    const GameObject& o = mr.gameObject();
    if (auto* c = o.GetComponent<CircleCollider2D>())
        return c;
    if (auto* b = o.GetComponent<BoxCollider2D>())
        return b;
    if (auto* k = o.GetComponent<CapsuleCollider2D>())
        return k;
    return o.GetComponent<PolygonCollider2D>();
}

// `source` matters only for FromCollider; the other shapes return from the switch before it is
// looked at.
Solid SolidOf(const MeshRenderer& mr, const Collider2D* source) {
    Polygon p;
    switch (mr.shape) {
        case MeshShape::Box:
            Box(p, mr.offset, mr.size);
            return PrismSolid(std::move(p), mr.depth);
        case MeshShape::Circle:
            return SphereSolid(mr.offset, mr.size.x * 0.5f, mr.depth);
        case MeshShape::Capsule:
            return CapsuleSolid(mr.offset, mr.size, mr.size.y >= mr.size.x, mr.depth);
        case MeshShape::Polygon:
            return PrismSolid(mr.points, mr.depth);
        case MeshShape::FromCollider:
            break;
    }
    if (auto* c = dynamic_cast<const CircleCollider2D*>(source))
        return SphereSolid(c->offset, c->radius, mr.depth);
    if (auto* b = dynamic_cast<const BoxCollider2D*>(source)) {
        Box(p, b->offset, b->size);
        return PrismSolid(std::move(p), mr.depth);
    }
    if (auto* k = dynamic_cast<const CapsuleCollider2D*>(source))
        return CapsuleSolid(k->offset, k->size, k->direction == CapsuleDirection::Vertical,
                            mr.depth);
    if (auto* g = dynamic_cast<const PolygonCollider2D*>(source)) {
        for (glm::vec2 v : g->points)
            p.push_back(v + g->offset);
        return PrismSolid(std::move(p), mr.depth);
    }
    // Reached when there is no collider, or one of another kind: a box of the renderer's size
    // around the object's origin.
    Box(p, {0, 0}, mr.size);
    return PrismSolid(std::move(p), mr.depth);
}

Solid Grown(const Solid& s, float by) {
    Solid g = s;
    g.radius += by;
    g.fromRadius += by;
    // Both ends move out, so a depth of 1 grown by 0.05 becomes 1.1. A flat card stays flat.
    // `half` is left alone, as the larger radius already lengthens a capsule.
    g.depth = s.depth > 0.0f ? s.depth + 2.0f * by : 0.0f;
    g.face = Grow(s.face, by);
    return g;
}

}  // namespace ink::mesh
