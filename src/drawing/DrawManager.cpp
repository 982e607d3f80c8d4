/*
 * Each frame before the match, compares the pointer's world position with the last joint placed
 * and fills the gap with joints at fixed steps. SpawnJoint does the bookkeeping for each one:
 * welding, joining the stroke's mesh, counting and draining the ink bar. The game start event ends
 * drawing and hands the whole list to DrawnJoint::StartAll.
 */
#include "drawing/DrawManager.h"

#include <string>

#include "match/GameManager.h"
#include "match/VibrationManager.h"
#include "platform/Fields.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/SceneSingleton.h"
#include "presentation/UIManager.h"

namespace ink {

void DrawManager::DescribeFields(FieldTable<Component>& t) {
    t.Add("jointDistance", &DrawManager::jointDistance)
        .Add("inkCount", &DrawManager::inkCount)
        .Add("joint", &DrawManager::joint)
        .Operation("ResetVelocities", &DrawManager::ResetVelocities);
    t.Check<DrawManager>([](const DrawManager& d, LoadContext& ctx) {
        // Written as a negation so that NaN fails too; OnFrame divides by this value.
        if (!(d.jointDistance > 0.0f))
            ctx.Fail("field \"jointDistance\": must be above 0");
        if (!d.joint)
            ctx.Fail("field \"joint\": the drawn joint template is needed");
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

glm::vec3 DrawManager::PointerInWorld() const {
    const glm::vec2 p = scene().input().pointerPosition();
    return cam ? cam->ScreenToWorldPoint({p.x, p.y, camPosZ}) : glm::vec3(p, 0.0f);
}

void DrawManager::OnFrame() {
    if (count >= inkCount || gameStarted)
        return;
    const Input& input = scene().input();
    if (input.GetPointerDown()) {
        strokeOpen = !input.IsPointerOverUi();
        if (!strokeOpen)
            return;
        lastPos = PointerInWorld();
        // Keeps the new stroke's first joint from being swept onto the previous stroke's tube.
        strokeTail = nullptr;
        SpawnJoint(lastPos);
    }
    if (input.GetPointer() && strokeOpen) {
        // The stroke only pauses here: lastPos stays, so coming back off the interface fills the
        // gap with a straight run.
        if (input.IsPointerOverUi())
            return;
        const glm::vec3 p = PointerInWorld();
        const float d = glm::distance(lastPos, p);
        if (d >= jointDistance) {
            // With a spacing of 0.2, a move of 0.5 gives n = 2 and joints at 0.2 and 0.4. The
            // remaining 0.1 carries over, because lastPos becomes the last joint and not the
            // pointer.
            const int n = static_cast<int>(d / jointDistance);
            // Comes to 0 when the press above has just used the last ink.
            const int k = std::min(n, inkCount - count);
            const glm::vec3 dir = glm::normalize(p - lastPos);
            glm::vec3 last = lastPos;
            for (int i = 1; i <= k; ++i) {
                last = lastPos + (dir * static_cast<float>(i)) * jointDistance;
                SpawnJoint(last);
            }
            lastPos = last;
            VibrationManager::Vibrate(HapticType::LightImpact, true);
        }
    }
    if (input.GetPointerUp()) {
        strokeOpen = false;
        UIManager::Instance().ShowStartButton();
    }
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
