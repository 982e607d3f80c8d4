/*
 * Turns the pointer's sideways travel into the signed direction that the base class's physics step
 * drives the body with. Start-up fixes the drag width in pixels and clones the level's sword,
 * whose check mark stays hidden until asked for. Steering runs only while the base's running flag
 * is set, so the match start and finish overrides must still call the base versions.
 */
#include "fighters/PlayerController.h"

#include <algorithm>

#include "match/GameManager.h"
#include "match/VibrationManager.h"
#include "platform/Fields.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/SceneSingleton.h"

namespace ink {

void PlayerController::DescribeFields(FieldTable<Component>& t) {
    PlayerBase::DescribeFields(t);
    t.Add("joystickRadius", &PlayerController::joystickRadius);
    t.Check<PlayerController>([](const PlayerController& p, LoadContext& ctx) {
        // Negated so that NaN is refused too.
        if (!(p.joystickRadius > 0.0f))
            ctx.Fail("field \"joystickRadius\": must be above 0");
    });
}

PlayerController& PlayerController::Instance() {
    return SceneSingleton<PlayerController>::Get("PlayerController");
}

void PlayerController::OnStart() {
    isPlayer = true;
    // Taken once, so a later change of screen width leaves the drag scale as it was.
    joystickWidth = joystickRadius * static_cast<float>(scene().input().screenWidth());
    CloneSword(GameManager::Instance().activeLevel
                   ? GameManager::Instance().activeLevel->playerSword.get()
                   : nullptr);
    if (crossGuard && crossGuard->checkMark)
        crossGuard->checkMark->SetActive(false);
}

void PlayerController::OnFrame() {
    if (!gameRunning)
        return;
    const Input& input = scene().input();
    // Steering counts from where the pointer is when the game resumes, not
    // from a press made before the pause.
    if (input.GetPointerDown() || input.GetResumed())
        startMousePos = input.pointerPosition().x;
    // With a width of 400 pixels, a drag of 100 to the right gives 0.25, and 400 or more gives 1.
    if (input.GetPointer() && joystickWidth > 0.0f)
        dir = std::clamp((input.pointerPosition().x - startMousePos) / joystickWidth, -1.0f, 1.0f);
    // Zero makes the physics step slow the body instead of pushing it.
    if (input.GetPointerUp())
        dir = 0.0f;
}

void PlayerController::ShowCrossguardCheckmark() {
    if (!crossGuard || !crossGuard->checkMark)
        return;
    GameObject& mark = *crossGuard->checkMark;
    if (mark.activeSelf())
        return;
    VibrationManager::Vibrate(HapticType::HeavyImpact, true);
    mark.SetActive(true);
}

void PlayerController::OnGameStart() {
    if (crossGuard && crossGuard->checkMark)
        crossGuard->checkMark->SetActive(false);
    PlayerBase::OnGameStart();
}

void PlayerController::OnGameFinish(bool win) {
    if (win && anim)
        anim->SetTrigger("Win");
    PlayerBase::OnGameFinish(win);
}

}  // namespace ink
