/*
 * Reduces the main camera's rotation to a heading about the y axis, which swings scenery poses
 * around the camera, and separately weighs how closely a direction follows +z.
 */
#include "platform/render/Backdrop.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/render/SceneMesh.h"

namespace ink {

namespace mesh {

Pose BackdropTurn(const Scene& scene) {
    Pose turn;
    turn.rotation = ViewHeading(scene);
    if (const Camera* cam = Camera::Main(scene))
        turn.position = cam->gameObject().position();
    return turn;
}

Pose TurnedBy(const Pose& turn, Pose pose) {
    pose.position = turn.position + turn.rotation * (pose.position - turn.position);
    // Multiplied on the left, so the turn applies in world space after the pose's own rotation.
    pose.rotation = turn.rotation * pose.rotation;
    return pose;
}

}  // namespace mesh

glm::quat ViewHeading(const Scene& scene) {
    const Camera* cam = Camera::Main(scene);
    if (!cam)
        return {1, 0, 0, 0};
    const glm::vec3 forward = cam->gameObject().rotation() * glm::vec3(0, 0, 1);
    // Looking straight up or down leaves no usable heading, only rounding noise for atan2.
    if (forward.x * forward.x + forward.z * forward.z < 1e-8f)
        return {1, 0, 0, 0};
    // Forward (1, 0, 0) gives 90 degrees, which takes +z to +x.
    return glm::angleAxis(std::atan2(forward.x, forward.z), glm::vec3(0, 1, 0));
}

float FrontViewWeight(glm::vec3 forward) {
    const float len = glm::length(forward);
    if (len <= 0.0f)
        return 1.0f;
    // cos 10 degrees to cos 3 degrees.
    const float t = std::clamp((forward.z / len - 0.9848f) / (0.9986f - 0.9848f), 0.0f, 1.0f);
    // Eases from 0 to 1 without a jump in slope: forward.z / len of 0.9917 gives t = 0.5 and
    // weight 0.5.
    return t * t * (3.0f - 2.0f * t);
}

}  // namespace ink
