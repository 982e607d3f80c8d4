// The ground check: a fighter with no ground below it loses the match.
#include <gtest/gtest.h>

#include "fighters/FighterScene.h"

namespace ink::test {
namespace {

// Puts a fighter over empty space or swaps its ground mask, then compares health, puppets,
// haptics, the stored result and the result panel with what should follow. ExpectLost holds the
// whole picture of a lost match, and tests call it once the losing check has run. Tests that loop
// call SetUp on each pass, which reloads the scene and clears the recorded haptics, so one pass
// cannot leak into the next.
class FighterGroundCheckTest : public FighterScene {
protected:
    // The haptic count is a total, so SetUp must have run since any earlier loss. Reading Win with
    // -1 as the default makes a result that was never stored fail for either side.
    void ExpectLost(bool isPlayer) {
        EXPECT_EQ(fighter(isPlayer).currentHealthValue(), 0);
        EXPECT_FLOAT_EQ(healthBar(isPlayer).target(), 0.0f);
        EXPECT_EQ(puppet(isPlayer).state, PuppetState::Dead);
        EXPECT_EQ(puppet(!isPlayer).state, PuppetState::Alive);
        EXPECT_EQ(HeavyHaptics(), 1);
        EXPECT_TRUE(MatchOver());
        EXPECT_EQ(store->GetInt("Win", -1), isPlayer ? 0 : 1);
        EXPECT_EQ(ResultMessage(), isPlayer ? "YOU LOSE!!!" : "YOU WIN!!!");
        EXPECT_EQ(ResultReason(), isPlayer ? "Fell off the edge" : "Opponent fell off the edge");
    }
};

TEST_F(FighterGroundCheckTest, FightersOnTheGroundKeepFighting) {
    StartMatch();
    RunUntil(3.0f);
    for (bool side : {true, false}) {
        EXPECT_TRUE(fighter(side).running());
        EXPECT_EQ(fighter(side).currentHealthValue(), fighter(side).health);
    }
    EXPECT_FALSE(MatchOver());
    EXPECT_EQ(HeavyHaptics(), 0);
}

TEST_F(FighterGroundCheckTest, AFighterOverNothingLosesAtTheNextCheckAndChecksNoMore) {
    for (bool side : {true, false}) {
        SCOPED_TRACE(side ? "player" : "enemy");
        SetUp();
        StartMatch();  // the first check passes inside the start
        const float start = scene->clock().time();
        fighter(side).gameObject().SetPosition({side ? -150.0f : 150.0f, 0.0f, 0.0f});
        // The one-second bound ends the loop even if no loss comes, so the assertions below fail
        // instead of the test hanging.
        while (fighter(side).running() && scene->clock().time() < start + 1.0f)
            Run(1);
        const float interval = fighter(side).groundCheckInterval;
        // The loss is due one interval after the check that passed in the start. The clock moves
        // in whole frames, so it may come up to a frame late; 1e-4 absorbs float rounding.
        EXPECT_GE(scene->clock().time() - start, interval - 1e-4f);
        EXPECT_LE(scene->clock().time() - start, interval + kFrame + 1e-4f);
        ExpectLost(side);
        RunUntil(start + 2.0f);
        EXPECT_EQ(HeavyHaptics(), 1) << "the check ends with the loss";
    }
}

TEST_F(FighterGroundCheckTest, AfterTheMatchNobodyLosesAgainAndWhatFallsComesToRestFarBelow) {
    for (bool side : {true, false}) {
        SCOPED_TRACE(side ? "the player falls off" : "the enemy falls off");
        SetUp();
        StartMatch();
        GameManager::Instance().GameOver(side);  // the other side lost
        // Read after GameOver, so whatever that call did to the level is already in the baseline.
        const int level = store->GetInt("Level", -1);
        // The winner leaves the stage after the match: its probe would miss.
        fighter(side).gameObject().SetPosition({side ? -150.0f : 150.0f, 0.0f, 0.0f});
        RunUntil(6.0f);
        EXPECT_EQ(fighter(side).currentHealthValue(), fighter(side).health);
        EXPECT_EQ(puppet(side).state, PuppetState::Alive);
        EXPECT_EQ(HeavyHaptics(), 0);
        EXPECT_EQ(store->GetInt("Win", -1), side ? 1 : 0) << "the result stands";
        EXPECT_EQ(store->GetInt("Level", -1), level) << "no level is skipped";
        EXPECT_EQ(ResultMessage(), side ? "YOU WIN!!!" : "YOU LOSE!!!");

        // It fell to the kill depth and lies there, out of the simulation.
        const float depth = scene->physics().settings().killDepth;
        ASSERT_LT(depth, -10.0f) << "physics.json sets a kill depth well below the ground";
        Rigidbody2D& root = *fighter(side).body();
        EXPECT_FALSE(root.simulated());
        // The body stops only after a step has carried it past the depth, so it rests slightly
        // lower: with a depth of -50 it must lie between -51 and -50.
        EXPECT_LT(root.position().y, depth);
        EXPECT_GT(root.position().y, depth - 1.0f) << "stopped where it crossed it";
        EXPECT_EQ(root.velocity(), glm::vec2(0.0f));
        EXPECT_TRUE(fighter(!side).body()->simulated()) << "the one on the stage stays";
    }
}

TEST_F(FighterGroundCheckTest, AMaskWithoutTheGroundLosesAtTheStart) {
    struct Case {
        const char* name;
        bool isPlayer;
        LayerMask mask;
        bool loses;
    };
    const Case cases[] = {
        {"the default, empty mask", true, LayerMask{}, true},
        {"the default, empty mask", false, LayerMask{}, true},
        {"a layer with nothing on it", true, LayerMask::Of(19), true},
        {"the ground layer", true, LayerMask::Of(8), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << (c.isPlayer ? ", player" : ", enemy"));
        SetUp();
        // The table writes its layers as bare numbers, so these stop the test if the names map to
        // others.
        ASSERT_EQ(Layer("Ground"), 8);
        ASSERT_EQ(Layer("Cannonballs"), 19);
        EXPECT_EQ(PlayerBase().ground, LayerMask{}) << "the tuning default";
        // StartMatch does not fit here: the mask must change after the first frame but before the
        // start, whose own check reads it.
        Run(1);
        fighter(c.isPlayer).ground = c.mask;
        UIManager::Instance().StartGame();
        if (c.loses) {
            ExpectLost(c.isPlayer);
        } else {
            EXPECT_EQ(fighter(c.isPlayer).currentHealthValue(), fighter(c.isPlayer).health);
            EXPECT_FALSE(MatchOver());
        }
    }
}

}  // namespace
}  // namespace ink::test
