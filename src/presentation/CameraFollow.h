// The duel camera rig's root: keeps the fighters framed during the match and
// circles the winner after it.
//
// The rig is three objects, each below the one before: this root, which
// follows the fighters; the zoom pivot, whose local z is the zoom; and the
// main camera, which CameraMove puts under the pivot when the match starts.
// The pivot is found as the camera's parent, so before that it is not used.
#pragma once

#include <glm/vec2.hpp>

#include "platform/Component.h"

namespace ink {

class CameraFollow : public Component {
public:
    /// Fraction of the way to the fighters' midpoint (to the winner after the
    /// match) covered each physics step.
    float moveDampening = 0.01f;
    /// The zoom at fighter distance minMaxZoomDistance.x (x) and at
    /// minMaxZoomDistance.y (y); y is also the lower and x the upper bound.
    glm::vec2 minMaxZoom{-57.0f, 20.0f};
    glm::vec2 minMaxZoomDistance{10.0f, 28.0f};
    /// Fraction of the way to the zoom target covered each physics step.
    float ZoomDampening = 0.03f;
    /// The zoom while circling the winner.
    float winZoom = 3.0f;
    /// The health bars' scale at the far distance; 1 at the near one.
    float minHealthbarScale = 0.5f;
    /// Degrees per second the rig turns about its own y after the match.
    float winRotation = 30.0f;
    /// How far above the winner's position the camera looks after the match.
    float winPositionShiftY = 1.5f;

    /// From now on the zoom follows the fighters' distance (the intro calls it
    /// once the camera hangs below the pivot).
    void StartZoom();

    /// `value` mapped from [from1, to1] onto [from2, to2], beyond the ends too.
    static float Remap(float value, float from1, float to1, float from2, float to2);

    static void DescribeFields(FieldTable<Component>& t);

protected:
    void OnStart() override;
    void OnPhysicsStep() override;

private:
    void OnGameFinish(bool win);
    void FollowFighters();
    void CircleWinner();
    /// Scales both health bars down as the fighters part, with the zoom.
    void HealthbarZoom(float distance);
    void EaseZoomTo(GameObject& pivot, float zoom);
    float FighterDistance() const;
    /// The camera's parent: the zoom pivot once the intro has run, else null.
    GameObject* ZoomPivot() const;

    Ref<GameObject> player;
    Ref<GameObject> enemy;
    Ref<GameObject> cameraTransform;
    bool readyToZoom = false;
    bool gameIsRunning = true;
    Ref<GameObject> winTarget;
    Ref<GameObject> enemyHealthbar;
    Ref<GameObject> playerHealthbar;
};

}  // namespace ink
