#include "platform/mesh/SolidTriangles.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>
#include <utility>

namespace ink::mesh {

namespace {

constexpr std::uint32_t kNone = static_cast<std::uint32_t>(-1);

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

    glm::vec3 Point(glm::vec3 p) const {
        const Pose& pose = paint.pose;
        return pose.position + pose.rotation * (p * pose.scale);
    }
    glm::vec3 Normal(glm::vec3 n) const {
        const Pose& pose = paint.pose;
        auto safe = [](float s) { return std::abs(s) < 1e-6f ? (s < 0 ? -1e-6f : 1e-6f) : s; };
        const glm::vec3 scaled =
            n / glm::vec3(safe(pose.scale.x), safe(pose.scale.y), safe(pose.scale.z));
        const glm::vec3 w = pose.rotation * scaled;
        const float len = glm::length(w);
        return len > 0.0f ? w / len : w;
    }

    /// Starts a grid of `corners` corners.
    void Begin(std::size_t corners) {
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
                                    paint.paint, paint.lift});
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
            Begin(4);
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
    return Emitter{paint, out, points, normals, made};
}

}  // namespace

void EmitSolid(const Solid& s, const SolidPaint& paint, MeshOut out) {
    EmitterFor(paint, out).Any(s);
}

void EmitBall(const Solid& s, const SolidPaint& paint, MeshOut out) {
    EmitterFor(paint, out).Sphere(s, 4);
}

}  // namespace ink::mesh
