#include "fighters/EnemyController.h"

#include "platform/Fields.h"
#include "platform/SceneSingleton.h"

namespace ink {

EnemyController& EnemyController::Instance() {
    return SceneSingleton<EnemyController>::Get("EnemyController");
}

void EnemyController::DescribeFields(FieldTable<Component>& t) {
    t.Add("playerName", &EnemyController::playerName);
}

}  // namespace ink
