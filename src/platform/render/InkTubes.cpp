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
    return {p.position + p.rotation * (glm::vec3(item.solid->centre, 0.0f) * p.scale),
            item.solid->radius * std::max(std::abs(p.scale.x), std::abs(p.scale.y))};
}

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

/// How the shown round solids link up: each one's previous and next link
/// (kNone for none) and where its centre is. Kept storage, reused.
struct Chains {
    std::vector<std::size_t> prev, next;
    std::vector<Round> round;

    /// False when no solid is swept from another.
    bool Find(const std::vector<const MeshRenderer*>& shown, const std::vector<Item>& solids);
    glm::vec3 Tangent(std::size_t k) const {
        const glm::vec3 ahead = next[k] != kNone ? round[next[k]].centre : round[k].centre;
        const glm::vec3 behind = prev[k] != kNone ? round[prev[k]].centre : round[k].centre;
        const glm::vec3 d = ahead - behind;
        return glm::dot(d, d) > 1e-12f ? glm::normalize(d) : glm::vec3(1, 0, 0);
    }
};

bool Chains::Find(const std::vector<const MeshRenderer*>& shown, const std::vector<Item>& solids) {
    const std::size_t n = shown.size();
    prev.assign(n, kNone);
    next.assign(n, kNone);
    round.assign(n, Round{});
    bool any = false;
    for (std::size_t i = 0; i < n; ++i) {
        if (solids[i].solid->kind == SolidKind::Sphere)
            round[i] = RoundOf(solids[i]);
        any = any || shown[i]->sweptFrom() != nullptr;
    }
    if (!any)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        const MeshRenderer* from = shown[i]->sweptFrom();
        if (!from || solids[i].solid->kind != SolidKind::Sphere)
            continue;
        // Chains are drawn in order, so the previous link is usually close by.
        std::size_t j = i;
        while (j-- > 0 && shown[j] != from) {
        }
        if (j == kNone || solids[j].solid->kind != SolidKind::Sphere)
            continue;
        const float reach = kTubeReach * (round[i].radius + round[j].radius);
        if (glm::distance(round[i].centre, round[j].centre) > reach)
            continue;
        prev[i] = j;
        if (next[j] == kNone)
            next[j] = i;
    }
    return true;
}

/// The tube of link `i`, in the world.
Solid TubeOf(const Chains& c, std::size_t i) {
    Solid s;
    s.kind = SolidKind::Tube;
    s.segments = kTubeSegments;
    s.to = c.round[i].centre;
    s.radius = c.round[i].radius;
    s.toTangent = c.Tangent(i);
    s.depth = 2.0f * s.radius;
    s.cap = c.prev[i] == kNone || c.next[i] == kNone;
    s.capAxis = c.next[i] == kNone ? s.toTangent : -s.toTangent;
    s.linked = c.prev[i] != kNone;
    if (s.linked) {
        const std::size_t j = c.prev[i];
        s.from = c.round[j].centre;
        s.fromRadius = c.round[j].radius;
        s.fromTangent = c.Tangent(j);
    }
    return s;
}

}  // namespace

void SweepTubes(const std::vector<const MeshRenderer*>& shown, std::vector<Item>& solids,
                std::vector<Solid>& tubes, std::vector<Solid>& hulls, float outline) {
    const std::size_t n = shown.size();
    tubes.clear();
    hulls.clear();
    thread_local Chains chains;
    if (!chains.Find(shown, solids))
        return;
    // Every link's tube is made before any item points at one: the storage
    // does not move under them.
    tubes.reserve(n);
    hulls.reserve(n);
    // A link's previous one comes before it, so its stroke is known, and the
    // first joint's pose is kept before its item is put in the world.
    thread_local std::vector<std::size_t> stroke;
    stroke.assign(n, kNone);
    for (std::size_t i = 0; i < n; ++i) {
        if (chains.prev[i] == kNone && chains.next[i] == kNone)
            continue;
        Item& item = solids[i];
        stroke[i] = chains.prev[i] != kNone ? stroke[chains.prev[i]] : i;
        const bool first = stroke[i] == i;
        Solid& s = tubes.emplace_back(TubeOf(chains, i));
        s.stroke = stroke[i];
        s.strokeOrigin = first ? item.pose.position : solids[stroke[i]].solid->strokeOrigin;
        s.strokeTurn = first ? item.pose.rotation : solids[stroke[i]].solid->strokeTurn;
        if (s.linked) {
            item.min = glm::min(item.min, glm::vec2(s.from) - s.fromRadius);
            item.max = glm::max(item.max, glm::vec2(s.from) + s.fromRadius);
        }
        hulls.push_back(Grown(s, outline));
        // The tube is built in world space; the item's bounds stay the world
        // outline the stacking of shapes looks at.
        item.solid = &s;
        item.kept = nullptr;
        item.pose = Pose{};
        item.pose.position.z = 0.0f;
    }
}

}  // namespace ink::mesh
