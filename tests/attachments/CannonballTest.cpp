// A cannonball: one hit on the other side's fighter, a few broken joints of
// the enemy's sword when it is made to, nothing after the ground, and gone
// when the match ends.
#include <gtest/gtest.h>

#include <vector>

#include "attachments/Canon.h"
#include "support/InkScene.h"

namespace ink::test {
namespace {

class CannonballTest : public InkScene {
protected:
    void SetUp() override { LoadCannonLevel(); }
    // Tests that loop over cases call this again for a fresh level, so damage and broken joints do
    // not carry over. It also resets `canon_`, which would otherwise still point at the cannon of
    // the level before.
    void LoadCannonLevel() {
        LoadLevel(CannonLevel());
        canon_ = &UnloadEnemyCannons();
    }
    Canon& canon() { return *canon_; }
    Canon* canon_ = nullptr;
    /// A ball from the cannon's template, resting at `at`.
    Cannonball& Ball(glm::vec3 at, bool isPlayers, const char* layer) {
        // The side and the layer are set separately, so a test can give a ball one side's
        // ownership and the other side's collision layer.
        Cannonball& ball = scene->Instantiate(*canon().cannonball, at, glm::quat(1, 0, 0, 0));
        ball.isPlayers = isPlayers;
        ball.gameObject().SetLayer(Layer(layer));
        return ball;
    }
    // Clears the velocity as well, or the speed left from a bounce or a fall would carry the ball
    // off its new place during the next step.
    static void MoveBall(Cannonball& ball, glm::vec3 to) {
        ball.gameObject().SetPosition(to);
        ball.gameObject().GetComponent<Rigidbody2D>()->SetVelocity({0.0f, 0.0f});
    }
    static glm::vec2 VelocityOf(Cannonball& ball) {
        return ball.gameObject().GetComponent<Rigidbody2D>()->velocity();
    }
    /// The joints of the enemy's sword, from the hilt out.
    std::vector<Ref<DrawnJoint>> EnemyBlade() {
        // Held as Refs, not raw pointers, so a test can keep the list while joints are destroyed:
        // a Ref to a joint that is gone tests false, and the indices of the others do not shift.
        std::vector<Ref<DrawnJoint>> blade;
        for (DrawnJoint* j : scene->FindObjectsOfType<DrawnJoint>())
            if (!j->isPlayer)
                blade.emplace_back(j);
        return blade;
    }
    // Counts the Refs that have gone empty, so the list must have been taken before the hits.
    static int Broken(const std::vector<Ref<DrawnJoint>>& blade) {
        int n = 0;
        for (const auto& j : blade)
            n += j ? 0 : 1;
        return n;
    }
};

TEST_F(CannonballTest, ItHurtsOneFighterOfTheOtherSideOnceWithoutKnockingItBack) {
    struct Case {
        const char* name;
        bool isPlayers;
        bool touchesPlayer;
        bool hurts;
    };
    // A ball hurts exactly where its owner and the fighter it touches are on different sides.
    const Case cases[] = {
        {"the player's ball on the enemy", true, false, true},
        {"the enemy's ball on the player", false, true, true},
        {"the player's ball on the player", true, true, false},
        {"the enemy's ball on the enemy", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadCannonLevel();
        RunPastHitIntervals();
        // The layer follows the fighter to be touched, not the ball's owner. A ball on its own
        // side's fighter thus gets the same layer as a hostile one, leaving `isPlayers` to decide
        // whether it hurts.
        Cannonball& ball = Ball(OnHead(c.touchesPlayer, 0.55f), c.isPlayers,
                                c.touchesPlayer ? "EnemyAttachment" : "PlayerAttachment");
        Step();
        const PlayerBase& touched = Fighter(c.touchesPlayer);
        EXPECT_EQ(touched.currentHealthValue(), c.hurts ? touched.health - 5 : touched.health);
        EXPECT_EQ(touched.lastKickBackTime(), 0.0f);
        // Despite its name this is a flag, not an amount: it turns true once the ball has spent
        // its one hit on a fighter.
        EXPECT_EQ(ball.playerDamage, c.hurts);
        // Another limb, which has had no hit: a spent ball leaves it alone.
        MoveBall(ball, OnHead(c.touchesPlayer, -2.4f));
        Step();
        EXPECT_EQ(touched.currentHealthValue(), c.hurts ? touched.health - 5 : touched.health);
        // The fighter that was not touched must still have full health.
        EXPECT_EQ(Health(!c.touchesPlayer), Fighter(!c.touchesPlayer).health);
    }
}

TEST_F(CannonballTest, AFighterABallKillsWasShotDown) {
    for (bool player : {true, false}) {
        SCOPED_TRACE(player ? "the player is shot" : "the enemy is shot");
        LoadCannonLevel();
        RunPastHitIntervals();
        Cannonball& ball =
            Ball(OnHead(player, 0.55f), !player, player ? "EnemyAttachment" : "PlayerAttachment");
        // Damage equal to full health makes a single hit fatal, so the reason shown can come from
        // nothing but the ball.
        ball.damage = Fighter(player).health;
        Step();
        ASSERT_LE(Fighter(player).currentHealthValue(), 0);
        EXPECT_EQ(ui().gameOverReason->text, player ? "Shot down" : "Opponent shot down");
    }
}

TEST_F(CannonballTest, MadeToHitTheEnemysWeaponItBreaksUpToItsMaxAndBouncesOffTheFirst) {
    for (bool breaks : {true, false}) {
        SCOPED_TRACE(breaks ? "deals damage to the enemy's weapon" : "does not");
        LoadCannonLevel();
        const auto blade = EnemyBlade();
        // Keeps the tip apart from joint 10, which is hit later: with 12 joints the tip is index
        // 11.
        ASSERT_GE(blade.size(), 12u);
        const std::size_t last = blade.size() - 1;
        const glm::vec3 tip = blade[last]->gameObject().position();
        // The blade's outward direction at its end, from the last joint but one to the tip.
        // Placing the ball 0.3 further along it brings it against the tip without reaching the
        // joint behind.
        const glm::vec3 out = glm::normalize(tip - blade[last - 1]->gameObject().position());
        Cannonball& ball = Ball(tip + out * 0.3f, true, "PlayerAttachment");  // on the tip alone
        ball.dealsDamageToTheEnemyWeapon = breaks;
        // Forgets what loading and earlier cases played, so the counts at the end cover this
        // ball's breaks alone.
        haptics.calls.clear();
        audio.calls.clear();
        Step();
        Step();  // the bounce acts in the step after the hit
        EXPECT_EQ(Broken(blade), breaks ? 1 : 0);
        EXPECT_TRUE(blade[last - 1]) << "the tip alone";
        const glm::vec2 v = VelocityOf(ball);
        if (breaks) {
            // A dot product above 0.9 of the speed puts the bounce within about 26 degrees of the
            // outward direction.
            EXPECT_GT(glm::dot(v, glm::vec2(out)), 0.9f * glm::length(v))
                << "away from the broken tip";
            EXPECT_GT(glm::length(v), 50.0f);
        } else {
            EXPECT_LT(glm::length(v), 10.0f) << "no bounce";
        }

        // Three joints at once in the middle of the blade: the ball has two kills left.
        MoveBall(ball, blade[10]->gameObject().position());
        Step();
        Run(1);
        // One kill at the tip and two here make 3, the ball's maximum, so one of the three joints
        // it touches survives.
        EXPECT_EQ(Broken(blade), breaks ? 3 : 0);
        EXPECT_EQ(ball.kills(), breaks ? 3 : 0);
        MoveBall(ball, blade[4]->gameObject().position());
        Step();
        Run(1);
        EXPECT_EQ(Broken(blade), breaks ? 3 : 0) << "no more than its max";
        EXPECT_EQ(Haptics(HapticType::HeavyImpact), breaks ? 3 : 0) << "one per broken joint";
        EXPECT_EQ(Sounds("sounds/break.wav"), breaks ? 3 : 0) << "one per broken joint";
    }
}

// Ground contact spends both of the ball's allowances at once: its kills jump to the maximum and
// its one hit on a fighter counts as used. The later moves onto the blade and the head show that
// nothing is left.
TEST_F(CannonballTest, AfterTouchingTheGroundItNeitherBreaksNorHurts) {
    RunPastHitIntervals();
    const auto blade = EnemyBlade();
    Cannonball& ball = Ball({0.0f, 0.1f, 0.0f}, true, "PlayerAttachment");
    ball.dealsDamageToTheEnemyWeapon = true;
    Step();
    // Checked first, since an unbroken blade proves nothing if the ball never met the ground.
    ASSERT_EQ(ball.kills(), ball.maxKill);
    ASSERT_TRUE(ball.playerDamage);
    MoveBall(ball, blade[10]->gameObject().position());
    Step();
    Run(1);
    EXPECT_EQ(Broken(blade), 0);
    MoveBall(ball, OnHead(false, 0.55f));
    Step();
    EXPECT_EQ(Health(false), Fighter(false).health);
}

TEST_F(CannonballTest, GameOverPutsAwayEveryLiveBallAndTheCannonStops) {
    DrawStroke(*scene, OnBase({0, 0, 0}), OnBase(kCannonAt), 10);
    ASSERT_FALSE(canon().connections.empty());
    StartMatch();
    std::vector<Ref<GameObject>> balls;
    const float start = scene->clock().time();
    // The cannon fires after 0.3 s and then every 0.6 s, so one second holds the shots at about
    // 0.3 and 0.9; the next would come at about 1.5.
    while (scene->clock().time() < start + 1.0f)
        scene->Frame(kFrame);  // two shots
    // Gathered before the match ends, because the check after it needs the balls that were live at
    // that moment.
    for (Cannonball* b : scene->FindObjectsOfType<Cannonball>())
        balls.emplace_back(&b->gameObject());
    ASSERT_EQ(balls.size(), 2u);
    GameManager::Instance().GameOver(true);
    // Read straight after GameOver, with no frame between: the balls must already be inactive, and
    // their objects still exist to be asked.
    for (const auto& b : balls)
        EXPECT_FALSE(b->activeSelf());
    Run(60);
    EXPECT_TRUE(scene->FindObjectsOfType<Cannonball>().empty()) << "no shot after the end";
}

}  // namespace
}  // namespace ink::test
