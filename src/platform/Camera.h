// The perspective camera: conversion between screen points and world points.
#pragma once

#include <glm/vec3.hpp>

#include "platform/Component.h"
#include "platform/Types.h"

namespace ink {

class Scene;

/// Looks along its object's forward axis (+z unrotated) with a vertical field
/// of view; the screen is the scene input's screen size, in pixels from the
/// bottom-left corner.
class Camera : public Component {
public:
    float fieldOfView = 60.0f;  ///< vertical, degrees
    float nearClip = 0.3f;      ///< nearest drawn distance along the axis
    float farClip = 1000.0f;    ///< farthest drawn distance along the axis
    /// What the screen is cleared to before drawing.
    Color background{0.1f, 0.1f, 0.12f, 1.0f};
    /// On screens narrower than this (width / height) the view widens, so it
    /// shows as much across as at this shape: a phone held upright still sees
    /// both fighters. 0 keeps the vertical field of view fixed.
    float referenceAspect = 16.0f / 9.0f;
    /// Screens narrower than this widen no further than one of this shape:
    /// held upright, a phone sees the fighters large, the ground and the
    /// interface using the height, instead of a thin strip across the middle.
    /// 0 lets the view widen on every narrower screen.
    float portraitAspect = 0.0f;
    /// However narrow the screen, the view shows at least this share of what
    /// it shows across at referenceAspect: on the tallest phones both fighters
    /// still fit side by side. 0 sets no such floor.
    float portraitAcross = 0.0f;
    /// Where the view is drawn from, in the camera's own frame, on top of its
    /// object's pose: a shake, which moves nothing in the scene. Not saved.
    glm::vec3 shakeOffset{0.0f};

    /// The first active camera tagged "MainCamera", or nullptr.
    static Camera* Main(const Scene& scene);

    /// x, y in pixels; z the distance in front of the camera along its axis.
    glm::vec3 WorldToScreenPoint(glm::vec3 world) const;
    /// The inverse: a screen point at a distance z in front of the camera.
    glm::vec3 ScreenToWorldPoint(glm::vec3 screen) const;
    /// The screen's width over its height.
    float aspect() const;
    /// The point the view is seen from: the object's position plus the shake.
    glm::vec3 viewPosition() const;
    /// The vertical field of view in use on this screen, in degrees.
    float verticalFieldOfView() const;

    /// The fields a scene or template file may set, for the type registry.
    static void DescribeFields(FieldTable<Component>& t);
};

}  // namespace ink
