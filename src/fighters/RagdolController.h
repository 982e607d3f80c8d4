// Connects a ragdoll to its fighter and loosens its muscles when the match starts.
#pragma once

#include <glm/vec2.hpp>
#include <vector>

#include "platform/Component.h"
#include "platform/Physics2D.h"
#include "platform/Ragdoll.h"

namespace ink {

class RagdolController : public Component {
public:
    bool isPlayer = true;
    float feetFlappyness = 0.68f;
    float upperBodyFlappyness = 0.48f;
    float headFlappyness = 0.4f;
    glm::ivec2 feetIds{1, 6};
    glm::ivec2 handIds{13, 11};
    int headId = 14;
    std::vector<Ref<Collider2D>> limbs;
    Ref<GameObject> healthBarHolder;

    /// The pin weight the match start gives muscle `i`.
    float PinWeightFor(int i) const;
    static void DescribeFields(FieldTable<Component>& t);

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    void OnGameStart();
    Ref<Puppet> p;
};

}  // namespace ink
