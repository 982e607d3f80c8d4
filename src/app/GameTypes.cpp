/*
 * Fills a type registry in two layers, the engine's types and then the game's, pairing each class
 * with the text it is looked up by. A caller can fill a registry of its own with RegisterGameTypes
 * or share the one that GameTypes builds on first use. The strings are separate from the C++
 * names: a class can be renamed without touching data, but changing a string breaks every file
 * that still uses the old one.
 */
#include "app/GameTypes.h"

#include "app/MatchReporter.h"
#include "attachments/Cannonball.h"
#include "attachments/Canon.h"
#include "attachments/Spike.h"
#include "drawing/DrawManager.h"
#include "drawing/DrawnJoint.h"
#include "fighters/CrossGuard.h"
#include "fighters/EnemyController.h"
#include "fighters/PlayerController.h"
#include "fighters/RagdolController.h"
#include "match/GameManager.h"
#include "match/LevelConfig.h"
#include "match/Stage.h"
#include "platform/EngineTypes.h"
#include "platform/Fields.h"
#include "presentation/CameraFollow.h"
#include "presentation/CameraMove.h"
#include "presentation/CameraShake.h"
#include "presentation/ClearView.h"
#include "presentation/DrawingFraming.h"
#include "presentation/DuelFraming.h"
#include "presentation/EnemyNameDisplay.h"
#include "presentation/FillBar.h"
#include "presentation/GameStartDisabler.h"
#include "presentation/LevelDisplay.h"
#include "presentation/PauseMenu.h"
#include "presentation/PlayerNamePicker.h"
#include "presentation/UIManager.h"
#include "presentation/UiWorldObjectAligner.h"
#include "presentation/VersionDisplay.h"

namespace ink {

void RegisterGameTypes(TypeRegistry& types) {
    RegisterEngineTypes(types);
    // Add can be called on its own result, so the whole list is one statement. A new component
    // needs its entry here. Attachment has no include of its own above; its declaration arrives
    // through another of the headers.
    types.Add<LevelConfig>("LevelConfig")
        .Add<GameManager>("GameManager")
        .Add<Stage>("Stage")
        .Add<DrawManager>("DrawManager")
        .Add<DrawnJoint>("DrawnJoint")
        .Add<Attachment>("Attachment")
        .Add<Spike>("Spike")
        .Add<Canon>("Canon")
        .Add<Cannonball>("Cannonball")
        .Add<CrossGuard>("CrossGuard")
        .Add<PlayerController>("PlayerController")
        .Add<EnemyController>("EnemyController")
        .Add<RagdolController>("RagdolController")
        .Add<UIManager>("UIManager")
        .Add<FillBar>("FillBar")
        .Add<UiWorldObjectAligner>("UiWorldObjectAligner")
        .Add<LevelDisplay>("LevelDisplay")
        .Add<VersionDisplay>("VersionDisplay")
        .Add<EnemyNameDisplay>("EnemyNameDisplay")
        .Add<PlayerNamePicker>("PlayerNamePicker")
        .Add<GameStartDisabler>("GameStartDisabler")
        .Add<PauseMenu>("PauseMenu")
        .Add<CameraFollow>("CameraFollow")
        .Add<CameraMove>("CameraMove")
        .Add<CameraShake>("CameraShake")
        .Add<ClearView>("ClearView")
        .Add<DrawingFraming>("DrawingFraming")
        .Add<DuelFraming>("DuelFraming")
        .Add<MatchReporter>("MatchReporter");
}

const TypeRegistry& GameTypes() {
    // The lambda runs on the first call only, and C++ guards that initialisation against two
    // threads entering at once. The object then keeps one address, which matters to MatchAssets:
    // it keys its libraries by the registry's address as well as the root.
    static const TypeRegistry types = [] {
        TypeRegistry t;
        RegisterGameTypes(t);
        return t;
    }();
    return types;
}

}  // namespace ink
