// Sections: 1. shapes in the object's plane  2. solids  3. the painter's
// order and the stacking of shapes  4. the backdrop's turn and the ink tubes
// 5. BuildSceneMesh
#include "platform/SceneMesh.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <optional>

#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/ParticleSystem.h"
#include "platform/Physics2D.h"
#include "platform/Renderer.h"
#include "platform/Scene.h"

namespace ink {

namespace {

constexpr float kOutline = 0.07f;  // world units around every outlined shape
// Seen from an angle, a shape painted over another of a lower order sits this
// far in front of it, so details (an eye, a guard) stay on the surface.
constexpr float kStackGap = 0.02f;
// How much of the smaller shape's width and height must lie on the other
// for it to count as painted on it.
constexpr float kDetailShare = 0.25f;

using Polygon = std::vector<glm::vec2>;

// ---------------------------------------------------------------------------
// 1. Shapes in the object's plane: the face of a prism, and the outline every
//    solid is seen as from the front.

void Circle(Polygon& out, glm::vec2 c, float r, int segments = 20) {
    for (int i = 0; i < segments; ++i) {
        const float a = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(segments);
        out.push_back(c + r * glm::vec2(std::cos(a), std::sin(a)));
    }
}

void Box(Polygon& out, glm::vec2 c, glm::vec2 size) {
    const glm::vec2 h = size * 0.5f;
    out = {c + glm::vec2(-h.x, -h.y), c + glm::vec2(h.x, -h.y), c + glm::vec2(h.x, h.y),
           c + glm::vec2(-h.x, h.y)};
}

constexpr int kCapSteps = 3;  // rows from a capsule's tip to its waist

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
    Polygon out(p.size());
    const std::size_t n = p.size();
    glm::vec2 centre(0.0f);
    for (glm::vec2 v : p)
        centre += v;
    centre /= static_cast<float>(n);
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec2 d = p[i] - centre;
        const float len = glm::length(d);
        out[i] = len > 0.0f ? p[i] + d / len * by : p[i];
    }
    return out;
}

// ---------------------------------------------------------------------------
// 2. Solids: what a renderer's shape becomes in depth, and its triangles.

enum class SolidKind { Sphere, Capsule, Prism, Tube };

constexpr int kTubeSegments = 8;  // around a swept tube and its end caps
constexpr int kTubeCapRings = 2;  // from a cap's pole to its rim
// Two linked centres further apart than this many times their radii together
// have been torn apart: the tube parts there.
constexpr float kTubeReach = 2.0f;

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
};

Solid SphereSolid(glm::vec2 c, float r, float depth, int segments = 16) {
    Solid s;
    s.kind = SolidKind::Sphere;
    s.centre = c;
    s.radius = r;
    s.depth = depth < 0.0f ? 2.0f * r : depth;
    s.segments = segments;
    Circle(s.face, c, r, segments);
    return s;
}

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
    if (depth < 0.0f && !s.face.empty()) {
        glm::vec2 lo = s.face[0], hi = s.face[0];
        for (glm::vec2 v : s.face)
            lo = glm::min(lo, v), hi = glm::max(hi, v);
        depth = std::min(hi.x - lo.x, hi.y - lo.y);
    }
    s.depth = std::max(depth, 0.0f);
    return s;
}

/// The solid of a renderer in its object's own frame.
Solid SolidOf(const MeshRenderer& mr) {
    const GameObject& o = mr.gameObject();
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
    if (auto* c = o.GetComponent<CircleCollider2D>())
        return SphereSolid(c->offset, c->radius, mr.depth);
    if (auto* b = o.GetComponent<BoxCollider2D>()) {
        Box(p, b->offset, b->size);
        return PrismSolid(std::move(p), mr.depth);
    }
    if (auto* k = o.GetComponent<CapsuleCollider2D>())
        return CapsuleSolid(k->offset, k->size, k->direction == CapsuleDirection::Vertical,
                            mr.depth);
    if (auto* g = o.GetComponent<PolygonCollider2D>()) {
        for (glm::vec2 v : g->points)
            p.push_back(v + g->offset);
        return PrismSolid(std::move(p), mr.depth);
    }
    Box(p, {0, 0}, mr.size);
    return PrismSolid(std::move(p), mr.depth);
}

/// The same solid grown by `by` on every side: its outline's hull.
Solid Grown(const Solid& s, float by) {
    Solid g = s;
    g.radius += by;
    g.fromRadius += by;
    g.depth = s.depth > 0.0f ? s.depth + 2.0f * by : 0.0f;
    g.face = Grow(s.face, by);
    return g;
}

/// Writes triangles of one solid into the mesh, placed by the object's pose.
struct Emitter {
    std::vector<MeshVertex>& out;
    const Pose& pose;
    Color color;
    float paint = 0.0f;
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

    glm::vec3 Point(glm::vec3 p) const { return pose.position + pose.rotation * (p * pose.scale); }
    glm::vec3 Normal(glm::vec3 n) const {
        auto safe = [](float s) { return std::abs(s) < 1e-6f ? (s < 0 ? -1e-6f : 1e-6f) : s; };
        const glm::vec3 scaled =
            n / glm::vec3(safe(pose.scale.x), safe(pose.scale.y), safe(pose.scale.z));
        const glm::vec3 w = pose.rotation * scaled;
        const float len = glm::length(w);
        return len > 0.0f ? w / len : w;
    }
    /// One triangle whose outward side is where the normals point; the
    /// winding is fixed here, so the shapes may come in either turn.
    void Triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 na, glm::vec3 nb, glm::vec3 nc) {
        const glm::vec3 p[3] = {Point(a), Point(b), Point(c)};
        const glm::vec3 n[3] = {Normal(na), Normal(nb), Normal(nc)};
        WorldTriangle(p, n);
    }
    /// The same, from points and normals already placed in the world.
    void WorldTriangle(const glm::vec3 (&at)[3], const glm::vec3 (&normals)[3]) {
        glm::vec3 p[3] = {at[0], at[1], at[2]};
        glm::vec3 n[3] = {normals[0], normals[1], normals[2]};
        const glm::vec3 turn = glm::cross(p[1] - p[0], p[2] - p[0]);
        if (glm::dot(turn, turn) <= 0.0f)
            return;
        // Left-handed, seen from the side a face points to, a front face
        // turns the way x turns to y, which crosses to the far side.
        const float outward = glm::dot(turn, n[0] + n[1] + n[2]);
        const bool front = outward < 0.0f;
        if (eye) {
            // As the renderer decides it, on the lifted points it draws.
            const glm::vec3 from = *eye - (p[0] - glm::vec3(0.0f, 0.0f, drawnLift));
            const bool seen = (outward >= 0.0f ? 1.0f : -1.0f) * glm::dot(turn, from) > 0.0f;
            if (seen == hull)
                return;
        }
        if (front == hull) {
            std::swap(p[1], p[2]);
            std::swap(n[1], n[2]);
        }
        for (int k = 0; k < 3; ++k) {
            const glm::vec3 shade = lit ? n[k] : glm::vec3(0.0f);
            out.push_back({p[k].x, p[k].y, p[k].z, shade.x, shade.y, shade.z, color.r, color.g,
                           color.b, color.a, paint, lift});
        }
    }
    void Flat(const Polygon& face, float z, glm::vec3 normal) {
        for (std::size_t i = 1; i + 1 < face.size(); ++i)
            Triangle(glm::vec3(face[0], z), glm::vec3(face[i], z), glm::vec3(face[i + 1], z),
                     normal, normal, normal);
    }

    void Card(const Solid& s) {
        Flat(s.face, 0.0f, {0, 0, -1});
        Flat(s.face, 0.0f, {0, 0, 1});
    }

    void Prism(const Solid& s) {
        const float h = s.depth * 0.5f;
        // Back and sides before the face, for the front view's equal depth.
        Flat(s.face, h, {0, 0, 1});
        float area = 0.0f;
        const std::size_t n = s.face.size();
        for (std::size_t i = 0; i < n; ++i) {
            const glm::vec2 a = s.face[i], b = s.face[(i + 1) % n];
            area += a.x * b.y - b.x * a.y;
        }
        const float outward = area >= 0.0f ? 1.0f : -1.0f;
        for (std::size_t i = 0; i < n; ++i) {
            const glm::vec2 a = s.face[i], b = s.face[(i + 1) % n];
            const glm::vec2 d = b - a;
            if (glm::dot(d, d) <= 0.0f)
                continue;
            const glm::vec3 side = glm::vec3(glm::normalize(glm::vec2(d.y, -d.x)) * outward, 0.0f);
            Triangle({a, -h}, {b, -h}, {b, h}, side, side, side);
            Triangle({a, -h}, {b, h}, {a, h}, side, side, side);
        }
        Flat(s.face, -h, {0, 0, -1});
    }

    /// Rings from the front pole (at -z) to the back one.
    void Sphere(const Solid& s, int rings = 4) {
        const float rz = s.depth * 0.5f;
        auto at = [&](int ring, int seg, glm::vec3& point, glm::vec3& normal) {
            const float theta = glm::pi<float>() * static_cast<float>(ring) / rings;
            const float phi = glm::two_pi<float>() * static_cast<float>(seg) / s.segments;
            // Exact poles, so the triangles that close up there drop out.
            const bool pole = ring == 0 || ring == rings;
            const float across = pole ? 0.0f : std::sin(theta);
            const float along = ring == 0 ? -1.0f : ring == rings ? 1.0f : -std::cos(theta);
            const glm::vec3 dir(across * std::cos(phi), across * std::sin(phi), along);
            point = glm::vec3(s.centre, 0.0f) +
                    glm::vec3(dir.x * s.radius, dir.y * s.radius, dir.z * rz);
            normal = glm::normalize(glm::vec3(dir.x * rz, dir.y * rz, dir.z * s.radius));
        };
        Bands(rings, s.segments, at);
    }

    /// Rows from the upper (or right) tip down its axis to the other tip.
    void CapsuleBody(const Solid& s) {
        const glm::vec3 axis = s.vertical ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
        const glm::vec3 across = s.vertical ? glm::vec3(1, 0, 0) : glm::vec3(0, -1, 0);
        const float zScale = s.radius > 0.0f ? s.depth * 0.5f / s.radius : 1.0f;
        const int rows = 2 * kCapSteps + 1;  // two caps of kCapSteps + 1 rows
        auto at = [&](int row, int seg, glm::vec3& point, glm::vec3& normal) {
            const bool upper = row <= kCapSteps;
            const float beta =
                glm::half_pi<float>() * static_cast<float>(upper ? row : row - 1) / kCapSteps;
            const float along = (upper ? s.half : -s.half) + s.radius * std::cos(beta);
            const float phi = glm::two_pi<float>() * static_cast<float>(seg) / s.segments;
            const glm::vec3 radial = across * std::cos(phi) + glm::vec3(0, 0, -std::sin(phi));
            const glm::vec3 rim = radial * (s.radius * std::sin(beta));
            point =
                glm::vec3(s.centre, 0.0f) + axis * along + glm::vec3(rim.x, rim.y, rim.z * zScale);
            normal = glm::normalize(axis * std::cos(beta) + radial * std::sin(beta));
        };
        Bands(rows, s.segments, at);
    }

    /// The stretch between two rings of a swept tube, then its end cap.
    void Tube(const Solid& s) {
        if (s.linked) {
            auto at = [&](int ring, int seg, glm::vec3& point, glm::vec3& normal) {
                const bool end = ring == 1;
                normal = RingDirection(end ? s.toTangent : s.fromTangent, seg, s.segments);
                point = (end ? s.to : s.from) + normal * (end ? s.radius : s.fromRadius);
            };
            Bands(1, s.segments, at);
        }
        if (s.cap) {
            // A half ball from its pole on the tube's line down to the ring
            // the tube ends in.
            auto at = [&](int ring, int seg, glm::vec3& point, glm::vec3& normal) {
                const bool rim = ring == kTubeCapRings;
                const float theta =
                    glm::half_pi<float>() * static_cast<float>(ring) / kTubeCapRings;
                const float across = rim ? 1.0f : std::sin(theta);
                const float along = rim ? 0.0f : std::cos(theta);
                normal = s.capAxis * along + RingDirection(s.capAxis, seg, s.segments) * across;
                point = s.to + normal * s.radius;
            };
            Bands(kTubeCapRings, s.segments, at);
        }
    }

    /// A unit vector square to `tangent`, `seg` of `segments` turns around it
    /// from the one toward the viewer of the front camera.
    static glm::vec3 RingDirection(glm::vec3 tangent, int seg, int segments) {
        const glm::vec3 t = glm::normalize(tangent);
        glm::vec3 side = glm::cross(glm::vec3(0, 0, -1), t);
        if (glm::dot(side, side) < 1e-8f)
            side = glm::cross(glm::vec3(0, 1, 0), t);
        side = glm::normalize(side);
        const glm::vec3 up = glm::cross(t, side);
        const float phi = glm::two_pi<float>() * static_cast<float>(seg) / segments;
        return side * std::cos(phi) + up * std::sin(phi);
    }

    template <typename At>
    void Bands(int rows, int segments, At at) {
        // Every point of the grid placed once; the quads share them.
        thread_local std::vector<glm::vec3> points, normals;
        const auto across = static_cast<std::size_t>(segments) + 1;
        auto index = [across](int r, int k) {
            return static_cast<std::size_t>(r) * across + static_cast<std::size_t>(k);
        };
        points.resize(index(rows + 1, 0));
        normals.resize(points.size());
        for (int r = 0; r <= rows; ++r)
            for (int k = 0; k <= segments; ++k) {
                glm::vec3 p, n;
                at(r, k, p, n);
                points[index(r, k)] = Point(p);
                normals[index(r, k)] = Normal(n);
            }
        for (int r = 0; r < rows; ++r)
            for (int k = 0; k < segments; ++k) {
                const std::size_t a = index(r, k), b = a + 1, c = a + across + 1, d = c - 1;
                WorldTriangle({points[a], points[b], points[c]},
                              {normals[a], normals[b], normals[c]});
                WorldTriangle({points[a], points[c], points[d]},
                              {normals[a], normals[c], normals[d]});
            }
    }

    void Any(const Solid& s) {
        if (s.depth <= 0.0f)
            return Card(s);
        switch (s.kind) {
            case SolidKind::Sphere:
                return Sphere(s);
            case SolidKind::Capsule:
                return CapsuleBody(s);
            case SolidKind::Prism:
                return Prism(s);
            case SolidKind::Tube:
                return Tube(s);
        }
    }
};

// ---------------------------------------------------------------------------
// 3. The painter's order, and how shapes stack when seen from an angle.

struct Item {
    int order = 0;
    float z = 0.0f;         // the object's, for the depth layers
    std::size_t owner = 0;  // the renderer (or particle) it belongs to
    bool hull = false;
    bool lit = true;
    bool translucent = false;
    bool particle = false;  // a small unlit ball that never stacks
    Solid solid;
    Pose pose;
    Color color;
    glm::vec2 min{0.0f}, max{0.0f};  // world x-y bounds
    float front = 0.0f;              // nearest world z, before any lift
};

Color Darker(Color c) {
    return {c.r * 0.35f, c.g * 0.35f, c.b * 0.4f, c.a};
}

Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a};
}

/// The material's colour as the player should see it now.
Color Shown(const MeshRenderer& mr, float now) {
    Color c = mr.color;
    switch (mr.inkMark()) {
        case InkMark::Detached:
            c = {0.6f, 0.6f, 0.62f, c.a};
            break;
        case InkMark::Warning:
            c = Mix(c, {1.0f, 0.42f, 0.08f, 1.0f}, 0.75f);
            break;
        case InkMark::None:
            break;
    }
    return Mix(c, {1.0f, 0.96f, 0.88f, 1.0f}, 0.8f * mr.FlashAt(now));
}

void Bounds(Item& item) {
    const Pose& pose = item.pose;
    item.min = glm::vec2(1e30f), item.max = glm::vec2(-1e30f);
    for (glm::vec2 v : item.solid.face) {
        const glm::vec2 w(pose.position + pose.rotation * (glm::vec3(v, 0) * pose.scale));
        item.min = glm::min(item.min, w);
        item.max = glm::max(item.max, w);
    }
    item.front = pose.position.z - item.solid.depth * 0.5f * std::abs(pose.scale.z);
}

/// Whether `a` lies on `b` as a detail does (an eye on a head, a guard across
/// a blade): their bounds share at least `kDetailShare` of the narrower one's
/// width and of the lower one's height. A shape that only touches another (a
/// fighter on the ground, a dropped spike on the grass) is not on it: lifted
/// out to the front of a deep ground slab, it would float far off the stage
/// when seen from the side.
bool LiesOn(const Item& a, const Item& b) {
    const glm::vec2 shared = glm::min(a.max, b.max) - glm::max(a.min, b.min);
    const glm::vec2 least = glm::min(a.max - a.min, b.max - b.min);
    return shared.x > 0.0f && shared.y > 0.0f && shared.x >= kDetailShare * least.x &&
           shared.y >= kDetailShare * least.y;
}

int Layer(float z) {
    return static_cast<int>(std::lround(z * 2.0f));
}

/// Lifts, per owner, so each shape's front lies before the fronts of the
/// shapes of lower order it lies on in its layer.
std::vector<float> StackLifts(const std::vector<Item>& items, std::size_t owners) {
    std::vector<float> lift(owners, 0.0f);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item& a = items[i];
        if (a.hull || a.particle)
            continue;
        for (std::size_t j = i; j-- > 0 && Layer(items[j].z) == Layer(a.z);) {
            const Item& b = items[j];
            if (b.hull || b.particle || b.order >= a.order || !LiesOn(a, b))
                continue;
            const float need = a.front - (b.front - lift[b.owner] - kStackGap);
            lift[a.owner] = std::max(lift[a.owner], need);
        }
    }
    return lift;
}

// ---------------------------------------------------------------------------
// 4. The backdrop's turn with the camera, and the tubes of ink.

/// The turn of the backdrop: the main camera's heading about the upright
/// axis through the camera (none without a camera).
Pose BackdropTurn(const Scene& scene) {
    Pose turn;
    turn.rotation = ViewHeading(scene);
    if (const Camera* cam = Camera::Main(scene))
        turn.position = cam->gameObject().position();
    return turn;
}

/// `pose` turned about `turn.position` by `turn.rotation`.
Pose TurnedBy(const Pose& turn, Pose pose) {
    pose.position = turn.position + turn.rotation * (pose.position - turn.position);
    pose.rotation = turn.rotation * pose.rotation;
    return pose;
}

/// Where a round solid's centre lies in the world and how wide it is there.
struct Round {
    glm::vec3 centre{0.0f};
    float radius = 0.0f;
};

Round RoundOf(const Item& item) {
    const Pose& p = item.pose;
    return {p.position + p.rotation * (glm::vec3(item.solid.centre, 0.0f) * p.scale),
            item.solid.radius * std::max(std::abs(p.scale.x), std::abs(p.scale.y))};
}

/// Turns the round solids linked by `MeshRenderer::SweepFrom` into one swept
/// tube per unbroken chain: each link becomes the stretch from its previous
/// centre, each end of a chain a cap. A solid in no chain is left as it is.
void SweepTubes(const std::vector<const MeshRenderer*>& shown, std::vector<Item>& solids) {
    const std::size_t n = shown.size();
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::vector<std::size_t> prev(n, kNone), next(n, kNone);
    std::vector<Round> round(n);
    bool any = false;
    for (std::size_t i = 0; i < n; ++i) {
        if (solids[i].solid.kind == SolidKind::Sphere)
            round[i] = RoundOf(solids[i]);
        any = any || shown[i]->sweptFrom() != nullptr;
    }
    if (!any)
        return;
    for (std::size_t i = 0; i < n; ++i) {
        const MeshRenderer* from = shown[i]->sweptFrom();
        if (!from || solids[i].solid.kind != SolidKind::Sphere)
            continue;
        // Chains are drawn in order, so the previous link is usually close by.
        std::size_t j = i;
        while (j-- > 0 && shown[j] != from) {
        }
        if (j == kNone || solids[j].solid.kind != SolidKind::Sphere)
            continue;
        const float reach = kTubeReach * (round[i].radius + round[j].radius);
        if (glm::distance(round[i].centre, round[j].centre) > reach)
            continue;
        prev[i] = j;
        if (next[j] == kNone)
            next[j] = i;
    }
    auto tangent = [&](std::size_t k) {
        const glm::vec3 ahead = next[k] != kNone ? round[next[k]].centre : round[k].centre;
        const glm::vec3 behind = prev[k] != kNone ? round[prev[k]].centre : round[k].centre;
        const glm::vec3 d = ahead - behind;
        return glm::dot(d, d) > 1e-12f ? glm::normalize(d) : glm::vec3(1, 0, 0);
    };
    for (std::size_t i = 0; i < n; ++i) {
        if (prev[i] == kNone && next[i] == kNone)
            continue;
        Item& item = solids[i];
        Solid& s = item.solid;
        s.kind = SolidKind::Tube;
        s.segments = kTubeSegments;
        s.to = round[i].centre;
        s.radius = round[i].radius;
        s.toTangent = tangent(i);
        s.depth = 2.0f * s.radius;
        s.cap = prev[i] == kNone || next[i] == kNone;
        s.capAxis = next[i] == kNone ? s.toTangent : -s.toTangent;
        s.linked = prev[i] != kNone;
        if (s.linked) {
            const std::size_t j = prev[i];
            s.from = round[j].centre;
            s.fromRadius = round[j].radius;
            s.fromTangent = tangent(j);
            item.min = glm::min(item.min, glm::vec2(s.from) - s.fromRadius);
            item.max = glm::max(item.max, glm::vec2(s.from) + s.fromRadius);
        }
        // The tube is built in world space; its face stays the world outline
        // the stacking of shapes looks at.
        for (glm::vec2& v : s.face)
            v = glm::vec2(item.pose.position +
                          item.pose.rotation * (glm::vec3(v, 0.0f) * item.pose.scale));
        item.pose = Pose{};
        item.pose.position.z = 0.0f;
    }
}

}  // namespace

glm::quat ViewHeading(const Scene& scene) {
    const Camera* cam = Camera::Main(scene);
    if (!cam)
        return {1, 0, 0, 0};
    const glm::vec3 forward = cam->gameObject().rotation() * glm::vec3(0, 0, 1);
    if (forward.x * forward.x + forward.z * forward.z < 1e-8f)
        return {1, 0, 0, 0};
    return glm::angleAxis(std::atan2(forward.x, forward.z), glm::vec3(0, 1, 0));
}

float FrontViewWeight(glm::vec3 forward) {
    const float len = glm::length(forward);
    if (len <= 0.0f)
        return 1.0f;
    // cos 10 degrees to cos 3 degrees.
    const float t = std::clamp((forward.z / len - 0.9848f) / (0.9986f - 0.9848f), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// ---------------------------------------------------------------------------
// 5. The frame's mesh.

namespace {

/// What the renderer makes of the camera this frame.
struct View {
    Pose backdrop;                 // the backdrop's turn
    std::optional<glm::vec3> eye;  // none without a camera: nothing is culled
    float side = 0.0f;             // how much of the lift the renderer applies
};

View ViewOf(const Scene& scene) {
    View v;
    v.backdrop = BackdropTurn(scene);
    if (const Camera* cam = Camera::Main(scene)) {
        const GameObject& o = cam->gameObject();
        v.eye = cam->viewPosition();
        v.side = 1.0f - FrontViewWeight(o.rotation() * glm::vec3(0, 0, 1));
    }
    return v;
}

/// The solids of the enabled renderers, each after its outline's hull.
void AddSolids(const Scene& scene, const View& view, std::vector<Item>& items,
               std::size_t& owners) {
    const float now = scene.clock().time();
    std::vector<const MeshRenderer*> shown;
    std::vector<Item> solids;
    for (const MeshRenderer* mr : scene.FindObjectsOfType<MeshRenderer>()) {
        if (!mr->enabled)
            continue;
        Item item;
        item.solid = SolidOf(*mr);
        if (item.solid.face.size() < 3)
            continue;
        item.pose = mr->gameObject().WorldPose();
        item.z = item.pose.position.z;
        if (mr->backdrop)
            item.pose = TurnedBy(view.backdrop, item.pose);
        item.owner = owners++;
        item.lit = mr->lit;
        item.color = Shown(*mr, now);
        item.translucent = item.color.a < 0.999f;
        Bounds(item);
        shown.push_back(mr);
        solids.push_back(std::move(item));
    }
    SweepTubes(shown, solids);
    for (std::size_t i = 0; i < solids.size(); ++i) {
        const MeshRenderer& mr = *shown[i];
        Item& item = solids[i];
        if (mr.outline) {
            Item hull = item;
            hull.order = mr.order * 2;
            hull.hull = true;
            hull.lit = false;
            hull.solid = Grown(item.solid, kOutline);
            hull.color = Darker(item.color);
            items.push_back(std::move(hull));
        }
        item.order = mr.order * 2 + 1;
        items.push_back(std::move(item));
    }
}

/// A small unlit ball per live particle, fading with its age.
void AddParticles(const Scene& scene, std::vector<Item>& items, std::size_t& owners) {
    for (const ParticleSystem* ps : scene.FindObjectsOfType<ParticleSystem>()) {
        for (const auto& p : ps->particles()) {
            Item dot;
            dot.color = ps->startColor;
            dot.color.a *= std::clamp(1.0f - p.age / std::max(ps->lifetime, 1e-3f), 0.0f, 1.0f);
            dot.solid = SphereSolid(p.position, ps->size * 0.5f, -1.0f, 8);
            dot.z = ps->gameObject().position().z - 0.01f;
            dot.pose.position = {0.0f, 0.0f, dot.z};
            dot.order = 1000;
            dot.owner = owners++;
            dot.lit = false;
            dot.translucent = true;
            dot.particle = true;
            items.push_back(std::move(dot));
        }
    }
}

/// The triangles of the sorted items: the opaque solids nearest first, so
/// the depth test spares the GPU what they hide (their depth keeps the
/// painter's order), then the translucent ones far to near, to blend in the
/// painter's order.
void EmitBatches(const std::vector<Item>& items, const std::vector<float>& lift, const View& view,
                 SceneMesh& out) {
    std::vector<MeshVertex> translucent;
    const float steps = static_cast<float>(items.size() + 1);
    auto emit = [&](std::size_t i) {
        const Item& item = items[i];
        Emitter e{item.translucent ? translucent : out.vertices, item.pose, item.color};
        e.paint = static_cast<float>(i + 1) / steps;
        e.lift = lift[item.owner];
        e.lit = item.lit;
        e.hull = item.hull;
        e.eye = view.eye ? &*view.eye : nullptr;
        e.drawnLift = e.lift * view.side;
        if (item.particle)
            e.Sphere(item.solid, 4);
        else
            e.Any(item.solid);
    };
    for (std::size_t i = items.size(); i-- > 0;)
        if (!items[i].translucent)
            emit(i);
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].translucent)
            emit(i);
    if (!out.vertices.empty())
        out.batches.push_back({MeshMaterial::Opaque, 0, out.vertices.size()});
    if (!translucent.empty()) {
        out.batches.push_back({MeshMaterial::Translucent, out.vertices.size(), translucent.size()});
        out.vertices.insert(out.vertices.end(), translucent.begin(), translucent.end());
    }
}

}  // namespace

void BuildSceneMesh(const Scene& scene, SceneMesh& out) {
    out.vertices.clear();
    out.batches.clear();
    const View view = ViewOf(scene);
    std::vector<Item> items;
    std::size_t owners = 0;
    AddSolids(scene, view, items, owners);
    AddParticles(scene, items, owners);
    // Far things first, then by order: the painter's way. Depth in half-unit
    // layers, so shapes of one plane keep their order.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (Layer(a.z) != Layer(b.z))
            return Layer(a.z) > Layer(b.z);
        return a.order < b.order;
    });
    EmitBatches(items, StackLifts(items, owners), view, out);
}

}  // namespace ink
