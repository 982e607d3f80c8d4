// A level's ground as the enemy sees it: how far along x it may go before it
// holds its ground. It sits on the root of a ground template, so a level's
// borders come with its ground, also in the made-up mixes past the last level.
#pragma once

#include "platform/Component.h"

namespace ink {

class Stage : public Component {
public:
    /// Half-width of the stage on world x, for the enemy's `stageBorders`:
    /// the ground should go on a little past it on the enemy's side.
    float stageBorders = 40.0f;

    static void DescribeFields(FieldTable<Component>& t);
};

}  // namespace ink
