// The opponent's name label.
#pragma once

#include "platform/Component.h"
#include "platform/Ui.h"

namespace ink {

/// Writes the opponent's name into its label, once.
class EnemyNameDisplay : public Component {
public:
    static void DescribeFields(FieldTable<Component>& t);

protected:
    void OnStart() override;
};

}  // namespace ink
