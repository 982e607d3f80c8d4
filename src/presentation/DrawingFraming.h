// The drawing view on an upright screen.
//
// Across a narrow screen the scene's drawing view has to take in both
// fighters, which leaves the player a thumb's width tall and pinned to the
// edge. On an upright screen this frames the player's side instead: the
// player and the hilt large, with room ahead of the hilt to draw, and the
// opponent, when the view no longer reaches him, marked at the screen's edge
// on his side. At the start the duel camera glides from this view onto its
// rig as it does from any other. Landscape screens keep the scene's view.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/Component.h"
#include "platform/Ref.h"

namespace ink {

class Camera;
class GameObject;

/// On the main camera, beside its Camera, until the match starts.
class DrawingFraming : public Component {
public:
    /// Screens narrower than this (width / height) get the framed view.
    float uprightAspect = 1.0f;
    /// The camera's portraitAspect in the framed view: the duel's, so the
    /// view's angle does not change as the camera glides onto the rig.
    float portraitAspect = 1.125f;
    /// How tall the framed view is in the fighters' plane, in world units.
    float viewHeight = 24.0f;
    /// Room from the player's root back to the screen's edge, in world units.
    float behind = 1.6f;
    /// Shown at the screen's edge, level with the opponent's chest, while he
    /// is out of view; kept inactive otherwise.
    Ref<GameObject> enemyMarker;
    /// How far in from the screen's edge the marker's tip stands, and how
    /// high above the opponent's root it is, in world units.
    float markerInset = 0.5f;
    float markerHeight = 3.5f;

    static void DescribeFields(FieldTable<Component>& t);

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    void Frame(Camera& cam);
    void Restore(Camera& cam);
    void PlaceMarker(const Camera& cam);

    bool drawing_ = true;
    bool framed_ = false;
    glm::ivec2 framedFor_{0, 0};
    // The scene's own drawing view, put back on a landscape screen.
    glm::vec3 scenePosition_{0.0f};
    float scenePortraitAspect_ = 0.0f;
    float scenePortraitAcross_ = 0.0f;
};

}  // namespace ink
