// Hits on a fighter's limbs: which count, what an accepted one does, the
// per-limb and knock-back intervals, and the end of the match at no health.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fighters/FighterScene.h"
#include "platform/ParticleSystem.h"
#include "platform/Ragdoll.h"
#include "platform/Renderer.h"

namespace ink::test {
namespace {

class FighterDamageTest : public FighterScene {
protected:
    /// Frame times of 1/64 s and intervals of whole quarters add up exactly in
    /// float, so a hit can land exactly at the end of an interval.
    static constexpr float kTick = 1.0f / 64.0f;

    void SetUp() override {
        FighterScene::SetUp();
        for (bool side : {true, false}) {
            fighter(side).damageIntervalPerLimb = 0.25f;
            fighter(side).kickBackInterval = 0.5f;
        }
        // The enemy stands still: in a gap between its near band and its sweet
        // spot its state machine changes nothing, and the delayed start leaves
        // a state other than None alone.
        enemy().outerDistanceBorder.x = 15.0f;
        enemy().gameObject().SetPosition({5.5f, 0, 0});
        enemy().state = EnemyController::State::SweetSpot;
        enemy().t = 1000.0f;
        scene->Frame(kTick);
        UIManager::Instance().StartGame();
    }
    void TickUntil(float time) {
        while (scene->clock().time() < time)
            scene->Frame(kTick);
        ASSERT_EQ(scene->clock().time(), time);
    }
    /// A hit from in front of the fighter, 3 units away at its feet' height.
    void Hit(bool isPlayer, Collider2D* limbCollider, int damage = 10, bool fallBack = false) {
        PlayerBase& f = fighter(isPlayer);
        f.TakeDamage(limbCollider, f.gameObject().position() + glm::vec3(isPlayer ? 3 : -3, 0, 0),
                     damage, fallBack);
    }
    std::vector<ParticleSystem*> Effects() { return scene->FindObjectsOfType<ParticleSystem>(); }
};

TEST_F(FighterDamageTest, HitsOnCollidersThatAreNotOwnLimbsChangeNothing) {
    TickUntil(1.0f);
    Collider2D& stranger = *Box("Player", "PlayerLimbs", {0, 2, 0}).GetComponent<BoxCollider2D>();
    struct Case {
        bool isPlayer;
        Collider2D* collider;
    };
    const Case cases[] = {
        {true, nullptr},   {true, limb(false, 11)},  // the other fighter's hand
        {true, &stranger}, {false, limb(true, 11)}, {false, &stranger},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.isPlayer ? "player" : "enemy");
        Hit(c.isPlayer, c.collider, 30, true);
        EXPECT_EQ(fighter(c.isPlayer).currentHealthValue(), fighter(c.isPlayer).health);
        EXPECT_EQ(fighter(c.isPlayer).lastKickBackTime(), 0.0f);
        EXPECT_FLOAT_EQ(healthBar(c.isPlayer).target(), 1.0f);
    }
    EXPECT_TRUE(haptics.calls.empty());
    EXPECT_TRUE(Effects().empty());
}

TEST_F(FighterDamageTest, AnAcceptedHitPushesTheLimbAndShowsAnEffectForHalfASecond) {
    TickUntil(1.0f);
    Collider2D* head = limb(true, 14);
    Rigidbody2D& bone = *head->gameObject().parent()->GetComponent<Rigidbody2D>();
    const glm::vec3 at = head->gameObject().position();
    const float before = bone.velocity().x;
    Hit(true, head, 15);

    const int full = player().health;
    EXPECT_EQ(player().currentHealthValue(), full - 15);
    EXPECT_FLOAT_EQ(healthBar(true).target(),
                    static_cast<float>(full - 15) / static_cast<float>(full));
    EXPECT_FLOAT_EQ(healthBar(false).target(), 1.0f) << "only the hit fighter's bar";
    ASSERT_EQ(haptics.calls.size(), 1u);
    EXPECT_EQ(haptics.calls[0].type, HapticType::HeavyImpact);
    EXPECT_EQ(player().FindLimb(head)->lastDamageTime, 1.0f);
    ASSERT_EQ(Effects().size(), 1u);
    ParticleSystem& effect = *Effects()[0];
    EXPECT_EQ(effect.gameObject().position(), at) << "at the limb collider's object";
    EXPECT_EQ(effect.playCount(), 1);
    EXPECT_TRUE(effect.isPlaying());
    const Ref<GameObject> clone = &effect.gameObject();

    StepProbe& probe = scene->CreateObjectWith<StepProbe>("probe");
    while (probe.steps == 0)
        scene->Frame(kTick);
    EXPECT_LT(bone.velocity().x, before - 5.0f) << "pushed away from the hit, toward the fighter";

    TickUntil(1.5f - kTick);
    EXPECT_TRUE(clone);
    scene->Frame(kTick);
    EXPECT_FALSE(clone) << "gone at the end of the frame half a second after the hit";
}

TEST_F(FighterDamageTest, AnAcceptedHitFlashesThatLimbAloneForAMoment) {
    TickUntil(1.0f);
    MeshRenderer* head = limb(false, 14)->gameObject().GetComponent<MeshRenderer>();
    MeshRenderer* hand = limb(false, 11)->gameObject().GetComponent<MeshRenderer>();
    ASSERT_TRUE(head && hand);
    Hit(false, limb(false, 14), 1);
    EXPECT_EQ(head->FlashAt(1.0f), 1.0f);
    EXPECT_EQ(hand->FlashAt(1.0f), 0.0f);
    TickUntil(1.5f);
    EXPECT_EQ(head->FlashAt(1.5f), 0.0f) << "over well before the next hit";
    Hit(false, limb(false, 14), 1);
    EXPECT_EQ(head->FlashAt(1.5f), 1.0f);
    // Within the limb's interval a hit is turned away and does not flash it.
    TickUntil(1.6875f);
    Hit(false, limb(false, 14), 1);
    EXPECT_EQ(head->FlashAt(1.6875f), 0.0f);
}

TEST_F(FighterDamageTest, EachLimbWaitsOutItsOwnIntervalAfterItsLastAcceptedHit) {
    struct Row {
        float time;
        int limb;
        bool accepted;
    };
    // Interval 0.25; every limb counts as hit at 0 when registered.
    const Row rows[] = {
        {0.25f, 11, false},  // the first hit also waits out the interval
        {1.0f, 11, true},
        {1.0f, 13, true},  // two limbs at once
        {1.0f, 11, false},
        {1.125f, 11, false},
        {1.25f, 11, false},  // exactly at the end of the interval
        {1.25f, 14, true},
        {1.265625f, 11, true},  // one frame later; the ignored hits moved nothing
        {1.265625f, 13, true},
        {1.5f, 14, false},
        {1.515625f, 14, true},
    };
    for (bool side : {true, false}) {
        SCOPED_TRACE(side ? "player" : "enemy");
        if (!side)
            SetUp();
        int health = fighter(side).health;
        int accepted = 0;
        for (const Row& r : rows) {
            SCOPED_TRACE(testing::Message() << r.time << " limb " << r.limb);
            TickUntil(r.time);
            const float last = fighter(side).FindLimb(limb(side, r.limb))->lastDamageTime;
            const std::size_t effects = Effects().size();
            Hit(side, limb(side, r.limb));
            if (r.accepted) {
                health -= 10;
                ++accepted;
            }
            EXPECT_EQ(fighter(side).currentHealthValue(), health);
            EXPECT_EQ(HeavyHaptics(), accepted);
            EXPECT_EQ(Effects().size(), effects + (r.accepted ? 1 : 0));
            EXPECT_EQ(fighter(side).FindLimb(limb(side, r.limb))->lastDamageTime,
                      r.accepted ? r.time : last);
        }
        haptics.calls.clear();
    }
}

TEST_F(FighterDamageTest, AnAcceptedHitSoundsLouderForMoreDamageAndAnIgnoredOneIsSilent) {
    struct Row {
        int limb;
        int damage;
        bool sounds;
    };
    // All at one moment, so a second hit on a limb falls in its interval.
    const Row rows[] = {
        {1, 1, true},  {2, 4, true},  {3, 5, true},
        {4, 25, true}, {5, 60, true}, {1, 60, false},  // within the limb's interval
        {6, 0, false},                                 // accepted, but nothing to hear
    };
    for (bool side : {true, false}) {
        SCOPED_TRACE(side ? "player" : "enemy");
        if (!side)
            SetUp();
        TickUntil(1.0f);
        float last = 0.0f;
        for (const Row& r : rows) {
            SCOPED_TRACE(testing::Message() << "limb " << r.limb << " damage " << r.damage);
            const std::size_t before = audio.calls.size();
            Hit(side, limb(side, r.limb), r.damage);
            ASSERT_EQ(audio.calls.size(), before + (r.sounds ? 1 : 0));
            if (!r.sounds)
                continue;
            const RecordingAudio::Call& c = audio.calls.back();
            EXPECT_EQ(c.clip, "sounds/hit.wav");
            EXPECT_GT(c.volume, last) << "louder than the lighter hit before";
            EXPECT_LT(c.volume, 1.0f);
            EXPECT_GT(c.pitchSpread, 0.0f);
            last = c.volume;
        }
        EXPECT_EQ(fighter(side).currentHealthValue(), fighter(side).health - 95)
            << "no hit ended the match";
    }
}

TEST_F(FighterDamageTest, KnockBackPushesAwayFromTheOpponentOncePerInterval) {
    struct Row {
        float time;
        int limb;
        bool fallBack;
        bool knocked;
    };
    // Interval 0.5 from the last knock-back, which counts as 0 at the start.
    // Each hit is followed by two frames to see the push.
    const Row rows[] = {
        {0.5f, 1, true, false},  // exactly at the end of the interval
        {0.53125f, 2, true, true},  {0.75f, 3, true, false},
        {1.03125f, 4, true, false},  // exactly at the end again
        {1.0625f, 5, false, false},  // the interval has passed, but this hit does not knock
        {1.09375f, 6, true, true},
    };
    for (bool side : {true, false}) {
        SCOPED_TRACE(side ? "player" : "enemy");
        if (!side)
            SetUp();
        PlayerBase& f = fighter(side);
        const float away = side ? -1.0f : 1.0f;
        float lastKnock = 0.0f;
        for (const Row& r : rows) {
            SCOPED_TRACE(r.time);
            TickUntil(r.time);
            const float before = f.body()->velocity().x;
            Hit(side, limb(side, r.limb), 5, r.fallBack);
            if (r.knocked)
                lastKnock = r.time;
            EXPECT_EQ(f.lastKickBackTime(), lastKnock);
            scene->Frame(kTick);
            scene->Frame(kTick);
            const float gained = (f.body()->velocity().x - before) * away;
            if (r.knocked)
                EXPECT_GT(gained, 2.5f) << "150 * mass for one step";
            else
                EXPECT_LT(gained, 0.5f);
        }
    }
}

TEST_F(FighterDamageTest, NoHealthLeftKillsThePuppetAndEndsTheMatchForTheOtherSide) {
    struct Case {
        bool isPlayer;
        int left;  // the health the hit leaves: its damage is the full health less this
        bool over;
    };
    const Case cases[] = {
        {true, 1, false},  {true, 0, true},
        {true, -30, true},  // the bar's target goes below empty
        {false, 0, true},  {false, -150, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.isPlayer ? "player " : "enemy ") << c.left);
        SetUp();
        TickUntil(0.5f);
        const int full = fighter(c.isPlayer).health;
        Hit(c.isPlayer, limb(c.isPlayer, 14), full - c.left);
        EXPECT_EQ(fighter(c.isPlayer).currentHealthValue(), c.left);
        EXPECT_FLOAT_EQ(healthBar(c.isPlayer).target(),
                        static_cast<float>(c.left) / static_cast<float>(full));
        EXPECT_EQ(puppet(c.isPlayer).state, c.over ? PuppetState::Dead : PuppetState::Alive);
        EXPECT_EQ(puppet(!c.isPlayer).state, PuppetState::Alive);
        EXPECT_EQ(fighter(c.isPlayer).running(), !c.over);
        if (c.over) {
            EXPECT_TRUE(MatchOver());
            EXPECT_EQ(store->GetInt("Win", -1), c.isPlayer ? 0 : 1);
            EXPECT_EQ(ResultMessage(), c.isPlayer ? "YOU LOSE!!!" : "YOU WIN!!!");
        } else {
            EXPECT_FALSE(MatchOver());
        }
    }
}

}  // namespace
}  // namespace ink::test
