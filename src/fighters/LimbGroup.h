// The fighter's record of one registered limb.
#pragma once

#include "platform/Ragdoll.h"

namespace ink {

struct LimbGroup {
    LimbGroup(Rigidbody3D* body, float lastDamage) : limbBody(body), lastDamageTime(lastDamage) {}

    /// The 3D body on the parent object of the limb's collider.
    Ref<Rigidbody3D> limbBody;
    /// Game time of the last accepted hit; 0 at registration.
    float lastDamageTime;
};

}  // namespace ink
