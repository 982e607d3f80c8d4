#include "presentation/DuelFraming.h"

#include <algorithm>
#include <cmath>
#include <glm/trigonometric.hpp>

#include "fighters/EnemyController.h"
#include "fighters/PlayerController.h"
#include "fighters/RagdolController.h"
#include "match/GameManager.h"
#include "platform/Camera.h"
#include "platform/Fields.h"
#include "platform/GameObject.h"
#include "platform/Renderer.h"
#include "platform/Scene.h"
#include "platform/Ui.h"
#include "presentation/CameraMove.h"
#include "presentation/UIManager.h"

namespace ink {

namespace {

/// The share of the landscape view across that the camera shows now.
float ShownAcross(const Camera& cam) {
    const float reference = std::tan(glm::radians(cam.fieldOfView) * 0.5f) * cam.referenceAspect;
    const float across = std::tan(glm::radians(cam.verticalFieldOfView()) * 0.5f) * cam.aspect();
    return reference > 0.0f ? std::min(1.0f, across / reference) : 1.0f;
}

}  // namespace

void DuelFraming::DescribeFields(FieldTable<Component>& t) {
    t.Add("portraitAspect", &DuelFraming::portraitAspect)
        .Add("smallestAcross", &DuelFraming::smallestAcross)
        .Add("reach", &DuelFraming::reach)
        .Add("edgeMargin", &DuelFraming::edgeMargin)
        .Add("easing", &DuelFraming::easing)
        .Check<DuelFraming>([](const DuelFraming& f, LoadContext& ctx) {
            CheckRange(ctx, "portraitAspect", f.portraitAspect, 0.0f, 100.0f);
            CheckRange(ctx, "smallestAcross", f.smallestAcross, 0.0f, 1.0f);
            CheckRange(ctx, "reach", f.reach, 0.0f, 100.0f);
            CheckRange(ctx, "edgeMargin", f.edgeMargin, 0.0f, 100.0f);
            CheckRange(ctx, "easing", f.easing, 0.0f, 1.0f);
        });
}

void DuelFraming::OnStart() {
    GameManager& gm = GameManager::Instance();
    gm.onGameStart.Subscribe(*this, [this] {
        fitting_ = true;
        partsFound_ = false;
        startedAt_ = scene().clock().time();
    });
    gm.onGameOver.Subscribe(*this, [this](bool) { fitting_ = false; });
    camera_ = Ref<Camera>(gameObject().GetComponent<Camera>());
}

const std::vector<Ref<GameObject>>& DuelFraming::BodyParts() {
    if (partsFound_)
        return parts_;
    // The root and every part of the body: a ragdoll's limbs trail and
    // swing away from the root. Whether a part is shown is asked each frame.
    parts_.clear();
    auto collect = [&](GameObject& o, auto& self) -> void {
        if (o.GetComponent<MeshRenderer>())
            parts_.emplace_back(&o);
        for (GameObject* child : o.children())
            self(*child, self);
    };
    for (const GameObject* f :
         {&PlayerController::Instance().gameObject(), &EnemyController::Instance().gameObject()})
        if (RagdolController* body = f->GetComponentInChildren<RagdolController>())
            collect(body->gameObject(), collect);
    partsFound_ = true;
    return parts_;
}

float DuelFraming::AcrossFor(const Camera& cam, float margin,
                             const std::vector<Ref<GameObject>>& parts) const {
    const glm::quat toView = glm::inverse(cam.gameObject().rotation());
    const glm::vec3 eye = cam.viewPosition();
    // Half the landscape view across, at a distance of 1.
    const float reference = std::tan(glm::radians(cam.fieldOfView) * 0.5f) * cam.referenceAspect;
    float need = 0.0f;
    auto fit = [&](glm::vec3 point) {
        for (const float side : {-1.0f, 1.0f}) {
            const glm::vec3 v = toView * (point + glm::vec3(side * (reach + margin), 0, 0) - eye);
            if (v.z > 0.0f)
                need = std::max(need, std::abs(v.x) / (v.z * reference));
        }
    };
    for (const GameObject* f :
         {&PlayerController::Instance().gameObject(), &EnemyController::Instance().gameObject()})
        fit(f->position());
    for (const Ref<GameObject>& part : parts)
        if (const GameObject* o = part.get(); o && o->activeInHierarchy())
            fit(o->position());
    return std::max(need, AcrossForHealthBars(cam));
}

// A floating health bar is wider than its fighter: from where it stands now,
// the share of the landscape view across that keeps all of it on screen.
float DuelFraming::AcrossForHealthBars(const Camera& cam) const {
    const float width = static_cast<float>(scene().input().screenWidth());
    if (width <= 0.0f)
        return 0.0f;
    float need = 0.0f;
    const UIManager& ui = UIManager::Instance();
    for (const Ref<FillBar>& bar : {ui.playerHealth, ui.enemyHealth}) {
        const UiFillImage* image = bar ? bar->bar.get() : nullptr;
        if (!image || !image->gameObject().activeInHierarchy())
            continue;
        // How far out from the middle it stands, 1 at the screen's side.
        const float out = std::abs(image->screenCenter().x - width * 0.5f) / (width * 0.5f);
        // Its width, and a twentieth of the screen each side to spare.
        const float room = 0.9f - image->screenSize().x / width;
        if (room > 0.0f)
            need = std::max(need, out * ShownAcross(cam) / room);
    }
    return need;
}

void DuelFraming::OnFrame() {
    Camera* cam = camera_.get();
    if (!fitting_ || !cam || cam->referenceAspect <= 0.0f)
        return;
    if (cam->portraitAspect != portraitAspect) {
        // Handed over without a jump: what the drawing view shows across
        // becomes the floor the fit eases down from.
        const float shown = ShownAcross(*cam);
        cam->portraitAspect = portraitAspect;
        cam->portraitAcross = shown;
    }
    // A screen as wide as the reference shows all of it across, whatever the
    // share: nothing to fit. Turned upright later, the view eases down from
    // the whole width it showed.
    if (std::max(cam->aspect(), cam->portraitAspect) >= cam->referenceAspect) {
        resting_ = true;
        return;
    }
    if (resting_) {
        cam->portraitAcross = 1.0f;
        resting_ = false;
    }
    const std::vector<Ref<GameObject>>& parts = BodyParts();
    const float fit = std::clamp(AcrossFor(*cam, edgeMargin, parts), smallestAcross, 1.0f);
    const float eased = cam->portraitAcross + (fit - cam->portraitAcross) * easing;
    // While the camera glides in from a drawing view that left a fighter out,
    // the least view that takes in both grows with the glide instead of
    // jumping there at its first frame.
    const CameraMove* intro = gameObject().GetComponent<CameraMove>();
    const float glided =
        intro && intro->animationTime > 0.0f
            ? std::clamp((scene().clock().time() - startedAt_) / intro->animationTime, 0.0f, 1.0f)
            : 1.0f;
    const float least = AcrossFor(*cam, 0.0f, parts) * glided;
    cam->portraitAcross = std::clamp(std::max(eased, least), 0.0f, 1.0f);
}

}  // namespace ink
