#include "presentation/UiWorldObjectAligner.h"

#include "match/GameManager.h"
#include "platform/Fields.h"
#include "platform/GameObject.h"

namespace ink {

void UiWorldObjectAligner::DescribeFields(FieldTable<Component>&) {}

void UiWorldObjectAligner::UpdateTarget(GameObject* newTarget) {
    target = newTarget;
}

void UiWorldObjectAligner::OnStart() {
    cam = GameManager::Instance().cam;
}

void UiWorldObjectAligner::OnFrame() {
    if (!target || !cam)
        return;
    // The interface layer is drawn in screen pixels, so the screen point is the position.
    gameObject().SetPosition(cam->WorldToScreenPoint(target->position()));
}

}  // namespace ink
