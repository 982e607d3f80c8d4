// Objects that hide when the match starts.
#pragma once

#include "platform/Component.h"
#include "platform/Ui.h"

namespace ink {

/// Hides its object when the match starts.
class GameStartDisabler : public Component {
public:
    static void DescribeFields(FieldTable<Component>& t);

protected:
    void OnStart() override;

private:
    void OnGameStart();
};

}  // namespace ink
