// The enemy's state machine on distance and stage edges, its delayed first
// move and its reaction to being hit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "fighters/FighterScene.h"

namespace ink::test {
namespace {

using ::testing::Contains;
using State = EnemyController::State;

// Checks the enemy's decisions in two ways. Some cases call Think directly with a chosen distance,
// stage position and frame time, after setting the state, timer and direction by hand, so one
// decision is seen alone. Others start a match in the loaded scene and let the frames run, or hand
// the enemy a hit through TakeDamage. The enemy keeps its state, timer, direction and health from
// one call to the next, so each loop sets again what its next case depends on.
class EnemyControllerTest : public FighterScene {
protected:
    /// Puts the enemy in a gap between its near and sweet-spot bands, opened
    /// for the case, where its state machine changes nothing.
    void StandInTheGap() {
        // The near band now ends at 15 while the sweet spot still begins at 20, so a distance of
        // 17.5 falls in neither.
        enemy().outerDistanceBorder.x = 15.0f;
        enemy().gameObject().SetPosition({player().gameObject().position().x + 17.5f, 0, 0});
    }
};

// Each row is one call of Think: the starting values go in, and the state, timer and direction
// left behind are compared with the row's.
TEST_F(EnemyControllerTest, EveryRowOfTheTransitionTable) {
    using enum EnemyController::State;
    // d is the distance to the opponent and x the enemy's place on the stage. A timer that only
    // counts down has tLo equal to tHi; a drawn one has a range. The last three fields are filled
    // by position, so a row that sets the chances must also spell out touching.
    struct Row {
        const char* name;
        float d, x;
        State state;
        float t, dir;
        State wantState;
        float tLo, tHi;
        std::vector<float> dirs;  // the directions it may end with
        bool touching = false;
        float attack = 0.1f, retreat = 0.5f;
    };
    // A state that counts down loses exactly this much: 0.5 becomes 0.4, and a timer already at 0
    // ends at -0.1 where the next state draws no new one.
    constexpr float kFt = 0.1f;  // frame time
    const std::vector<float> any = {-1.0f, 0.0f, 1.0f};
    const Row rows[] = {
        // The sweet-spot band, 20 < d < 35.
        {"band, right of the border", 25, 41, SweetSpot, 0.5f, 1, SweetSpot, 0.5f, 0.5f, {0}},
        {"band, left of the border", 25, -41, Attack, 0.5f, -1, Attack, 0.5f, 0.5f, {0}},
        {"band, on the border", 25, 40, SweetSpot, 0.5f, 1, SweetSpot, 0.4f, 0.4f, {1}},
        {"band, sweet spot running", 30, 0, SweetSpot, 0.5f, -1, SweetSpot, 0.4f, 0.4f, {-1}},
        {"band, sweet spot over", 30, 0, SweetSpot, 0.0f, 1, SweetSpot, 2.0f, 3.0f, any},
        {"band, from another state", 21, 0, CatchUp, 0.5f, -1, SweetSpot, 2.0f, 3.0f, any},
        // The near band, d < 20: it ends where the sweet spot begins.
        // Cornered past the right border: strikes out, stands, strikes again.
        {"near, cornered, retreat strikes", 10, 41, Retreat, 0.5f, 1, Attack, 0.2f, 0.4f, {-1}},
        {"near, cornered, striking", 10, 41, Attack, 0.3f, 1, Attack, 0.2f, 0.2f, {-1}},
        {"near, cornered, strike over", 10, 41, Attack, 0.0f, 1, RetreatStop, 0.4f, 1.1f, {-1}},
        {"near, cornered, strike reaches",
         10,
         41,
         Attack,
         0.3f,
         0,
         RetreatStop,
         0.4f,
         1.1f,
         {-1},
         true},
        {"near, cornered, stands", 10, 41, RetreatStop, 0.5f, 1, RetreatStop, 0.4f, 0.4f, {0}},
        {"near, cornered, stand over", 10, 41, RetreatStop, 0.0f, 0, Attack, 0.1f, 0.3f, {0}},
        // Backing off but held by the touch: strikes out as when cornered.
        {"near, retreat held by the touch",
         10,
         0,
         Retreat,
         0.5f,
         0,
         Attack,
         0.2f,
         0.4f,
         {-1},
         true},
        {"near, left border unchecked", 10, -41, Retreat, 0.5f, 0, Retreat, 0.5f, 0.5f, {1}},
        {"near, retreat", 19.9f, 0, Retreat, 0.5f, -1, Retreat, 0.5f, 0.5f, {1}},
        {"near, retreat stop waits", 10, 0, RetreatStop, 0.5f, 1, RetreatStop, 0.4f, 0.4f, {0}},
        {"near, retreat stop over", 10, 0, RetreatStop, 0.0f, 1, Retreat, -0.1f, -0.1f, {0}},
        {"near, attack running", 10, 0, Attack, 0.3f, 0, Attack, 0.2f, 0.2f, {-1}},
        {"near, attack over", 10, 0, Attack, 0.0f, 1, Retreat, -0.1f, -0.1f, {-1}},
        {"near, attack reaches", 10, 0, Attack, 0.3f, 0, Retreat, 0.2f, 0.2f, {-1}, true},
        {"near, draws attack", 10, 0, None, 0.7f, 1, Attack, 0.2f, 0.4f, {1}, false, 1, 0},
        {"near, draws retreat", 10, 0, SweetSpot, 0.7f, -1, Retreat, 0.7f, 0.7f, {-1}, false, 0, 1},
        {"near, draws stop", 10, 0, CatchUp, 0.7f, 0, RetreatStop, 0.5f, 1.2f, {0}, false, 0, 0},
        // The far band, d > 40.
        {"far, left of the border", 45, -41, Retreat, 0.5f, 1, Retreat, 0.5f, 0.5f, {0}},
        {"far, right border unchecked", 45, 41, Retreat, 0.5f, 1, CatchUp, 0.5f, 0.5f, {-1}},
        {"far", 60, 0, SweetSpot, 0.5f, 0, CatchUp, 0.5f, 0.5f, {-1}},
        // Between the bands and on their edges nothing changes.
        {"gap 35-40", 37.5f, 0, RetreatStop, 0.0f, -1, RetreatStop, 0.0f, 0.0f, {-1}},
        {"d = 20", 20, 0, SweetSpot, 0.0f, 1, SweetSpot, 0.0f, 0.0f, {1}},
        {"d = 35", 35, 0, CatchUp, 0.0f, -1, CatchUp, 0.0f, 0.0f, {-1}},
        {"d = 40", 40, 0, Retreat, 0.0f, 1, Retreat, 0.0f, 0.0f, {1}},
    };
    // An unstarted match also keeps the enemy's own stage border of 40, which the rows at x = 40
    // and 41 count on; the ground's border is wider.
    Run(1);  // the match has not started: only the calls below think
    GameObject& toucher = Box("Player", "PlayerLimbs", {0, 30, 0});
    EnemyController& e = enemy();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The distance is only an argument to Think, but touching comes from the scene, so a real
        // box is moved into reach or back up out of the way.
        toucher.SetPosition(r.touching ? ReachSpot(false) : glm::vec3(0, 30, 0));
        // The touch changes only once the scene has stepped; the assertion below stops the test if
        // the row's precondition was not met.
        Step();
        ASSERT_EQ(e.touchingOpponent(), r.touching);
        e.attackChance = r.attack;
        e.retreatChance = r.retreat;
        SetEnemyDir(r.dir);
        e.state = r.state;
        e.t = r.t;
        e.Think(r.d, r.x, kFt);
        EXPECT_EQ(StateName(e.state), StateName(r.wantState));
        EXPECT_GE(e.t, r.tLo - 1e-6f);
        EXPECT_LE(e.t, r.tHi + 1e-6f);
        // The row's list is searched for the direction, so a random draw passes with any value the
        // row allows.
        EXPECT_THAT(r.dirs, Contains(e.direction()));
    }
}

TEST_F(EnemyControllerTest, TakesItsStageBordersFromTheLevelsGroundAtTheStart) {
    Run(1);
    const Stage* stage = GameManager::Instance().stage();
    ASSERT_NE(stage, nullptr) << "every level's ground says where its stage ends";
    EXPECT_EQ(enemy().stageBorders, 40.0f) << "its own until the match starts";
    UIManager::Instance().StartGame();
    EXPECT_EQ(enemy().stageBorders, stage->stageBorders);
    // If the ground's border were 40 too, the check above would pass without anything having been
    // taken over.
    EXPECT_GT(stage->stageBorders, 40.0f);
}

TEST_F(EnemyControllerTest, DrawsFollowTheChancesAndRanges) {
    Run(1);
    EnemyController& e = enemy();
    // With 2000 draws a share of 0.5 strays by about 0.011 (one standard deviation), so the
    // tolerance of 0.04 leaves more than three of them.
    constexpr int kDraws = 2000;
    std::map<State, int> near;
    // The lows start above and the highs below every time that can be drawn, so the first draw
    // replaces both.
    float attackLo = 9, attackHi = 0, stopLo = 9, stopHi = 0;
    for (int i = 0; i < kDraws; ++i) {
        // Back to None each time, or a running state would count down instead of drawing.
        e.state = State::None;
        e.Think(10, 0, 0.1f);
        ++near[e.state];
        if (e.state == State::Attack)
            attackLo = std::min(attackLo, e.t), attackHi = std::max(attackHi, e.t);
        if (e.state == State::RetreatStop)
            stopLo = std::min(stopLo, e.t), stopHi = std::max(stopHi, e.t);
    }
    // Chances 0.1 to attack and 0.5 to retreat; the rest stops first.
    EXPECT_NEAR(near[State::Attack] / double(kDraws), 0.1, 0.03);
    // The retreat chance is a share of all draws. Rolled only after a failed attack roll it would
    // come to 0.9 * 0.5 = 0.45, which this tolerance rejects.
    EXPECT_NEAR(near[State::Retreat] / double(kDraws), 0.5, 0.04);
    EXPECT_NEAR(near[State::RetreatStop] / double(kDraws), 0.4, 0.04);
    // The outer limits catch a range that is too wide, the inner ones a range that is too narrow:
    // some 200 attacks should reach the lowest and highest tenth of 0.2 to 0.4.
    EXPECT_GE(attackLo, 0.2f);
    EXPECT_LT(attackLo, 0.22f);
    EXPECT_LE(attackHi, 0.4f);
    EXPECT_GT(attackHi, 0.38f);
    EXPECT_GE(stopLo, 0.5f);
    EXPECT_LE(stopHi, 1.2f);
    EXPECT_GT(stopHi - stopLo, 0.6f);

    // Float keys are fine here, as the directions are exactly -1, 0 and 1.
    std::map<float, int> dirs;
    float lo = 9, hi = 0;
    for (int i = 0; i < kDraws; ++i) {
        e.state = State::None;
        e.Think(30, 0, 0.1f);
        ++dirs[e.direction()];
        lo = std::min(lo, e.t);
        hi = std::max(hi, e.t);
    }
    // Half the time it stands, otherwise either way alike.
    EXPECT_NEAR(dirs[0.0f] / double(kDraws), 0.5, 0.04);
    EXPECT_NEAR(dirs[1.0f] / double(kDraws), 0.25, 0.04);
    EXPECT_NEAR(dirs[-1.0f] / double(kDraws), 0.25, 0.04);
    EXPECT_GE(lo, 2.0f);
    EXPECT_LT(lo, 2.05f);
    EXPECT_LE(hi, 3.0f);
    EXPECT_GT(hi, 2.95f);
}

TEST_F(EnemyControllerTest, FirstMoveComesAfterARandomDelayOnlyIfNothingElseDidIt) {
    std::map<float, int> firstDirs;
    for (std::uint64_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        LoadGame(seed);
        // Has to follow the load, which brings a fresh enemy, and precede the start, or the enemy
        // could pick a direction from its band at once.
        StandInTheGap();
        StartMatch();
        const float start = scene->clock().time();
        // The one-second limit ends the loop if no move comes; the delay check below then fails.
        while (enemy().direction() == 0.0f && scene->clock().time() < start + 1.0f) {
            EXPECT_EQ(StateName(enemy().state), "None");
            Run(1);
        }
        const float delay = scene->clock().time() - start;
        EXPECT_GE(delay, 0.2f);
        // The move is noticed only between frames, so up to one frame is added to the longest
        // delay of 0.4.
        EXPECT_LE(delay, 0.4f + kFrame + 1e-4f);
        EXPECT_EQ(StateName(enemy().state), "None") << "a direction only";
        ++firstDirs[enemy().direction()];
    }
    EXPECT_GT(firstDirs[1.0f], 0);
    EXPECT_GT(firstDirs[-1.0f], 0);
    // A seed whose enemy never moved would be counted under 0 and leave this sum short of 8.
    EXPECT_EQ(firstDirs[1.0f] + firstDirs[-1.0f], 8);

    LoadGame();
    StandInTheGap();
    StartMatch();
    // Set before the delay is over: the pending first move must give way to a state chosen
    // meanwhile.
    enemy().state = State::RetreatStop;
    // 0.6 s is past the longest delay, so a move still to come would have shown by now.
    RunUntil(scene->clock().time() + 0.6f);
    EXPECT_EQ(enemy().direction(), 0.0f);
}

TEST_F(EnemyControllerTest, AnyHitDuringARetreatStopStartsTheRetreat) {
    RunUntil(1.0f);
    Collider2D* own = limb(false, 8);
    Collider2D* other = limb(true, 8);
    struct Case {
        State state;
        Collider2D* collider;
        State want;
        int damage;  // what the hit takes off
    };
    // The order matters: the first hit uses up the enemy's limb 8, which is why the Attack case
    // needs limb 9 to take damage. The retreat starts even when a hit costs no health, as with the
    // player's limb or no collider.
    const Case cases[] = {
        {State::RetreatStop, own, State::Retreat, 10},
        {State::RetreatStop, own, State::Retreat, 0},  // the same limb again: ignored
        {State::RetreatStop, other, State::Retreat, 0},
        {State::RetreatStop, nullptr, State::Retreat, 0},
        {State::Attack, limb(false, 9), State::Attack, 10},
        {State::SweetSpot, nullptr, State::SweetSpot, 0},
        {State::None, other, State::None, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << StateName(c.state) << " " << c.damage);
        enemy().state = c.state;
        // Read anew for each case, since damage from earlier hits stays.
        const int health = enemy().currentHealthValue();
        enemy().TakeDamage(c.collider, player().gameObject().position(), 10, false);
        EXPECT_EQ(StateName(enemy().state), StateName(c.want));
        EXPECT_EQ(health - enemy().currentHealthValue(), c.damage);
    }
}

}  // namespace
}  // namespace ink::test
