// How much of the stage an upright screen shows once the duel is on.
//
// While drawing, the fighters stand far apart and the view must take in both
// of them across a narrow screen. Once they close in there is room to spare,
// so during the duel the view across narrows as far as both fighters (whole
// and clear of the edges) and their health bars allow: an upright phone
// shows them larger. It changes only the field of view on narrow screens:
// the camera's path and landscape screens are left as they are.
#pragma once

#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"

namespace ink {

class Camera;
class GameObject;

/// On the main camera, beside its Camera. From the start of the match to its
/// end it sets the camera's portraitAspect and portraitAcross (see Camera).
class DuelFraming : public Component {
public:
    /// The camera's portraitAspect during the duel: upright screens narrower
    /// than this show less across than a landscape one.
    float portraitAspect = 1.125f;
    /// The least share of the landscape view across that the duel shows.
    float smallestAcross = 0.5f;
    /// How far a fighter's parts reach beyond their centres, and the room
    /// kept beyond that to the screen's edge, in world units.
    float reach = 0.7f;
    float edgeMargin = 1.0f;
    /// Fraction of the way to the fitted view covered each frame (the view
    /// widens at once when a fighter would otherwise leave it).
    float easing = 0.08f;

    static void DescribeFields(FieldTable<Component>& t);

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    /// The share of the landscape view across that shows both fighters with
    /// `margin` to spare, as seen from the camera now.
    float AcrossFor(const Camera& cam, float margin,
                    const std::vector<Ref<GameObject>>& parts) const;
    float AcrossForHealthBars(const Camera& cam) const;
    /// The drawn parts of both fighters' ragdolls, found once per duel.
    const std::vector<Ref<GameObject>>& BodyParts();

    bool fitting_ = false;
    /// The screen was wide enough for the camera to take no share across.
    bool resting_ = false;
    Ref<Camera> camera_;
    std::vector<Ref<GameObject>> parts_;
    bool partsFound_ = false;
    float startedAt_ = 0.0f;
};

}  // namespace ink
