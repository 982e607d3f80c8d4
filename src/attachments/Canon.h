// A cannon: once welded into the sword it fires cannonballs along its own
// right axis during the match, recoiling with every shot.
#pragma once

#include "attachments/Attachment.h"
#include "attachments/Cannonball.h"

namespace ink {

class Canon : public Attachment {
public:
    float firstShotDelay = 0.3f;
    float shootInterval = 0.6f;
    float shootForce = 50.0f;
    float backFireForce = 760.0f;
    /// A new ball starts with the cannon's velocity.
    bool applyMomentum = true;
    Ref<Cannonball> cannonball;

    void StartGame() override;
    static void DescribeFields(FieldTable<Component>& t);

private:
    Routine Shoot();
};

}  // namespace ink
