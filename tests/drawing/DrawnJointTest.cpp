// A drawn joint breaking (its welds, its effect, its haptic) and hurting the
// other side's fighter on contact.
#include <gtest/gtest.h>

#include "platform/ParticleSystem.h"
#include "support/InkScene.h"

namespace ink::test {
namespace {

// Breaks drawn joints and drives them into fighters, then compares the scene with what a break or
// a hit must leave behind. The break tests call `Kill()` and look twice: at once, for effects that
// are immediate, and after a frame, when destroyed objects are really gone. The contact tests
// spawn a joint in the air, set it up there, and only then move it to a head and step the physics.
// Results are read from the recorded haptic and audio calls, the physics joint count and the
// fighters' health.
class DrawnJointTest : public InkScene {
protected:
    /// A break effect in the scene, or nullptr.
    ParticleSystem* BreakEffect() {
        return scene->FindObjectOfType<ParticleSystem>(
            [](const ParticleSystem& p) { return p.gameObject().name() == "Break Effect"; });
    }
};

TEST_F(DrawnJointTest, BreakingPlaysTheEffectWhereItWasInItsColourForHalfASecond) {
    DrawnJoint& j = PlaceJoint(kAir, 0.2f);
    const Color tint{0.9f, 0.2f, 0.1f, 1.0f};
    j.gameObject().GetComponent<MeshRenderer>()->color = tint;
    // Taken before the kill because `j` dangles once its object is destroyed, while a `Ref` can
    // still be tested and turns false.
    Ref<GameObject> object(j.gameObject());
    ASSERT_EQ(BreakEffect(), nullptr);
    const float brokenAt = scene->clock().time();
    j.Kill();
    EXPECT_FALSE(object->activeSelf()) << "out of the scene at once";
    EXPECT_EQ(Haptics(HapticType::HeavyImpact), 1);
    ParticleSystem* effect = BreakEffect();
    ASSERT_NE(effect, nullptr);
    EXPECT_LT(glm::distance(effect->gameObject().position(), kAir), 1e-4f);
    EXPECT_TRUE(effect->startColor == tint) << "the joint's own colour";
    EXPECT_EQ(effect->playCount(), 1);
    Ref<GameObject> effectObject(effect->gameObject());
    scene->Frame(kFrame);
    EXPECT_FALSE(object) << "destroyed at the end of the frame";
    // The condition looks one frame ahead, so the last frame checked inside still ends before the
    // 0.5 second mark. The loop stops at most one frame short of it, and the two frames after it
    // carry the clock across.
    while (scene->clock().time() + kFrame < brokenAt + 0.5f) {
        scene->Frame(kFrame);
        ASSERT_TRUE(effectObject) << "at " << scene->clock().time() - brokenAt;
    }
    Run(2);
    EXPECT_FALSE(effectObject) << "gone half a second after the break";
}

TEST_F(DrawnJointTest, BreakingPlaysTheBreakSoundOnceWithAPitchSpread) {
    PlaceJoint(kAir, 0.2f).Kill();
    ASSERT_EQ(audio.calls.size(), 1u);
    EXPECT_EQ(audio.calls[0].clip, "sounds/break.wav");
    EXPECT_GT(audio.calls[0].volume, 0.0f);
    EXPECT_GT(audio.calls[0].pitchSpread, 0.0f);
}

TEST_F(DrawnJointTest, BreakingTakesAwayTheWeldsThatHeldOnToIt) {
    // With a joint every 0.2, a stroke of 0.65 leaves four, at 0, 0.2, 0.4 and 0.6.
    DrawStroke(*scene, kAir, kAir + glm::vec3(0.65f, 0, 0), 3);
    ASSERT_EQ(draw().joints.size(), 4u);
    DrawnJoint& second = *draw().joints[1];
    DrawnJoint& third = *draw().joints[2];
    DrawnJoint& fourth = *draw().joints[3];
    // A weld is a component of the newer joint: the third holds those to the first and second, the
    // fourth those to the second and third.
    ASSERT_EQ(third.gameObject().GetComponents<FixedJoint2D>().size(), 2u);
    ASSERT_EQ(fourth.gameObject().GetComponents<FixedJoint2D>().size(), 2u);
    const int before = scene->physics().jointCount();
    haptics.calls.clear();
    // `second` may be read only until the next frame, which destroys its object.
    second.Kill();
    // The welds on the newer joints, to it, are disabled at once.
    for (const auto& weld : second.joints)
        EXPECT_FALSE(weld->exists());
    scene->Frame(kFrame);
    EXPECT_EQ(third.gameObject().GetComponents<FixedJoint2D>().size(), 1u)
        << "its weld to the first is left";
    EXPECT_EQ(fourth.gameObject().GetComponents<FixedJoint2D>().size(), 1u)
        << "its weld to the third is left";
    // Those two, and its own weld to the first joint, which went with it.
    EXPECT_EQ(scene->physics().jointCount(), before - 3);
    third.Kill();
    // Two heavy haptics for two kills also show that a break does not spread to the joints welded
    // to it.
    EXPECT_EQ(Haptics(HapticType::HeavyImpact), 2) << "one per break";
}

TEST_F(DrawnJointTest, OnContactItHurtsTheOtherSidesFighterUntilTheGameIsOver) {
    struct Case {
        const char* name;
        bool isPlayer;
        bool touchesPlayer;
        bool gameOver;
        bool hurts;
    };
    // A hit needs `isPlayer` and `touchesPlayer` to differ and the game to be still on.
    const Case cases[] = {
        {"the player's joint on the enemy", true, false, false, true},
        {"the player's joint on the player", true, true, false, false},
        {"the enemy's joint on the player", false, true, false, true},
        {"the enemy's joint on the enemy", false, false, false, false},
        {"the player's joint on the enemy after the game", true, false, true, false},
        {"the enemy's joint on the player after the game", false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh level per case keeps health, knock-back and the end of the game from leaking
        // into the next one.
        LoadLevel(1);
        // The wait comes before the joint exists, so the joint cannot move or touch anything
        // during it.
        RunPastHitIntervals();
        DrawnJoint& j = scene->Instantiate(*draw().joint, kAir, glm::quat(1, 0, 0, 0));
        j.isPlayer = c.isPlayer;
        // A sword layer that meets the touched fighter's limbs, so the contact happens.
        j.gameObject().SetLayer(Layer(c.touchesPlayer ? "EnemySword" : "PlayerSword"));
        Float(j.gameObject());
        if (c.gameOver)
            GameManager::Instance().GameOver(c.isPlayer);
        j.gameObject().SetPosition(OnHead(c.touchesPlayer, 0.55f));
        Step();
        const PlayerBase& touched = Fighter(c.touchesPlayer);
        // The damage is read from the joint, so retuning it does not break the test, but it must
        // land exactly once.
        EXPECT_EQ(touched.currentHealthValue(), touched.health - (c.hurts ? j.damage : 0));
        if (c.hurts) {
            EXPECT_GT(touched.lastKickBackTime(), 0.4f) << "a joint knocks back";
        } else {
            EXPECT_EQ(touched.lastKickBackTime(), 0.0f);
        }
        EXPECT_EQ(Health(!c.touchesPlayer), Fighter(!c.touchesPlayer).health);
    }
}

// A joint with a cutting speed cuts only a limb it meets at least that fast:
// a blade laid or resting on a body does not.
TEST_F(DrawnJointTest, ItCutsOnlyALimbItMeetsAtItsCuttingSpeed) {
    struct Case {
        const char* name;
        float minCutSpeed;
        float lift;  // above the enemy's head, where the joint starts
        float fall;  // the speed it comes down at
        bool hurts;
    };
    // Against a cutting speed of 5, falls at 0 and 2 do no harm and one at 9 does; a cutting speed
    // of 0 lets even a joint at rest hurt.
    const Case cases[] = {
        {"laid on the head, no cutting speed", 0.0f, 0.55f, 0.0f, true},
        {"laid on the head", 5.0f, 0.55f, 0.0f, false},
        {"brought down slowly", 5.0f, 0.7f, 2.0f, false},
        {"brought down fast", 5.0f, 0.9f, 9.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadLevel(1);
        RunPastHitIntervals();
        DrawnJoint& j = scene->Instantiate(*draw().joint, kAir, glm::quat(1, 0, 0, 0));
        // Side and layer stay as the prefab has them, so these cases rely on its being set up to
        // hurt the enemy.
        j.minCutSpeed = c.minCutSpeed;
        Float(j.gameObject());
        j.gameObject().SetPosition(OnHead(false, c.lift));
        j.gameObject().GetComponent<Rigidbody2D>()->SetVelocity({0.0f, -c.fall});
        const PlayerBase& enemy = Fighter(false);
        // A lifted joint needs several steps to arrive: from 0.9 down to 0.55 at speed 9 takes
        // about 0.04 seconds, from 0.7 at speed 2 about 0.075. Stopping at the first loss of
        // health keeps a second hit from adding to the damage, while a harmless joint gets the
        // full 15 steps to prove itself so.
        for (int i = 0; i < 15 && enemy.currentHealthValue() == enemy.health; ++i)
            Step();
        EXPECT_EQ(enemy.currentHealthValue(), enemy.health - (c.hurts ? j.damage : 0));
    }
}

}  // namespace
}  // namespace ink::test
