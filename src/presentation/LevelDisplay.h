// The level label.
#pragma once

#include "platform/Component.h"
#include "platform/Ui.h"

namespace ink {

/// Writes "LEVEL n" (the level counted from 1) into its label, once.
class LevelDisplay : public Component {
public:
    static void DescribeFields(FieldTable<Component>& t);

protected:
    void OnStart() override;
};

}  // namespace ink
