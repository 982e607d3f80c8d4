/*
 * Subscribes to the game manager's start event in OnStart and deactivates its own object when that
 * event fires.
 */
#include "presentation/GameStartDisabler.h"

#include "match/GameManager.h"
#include "platform/Fields.h"
#include "platform/GameObject.h"

namespace ink {

void GameStartDisabler::DescribeFields(FieldTable<Component>&) {}

void GameStartDisabler::OnStart() {
    GameManager::Instance().onGameStart.Subscribe(*this, [this] { OnGameStart(); });
}

void GameStartDisabler::OnGameStart() {
    gameObject().SetActive(false);
}

}  // namespace ink
