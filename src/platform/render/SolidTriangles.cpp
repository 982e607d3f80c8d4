#include "platform/render/SolidTriangles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>
#include <utility>

namespace ink::mesh {

namespace {

constexpr std::uint32_t kNone = static_cast<std::uint32_t>(-1);
constexpr int kMaxRows = 16;      // rings of a ball at most
constexpr int kMaxSegments = 64;  // around a ball, a capsule or a tube at most

/// The turns around a solid, within what the tables hold.
int SegmentsOf(const Solid& s) {
    return std::clamp(s.segments, 1, kMaxSegments);
}

/// (cos, sin) of each of `segments` equal turns about a circle, the first
/// repeated at the end: worked out once per count, for every solid of it.
/// `segments` is in [1, kMaxSegments] (see SegmentsOf).
const glm::vec2* Turns(int segments) {
    thread_local std::array<std::vector<glm::vec2>, kMaxSegments + 1> tables;
    std::vector<glm::vec2>& t = tables[static_cast<std::size_t>(segments)];
    if (t.empty())
        for (int k = 0; k <= segments; ++k) {
            const float phi = glm::two_pi<float>() * static_cast<float>(k) / segments;
            t.emplace_back(std::cos(phi), std::sin(phi));
        }
    return t.data();
}

/// Writes the triangles of one solid into the mesh, placed by the object's
/// pose. A solid is written as grids of corners (a face, a side, a band of
/// rings); the triangles of a grid share its corners' vertices, and a corner
/// no kept triangle uses becomes none.
struct Emitter {
    const SolidPaint& paint;
    MeshOut out;
    // The corners of the grid being written, placed in the world, and the
    // vertex each has become (kNone while no kept triangle uses it).
    std::vector<glm::vec3>& points;
    std::vector<glm::vec3>& normals;
    std::vector<std::uint32_t>& made;
    // The pose as matrices, worked out once for all the solid's corners: a
    // point is turned and scaled, a normal turned and scaled inversely.
    glm::mat3 place{1.0f};
    glm::mat3 turnNormal{1.0f};
    float vertexPaint = 0.0f;  // the paint of the grid being written

    void SetPose() {
        const Pose& pose = paint.pose;
        auto safe = [](float s) { return std::abs(s) < 1e-6f ? (s < 0 ? -1e-6f : 1e-6f) : s; };
        const glm::mat3 turn = glm::mat3_cast(pose.rotation);
        place = turn * glm::mat3(glm::vec3(pose.scale.x, 0, 0), glm::vec3(0, pose.scale.y, 0),
                                 glm::vec3(0, 0, pose.scale.z));
        turnNormal = turn * glm::mat3(glm::vec3(1.0f / safe(pose.scale.x), 0, 0),
                                      glm::vec3(0, 1.0f / safe(pose.scale.y), 0),
                                      glm::vec3(0, 0, 1.0f / safe(pose.scale.z)));
    }
    glm::vec3 Point(glm::vec3 p) const { return paint.pose.position + place * p; }
    glm::vec3 Normal(glm::vec3 n) const {
        const glm::vec3 w = turnNormal * n;
        const float len = glm::length(w);
        return len > 0.0f ? w / len : w;
    }

    /// Starts a grid of `corners` corners.
    void Begin(std::size_t corners, bool side = false) {
        vertexPaint = side && paint.sidePaint >= 0.0f ? paint.sidePaint : paint.paint;
        points.resize(corners);
        normals.resize(corners);
        made.assign(corners, kNone);
    }
    /// Places corner `i` of the grid from the object's frame.
    void Place(std::size_t i, glm::vec3 point, glm::vec3 normal) {
        points[i] = Point(point);
        normals[i] = Normal(normal);
    }
    std::uint32_t Vertex(std::size_t i) {
        if (made[i] == kNone) {
            made[i] = static_cast<std::uint32_t>(out.vertices.size());
            const glm::vec3 p = points[i];
            const glm::vec3 shade = paint.lit ? normals[i] : glm::vec3(0.0f);
            const Color c = paint.color;
            out.vertices.push_back({p.x, p.y, p.z, shade.x, shade.y, shade.z, c.r, c.g, c.b, c.a,
                                    vertexPaint, paint.lift});
        }
        return made[i];
    }

    /// The triangle of corners `a`, `b`, `c`, whose outward side is where
    /// their normals point; the winding is fixed here, so the shapes may come
    /// in either turn.
    void Triangle(std::size_t a, std::size_t b, std::size_t c) {
        const glm::vec3 p0 = points[a];
        const glm::vec3 turn = glm::cross(points[b] - p0, points[c] - p0);
        if (glm::dot(turn, turn) <= 0.0f)
            return;
        // Left-handed, seen from the side a face points to, a front face
        // turns the way x turns to y, which crosses to the far side.
        const float outward = glm::dot(turn, normals[a] + normals[b] + normals[c]);
        const bool front = outward < 0.0f;
        if (paint.eye) {
            // As the renderer decides it, on the lifted points it draws.
            const glm::vec3 from = *paint.eye - (p0 - glm::vec3(0.0f, 0.0f, paint.drawnLift));
            const bool seen = (outward >= 0.0f ? 1.0f : -1.0f) * glm::dot(turn, from) > 0.0f;
            if (seen == paint.hull)
                return;
        }
        if (front == paint.hull)
            std::swap(b, c);
        out.indices.push_back(Vertex(a));
        out.indices.push_back(Vertex(b));
        out.indices.push_back(Vertex(c));
    }

    void Flat(const Polygon& face, float z, glm::vec3 normal) {
        Begin(face.size());
        for (std::size_t i = 0; i < face.size(); ++i)
            Place(i, glm::vec3(face[i], z), normal);
        for (std::size_t i = 1; i + 1 < face.size(); ++i)
            Triangle(0, i, i + 1);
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
            Begin(4, true);
            Place(0, {a, -h}, side);
            Place(1, {b, -h}, side);
            Place(2, {b, h}, side);
            Place(3, {a, h}, side);
            Triangle(0, 1, 2);
            Triangle(0, 2, 3);
        }
        Flat(s.face, -h, {0, 0, -1});
    }

    /// Rings from the front pole (at -z) to the back one.
    void Sphere(const Solid& s, int rings = 4) {
        const float rz = s.depth * 0.5f;
        const int segments = SegmentsOf(s);
        const glm::vec2* turn = Turns(segments);
        std::array<glm::vec2, kMaxRows + 1> ring{};  // across and along, per ring
        rings = std::min(rings, kMaxRows);
        for (int r = 0; r <= rings; ++r) {
            const float theta = glm::pi<float>() * static_cast<float>(r) / rings;
            // Exact poles, so the triangles that close up there drop out.
            const bool pole = r == 0 || r == rings;
            ring[r] = {pole ? 0.0f : std::sin(theta), r == 0       ? -1.0f
                                                      : r == rings ? 1.0f
                                                                   : -std::cos(theta)};
        }
        auto at = [&](int r, int seg, glm::vec3& point, glm::vec3& normal) {
            const glm::vec3 dir(ring[r].x * turn[seg].x, ring[r].x * turn[seg].y, ring[r].y);
            point = glm::vec3(s.centre, 0.0f) +
                    glm::vec3(dir.x * s.radius, dir.y * s.radius, dir.z * rz);
            normal = glm::normalize(glm::vec3(dir.x * rz, dir.y * rz, dir.z * s.radius));
        };
        Bands(rings, segments, at);
    }

    /// Rows from the upper (or right) tip down its axis to the other tip.
    void CapsuleBody(const Solid& s) {
        const glm::vec3 axis = s.vertical ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
        const glm::vec3 across = s.vertical ? glm::vec3(1, 0, 0) : glm::vec3(0, -1, 0);
        const float zScale = s.radius > 0.0f ? s.depth * 0.5f / s.radius : 1.0f;
        const int rows = 2 * kCapSteps + 1;  // two caps of kCapSteps + 1 rows
        const int segments = SegmentsOf(s);
        const glm::vec2* turn = Turns(segments);
        std::array<glm::vec2, rows + 1> row{};  // cos and sin of the row's angle from the tip
        for (int r = 0; r <= rows; ++r) {
            const bool upper = r <= kCapSteps;
            const float beta =
                glm::half_pi<float>() * static_cast<float>(upper ? r : r - 1) / kCapSteps;
            row[r] = {std::cos(beta), std::sin(beta)};
        }
        auto at = [&](int r, int seg, glm::vec3& point, glm::vec3& normal) {
            const float along = (r <= kCapSteps ? s.half : -s.half) + s.radius * row[r].x;
            const glm::vec3 radial = across * turn[seg].x + glm::vec3(0, 0, -turn[seg].y);
            const glm::vec3 rim = radial * (s.radius * row[r].y);
            point =
                glm::vec3(s.centre, 0.0f) + axis * along + glm::vec3(rim.x, rim.y, rim.z * zScale);
            normal = glm::normalize(axis * row[r].x + radial * row[r].y);
        };
        Bands(rows, segments, at);
    }

    /// The stretch between two rings of a swept tube, then its end cap.
    void Tube(const Solid& s) {
        const int segments = SegmentsOf(s);
        const glm::vec2* turn = Turns(segments);
        if (s.linked) {
            const Ring from = RingAround(s.fromTangent), to = RingAround(s.toTangent);
            auto at = [&](int ring, int seg, glm::vec3& point, glm::vec3& normal) {
                const bool end = ring == 1;
                normal = (end ? to : from).Direction(turn[seg]);
                point = (end ? s.to : s.from) + normal * (end ? s.radius : s.fromRadius);
            };
            Bands(1, segments, at);
        }
        if (s.cap) {
            // A half ball from its pole on the tube's line down to the ring
            // the tube ends in.
            const Ring rim = RingAround(s.capAxis);
            std::array<glm::vec2, kTubeCapRings + 1> ring{};  // across and along, per ring
            for (int r = 0; r <= kTubeCapRings; ++r) {
                const float theta = glm::half_pi<float>() * static_cast<float>(r) / kTubeCapRings;
                ring[r] = r == kTubeCapRings ? glm::vec2(1.0f, 0.0f)
                                             : glm::vec2(std::sin(theta), std::cos(theta));
            }
            auto at = [&](int r, int seg, glm::vec3& point, glm::vec3& normal) {
                normal = s.capAxis * ring[r].y + rim.Direction(turn[seg]) * ring[r].x;
                point = s.to + normal * s.radius;
            };
            Bands(kTubeCapRings, segments, at);
        }
    }

    /// Two unit vectors square to a tube's tangent and to each other, the
    /// first toward the viewer of the front camera.
    struct Ring {
        glm::vec3 side, up;
        /// The way out from the tube's line at the turn (cos, sin) about it.
        glm::vec3 Direction(glm::vec2 turn) const { return side * turn.x + up * turn.y; }
    };
    static Ring RingAround(glm::vec3 tangent) {
        const glm::vec3 t = glm::normalize(tangent);
        glm::vec3 side = glm::cross(glm::vec3(0, 0, -1), t);
        if (glm::dot(side, side) < 1e-8f)
            side = glm::cross(glm::vec3(0, 1, 0), t);
        side = glm::normalize(side);
        return {side, glm::cross(t, side)};
    }

    template <typename At>
    void Bands(int rows, int segments, At at) {
        const auto across = static_cast<std::size_t>(segments) + 1;
        auto index = [across](int r, int k) {
            return static_cast<std::size_t>(r) * across + static_cast<std::size_t>(k);
        };
        Begin(index(rows + 1, 0));
        for (int r = 0; r <= rows; ++r)
            for (int k = 0; k <= segments; ++k) {
                glm::vec3 p, n;
                at(r, k, p, n);
                Place(index(r, k), p, n);
            }
        for (int r = 0; r < rows; ++r)
            for (int k = 0; k < segments; ++k) {
                const std::size_t a = index(r, k), b = a + 1, c = a + across + 1, d = c - 1;
                Triangle(a, b, c);
                Triangle(a, c, d);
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

/// Writes with the grids' storage of this thread, kept from solid to solid.
Emitter EmitterFor(const SolidPaint& paint, MeshOut out) {
    thread_local std::vector<glm::vec3> points, normals;
    thread_local std::vector<std::uint32_t> made;
    Emitter e{paint, out, points, normals, made};
    e.SetPose();
    return e;
}

}  // namespace

void EmitSolid(const Solid& s, const SolidPaint& paint, MeshOut out) {
    EmitterFor(paint, out).Any(s);
}

void EmitBall(const Solid& s, const SolidPaint& paint, MeshOut out) {
    EmitterFor(paint, out).Sphere(s, 4);
}

}  // namespace ink::mesh
