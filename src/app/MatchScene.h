// The rule the game's executable holds the scene it plays to, before any of
// its objects is made: a scene with the game's own components is a match and
// needs its whole cast, or it would start a game that cannot end as a match
// should (a manager or fighter made on demand has none of its scene data).
//
// In-process tests load partial scenes on purpose, and the engine makes a
// missing manager on demand; only the executable knows it is about to play.
#pragma once

#include <vector>

namespace ink {

class GameObject;
class LoadContext;

/// For SceneSetup::sceneRule in the executable. A scene that holds any
/// component of the game's (not the engine's) must hold, on active objects,
/// a GameManager, a PlayerController, an EnemyController, a DrawManager, a
/// UIManager and a Camera tagged "MainCamera". A scene of engine parts alone,
/// such as the physics demo, passes.
void CheckMatchScene(const std::vector<GameObject*>& roots, LoadContext& ctx);

}  // namespace ink
