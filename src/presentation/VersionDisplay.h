// The game's version, small on the first screen.
#pragma once

#include "platform/Component.h"

namespace ink {

/// Writes "v" and the game's version into its label, once.
class VersionDisplay : public Component {
public:
    static void DescribeFields(FieldTable<Component>& t);

protected:
    void OnStart() override;
};

}  // namespace ink
