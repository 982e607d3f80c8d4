/*
 * Maps between world points and screen pixels for a perspective view whose opening adapts to the
 * screen's shape. Both conversions build on the same field of view, aspect and view position,
 * worked out afresh on each call from the scene's input and the object's pose. They undo each
 * other only while neither of those changes in between.
 */
#include "platform/Camera.h"

#include <algorithm>
#include <cmath>
#include <glm/trigonometric.hpp>

#include "platform/Fields.h"
#include "platform/Scene.h"

namespace ink {

void Camera::DescribeFields(FieldTable<Component>& t) {
    t.Add("fieldOfView", &Camera::fieldOfView)
        .Add("nearClip", &Camera::nearClip)
        .Add("farClip", &Camera::farClip)
        .Add("background", &Camera::background)
        .Add("referenceAspect", &Camera::referenceAspect)
        .Add("portraitAspect", &Camera::portraitAspect)
        .Add("portraitAcross", &Camera::portraitAcross);
    // At 0 or 180 degrees screen and world no longer map onto each other (the
    // tangent is 0 or infinite): world points project to NaN or infinite pixels.
    t.Check<Camera>([](const Camera& c, LoadContext& ctx) {
        CheckRange(ctx, "fieldOfView", c.fieldOfView, 1.0f, 179.0f, " degrees");
        CheckRange(ctx, "nearClip", c.nearClip, 0.001f, 1000.0f);
        // Negated so that NaN fails too; a farClip equal to nearClip is refused, as the view would
        // have no depth.
        if (!(c.farClip > c.nearClip && c.farClip <= 1e6f))
            ctx.Fail("field \"farClip\": must lie above nearClip (" + FormatNumber(c.nearClip) +
                     ") and at most 1e+06, not " + FormatNumber(c.farClip));
        CheckRange(ctx, "referenceAspect", c.referenceAspect, 0.0f, 100.0f);
        CheckRange(ctx, "portraitAspect", c.portraitAspect, 0.0f, 100.0f);
        CheckRange(ctx, "portraitAcross", c.portraitAcross, 0.0f, 1.0f);
    });
}

Camera* Camera::Main(const Scene& scene) {
    return scene.FindObjectOfType<Camera>(
        [](const Camera& c) { return c.gameObject().CompareTag("MainCamera"); });
}

float Camera::aspect() const {
    const Input& in = scene().input();
    // A screen without height counts as square instead of dividing by zero.
    return in.screenHeight() > 0 ? static_cast<float>(in.screenWidth()) / in.screenHeight() : 1.0f;
}

glm::vec3 Camera::viewPosition() const {
    const GameObject& o = gameObject();
    // The rotation turns the shake into world space, so its x moves the view along the camera's
    // own right, however the object is turned.
    return o.position() + o.rotation() * shakeOffset;
}

float Camera::verticalFieldOfView() const {
    // Stops the widening early: with portraitAspect 0.75, a screen of 0.5 starts from the angle
    // meant for 0.75.
    const float a = std::max(aspect(), portraitAspect);
    if (referenceAspect <= 0.0f || a >= referenceAspect)
        return fieldOfView;
    // Half the view's height and width at a distance of 1.
    const float reference = std::tan(glm::radians(fieldOfView) * 0.5f) * referenceAspect;
    // Keeping the width fixed makes the height grow as the screen narrows. With 60 degrees at
    // 16:9, reference is 0.577 * 1.778 = 1.026; on a square screen up is 1.026 too, an angle of
    // about 91.5 degrees.
    float up = reference / a;
    // The floor uses the real aspect, not the capped one. With portraitAspect 1 and portraitAcross
    // 0.6, a 0.5 screen raises up from 1.026 to 0.6 * 1.026 / 0.5 = 1.232.
    if (aspect() > 0.0f)
        up = std::max(up, portraitAcross * reference / aspect());
    return glm::degrees(std::atan(up) * 2.0f);
}

glm::vec3 Camera::WorldToScreenPoint(glm::vec3 world) const {
    const GameObject& o = gameObject();
    const glm::vec3 view = glm::inverse(o.rotation()) * (world - viewPosition());
    const Input& in = scene().input();
    const float t = std::tan(glm::radians(verticalFieldOfView()) * 0.5f);
    // A point level with the camera has no projection; the returned z of 0 tells the caller so.
    if (view.z == 0.0f)
        return {0.0f, 0.0f, 0.0f};
    // Points behind the camera still get pixels, mirrored by their negative z, so callers must
    // look at the returned z.
    const float ndcX = view.x / (view.z * t * aspect());
    const float ndcY = view.y / (view.z * t);
    return {(ndcX * 0.5f + 0.5f) * in.screenWidth(), (ndcY * 0.5f + 0.5f) * in.screenHeight(),
            view.z};
}

glm::vec3 Camera::ScreenToWorldPoint(glm::vec3 screen) const {
    const GameObject& o = gameObject();
    const Input& in = scene().input();
    const float t = std::tan(glm::radians(verticalFieldOfView()) * 0.5f);
    // Pixels from 0 to the width become -1 to 1; a screen without width gives the centre.
    const float ndcX = in.screenWidth() > 0 ? screen.x / in.screenWidth() * 2.0f - 1.0f : 0.0f;
    const float ndcY = in.screenHeight() > 0 ? screen.y / in.screenHeight() * 2.0f - 1.0f : 0.0f;
    const glm::vec3 view{ndcX * screen.z * t * aspect(), ndcY * screen.z * t, screen.z};
    return viewPosition() + o.rotation() * view;
}

}  // namespace ink
