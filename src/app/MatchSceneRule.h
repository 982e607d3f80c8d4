// The rule the game's executable holds the scene it plays to, before any of
// its objects is made: a scene with the game's own components is a match and
// needs its whole cast, or it would start a game that cannot end as a match
// should (a manager or fighter made on demand has none of its scene data).
//
// In-process tests load partial scenes on purpose, and the engine makes a
// missing manager on demand; only the executable knows it is about to play.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

namespace ink {

class AssetLibrary;
class GameObject;
class LoadContext;
class TypeRegistry;

/// For SceneSetup::sceneRule in the executable. A scene that holds any
/// component of the game's (not the engine's) must hold, on active objects,
/// a GameManager, a PlayerController, an EnemyController, a DrawManager, a
/// UIManager and a Camera tagged "MainCamera". A scene of engine parts alone,
/// such as the physics demo, passes.
void CheckMatchScene(const std::vector<GameObject*>& roots, LoadContext& ctx);

/// The asset library of match scenes over `root`, kept by this thread for
/// its whole life and made on first use, with CheckMatchScene as its rule:
/// every match of a process (the sim's one after another) clones the same
/// parsed files instead of reading them again. Files changed on disk after
/// their first use are not read again.
std::shared_ptr<AssetLibrary> MatchAssets(const std::filesystem::path& root,
                                          const TypeRegistry& types);

}  // namespace ink
