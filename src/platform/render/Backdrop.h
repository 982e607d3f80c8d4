// The backdrop's turn with the main camera: scenery far behind the stage turns
// about the camera's upright axis, so from any side it stays behind what the
// camera looks at. Part of the scene mesh.
#pragma once

#include "platform/GameObject.h"
#include "platform/Types.h"

namespace ink {
class Scene;
}

namespace ink::mesh {

/// The turn of the backdrop: the main camera's heading about the upright
/// axis through the camera (none without a camera).
Pose BackdropTurn(const Scene& scene);
/// `pose` turned about `turn.position` by `turn.rotation`.
Pose TurnedBy(const Pose& turn, Pose pose);

}  // namespace ink::mesh
