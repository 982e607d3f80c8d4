/*
 * Moves the camera's object and overrides its two portrait settings while drawing goes on and the
 * screen is narrow. OnStart saves the scene's own values; each frame OnFrame compares the camera's
 * aspect with the threshold, then either frames the player's side or puts the saved values back.
 * Frame sets framed_ and Restore clears it, so a view that was never framed is not restored. Once
 * the game starts, OnFrame no longer touches the camera, which keeps the last framing until
 * something else moves it.
 */
#include "presentation/DrawingFraming.h"

#include <cmath>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/trigonometric.hpp>

#include "fighters/EnemyController.h"
#include "fighters/PlayerController.h"
#include "match/GameManager.h"
#include "platform/Camera.h"
#include "platform/Fields.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"

namespace ink {

void DrawingFraming::DescribeFields(FieldTable<Component>& t) {
    t.Add("uprightAspect", &DrawingFraming::uprightAspect)
        .Add("portraitAspect", &DrawingFraming::portraitAspect)
        .Add("viewHeight", &DrawingFraming::viewHeight)
        .Add("behind", &DrawingFraming::behind)
        .Add("enemyMarker", &DrawingFraming::enemyMarker)
        .Add("markerInset", &DrawingFraming::markerInset)
        .Add("markerHeight", &DrawingFraming::markerHeight)
        .Check<DrawingFraming>([](const DrawingFraming& f, LoadContext& ctx) {
            CheckRange(ctx, "uprightAspect", f.uprightAspect, 0.0f, 100.0f);
            CheckRange(ctx, "portraitAspect", f.portraitAspect, 0.0f, 100.0f);
            // Distance and width both scale from this, so zero would put the camera in the
            // fighters' own plane.
            CheckRange(ctx, "viewHeight", f.viewHeight, 1.0f, 1000.0f);
            CheckRange(ctx, "behind", f.behind, 0.0f, 100.0f);
            CheckRange(ctx, "markerInset", f.markerInset, 0.0f, 100.0f);
            CheckRange(ctx, "markerHeight", f.markerHeight, -100.0f, 100.0f);
        });
}

void DrawingFraming::OnStart() {
    if (const Camera* cam = gameObject().GetComponent<Camera>()) {
        scenePosition_ = gameObject().position();
        scenePortraitAspect_ = cam->portraitAspect;
        scenePortraitAcross_ = cam->portraitAcross;
    }
    // Nothing sets drawing_ back to true. The marker is hidden here because OnFrame now returns
    // before it reaches PlaceMarker.
    GameManager::Instance().onGameStart.Subscribe(*this, [this] {
        drawing_ = false;
        if (enemyMarker)
            enemyMarker->SetActive(false);
    });
}

void DrawingFraming::OnFrame() {
    Camera* cam = gameObject().GetComponent<Camera>();
    if (!drawing_ || !cam)
        return;
    const Input& in = scene().input();
    const glm::ivec2 size(in.screenWidth(), in.screenHeight());
    if (cam->aspect() < uprightAspect) {
        // Framed once per screen shape, so the view holds still while the
        // player draws, whatever his idle sway.
        if (!framed_ || size != framedFor_)
            Frame(*cam);
        framedFor_ = size;
        PlaceMarker(*cam);
    } else if (framed_) {
        // Runs once per change of shape, as Restore clears framed_; that also makes a return to
        // the same narrow size frame afresh.
        Restore(*cam);
    }
}

void DrawingFraming::Frame(Camera& cam) {
    const glm::vec3 player = PlayerController::Instance().gameObject().position();
    const glm::vec3 enemy = EnemyController::Instance().gameObject().position();
    // Set before verticalFieldOfView() is read, because on a narrow screen the angle depends on
    // these values and the distance below depends on the angle.
    cam.portraitAspect = portraitAspect;
    cam.portraitAcross = 0.0f;
    // Looking straight along +z from where the scene puts the camera's height.
    const float halfUp = std::tan(glm::radians(cam.verticalFieldOfView()) * 0.5f);
    const float distance = viewHeight * 0.5f / halfUp;
    const float halfAcross = viewHeight * 0.5f * cam.aspect();
    const float side = enemy.x >= player.x ? 1.0f : -1.0f;
    // Puts the player `behind` units in from the edge at his back. With the player at -10, the
    // enemy at 10, halfAcross 6 and behind 1.6, x is -5.6 and the view runs from -11.6 to 0.4.
    // With the fighters at -3 and 3, x would be 1.4, past the middle, so it becomes 0.
    float x = player.x + side * (halfAcross - behind);
    // A view wide enough for both fighters stays between them.
    const float middle = (player.x + enemy.x) * 0.5f;
    if ((x - middle) * side > 0.0f)
        x = middle;
    // Only the position is written, so the camera must already face +z for the distance to hold.
    gameObject().SetPosition({x, scenePosition_.y, player.z - distance});
    framed_ = true;
}

void DrawingFraming::Restore(Camera& cam) {
    gameObject().SetPosition(scenePosition_);
    cam.portraitAspect = scenePortraitAspect_;
    cam.portraitAcross = scenePortraitAcross_;
    framed_ = false;
    if (enemyMarker)
        enemyMarker->SetActive(false);
}

void DrawingFraming::PlaceMarker(const Camera& cam) {
    if (!enemyMarker)
        return;
    const glm::vec3 enemy = EnemyController::Instance().gameObject().position();
    const glm::vec3 seen = cam.WorldToScreenPoint(enemy);
    const float width = static_cast<float>(scene().input().screenWidth());
    // A depth of zero or less means he is not in front of the camera, whatever x says. Height is
    // not tested.
    const bool outOfView = seen.z <= 0.0f || seen.x < 0.0f || seen.x > width;
    enemyMarker->SetActive(outOfView);
    if (!outOfView)
        return;
    // The screen's edge on the opponent's side, in his plane.
    const float edge = seen.x > width * 0.5f ? width : 0.0f;
    const glm::vec3 chest = enemy + glm::vec3(0.0f, markerHeight, 0.0f);
    const float depth = cam.WorldToScreenPoint(chest).z;
    // Keeps the chest's screen height and depth and swaps only x, so the point lies level with him
    // where the screen ends.
    glm::vec3 at = cam.ScreenToWorldPoint({edge, cam.WorldToScreenPoint(chest).y, depth});
    const float pointing = edge > 0.0f ? 1.0f : -1.0f;
    at.x -= pointing * markerInset;
    enemyMarker->SetPosition(at);
    // Unturned, the marker serves the right edge; for the left it is turned half round.
    enemyMarker->SetRotation(
        glm::angleAxis(pointing > 0.0f ? 0.0f : glm::pi<float>(), glm::vec3(0.0f, 0.0f, 1.0f)));
}

}  // namespace ink
