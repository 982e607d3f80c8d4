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
    // The turn worked out once for all the outline's corners: each lands at
    // the object's place plus its x and y along the turned, scaled axes.
    const glm::vec3 ax = pose.rotation * glm::vec3(pose.scale.x, 0.0f, 0.0f);
    const glm::vec3 ay = pose.rotation * glm::vec3(0.0f, pose.scale.y, 0.0f);
    const glm::vec2 at(pose.position), x(ax), y(ay);
    item.min = glm::vec2(1e30f), item.max = glm::vec2(-1e30f);
    for (glm::vec2 v : item.solid->face) {
        const glm::vec2 w = at + x * v.x + y * v.y;
        item.min = glm::min(item.min, w);
        item.max = glm::max(item.max, w);
    }
    item.front = pose.position.z - item.solid->depth * 0.5f * std::abs(pose.scale.z);
}

}  // namespace ink::mesh
