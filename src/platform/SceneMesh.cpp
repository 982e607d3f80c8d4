#include "platform/SceneMesh.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <glm/vec2.hpp>

#include "platform/GameObject.h"
#include "platform/ParticleSystem.h"
#include "platform/Physics2D.h"
#include "platform/Renderer.h"
#include "platform/Scene.h"

namespace ink {

namespace {

constexpr float kOutline = 0.07f;  // world units around every outlined shape

using Polygon = std::vector<glm::vec2>;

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

void Capsule(Polygon& out, glm::vec2 c, glm::vec2 size, bool vertical) {
    const float r = (vertical ? size.x : size.y) * 0.5f;
    const float half = std::max((vertical ? size.y : size.x) * 0.5f - r, 0.0f);
    const glm::vec2 axis = vertical ? glm::vec2(0, 1) : glm::vec2(1, 0);
    const float start = vertical ? 0.0f : -glm::half_pi<float>();
    const int n = 10;
    for (int end = 0; end < 2; ++end) {
        const glm::vec2 centre = c + axis * (end == 0 ? half : -half);
        for (int i = 0; i <= n; ++i) {
            const float a =
                start + glm::pi<float>() * (static_cast<float>(i) / n + static_cast<float>(end));
            out.push_back(centre + r * glm::vec2(std::cos(a), std::sin(a)));
        }
    }
}

/// The shape of a renderer in its object's own frame.
Polygon ShapeOf(const MeshRenderer& mr) {
    Polygon p;
    const GameObject& o = mr.gameObject();
    switch (mr.shape) {
        case MeshShape::Box:
            Box(p, mr.offset, mr.size);
            return p;
        case MeshShape::Circle:
            Circle(p, mr.offset, mr.size.x * 0.5f);
            return p;
        case MeshShape::Capsule:
            Capsule(p, mr.offset, mr.size, mr.size.y >= mr.size.x);
            return p;
        case MeshShape::Polygon:
            return mr.points;
        case MeshShape::FromCollider:
            break;
    }
    if (auto* c = o.GetComponent<CircleCollider2D>()) {
        Circle(p, c->offset, c->radius);
    } else if (auto* b = o.GetComponent<BoxCollider2D>()) {
        Box(p, b->offset, b->size);
    } else if (auto* k = o.GetComponent<CapsuleCollider2D>()) {
        Capsule(p, k->offset, k->size, k->direction == CapsuleDirection::Vertical);
    } else if (auto* g = o.GetComponent<PolygonCollider2D>()) {
        for (glm::vec2 v : g->points)
            p.push_back(v + g->offset);
    } else {
        Box(p, {0, 0}, mr.size);
    }
    return p;
}

/// The convex polygon pushed outward by `by` along its vertex normals.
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

struct Item {
    int order;
    std::size_t sequence;
    Polygon shape;  // world space
    float z;
    Color color;
};

void Fan(std::vector<MeshVertex>& out, const Polygon& p, float z, Color c) {
    for (std::size_t i = 1; i + 1 < p.size(); ++i)
        for (const glm::vec2& v : {p[0], p[i], p[i + 1]})
            out.push_back({v.x, v.y, z, c.r, c.g, c.b, c.a});
}

Color Darker(Color c) {
    return {c.r * 0.35f, c.g * 0.35f, c.b * 0.4f, c.a};
}

}  // namespace

void BuildSceneMesh(const Scene& scene, std::vector<MeshVertex>& out) {
    std::vector<Item> items;
    std::size_t sequence = 0;
    for (const MeshRenderer* mr : scene.FindObjectsOfType<MeshRenderer>()) {
        if (!mr->enabled)
            continue;
        const GameObject& o = mr->gameObject();
        const Pose world = o.WorldPose();
        Polygon local = ShapeOf(*mr);
        if (local.size() < 3)
            continue;
        auto toWorld = [&](const Polygon& p) {
            Polygon w;
            w.reserve(p.size());
            for (glm::vec2 v : p)
                w.push_back(
                    glm::vec2(world.position + world.rotation * (glm::vec3(v, 0) * world.scale)));
            return w;
        };
        if (mr->outline)
            items.push_back({mr->order * 2, sequence++, toWorld(Grow(local, kOutline)),
                             world.position.z, Darker(mr->color)});
        items.push_back(
            {mr->order * 2 + 1, sequence++, toWorld(local), world.position.z, mr->color});
    }
    for (const ParticleSystem* ps : scene.FindObjectsOfType<ParticleSystem>()) {
        for (const auto& p : ps->particles()) {
            Color c = ps->startColor;
            c.a *= std::clamp(1.0f - p.age / std::max(ps->lifetime, 1e-3f), 0.0f, 1.0f);
            Polygon dot;
            Circle(dot, p.position, ps->size * 0.5f, 8);
            items.push_back(
                {1000, sequence++, std::move(dot), ps->gameObject().position().z - 0.01f, c});
        }
    }
    // Far things first, then by order: the painter's way, no depth buffer.
    // Depth in half-unit layers, so shapes of one plane keep their order.
    auto layer = [](float z) { return static_cast<int>(std::lround(z * 2.0f)); };
    std::stable_sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
        if (layer(a.z) != layer(b.z))
            return layer(a.z) > layer(b.z);
        return a.order < b.order;
    });
    for (const Item& item : items)
        Fan(out, item.shape, item.z, item.color);
}

}  // namespace ink
