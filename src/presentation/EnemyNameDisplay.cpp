/*
 * Copies the enemy controller's playerName into the UiText on its own object at start; without a
 * label it does nothing.
 */
#include "presentation/EnemyNameDisplay.h"

#include "fighters/EnemyController.h"
#include "platform/Fields.h"
#include "platform/GameObject.h"

namespace ink {

void EnemyNameDisplay::DescribeFields(FieldTable<Component>&) {}

void EnemyNameDisplay::OnStart() {
    if (auto* label = gameObject().GetComponent<UiText>())
        label->text = EnemyController::Instance().playerName;
}

}  // namespace ink
