/*
 * Writes the game manager's level plus one at start: level 0 reads "LEVEL 1", and 1LL widens the
 * sum beyond int.
 */
#include "presentation/LevelDisplay.h"

#include "match/GameManager.h"
#include "platform/Fields.h"
#include "platform/GameObject.h"

namespace ink {

void LevelDisplay::DescribeFields(FieldTable<Component>&) {}

void LevelDisplay::OnStart() {
    if (auto* label = gameObject().GetComponent<UiText>())
        label->text = "LEVEL " + std::to_string(GameManager::Instance().level + 1LL);
}

}  // namespace ink
