#include "platform/render/MeshItem.h"

#include <cmath>
#include <glm/common.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/Renderer.h"

namespace ink::mesh {

namespace {

Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a};
}

}  // namespace

Color Darker(Color c) {
    return {c.r * 0.35f, c.g * 0.35f, c.b * 0.4f, c.a};
}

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

}  // namespace ink::mesh
