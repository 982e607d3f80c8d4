// The marker on a sword template that ties the sword to its fighter.
#pragma once

#include "platform/Component.h"
#include "platform/Physics2D.h"

namespace ink {

class CrossGuard : public Component {
public:
    /// Shown while the player's drawing is welded to the sword base.
    Ref<GameObject> checkMark;
    /// Ties the sword to the fighter's body; disabling it drops the sword.
    Ref<FixedJoint2D> joint;

    static void DescribeFields(FieldTable<Component>& t);
};

}  // namespace ink
