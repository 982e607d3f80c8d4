/*
 * Sorts each collision by the tag of the object hit and spends one of two separate allowances:
 * `kill` counts joints up to `maxKill`, and `playerDamage` allows a single hit on a fighter.
 * Touching the ground uses up both. The cannon sets `isPlayers` after creating the ball, and that
 * flag decides which fighter it can hurt. A ball ends by its timer, set at the start, or is
 * switched off at game over.
 */
#include "attachments/Cannonball.h"

#include "drawing/DrawnJoint.h"
#include "fighters/EnemyController.h"
#include "fighters/PlayerController.h"
#include "match/GameManager.h"
#include "platform/Fields.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"

namespace ink {

void Cannonball::DescribeFields(FieldTable<Component>& t) {
    t.Add("bounceForce", &Cannonball::bounceForce)
        .Add("maxKill", &Cannonball::maxKill)
        .Add("damage", &Cannonball::damage)
        .Add("dealsDamageToTheEnemyWeapon", &Cannonball::dealsDamageToTheEnemyWeapon)
        .Add("destroyTime", &Cannonball::destroyTime)
        .Add("playerDamage", &Cannonball::playerDamage)
        .Add("isPlayers", &Cannonball::isPlayers);
    // A negative hit would heal the fighter it strikes.
    t.Check<Cannonball>([](const Cannonball& b, LoadContext& ctx) {
        CheckAtLeast(ctx, "damage", b.damage, 0);
        CheckAtLeast(ctx, "destroyTime", b.destroyTime, 0.0f);
    });
}

void Cannonball::OnStart() {
    // The lifetime counts from the ball's start, not from its first hit.
    scene().Destroy(gameObject(), destroyTime);
    GameManager::Instance().onGameOver.Subscribe(*this, [this](bool win) { OnGameOver(win); });
}

void Cannonball::OnGameOver(bool) {
    gameObject().SetActive(false);
}

void Cannonball::OnCollisionBegin(const Collision2D& collision) {
    if (!collision.gameObject)
        return;
    GameObject& other = *collision.gameObject;
    if (other.CompareTag("Joint")) {
        // With `dealsDamageToTheEnemyWeapon` off, joints neither break nor push the ball. With it
        // on and a `maxKill` of 3, the first three joints break and a fourth is left whole.
        if (!dealsDamageToTheEnemyWeapon || kill >= maxKill)
            return;
        if (auto* joint = other.GetComponent<DrawnJoint>())
            joint->Kill();
        const glm::vec3 away = gameObject().position() - other.position();
        ++kill;
        // Only the first joint hit pushes the ball, away from that joint. An offset of (0.3, 0.4)
        // has length 0.5 and direction (0.6, 0.8), so a `bounceForce` of 760 gives a force of
        // (456, 608). The length test avoids dividing by zero when both centres coincide; the one
        // bounce counts as used even then.
        if (!bounce) {
            const float length = glm::length(away);
            if (length > 0.0f)
                if (auto* body = gameObject().GetComponent<Rigidbody2D>())
                    body->AddForce(glm::vec2(away / length) * bounceForce);
        }
        bounce = true;
    } else if (other.CompareTag("Enemy")) {
        // A ball touching its own side's fighter returns before `playerDamage` is set, so it can
        // still hurt the other side afterwards.
        if (!isPlayers || playerDamage)
            return;
        EnemyController::Instance().TakeShot(collision.otherCollider, gameObject().position(),
                                             damage, false);
        playerDamage = true;
    } else if (other.CompareTag("Player")) {
        if (isPlayers || playerDamage)
            return;
        PlayerController::Instance().TakeShot(collision.otherCollider, gameObject().position(),
                                              damage, false);
        playerDamage = true;
    } else if (other.CompareTag("Ground")) {
        // Raising `kill` to the limit makes the joint branch refuse further hits. After a ground
        // contact kills() therefore returns `maxKill`, not the number of joints broken.
        kill = maxKill;
        playerDamage = true;
    }
}

}  // namespace ink
