/*
 * Hands a ragdoll's limbs to the fighter it belongs to, then sets its muscles' pin weights once
 * the match starts. OnCreate looks up the Puppet and registers with the player or the enemy, as
 * isPlayer says. OnStart subscribes to the manager's start event, which runs OnGameStart, and that
 * gives each muscle the weight PinWeightFor picks for its index.
 */
#include "fighters/RagdolController.h"

#include "fighters/EnemyController.h"
#include "fighters/PlayerController.h"
#include "match/GameManager.h"
#include "platform/Fields.h"
#include "platform/GameObject.h"

namespace ink {

void RagdolController::DescribeFields(FieldTable<Component>& t) {
    t.Add("isPlayer", &RagdolController::isPlayer)
        .Add("feetFlappyness", &RagdolController::feetFlappyness)
        .Add("upperBodyFlappyness", &RagdolController::upperBodyFlappyness)
        .Add("headFlappyness", &RagdolController::headFlappyness)
        .Add("feetIds", &RagdolController::feetIds)
        .Add("handIds", &RagdolController::handIds)
        .Add("headId", &RagdolController::headId)
        .Add("limbs", &RagdolController::limbs)
        .Add("healthBarHolder", &RagdolController::healthBarHolder);
    t.Check<RagdolController>([](const RagdolController& r, LoadContext& ctx) {
        if (!r.gameObject().GetComponent<Puppet>())
            ctx.Fail("a ragdoll needs a Puppet on its object");
    });
}

void RagdolController::OnCreate() {
    p = gameObject().GetComponent<Puppet>();
    PlayerBase& fighter = isPlayer ? static_cast<PlayerBase&>(PlayerController::Instance())
                                   : static_cast<PlayerBase&>(EnemyController::Instance());
    fighter.AddLimbs(limbs, healthBarHolder.get(), isPlayer, p.get());
}

void RagdolController::OnStart() {
    GameManager::Instance().onGameStart.Subscribe(*this, [this] { OnGameStart(); });
}

// feetIds is an inclusive range, while handIds names two single muscles. With the defaults, 1 to 6
// get 0.68, 11 and 13 get 1, 14 gets 0.4, and others such as 0 or 12 get 0.48.
float RagdolController::PinWeightFor(int i) const {
    if (feetIds.x <= i && i <= feetIds.y)
        return feetFlappyness;
    if (i == handIds.x || i == handIds.y)
        return 1.0f;
    if (i == headId)
        return headFlappyness;
    return upperBodyFlappyness;
}

void RagdolController::OnGameStart() {
    if (!p)
        return;
    // An empty slot is skipped but still counts, so the ids keep matching positions.
    for (std::size_t i = 0; i < p->muscles.size(); ++i)
        if (Muscle* m = p->muscles[i].get())
            m->pinWeight = PinWeightFor(static_cast<int>(i));
}

}  // namespace ink
