// The touch flag: the other side's limbs inside a fighter's reach.
#include <gtest/gtest.h>

#include "fighters/FighterScene.h"

namespace ink::test {
namespace {

// A box with a chosen tag and layer stands in for a limb: it is put into a fighter's reach or
// moved out, and a physics step then updates the flag. Without that step the flag still shows the
// previous arrangement.
class FighterContactTest : public FighterScene {
protected:
    static constexpr glm::vec3 kAway{0, 30, 0};
};

TEST_F(FighterContactTest, OpponentTaggedCollidersInTheReachSetTheFlagWhileInside) {
    struct Case {
        bool isPlayer;
        const char* tag;
        const char* layer;
        bool counts;
    };
    const Case cases[] = {
        {true, "Enemy", "EnemyLimbs", true},
        {true, "Player", "EnemyLimbs", true},  // either side's tag counts
        {true, "Sword", "EnemyLimbs", false},
        {true, "Untagged", "EnemyLimbs", false},
        {true, "Enemy", "PlayerLimbs", false},  // a layer the reach does not meet
        {false, "Player", "PlayerLimbs", true},
        {false, "Enemy", "PlayerLimbs", true},
        {false, "Ground", "PlayerLimbs", false},
    };
    Run(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.isPlayer ? "player, " : "enemy, ") << c.tag << " on " << c.layer);
        GameObject& box = Box(c.tag, c.layer, ReachSpot(c.isPlayer));
        Step();
        EXPECT_EQ(fighter(c.isPlayer).touchingOpponent(), c.counts);
        // The reach of one fighter must not set the flag of the other.
        EXPECT_FALSE(fighter(!c.isPlayer).touchingOpponent());
        // Moving the box out before destroying it tests the flag's clearing by an ordinary exit,
        // and leaves the next case to start with the flag down.
        box.SetPosition(kAway);
        Step();
        EXPECT_FALSE(fighter(c.isPlayer).touchingOpponent());
        scene->Destroy(box);
    }
}

TEST_F(FighterContactTest, OneOfTwoLeavingClearsTheFlag) {
    Run(1);
    const glm::vec3 reach = ReachSpot(true);
    // Half a unit up and down keeps the boxes at separate spots, both within the reach.
    GameObject& first = Box("Enemy", "EnemyLimbs", reach + glm::vec3(0, 0.5f, 0));
    GameObject& second = Box("Enemy", "EnemyLimbs", reach - glm::vec3(0, 0.5f, 0));
    Step();
    ASSERT_TRUE(player().touchingOpponent());
    first.SetPosition(kAway);
    Step();
    EXPECT_FALSE(player().touchingOpponent()) << "entries are not counted";
    Step();
    EXPECT_FALSE(player().touchingOpponent()) << "the one still inside does not enter again";
    // Only a new entry raises the flag again, so the box that left has to come back; the one that
    // stayed inside does nothing.
    first.SetPosition(reach);
    Step();
    EXPECT_TRUE(player().touchingOpponent());
    second.SetPosition(kAway);
    first.SetPosition(kAway);
    Step();
    EXPECT_FALSE(player().touchingOpponent());
}

}  // namespace
}  // namespace ink::test
