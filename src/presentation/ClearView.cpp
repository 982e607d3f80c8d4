#include "presentation/ClearView.h"

#include <algorithm>
#include <glm/common.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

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

/// The other fighter's object.
const GameObject* LoserOf(const GameObject& winner) {
    const GameObject& player = PlayerController::Instance().gameObject();
    return &winner == &player ? &EnemyController::Instance().gameObject() : &player;
}

bool IsGround(const GameObject& o) {
    for (const GameObject* p = &o; p; p = p->parent())
        if (p->CompareTag("Ground"))
            return true;
    return false;
}

}  // namespace

void ClearView::DescribeFields(FieldTable<Component>& t) {
    t.Add("fadedOpacity", &ClearView::fadedOpacity)
        .Add("fadeSeconds", &ClearView::fadeSeconds)
        .Add("largeShare", &ClearView::largeShare)
        .Check<ClearView>([](const ClearView& v, LoadContext& ctx) {
            CheckRange(ctx, "fadedOpacity", v.fadedOpacity, 0.0f, 1.0f);
            CheckRange(ctx, "fadeSeconds", v.fadeSeconds, 0.0f, 10.0f, " seconds");
            CheckRange(ctx, "largeShare", v.largeShare, 0.0f, 1.0f);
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

float ClearView::ScreenShare(const Camera& cam, const MeshRenderer& mr) const {
    glm::vec3 lo, hi;
    if (!SolidBox(mr, lo, hi))
        return 0.0f;
    const Pose pose = mr.gameObject().WorldPose();
    const glm::quat toView = glm::inverse(cam.gameObject().rotation());
    const float w = static_cast<float>(scene().input().screenWidth());
    const float h = static_cast<float>(scene().input().screenHeight());
    glm::vec2 low(1e30f), high(-1e30f);
    int inFront = 0;
    for (int corner = 0; corner < 8; ++corner) {
        const glm::vec3 local((corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y,
                              (corner & 4) ? hi.z : lo.z);
        const glm::vec3 world = pose.position + pose.rotation * (local * pose.scale);
        // A corner behind the camera counts where it meets the near plane.
        glm::vec3 view = toView * (world - eye_);
        inFront += view.z > cam.nearClip ? 1 : 0;
        view.z = std::max(view.z, cam.nearClip);
        const glm::vec2 s(cam.WorldToScreenPoint(eye_ + cam.gameObject().rotation() * view));
        low = glm::min(low, s);
        high = glm::max(high, s);
    }
    if (inFront == 0 || w <= 0.0f || h <= 0.0f)
        return 0.0f;
    low = glm::clamp(low, glm::vec2(0.0f), glm::vec2(w, h));
    high = glm::clamp(high, glm::vec2(0.0f), glm::vec2(w, h));
    return (high.x - low.x) * (high.y - low.y) / (w * h);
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
    if (crosses)
        return !StandsOn(mr);
    // Nearer than the winner a large solid fills the view even beside the
    // line to him; the ground there is only the stage the camera looks down on.
    const Camera* cam = Camera::Main(scene());
    if (!cam || IsGround(mr.gameObject()))
        return false;
    const float depth = cam->WorldToScreenPoint(mr.gameObject().position()).z;
    return depth > 0.0f && depth < winnerDepth_ && ScreenShare(*cam, mr) > largeShare;
}

void ClearView::OnFrame() {
    const Camera* cam = Camera::Main(scene());
    if (!winner_ || !cam)
        return;
    eye_ = cam->viewPosition();
    FindWinnerPoints();
    winnerDepth_ = cam->WorldToScreenPoint(winner_->position()).z;
    // Out of the way at once, so nothing hides the winner even for a frame;
    // back by degrees, so a solid at the edge of the line does not flicker.
    const float back = fadeSeconds > 0.0f ? scene().clock().deltaTime() / fadeSeconds : 1.0f;
    const std::vector<MeshRenderer*> solids = scene().FindObjectsOfType<MeshRenderer>();
    std::vector<float> goals(solids.size(), 1.0f);
    // The fallen fighter goes as one: limbs side by side make a wall even
    // where each alone is small or beside the line.
    const GameObject* loser = LoserOf(*winner_);
    float loserGoal = 1.0f;
    for (std::size_t i = 0; i < solids.size(); ++i) {
        if (!InTheWay(*solids[i]))
            continue;
        // One that fills much of the view is left out: seen through, the
        // front and back of a limb and the limbs behind it add up to a wall.
        goals[i] = ScreenShare(*cam, *solids[i]) > largeShare ? 0.0f : fadedOpacity;
        if (loser && IsWithin(solids[i]->gameObject(), *loser))
            loserGoal = std::min(loserGoal, goals[i]);
    }
    for (std::size_t i = 0; i < solids.size(); ++i) {
        MeshRenderer& mr = *solids[i];
        float goal = goals[i];
        if (loser && IsWithin(mr.gameObject(), *loser))
            goal = std::min(goal, loserGoal);
        if (goal < 1.0f)
            mr.SetFade(std::min(mr.fade(), goal));
        else if (mr.fade() < 1.0f)
            mr.SetFade(std::min(1.0f, mr.fade() + back));
    }
}

}  // namespace ink
