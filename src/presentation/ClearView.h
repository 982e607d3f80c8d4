// Keeps the winner in sight while the camera circles him after the match.
//
// The orbit's path is the rig's; at some turns it passes behind a dropped
// sword, a cannon or the fallen opponent, which then fill the screen. Those
// solids are drawn faded while they stand between the camera and the winner,
// and come back once they no longer do. What the winner stands on is never
// faded, nor is the winner.
#pragma once

#include <glm/vec3.hpp>
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"

namespace ink {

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

    static void DescribeFields(FieldTable<Component>& t);

    /// Whether `mr` stands between the camera's eye and the winner: the line
    /// from the eye to a part of the winner passes through it, and it is
    /// neither part of the winner nor what he stands on.
    bool InTheWay(const MeshRenderer& mr) const;

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    /// The centres of the winner's drawn parts, and a point under his lowest.
    void FindWinnerPoints();
    bool StandsOn(const MeshRenderer& mr) const;

    Ref<GameObject> winner_;
    glm::vec3 eye_{0.0f};
    std::vector<glm::vec3> sights_;
    glm::vec3 underFeet_{0.0f};
};

}  // namespace ink
