#include "platform/render/InkTubes.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/Renderer.h"

namespace ink::mesh {

namespace {

// Two linked centres further apart than this many times their radii together
// have been torn apart: the tube parts there.
constexpr float kTubeReach = 2.0f;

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

}  // namespace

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

}  // namespace ink::mesh
