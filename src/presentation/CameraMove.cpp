/*
 * Hands the camera over to the rig at match start: it is hung below the pivot, the zoom is
 * switched on, and two tweens bring its local position to zero and its local rotation to identity.
 */
#include "presentation/CameraMove.h"

#include "match/GameManager.h"
#include "platform/Fields.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "presentation/CameraFollow.h"

namespace ink {

void CameraMove::DescribeFields(FieldTable<Component>& t) {
    t.Add("animationTime", &CameraMove::animationTime)
        .Add("animationEase", &CameraMove::animationEase)
        .Add("target", &CameraMove::target)
        .Check<CameraMove>([](const CameraMove& m, LoadContext& ctx) {
            if (!m.target)
                ctx.Fail("field \"target\": the zoom pivot the camera moves onto");
        });
}

void CameraMove::OnStart() {
    GameManager::Instance().onGameStart.Subscribe(*this, [this] { OnGameStart(); });
}

void CameraMove::OnGameStart() {
    if (!target)
        return;
    GameObject& self = gameObject();
    self.SetParent(target.get(), true);
    // Found only now: the rig is an ancestor from this moment on.
    if (auto* follow = self.GetComponentInParent<CameraFollow>())
        follow->StartZoom();
    // Both tweens work in the pivot's space, so they must follow the reparenting; the camera still
    // ends on the pivot when the rig moves or zooms meanwhile.
    Tweens& tweens = scene().tweens();
    tweens.MoveLocal(self, glm::vec3(0.0f), animationTime, animationEase);
    tweens.RotateLocal(self, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), animationTime, animationEase);
}

}  // namespace ink
