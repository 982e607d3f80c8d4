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

namespace ink {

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
    gm.onGameStart.Subscribe(*this, [this] { fitting_ = true; });
    gm.onGameOver.Subscribe(*this, [this](bool) { fitting_ = false; });
}

float DuelFraming::AcrossFor(const Camera& cam, float margin) const {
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
    // The root and every part of the body: a ragdoll's limbs trail and
    // swing away from the root.
    auto fitBody = [&](const GameObject& o, auto& self) -> void {
        if (!o.activeInHierarchy())
            return;
        if (o.GetComponent<MeshRenderer>())
            fit(o.position());
        for (const GameObject* child : o.children())
            self(*child, self);
    };
    for (const GameObject* f :
         {&PlayerController::Instance().gameObject(), &EnemyController::Instance().gameObject()}) {
        fit(f->position());
        if (const RagdolController* body = f->GetComponentInChildren<RagdolController>())
            fitBody(body->gameObject(), fitBody);
    }
    return need;
}

void DuelFraming::OnFrame() {
    Camera* cam = gameObject().GetComponent<Camera>();
    if (!fitting_ || !cam || cam->referenceAspect <= 0.0f)
        return;
    if (cam->portraitAspect != portraitAspect) {
        // Handed over without a jump: what the drawing view shows across
        // becomes the floor the fit eases down from.
        const float shown = std::min(
            1.0f, std::tan(glm::radians(cam->verticalFieldOfView()) * 0.5f) * cam->aspect() /
                      (std::tan(glm::radians(cam->fieldOfView) * 0.5f) * cam->referenceAspect));
        cam->portraitAspect = portraitAspect;
        cam->portraitAcross = shown;
    }
    const float fit = std::clamp(AcrossFor(*cam, edgeMargin), smallestAcross, 1.0f);
    const float eased = cam->portraitAcross + (fit - cam->portraitAcross) * easing;
    cam->portraitAcross = std::clamp(std::max(eased, AcrossFor(*cam, 0.0f)), 0.0f, 1.0f);
}

}  // namespace ink
