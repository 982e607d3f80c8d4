#include "presentation/ClearView.h"

#include <algorithm>

#include "fighters/EnemyController.h"
#include "fighters/PlayerController.h"
#include "match/GameManager.h"
#include "platform/Camera.h"
#include "platform/Fields.h"
#include "platform/GameObject.h"
#include "platform/Renderer.h"
#include "platform/Scene.h"

namespace ink {

namespace {

// How far below the winner's lowest part the ground he stands on is looked
// for, in world units.
constexpr float kUnderFeet = 0.5f;

bool IsWithin(const GameObject& o, const GameObject& root) {
    for (const GameObject* p = &o; p; p = p->parent())
        if (p == &root)
            return true;
    return false;
}

}  // namespace

void ClearView::DescribeFields(FieldTable<Component>& t) {
    t.Add("fadedOpacity", &ClearView::fadedOpacity)
        .Add("fadeSeconds", &ClearView::fadeSeconds)
        .Check<ClearView>([](const ClearView& v, LoadContext& ctx) {
            CheckRange(ctx, "fadedOpacity", v.fadedOpacity, 0.0f, 1.0f);
            CheckRange(ctx, "fadeSeconds", v.fadeSeconds, 0.0f, 10.0f, " seconds");
        });
}

void ClearView::OnStart() {
    GameManager::Instance().onGameOver.Subscribe(*this, [this](bool win) {
        winner_ = win ? PlayerController::Instance().gameObject()
                      : EnemyController::Instance().gameObject();
    });
}

void ClearView::FindWinnerPoints() {
    sights_.clear();
    float lowest = winner_->position().y;
    auto visit = [&](const GameObject& o, auto& self) -> void {
        if (!o.activeInHierarchy())
            return;
        if (const MeshRenderer* mr = o.GetComponent<MeshRenderer>(); mr && mr->enabled) {
            sights_.push_back(o.position());
            lowest = std::min(lowest, o.position().y);
        }
        for (const GameObject* child : o.children())
            self(*child, self);
    };
    visit(*winner_, visit);
    underFeet_ = winner_->position();
    underFeet_.y = lowest - kUnderFeet;
}

bool ClearView::StandsOn(const MeshRenderer& mr) const {
    // A vertical line from the winner's middle down past his feet.
    glm::vec3 above = underFeet_;
    above.y += kUnderFeet;
    return CrossesSolid(mr, above, underFeet_);
}

bool ClearView::InTheWay(const MeshRenderer& mr) const {
    if (!winner_ || mr.backdrop || IsWithin(mr.gameObject(), *winner_))
        return false;
    const bool crosses = std::any_of(sights_.begin(), sights_.end(), [&](glm::vec3 sight) {
        return CrossesSolid(mr, eye_, sight);
    });
    return crosses && !StandsOn(mr);
}

void ClearView::OnFrame() {
    const Camera* cam = Camera::Main(scene());
    if (!winner_ || !cam)
        return;
    eye_ = cam->viewPosition();
    FindWinnerPoints();
    // Out of the way at once, so nothing hides the winner even for a frame;
    // back by degrees, so a solid at the edge of the line does not flicker.
    const float back = fadeSeconds > 0.0f ? scene().clock().deltaTime() / fadeSeconds : 1.0f;
    for (MeshRenderer* mr : scene().FindObjectsOfType<MeshRenderer>()) {
        if (InTheWay(*mr))
            mr->SetFade(std::min(mr->fade(), fadedOpacity));
        else if (mr->fade() < 1.0f)
            mr->SetFade(std::min(1.0f, mr->fade() + back));
    }
}

}  // namespace ink
