// The enemy fighter. For now it carries the opponent's display name.
#pragma once

#include <string>

#include "platform/Component.h"

namespace ink {

class EnemyController : public Component {
public:
    /// The opponent's display name for this scene load, written by the game manager.
    std::string playerName;

    static EnemyController& Instance();
    static void DescribeFields(FieldTable<Component>& t);
};

}  // namespace ink
