#include "drawing/DrawManager.h"

#include <algorithm>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <optional>
#include <string>

#include "fighters/CrossGuard.h"
#include "fighters/PlayerController.h"
#include "match/GameManager.h"
#include "match/VibrationManager.h"
#include "platform/Fields.h"
#include "platform/GameObject.h"
#include "platform/Physics2D.h"
#include "platform/Scene.h"
#include "platform/SceneSingleton.h"
#include "presentation/UIManager.h"

namespace ink {

void DrawManager::DescribeFields(FieldTable<Component>& t) {
    t.Add("jointDistance", &DrawManager::jointDistance)
        .Add("inkCount", &DrawManager::inkCount)
        .Add("joint", &DrawManager::joint)
        .Add("hiltReach", &DrawManager::hiltReach)
        .Operation("ResetVelocities", &DrawManager::ResetVelocities);
    t.Check<DrawManager>([](const DrawManager& d, LoadContext& ctx) {
        if (!(d.jointDistance > 0.0f))
            ctx.Fail("field \"jointDistance\": must be above 0");
        if (!d.joint)
            ctx.Fail("field \"joint\": the drawn joint template is needed");
        if (!(d.hiltReach >= 0.0f))
            ctx.Fail("field \"hiltReach\": must be 0 or more");
        if (d.inkCount < 0)
            ctx.Fail("field \"inkCount\": must be 0 or more, not " + std::to_string(d.inkCount));
    });
}

DrawManager& DrawManager::Instance() {
    return SceneSingleton<DrawManager>::Get("DrawManager");
}

void DrawManager::OnStart() {
    GameManager& gm = GameManager::Instance();
    cam = gm.cam;
    gm.onGameStart.Subscribe(*this, [this] { OnGameStart(); });
    // A camera at z = -10 gives 10, the depth PointerInWorld passes for the conversion.
    if (cam)
        camPosZ = -cam->gameObject().position().z;
    if (FillBar* ink = UIManager::Instance().inkCounter.get())
        ink->SetAmount(1.0f);
}

glm::vec3 DrawManager::PointerInWorld() {
    // The depth of the plane z = 0 as the camera stands now: an upright
    // screen's drawing view moves the camera after the first frame.
    if (cam)
        camPosZ = -cam->gameObject().position().z;
    const glm::vec2 p = scene().input().pointerPosition();
    return cam ? cam->ScreenToWorldPoint({p.x, p.y, camPosZ}) : glm::vec3(p, 0.0f);
}

std::optional<glm::vec3> DrawManager::AboveGround(glm::vec3 p) const {
    const PhysicsWorld& physics = scene().physics();
    const int layer = physics.settings().LayerNamed("Ground");
    const auto* shape = joint ? joint->gameObject().GetComponent<CircleCollider2D>() : nullptr;
    if (layer < 0 || !shape)
        return p;
    const float radius = shape->radius;
    const LayerMask ground{1u << layer};
    // The ground's surface over `p`, found from above, when it lies higher
    // than the joint's lowest point: the joint would be in the ground, or
    // under its top, where the ground's collider may be thinner than it looks.
    constexpr float kSearch = 20.0f;
    const auto hit = physics.Raycast({p.x, p.y + kSearch}, {0.0f, -1.0f}, kSearch + radius, ground);
    const glm::vec3 lifted = hit ? glm::vec3{p.x, hit->point.y + radius * 1.05f, p.z} : p;
    if (!physics.OverlapCircleAll(glm::vec2(lifted), radius, ground).empty())
        return std::nullopt;
    return lifted;
}

void DrawManager::LayJoint(glm::vec3 pos) {
    const std::optional<glm::vec3> at = AboveGround(pos);
    if (!at)
        return;
    // A stroke dragged through the ground runs along its surface, a joint's
    // spacing apart, and spends no ink where it stays in one place.
    if (const DrawnJoint* tail = strokeTail.get();
        tail && *at != pos &&
        glm::distance(glm::vec2(tail->gameObject().position()), glm::vec2(*at)) < jointDistance)
        return;
    SpawnJoint(*at);
}

void DrawManager::OnFrame() {
    if (count >= inkCount || gameStarted)
        return;
    const Input& input = scene().input();
    if (input.GetPointerDown()) {
        strokeOpen = !input.IsPointerOverUi();
        if (!strokeOpen)
            return;
        lastPos = StrokeStart(PointerInWorld());
        strokeTail = nullptr;
        LayJoint(lastPos);
        UpdateHint();
    }
    if (input.GetPointer() && strokeOpen) {
        if (input.IsPointerOverUi())
            return;
        const glm::vec3 p = PointerInWorld();
        const float d = glm::distance(lastPos, p);
        if (d >= jointDistance) {
            const int n = static_cast<int>(d / jointDistance);
            const glm::vec3 dir = glm::normalize(p - lastPos);
            glm::vec3 last = lastPos;
            for (int i = 1; i <= n && count < inkCount; ++i) {
                last = lastPos + (dir * static_cast<float>(i)) * jointDistance;
                LayJoint(last);
            }
            lastPos = last;
            VibrationManager::Vibrate(HapticType::LightImpact, true);
            UpdateHint();
        }
    }
    // A release ends a stroke only when one was begun: a press on a widget
    // began none, so START does not come up over an empty hilt.
    if (input.GetPointerUp() && strokeOpen) {
        strokeOpen = false;
        UIManager::Instance().ShowStartButton();
    }
}

float DrawManager::HiltReach() const {
    const float pixels = scene().input().fingerReach();
    if (!cam || pixels <= 0.0f)
        return hiltReach;
    const glm::vec3 a = cam->ScreenToWorldPoint({0.0f, 0.0f, camPosZ});
    const glm::vec3 b = cam->ScreenToWorldPoint({pixels, 0.0f, camPosZ});
    return std::max(hiltReach, glm::distance(a, b));
}

glm::vec3 DrawManager::StrokeStart(glm::vec3 p) const {
    const CrossGuard* guard = PlayerController::Instance().swordGuard();
    const GameObject* hilt = guard ? &guard->gameObject() : nullptr;
    const auto* box = hilt ? hilt->GetComponent<BoxCollider2D>() : nullptr;
    if (!box)
        return p;
    // In the hilt's own frame its collider is an upright box.
    const glm::vec3 scale = hilt->lossyScale();
    const glm::quat turn = hilt->rotation();
    const glm::vec3 local = glm::inverse(turn) * (p - hilt->position());
    const glm::vec2 centre = box->offset * glm::vec2(scale);
    const glm::vec2 half = box->size * glm::abs(glm::vec2(scale)) * 0.5f;
    const glm::vec2 nearest = glm::clamp(glm::vec2(local), centre - half, centre + half);
    if (glm::distance(nearest, glm::vec2(local)) > HiltReach())
        return p;
    const glm::vec3 onHilt = hilt->position() + turn * glm::vec3(nearest, 0.0f);
    return {onHilt.x, onHilt.y, p.z};
}

void DrawManager::UpdateHint() const {
    bool connected = false;
    for (const Ref<DrawnJoint>& j : joints)
        connected = connected || (j && j->connectedToBase);
    UIManager::Instance().ShowDrawingHint(count > 0, connected);
}

void DrawManager::SpawnJoint(glm::vec3 pos) {
    if (!joint)
        return;
    DrawnJoint& made = scene().Instantiate(*joint, pos, glm::quat(1, 0, 0, 0));
    made.Init(jointDistance);
    // One stroke is drawn as one tube of ink.
    MeshRenderer* ink = made.gameObject().GetComponent<MeshRenderer>();
    if (DrawnJoint* tail = strokeTail.get(); tail && ink)
        if (auto* before = tail->gameObject().GetComponent<MeshRenderer>())
            ink->SweepFrom(*before);
    strokeTail = &made;
    joints.push_back(&made);
    ++count;
    // OnFrame returns early once the ink is gone and would miss the release, so the button is
    // shown here.
    if (count >= inkCount)
        UIManager::Instance().ShowStartButton();
    // 7 joints of 70 leave 0.9. OnFrame spawns nothing at an inkCount of 0, so the divisor is at
    // least 1.
    if (FillBar* ink = UIManager::Instance().inkCounter.get())
        ink->UpdateFill(1.0f - static_cast<float>(count) / static_cast<float>(inkCount));
}

void DrawManager::OnGameStart() {
    gameStarted = true;
    // Joints killed before the start stay listed; they have nothing to start.
    DrawnJoint::StartAll(joints);
}

void DrawManager::ResetVelocities() {
    for (std::size_t i = 0; i < joints.size(); ++i)
        if (DrawnJoint* j = joints[i].get())
            j->ResetVelocity();
}

}  // namespace ink
