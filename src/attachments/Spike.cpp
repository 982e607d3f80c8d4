/*
 * Turns contacts into damage while the spike is welded and the match is on; a loose spike does
 * nothing. A drawn joint breaks whichever side it belongs to, while a fighter is hurt only by the
 * other side's spike. The handler picks the target by tag and side, then deals the damage in one
 * place.
 */
#include "attachments/Spike.h"

#include "drawing/DrawnJoint.h"
#include "fighters/EnemyController.h"
#include "fighters/PlayerController.h"
#include "platform/Fields.h"
#include "platform/GameObject.h"

namespace ink {

void Spike::DescribeFields(FieldTable<Component>& t) {
    Attachment::DescribeFields(t);
    t.Add("damage", &Spike::damage);
    // A negative hit would heal the fighter it strikes.
    t.Check<Spike>(
        [](const Spike& s, LoadContext& ctx) { CheckAtLeast(ctx, "damage", s.damage, 0); });
}

void Spike::OnCollisionBegin(const Collision2D& collision) {
    // The base class keeps both conditions current: RemoveConnection empties the list and game
    // over clears `active`.
    if (connections.empty() || !active || !collision.gameObject)
        return;
    GameObject& other = *collision.gameObject;
    PlayerBase* target = nullptr;
    if (other.CompareTag("Joint")) {
        // Unlike a cannonball, a spike has no limit on the joints it breaks.
        if (auto* joint = other.GetComponent<DrawnJoint>())
            joint->Kill();
        return;
    }
    if (other.CompareTag("Enemy")) {
        if (!isPlayers)
            return;
        target = &EnemyController::Instance();
    } else if (other.CompareTag("Player")) {
        if (isPlayers)
            return;
        target = &PlayerController::Instance();
    } else {
        return;
    }
    // Nothing here remembers earlier hits, so each new contact with the fighter calls this again.
    target->TakeDamage(collision.otherCollider, gameObject().position(), damage, true);
}

}  // namespace ink
