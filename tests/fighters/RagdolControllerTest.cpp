// The ragdoll rig: which fighter its limbs belong to, the pin weights the
// match start gives its muscles, and how the puppets stand and walk.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "fighters/FighterScene.h"

namespace ink::test {
namespace {

using ::testing::FloatEq;
using ::testing::Pointwise;

class RagdolControllerTest : public FighterScene {};

TEST_F(RagdolControllerTest, PinWeightByMuscleIndex) {
    struct Case {
        glm::ivec2 feet, hands;
        int head;
        int index;
        float weight;
    };
    const glm::ivec2 feet{1, 6}, hands{13, 11};
    const Case cases[] = {
        {feet, hands, 14, 0, 0.48f},
        {feet, hands, 14, 1, 0.68f},
        {feet, hands, 14, 6, 0.68f},
        {feet, hands, 14, 7, 0.48f},
        {feet, hands, 14, 11, 1.0f},
        {feet, hands, 14, 12, 0.48f},
        {feet, hands, 14, 13, 1.0f},
        {feet, hands, 14, 14, 0.4f},
        {feet, hands, 14, 15, 0.48f},
        {{10, 12}, hands, 14, 11, 0.68f},  // a hand inside the feet range counts as feet
        {feet, {14, 11}, 14, 14, 1.0f},    // a hand that is also the head counts as a hand
        {{6, 1}, hands, 14, 1, 0.48f},     // a backward range holds nothing
        {{6, 1}, hands, 14, 3, 0.48f},
        {{6, 1}, hands, 14, 6, 0.48f},
        {{3, 3}, hands, 14, 3, 0.68f},
    };
    RagdolController& r = rig(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "feet " << c.feet.x << "-" << c.feet.y << " hands "
                                        << c.hands.x << "," << c.hands.y << " muscle " << c.index);
        r.feetIds = c.feet;
        r.handIds = c.hands;
        r.headId = c.head;
        EXPECT_FLOAT_EQ(r.PinWeightFor(c.index), c.weight);
    }
}

TEST_F(RagdolControllerTest, TheMatchStartLoosensBothRigs) {
    Run(1);
    for (bool side : {true, false})
        for (const Ref<Muscle>& m : puppet(side).muscles)
            ASSERT_EQ(m->pinWeight, 1.0f) << "fully pinned before";
    UIManager::Instance().StartGame();
    // Pelvis, legs 1-6, spine, chest, left arm, left hand 11, right upper arm,
    // right hand 13, head 14, right forearm.
    const std::vector<float> want = {0.48f, 0.68f, 0.68f, 0.68f, 0.68f, 0.68f, 0.68f, 0.48f,
                                     0.48f, 0.48f, 0.48f, 1.0f,  0.48f, 1.0f,  0.4f,  0.48f};
    for (bool side : {true, false}) {
        SCOPED_TRACE(side ? "player" : "enemy");
        std::vector<float> weights;
        for (const Ref<Muscle>& m : puppet(side).muscles)
            weights.push_back(m->pinWeight);
        EXPECT_THAT(weights, Pointwise(FloatEq(), want));
    }
}

TEST_F(RagdolControllerTest, EachRigRegistersItsLimbsWithItsOwnFighter) {
    for (bool side : {true, false}) {
        SCOPED_TRACE(side ? "player" : "enemy");
        ASSERT_EQ(rig(side).limbs.size(), 16u);
        for (const Ref<Collider2D>& limbRef : rig(side).limbs) {
            const LimbGroup* group = fighter(side).FindLimb(limbRef.get());
            ASSERT_NE(group, nullptr) << limbRef->gameObject().Path();
            EXPECT_EQ(group->limbBody.get(),
                      limbRef->gameObject().parent()->GetComponent<Rigidbody3D>());
            EXPECT_EQ(fighter(!side).FindLimb(limbRef.get()), nullptr);
        }
    }

    // A rig whose data leaves isPlayer out belongs to the player.
    GameObject& extra = scene->CreateObject("Extra Rig");
    extra.SetActive(false);
    extra.AddComponent<Puppet>();
    auto& extraRig = extra.AddComponent<RagdolController>();
    Collider2D& hand = *Box("Player", "PlayerLimbs", {0, 40, 0}).GetComponent<BoxCollider2D>();
    extraRig.limbs = {&hand};
    extra.SetActive(true);
    EXPECT_NE(player().FindLimb(&hand), nullptr);
    EXPECT_EQ(enemy().FindLimb(&hand), nullptr);
}

/// The largest bone spin (degrees per second) and speed against the fighter's
/// body, and the head's height range, over the physics steps of `seconds`.
struct Motion {
    float spin = 0, speed = 0, headLow = 1e9f, headHigh = -1e9f;
};

class FighterStanceTest : public FighterScene {
protected:
    Motion Watch(bool isPlayer, float seconds) {
        Motion m;
        Puppet& p = puppet(isPlayer);
        StepProbe& probe = scene->CreateObjectWith<StepProbe>("probe");
        probe.onStep = [&] {
            const glm::vec2 body = fighter(isPlayer).body()->velocity();
            for (std::size_t i = 0; i < p.muscles.size(); ++i) {
                const Rigidbody2D& bone = *p.muscles[i]->gameObject().GetComponent<Rigidbody2D>();
                m.spin = std::max(m.spin, std::abs(bone.angularVelocity()));
                m.speed = std::max(m.speed, glm::length(bone.velocity() - body));
                if (i == 14) {
                    m.headLow = std::min(m.headLow, bone.position().y);
                    m.headHigh = std::max(m.headHigh, bone.position().y);
                }
            }
        };
        RunUntil(scene->clock().time() + seconds);
        probe.onStep = nullptr;
        scene->Destroy(probe.gameObject());
        return m;
    }
};

TEST_F(FighterStanceTest, StandingFightersHoldStill) {
    for (bool started : {false, true}) {
        SCOPED_TRACE(started ? "in the match" : "in the menu");
        SetUp();
        // Far apart and in a state the delayed start leaves alone: nobody walks.
        enemy().gameObject().SetPosition({18, 0, 0});
        enemy().state = EnemyController::State::SweetSpot;
        enemy().t = 1000.0f;
        Run(1);
        if (started)
            UIManager::Instance().StartGame();
        RunUntil(1.0f);
        for (bool side : {true, false}) {
            SCOPED_TRACE(side ? "player" : "enemy");
            const Motion m = Watch(side, 1.0f);
            EXPECT_LT(m.spin, 30.0f) << "degrees per second";
            EXPECT_LT(m.speed, 0.5f);
            EXPECT_GT(m.headLow, 5.15f);
            EXPECT_LT(m.headHigh, 5.3f);
        }
    }
}

TEST_F(FighterStanceTest, AWalkingFighterKeepsItsHeadUpAndItsLimbsCalm) {
    for (float drag : {1.0f, -1.0f}) {
        SCOPED_TRACE(drag);
        SetUp();
        // Room to walk a second away from the enemy; both start on the scene's
        // own ground, the only one the first ground check sees.
        player().gameObject().SetPosition({0, 0, 0});
        enemy().gameObject().SetPosition({-20 * drag, 0, 0});
        enemy().state = EnemyController::State::SweetSpot;
        enemy().t = 1000.0f;
        StartMatch();
        RunUntil(0.5f);
        scene->input().Press({640, 360});
        Run(1);
        scene->input().Move({640 + drag * 512, 360});
        RunUntil(0.9f);  // up to pace
        const Motion m = Watch(true, 0.6f);
        EXPECT_GT(player().gameObject().position().x * drag, 10.0f) << "it walked";
        EXPECT_EQ(player().currentHealthValue(), player().health);
        EXPECT_LT(m.spin, 2000.0f) << "degrees per second";
        EXPECT_GT(m.headLow, 4.8f);
        EXPECT_LT(m.headHigh, 5.4f);
    }
}

}  // namespace
}  // namespace ink::test
