// Draws strokes the way a player does: pointer input in screen pixels over
// the frames of a scene, aimed at world points through the main camera.
#pragma once

#include <glm/vec3.hpp>

#include "platform/Camera.h"
#include "platform/Scene.h"

namespace ink::test {

/// The screen point of a world point, through the scene's main camera.
inline glm::vec2 ScreenOf(Scene& scene, glm::vec3 world) {
    Camera* cam = Camera::Main(scene);
    return glm::vec2(cam->WorldToScreenPoint(world));
}

/// Presses at `from`, drags in a straight line to `to` over `frames` frames,
/// then releases; world points in the plane z = 0.
inline void DrawStroke(Scene& scene, glm::vec3 from, glm::vec3 to, int frames = 30,
                       float frameTime = 1.0f / 60.0f) {
    scene.input().Press(ScreenOf(scene, from));
    scene.Frame(frameTime);
    for (int i = 1; i <= frames; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(frames);
        scene.input().Move(ScreenOf(scene, from + (to - from) * t));
        scene.Frame(frameTime);
    }
    scene.input().Release();
    scene.Frame(frameTime);
}

}  // namespace ink::test
