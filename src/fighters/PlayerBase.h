// The body both duellists share: movement under a direction value, limbs and
// their damage, knock-back, health, the ground check and the finishing pose.
#pragma once

#include <map>
#include <vector>

#include "fighters/CrossGuard.h"
#include "fighters/LimbGroup.h"
#include "platform/Component.h"
#include "platform/Physics2D.h"
#include "platform/Ragdoll.h"
#include "platform/Types.h"

namespace ink {

class FillBar;

/// How a fighter lost its match, for the result panel.
enum class Defeat { None, CutDown, FellOff, ShotDown };

class PlayerBase : public Component {
public:
    float acceleration = 400.0f;
    float decelerationMultiplier = 0.96f;
    float maxVelocity = 10.0f;
    int health = 100;
    float damageIntervalPerLimb = 0.2f;
    float kickBackInterval = 0.4f;
    float limbForce = 500.0f;
    float damageForce = 340.0f;
    LayerMask ground;
    /// This fighter's blade, and the opponent's body: while the one presses
    /// into the other the fighter does not walk on, as when their bodies
    /// touch, so a blade is a weapon and not a ram. Empty: no such rule.
    LayerMask ownBlade;
    LayerMask opponentBody;
    /// What may hold this fighter's blade up (the opponent's blade and body,
    /// the ground under a carried cannon): the lift it gives the blade is
    /// taken back off the fighter, so a sword welded to the body never
    /// carries it up a slope of the other's blade. Needs `ownBlade`.
    LayerMask bladeSupport;
    float groundCheckInterval = 0.2f;
    /// Hit effect; a sound on it plays with each accepted hit, louder for more damage.
    Ref<GameObject> pfxHit;
    /// The damage at which a hit's sound plays at half its clip's volume.
    float hitSoundHalfDamage = 5.0f;
    /// The layer every piece of the sword takes when it is dropped at the end:
    /// a sword in hand passes through the ground, a dropped one lands on it.
    int droppedSwordLayer = 0;
    Ref<GameObject> swordPosition;

    /// Takes `damage` on a registered limb from an object at `position`;
    /// `fallBack` lets the hit knock the fighter back.
    virtual void TakeDamage(Collider2D* limb, glm::vec3 position, int damage, bool fallBack);
    /// TakeDamage from a cannonball: a fighter it kills was shot down.
    void TakeShot(Collider2D* limb, glm::vec3 position, int damage, bool fallBack);
    /// Registers the ragdoll's limbs, its health-bar anchor and its puppet.
    void AddLimbs(const std::vector<Ref<Collider2D>>& limbColliders, GameObject* healthBarHolder,
                  bool isPlayerBar, Puppet* ragdollPuppet);

    // Read by the camera, the rig and tests.
    int currentHealthValue() const { return currentHealth; }
    float direction() const { return dir; }
    bool running() const { return gameRunning; }
    bool touchingOpponent() const { return enemyCollision; }
    bool isPlayerSide() const { return isPlayer; }
    Rigidbody2D* body() const { return rBody.get(); }
    CrossGuard* swordGuard() const { return crossGuard.get(); }
    const LimbGroup* FindLimb(const Collider2D* limb) const;
    float lastKickBackTime() const { return lastKickBack; }
    /// None until this fighter loses: then whether a hit took its last
    /// health or the ground check found nothing under it.
    Defeat defeat() const { return defeat_; }

    static void DescribeFields(FieldTable<Component>& t);

protected:
    void OnCreate() override;
    void OnPhysicsStep() override;
    void OnTriggerEnter(Collider2D& other) override;
    void OnTriggerExit(Collider2D& other) override;

    virtual void OnGameStart();
    virtual void OnGameFinish(bool win);
    /// A hook for scene data or animation; nothing in the game calls it.
    virtual void OnFall() {}

    Routine GroundCheck();
    /// Clones `swordTemplate` at the sword point and ties its cross-guard to the body.
    void CloneSword(const GameObject* swordTemplate);

    /// Keyed by the collider's object id and the collider, so a collider made later
    /// at a freed address never matches an old entry.
    std::map<std::pair<std::uint64_t, const Collider2D*>, LimbGroup> limbs;
    Ref<Rigidbody2D> rBody;
    bool isPlayer = false;
    float lastKickBack = 0.0f;
    Ref<FillBar> healthBar;
    int currentHealth = 0;
    float dir = 0.0f;
    Ref<Animator> anim;
    bool enemyCollision = false;
    bool gameRunning = false;
    Ref<Puppet> puppet;
    Ref<CrossGuard> crossGuard;

private:
    void Lose();
    /// Whether this fighter's blade presses into the opponent's body now.
    bool BladePressing() const;
    /// Pushes the body down by what held its blade up in the last step.
    void CancelBladeLift(Rigidbody2D& body) const;
    /// The hit sound's share of its clip's volume for a hit of `damage` (above 0).
    float HitLoudness(int damage) const;
    /// The push on a hit limb of `mass` from a damaging object at `from`.
    glm::vec3 LimbPush(glm::vec3 from, float mass, bool finishing) const;
    void DropSword();
    void StopBones();

    /// The match has ended for this fighter; it cannot lose it again.
    bool finished_ = false;
    Defeat defeat_ = Defeat::None;
    /// The hit being taken is a cannonball's.
    bool shot_ = false;
};

}  // namespace ink
