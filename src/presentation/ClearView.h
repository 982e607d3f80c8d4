// Keeps the winner in sight while the camera circles him after the match.
//
// The orbit's path is the rig's; at some turns it passes behind a dropped
// sword, a cannon or the fallen opponent, which then fill the screen. Those
// solids are drawn faded while they stand between the camera and the winner,
// or nearer than he is and filling much of the view, and come back once they
// no longer do. What the winner stands on is never
// faded, nor is the winner.
#pragma once

#include <glm/vec3.hpp>
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"

namespace ink {

class Camera;
class GameObject;
class MeshRenderer;

/// On the main camera. From the match's end it sets the fade of every solid
/// it finds in the way (see MeshRenderer::SetFade).
class ClearView : public Component {
public:
    /// How opaque a solid in the way is drawn, 0 to 1.
    float fadedOpacity = 0.15f;
    /// A solid fades at once as it comes in the way; this is how long it takes
    /// to come back once it is out of it, in seconds of game time.
    float fadeSeconds = 0.15f;

    /// A solid (but the ground) nearer than the winner counts as in the way
    /// wherever it is in view when its box covers more of the screen than
    /// this; one in the way that large is left out rather than faded.
    float largeShare = 0.2f;

    static void DescribeFields(FieldTable<Component>& t);

    /// Whether `mr` stands between the camera's eye and the winner: the line
    /// from the eye to a part of the winner passes through it, or it is nearer
    /// than he is and large on screen; and it is neither part of the winner
    /// nor what he stands on.
    bool InTheWay(const MeshRenderer& mr) const;

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    /// The centres of the winner's drawn parts, and a point under his lowest.
    void FindWinnerPoints();
    /// How much of the screen the box around `mr`'s solid covers, 0 to 1.
    float ScreenShare(const Camera& cam, const MeshRenderer& mr) const;
    bool StandsOn(const MeshRenderer& mr) const;

    Ref<GameObject> winner_;
    glm::vec3 eye_{0.0f};
    std::vector<glm::vec3> sights_;
    float winnerDepth_ = 0.0f;
    glm::vec3 underFeet_{0.0f};
};

}  // namespace ink
