// The match intro of the duel camera: from the drawing view onto the rig.
#pragma once

#include "platform/Component.h"
#include "platform/Tween.h"

namespace ink {

/// On the main camera. When the match starts it hangs the camera below
/// `target` where it stands, starts the rig's zoom and eases the camera onto
/// the target's origin and axes.
class CameraMove : public Component {
public:
    /// Seconds the move onto the target takes.
    float animationTime = 0.5f;
    Ease animationEase = Ease::SinusoidalOut;
    /// The rig's zoom pivot.
    Ref<GameObject> target;

    static void DescribeFields(FieldTable<Component>& t);

protected:
    void OnStart() override;

private:
    void OnGameStart();
};

}  // namespace ink
