/*
 * Moves the duel camera rig once per physics step, in one of two modes. Until the game-over event
 * the root eases toward the fighters' midpoint and, once StartZoom was called, their distance sets
 * the zoom and the health bars' scale. The event stores the winner, and from then on the rig eases
 * onto that fighter and turns around. Both modes reach the zoom pivot through the camera's parent
 * and leave the zoom alone while there is none.
 */
#include "presentation/CameraFollow.h"

#include <algorithm>
#include <glm/geometric.hpp>
#include <utility>

#include "fighters/EnemyController.h"
#include "fighters/PlayerController.h"
#include "match/GameManager.h"
#include "platform/Fields.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "presentation/UIManager.h"

namespace ink {

namespace {

// The fraction is clamped, so a dampening above 1 lands on the target instead of overshooting it.
float Lerp(float a, float b, float t) {
    return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}

glm::vec3 Lerp(glm::vec3 a, glm::vec3 b, float t) {
    return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}

// Unlike std::clamp this takes bounds in either order: the lower one wins
// when they cross, which the zoom's default bounds do.
float Clamp(float value, float lower, float upper) {
    if (value < lower)
        return lower;
    if (value > upper)
        return upper;
    return value;
}

// A missing component becomes a null object, which the later checks on the pivot and the bars
// skip.
GameObject* ObjectOf(const Component* c) {
    return c ? &c->gameObject() : nullptr;
}

}  // namespace

void CameraFollow::DescribeFields(FieldTable<Component>& t) {
    t.Add("moveDampening", &CameraFollow::moveDampening)
        .Add("minMaxZoom", &CameraFollow::minMaxZoom)
        .Add("minMaxZoomDistance", &CameraFollow::minMaxZoomDistance)
        .Add("ZoomDampening", &CameraFollow::ZoomDampening)
        .Add("winZoom", &CameraFollow::winZoom)
        .Add("minHealthbarScale", &CameraFollow::minHealthbarScale)
        .Add("winRotation", &CameraFollow::winRotation)
        .Add("winPositionShiftY", &CameraFollow::winPositionShiftY)
        .Operation("StartZoom", &CameraFollow::StartZoom)
        .Check<CameraFollow>([](const CameraFollow& f, LoadContext& ctx) {
            // Remap divides by the difference of these two, so equal values would divide by zero.
            if (f.minMaxZoomDistance.x == f.minMaxZoomDistance.y)
                ctx.Fail("field \"minMaxZoomDistance\": x and y must differ, they span the zoom");
            // Distances and heights in world units, far past any level: beyond them the
            // camera's world points lose all precision.
            constexpr float kFar = 10000.0f;
            const std::pair<const char*, float> lengths[] = {
                {"minMaxZoom", f.minMaxZoom.x},
                {"minMaxZoom", f.minMaxZoom.y},
                {"minMaxZoomDistance", f.minMaxZoomDistance.x},
                {"minMaxZoomDistance", f.minMaxZoomDistance.y},
                {"winZoom", f.winZoom},
                {"winPositionShiftY", f.winPositionShiftY}};
            for (const auto& [field, value] : lengths)
                CheckRange(ctx, field, value, -kFar, kFar);
            CheckRange(ctx, "minHealthbarScale", f.minHealthbarScale, 0.0f, 100.0f);
            CheckRange(ctx, "winRotation", f.winRotation, -3600.0f, 3600.0f, " degrees a second");
        });
}

// Nothing is clamped here: 19 from [10, 28] onto [-57, 20] is halfway and gives -18.5, while 37
// runs past the end to 58.5. Callers clamp the result themselves.
float CameraFollow::Remap(float value, float from1, float to1, float from2, float to2) {
    return from2 + (value - from1) / (to1 - from1) * (to2 - from2);
}

void CameraFollow::OnStart() {
    player = &PlayerController::Instance().gameObject();
    enemy = &EnemyController::Instance().gameObject();
    const glm::vec3 p = gameObject().position();
    // Starts on the midpoint at once. At the default dampening of 0.01 about 37% of the gap would
    // still be left after 100 steps.
    gameObject().SetPosition({Lerp(enemy->position().x, player->position().x, 0.5f), p.y, p.z});
    GameManager& gm = GameManager::Instance();
    cameraTransform = ObjectOf(gm.cam.get());
    gm.onGameOver.Subscribe(*this, [this](bool win) { OnGameFinish(win); });
    UIManager& ui = UIManager::Instance();
    enemyHealthbar = ObjectOf(ui.enemyHealth.get());
    playerHealthbar = ObjectOf(ui.playerHealth.get());
}

void CameraFollow::OnGameFinish(bool win) {
    gameIsRunning = false;
    // `win` is seen from the player's side, so a lost match circles the enemy.
    winTarget = win ? player : enemy;
}

void CameraFollow::StartZoom() {
    readyToZoom = true;
}

// The dampening factors are fractions per step, not scaled by time, so a different physics step
// length changes how fast the rig settles.
void CameraFollow::OnPhysicsStep() {
    if (!player || !enemy)
        return;
    if (gameIsRunning)
        FollowFighters();
    else
        CircleWinner();
}

void CameraFollow::FollowFighters() {
    GameObject& rig = gameObject();
    const glm::vec3 p = rig.position();
    const float midX = Lerp(enemy->position().x, player->position().x, 0.5f);
    // The target repeats the rig's own y and z, so only x moves during the match.
    rig.SetPosition(Lerp(p, {midX, p.y, p.z}, moveDampening));
    if (!readyToZoom)
        return;

    const float d = FighterDistance();
    const float zoom =
        Clamp(Remap(d, minMaxZoomDistance.x, minMaxZoomDistance.y, minMaxZoom.x, minMaxZoom.y),
              minMaxZoom.y, minMaxZoom.x);
    if (GameObject* pivot = ZoomPivot())
        EaseZoomTo(*pivot, zoom);
    HealthbarZoom(d);
}

void CameraFollow::CircleWinner() {
    if (!winTarget)
        return;
    GameObject& rig = gameObject();
    const glm::vec3 w = winTarget->position();
    // Unlike during the match, all three axes ease here, which brings the root onto the winner so
    // that its turn becomes a circle around them.
    rig.SetPosition(Lerp(rig.position(), w, moveDampening));
    GameObject* pivot = ZoomPivot();
    if (pivot)
        EaseZoomTo(*pivot, winZoom);
    HealthbarZoom(FighterDistance());
    // Scaled by the step's length, so the turn keeps its speed at any physics rate: 30 degrees a
    // second over 0.02 seconds is 0.6 degrees.
    rig.Rotate({0.0f, winRotation * scene().clock().fixedDeltaTime(), 0.0f});
    if (pivot) {
        // Worked out after the root has moved and turned, since both carry the pivot along; taken
        // earlier, the direction would start from an outdated position.
        const glm::vec3 look = w - pivot->position() + glm::vec3(0.0f, winPositionShiftY, 0.0f);
        pivot->SetRotation(Nlerp(pivot->rotation(), LookRotation(look), 0.125f));
    }
}

void CameraFollow::EaseZoomTo(GameObject& pivot, float zoom) {
    const glm::vec3 l = pivot.localPosition();
    pivot.SetLocalPosition(Lerp(l, {l.x, l.y, zoom}, ZoomDampening));
}

void CameraFollow::HealthbarZoom(float distance) {
    // With the defaults a distance of 19 gives 0.75; at 10 or nearer the scale stays 1, at 28 or
    // farther 0.5.
    const float s =
        Clamp(Remap(distance, minMaxZoomDistance.x, minMaxZoomDistance.y, 1.0f, minHealthbarScale),
              minHealthbarScale, 1.0f);
    for (const Ref<GameObject>& bar : {playerHealthbar, enemyHealthbar})
        if (bar)
            bar->SetLocalScale({s, s, s});
}

// Dereferences both fighters, so it may run only behind the null check in OnPhysicsStep.
float CameraFollow::FighterDistance() const {
    return glm::distance(player->position(), enemy->position());
}

// Looked up at every use rather than stored, because CameraMove gives the camera its new parent
// only when the match starts.
GameObject* CameraFollow::ZoomPivot() const {
    return cameraTransform ? cameraTransform->parent() : nullptr;
}

}  // namespace ink
