// The end of a match: both fighters stop, drop their swords, turn to the
// camera, and the winner cheers.
#include <gtest/gtest.h>

#include "fighters/FighterScene.h"

namespace ink::test {
namespace {

class FighterFinishTest : public FighterScene {};

TEST_F(FighterFinishTest, BothFightersStopInTheSamePoseAndOnlyTheWinnerCheers) {
    for (bool win : {true, false}) {
        SCOPED_TRACE(win ? "won" : "lost");
        SetUp();
        StartMatch();
        scene->input().Press({640, 360});
        Run(1);
        scene->input().Move({1000, 360});
        RunUntil(1.0f);
        ASSERT_GT(animator(true).GetFloat("Speed"), 0.1f) << "the player walks when the match ends";
        ASSERT_NE(glm::length(player().body()->velocity()), 0.0f);

        GameManager::Instance().GameOver(win);
        const glm::quat pose = Euler(0, 180, 0);
        for (bool side : {true, false}) {
            SCOPED_TRACE(side ? "player" : "enemy");
            EXPECT_FALSE(fighter(side).running());
            EXPECT_EQ(animator(side).GetFloat("Speed"), 0.0f);
            const Joint2D& weld = *fighter(side).swordGuard()->joint;
            EXPECT_FALSE(weld.enabled);
            EXPECT_FALSE(weld.exists()) << "the sword drops";
            EXPECT_NEAR(std::abs(glm::dot(animator(side).gameObject().rotation(), pose)), 1.0f,
                        1e-5f);
            EXPECT_EQ(fighter(side).body()->velocity(), glm::vec2(0, 0));
            EXPECT_EQ(animator(side).triggered("Win"), side == win);
        }
        scene->input().Move({100, 360});
        Run(30);
        for (bool side : {true, false}) {
            EXPECT_EQ(animator(side).GetFloat("Speed"), 0.0f) << "no more movement steps";
            EXPECT_EQ(puppet(side).state, PuppetState::Alive);
        }
        EXPECT_EQ(player().direction(), 360.0f / 512.0f) << "the drag is no longer read";
    }
}

}  // namespace
}  // namespace ink::test
