// A cannonball: hurts the other side's fighter once, may break a few drawn
// joints, is spent on the ground and vanishes after its lifetime.
#pragma once

#include "platform/Component.h"
#include "platform/Physics2D.h"

namespace ink {

class Cannonball : public Component {
public:
    float bounceForce = 760.0f;
    int maxKill = 3;
    int damage = 5;
    bool dealsDamageToTheEnemyWeapon = false;
    float destroyTime = 2.0f;
    /// Spent for fighters: it hurt one, or touched the ground.
    bool playerDamage = false;
    bool isPlayers = false;

    int kills() const { return kill; }
    static void DescribeFields(FieldTable<Component>& t);

protected:
    void OnStart() override;
    void OnCollisionBegin(const Collision2D& collision) override;

private:
    void OnGameOver(bool win);
    bool bounce = false;
    int kill = 0;
};

}  // namespace ink
