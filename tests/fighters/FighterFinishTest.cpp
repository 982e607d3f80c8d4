// The end of a match: both fighters stop, drop their swords, turn to the
// camera, and the winner cheers; nothing of the last hit moves them on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/MatchReporter.h"
#include "fighters/FighterScene.h"
#include "platform/Ragdoll.h"

namespace ink::test {
namespace {

// Ends matches on the real game scene and checks what the fighters, their ragdolls and their
// swords do from then on. The end comes from a direct GameOver call or, in the kill test, from a
// lethal TakeDamage. The kill and sword tests record positions while the match still runs, let the
// scene run on and compare, so the recording has to come first. Tests that loop over cases call
// SetUp again to load a fresh scene for each case.
class FighterFinishTest : public FighterScene {
protected:
    /// The mass-weighted centre of a fighter's bones.
    glm::vec2 BodyCentre(bool isPlayer) {
        glm::vec2 sum(0.0f);
        float mass = 0.0f;
        for (const Ref<Muscle>& m : puppet(isPlayer).muscles) {
            const Rigidbody2D& bone = *m->gameObject().GetComponent<Rigidbody2D>();
            // Weighting by mass lets heavy bones count for more: masses 1 and 3 at x = 0 and x = 4
            // give 12 / 4 = 3, not the midpoint 2.
            sum += bone.GetMass() * bone.centerOfMass();
            mass += bone.GetMass();
        }
        return sum / mass;
    }
    // Reached through the guard's weld, whose other end holds the fighter. Tests call this after
    // the match end too, so it relies on the joint component outliving its broken weld.
    Rigidbody2D& SwordBase(bool isPlayer) {
        return *fighter(isPlayer).swordGuard()->joint->attachedRigidbody();
    }
};

TEST_F(FighterFinishTest, BothFightersStopInTheSamePoseAndOnlyTheWinnerCheers) {
    for (bool win : {true, false}) {
        SCOPED_TRACE(win ? "won" : "lost");
        SetUp();
        StartMatch();
        scene->input().Press({640, 360});
        Run(1);
        // The press had a frame of its own, so the drag is measured from 640: (1000 - 640) / 512
        // gives a direction of about 0.7.
        scene->input().Move({1000, 360});
        RunUntil(1.0f);
        ASSERT_GT(animator(true).GetFloat("Speed"), 0.1f) << "the player walks when the match ends";
        ASSERT_NE(glm::length(player().body()->velocity()), 0.0f);

        GameManager::Instance().GameOver(win);
        const glm::quat pose = Euler(0, 180, 0);
        for (bool side : {true, false}) {
            SCOPED_TRACE(side ? "player" : "enemy");
            // No frame has run since GameOver, so these values must have been set inside that
            // call.
            EXPECT_FALSE(fighter(side).running());
            EXPECT_EQ(animator(side).GetFloat("Speed"), 0.0f);
            const Joint2D& weld = *fighter(side).swordGuard()->joint;
            EXPECT_FALSE(weld.enabled);
            EXPECT_FALSE(weld.exists()) << "the sword drops";
            // A quaternion and its negative are the same turn, so the absolute dot product is
            // compared with 1.
            EXPECT_NEAR(std::abs(glm::dot(animator(side).gameObject().rotation(), pose)), 1.0f,
                        1e-5f);
            EXPECT_EQ(fighter(side).body()->velocity(), glm::vec2(0, 0));
            EXPECT_EQ(animator(side).triggered("Win"), side == win);
        }
        // Were the drag still read, this would give (100 - 640) / 512, held to -1; the old 360 /
        // 512 must remain instead.
        scene->input().Move({100, 360});
        Run(30);
        for (bool side : {true, false}) {
            EXPECT_EQ(animator(side).GetFloat("Speed"), 0.0f) << "no more movement steps";
            EXPECT_EQ(puppet(side).state, PuppetState::Alive);
        }
        EXPECT_EQ(player().direction(), 360.0f / 512.0f) << "the drag is no longer read";
    }
}

TEST_F(FighterFinishTest, TheKillingHitMovesNeitherFighterOnAndTheDeadBodyCrumplesWhereItFell) {
    for (bool killed : {true, false}) {
        SCOPED_TRACE(killed ? "the player is killed" : "the enemy is killed");
        SetUp();
        StartMatch();
        RunUntil(1.0f);
        // From 6 units in front of the knees: unbounded, the push on the limb
        // grew with that distance, and the knock-back slid the fighter off.
        PlayerBase& loser = fighter(killed);
        const glm::vec3 from = loser.gameObject().position() + glm::vec3(killed ? 6 : -6, 1, 0);
        const glm::vec2 centre = BodyCentre(killed);
        // Index 0 is the player here, whereas the sword test indexes by the side flag, which puts
        // the enemy at 0.
        const float roots[2] = {player().gameObject().position().x,
                                enemy().gameObject().position().x};
        loser.TakeDamage(limb(killed, 7), from, loser.health, true);  // the chest
        ASSERT_TRUE(MatchOver());
        EXPECT_EQ(ResultReason(), killed ? "Cut down" : "Opponent cut down");
        ASSERT_GT(loser.lastKickBackTime(), 0.0f) << "the hit knocked back";

        RunUntil(8.0f);
        EXPECT_NEAR(player().gameObject().position().x, roots[0], 0.01f);
        EXPECT_NEAR(enemy().gameObject().position().x, roots[1], 0.01f);
        EXPECT_LT(std::abs(BodyCentre(killed).x - centre.x), 3.0f);
        EXPECT_LT(BodyCentre(killed).y, centre.y - 1.0f) << "the body lies down";
        for (const Ref<Muscle>& m : puppet(killed).muscles)
            EXPECT_LT(glm::length(m->gameObject().GetComponent<Rigidbody2D>()->velocity()), 0.2f)
                << m->gameObject().name() << " is at rest";
    }
}

TEST_F(FighterFinishTest, TheMatchLineShowsNoHealthBelowNone) {
    for (bool killed : {true, false}) {
        SCOPED_TRACE(killed ? "the player is killed" : "the enemy is killed");
        SetUp();
        std::string line;
        auto& reporter = scene->CreateObject("MatchReporter").AddComponent<MatchReporter>();
        reporter.print = [&](const std::string& l) { line = l; };
        StartMatch();
        RunUntil(1.0f);
        PlayerBase& loser = fighter(killed);
        loser.TakeDamage(limb(killed, 7), loser.gameObject().position(), loser.health + 4, true);
        ASSERT_TRUE(MatchOver());
        ASSERT_LT(loser.currentHealthValue(), 0) << "the blow took more than was left";
        EXPECT_NE(line.find(killed ? " player_hp=0 " : " enemy_hp=0"), std::string::npos) << line;
    }
}

// Killed a step or two after a blow that threw a limb, a body's limbs fly on
// against one another once the whole has stopped: the round limbs rocked and
// rolled it on, or it toppled over its feet like a post, and it came to rest
// more than 3 units from where it died, or not at all.
TEST_F(FighterFinishTest, AFighterKilledInTheThickOfItComesToRestWhereItFell) {
    // Limbs and bones by muscle index.
    enum Limb { kPelvis = 0, kSpine = 7, kChest = 8, kHead = 14 };
    const int kTrunk[] = {kPelvis, kSpine, kChest, kHead};
    struct Case {
        const char* what;
        bool killed;      ///< the side that dies: true for the player
        float drag;       ///< the player's drag, -1 (away) to 1 (toward the enemy)
        float dies;       ///< game time of the killing hit
        int struck;       ///< the limb of the blow before it
        int stepsBefore;  ///< how long before
        int limb;         ///< the limb the killing hit lands on
        float from;       ///< where the sword is along x, from the loser's root, + in front
    };
    const Case cases[] = {
        {"player backing off, killed at the hips from in front", true, -1, 1.6f, kHead, 1, kPelvis,
         5},
        {"player backing off, killed in the back", true, -1, 1.6f, kHead, 2, kSpine, -3},
        {"player backing off, killed at the spine from in front", true, -1, 1.6f, kHead, 1, kSpine,
         5},
        {"enemy walked into, killed in the back", false, 1, 1.0f, kChest, 2, kSpine, -3},
        {"enemy walked into, killed at the head from behind", false, 1, 1.0f, kChest, 2, kHead, -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        StartMatch();
        scene->input().Press({640, 360});
        Run(1);
        scene->input().Move({640 + c.drag * player().joystickWidthPixels(), 360});
        PlayerBase& loser = fighter(c.killed);
        const float front = c.killed ? 1.0f : -1.0f;
        auto sword = [&](float x) {
            return loser.gameObject().position() + glm::vec3(front * x, 3.0f, 0.0f);
        };
        RunUntil(c.dies - kStep * static_cast<float>(c.stepsBefore));
        loser.TakeDamage(limb(c.killed, c.struck), sword(3), 10, true);
        RunUntil(c.dies);
        ASSERT_FALSE(MatchOver());
        const glm::vec2 died = BodyCentre(c.killed);
        loser.TakeDamage(limb(c.killed, c.limb), sword(c.from), loser.health, true);
        ASSERT_TRUE(MatchOver());

        // The trunk: a forearm hanging free may still swing a while.
        auto still = [&] {
            const std::vector<Rigidbody2D*> bones = puppet(c.killed).Bones();
            return std::all_of(std::begin(kTrunk), std::end(kTrunk),
                               [&](int i) { return glm::length(bones.at(i)->velocity()) < 0.05f; });
        };
        while (!still() && scene->clock().time() < c.dies + 12.0f)
            Step();
        EXPECT_TRUE(still()) << "the body at rest within 12 s";
        const glm::vec2 rest = BodyCentre(c.killed);
        EXPECT_LT(std::abs(rest.x - died.x), 3.0f);
        EXPECT_LT(rest.y, died.y - 1.0f) << "the body crumpled down";
    }
}

TEST_F(FighterFinishTest, BothSwordsFallWholeToTheGround) {
    StartMatch();
    RunUntil(1.0f);
    struct Piece {
        Rigidbody2D* body;
        glm::vec2 offset;  ///< from the sword base, in the base's frame
    };
    // The sword's pieces, without the fighter its cross-guard holds on to.
    auto layout = [&](Rigidbody2D& base, const std::vector<Rigidbody2D*>& bodies) {
        std::vector<Piece> pieces;
        // Undoing the base's rotation makes offsets comparable after the sword has tumbled: with
        // the base turned by 90 degrees, a piece one unit above it in the world lies at (1, 0) in
        // its frame.
        const glm::quat turn = glm::inverse(base.gameObject().rotation());
        // While the sword is held, its weld group includes the fighter; after the drop it doesn't.
        // Leaving both root bodies out keeps the two lists comparable.
        for (Rigidbody2D* b : bodies)
            if (b != player().body() && b != enemy().body())
                pieces.push_back(
                    {b, glm::vec2(turn * glm::vec3(b->position() - base.position(), 0.0f))});
        return pieces;
    };
    std::vector<Piece> swords[2];
    float held[2];
    for (bool side : {true, false}) {
        Rigidbody2D& base = SwordBase(side);
        swords[side] = layout(base, scene->physics().WeldedTo(base));
        held[side] = base.position().y;
    }
    ASSERT_GE(swords[false].size(), 10u) << "the enemy's sword has its pieces welded on";

    GameManager::Instance().GameOver(true);
    RunUntil(4.0f);
    for (bool side : {true, false}) {
        SCOPED_TRACE(side ? "player's sword" : "enemy's sword");
        Rigidbody2D& base = SwordBase(side);
        EXPECT_LT(base.position().y, held[side] - 1.0f) << "it fell";
        EXPECT_GT(base.position().y, -1.0f) << "onto the ground, not through it";
        EXPECT_LT(glm::length(base.velocity()), 0.2f) << "and lies there";
        const std::vector<Piece> now = layout(base, scene->physics().WeldedTo(base));
        // The loop below indexes both lists together, so a differing size has to stop the test
        // here. Pairing by index also relies on WeldedTo returning the bodies in the same order.
        ASSERT_EQ(now.size(), swords[side].size()) << "every piece is still welded on";
        for (std::size_t i = 0; i < now.size(); ++i) {
            EXPECT_EQ(now[i].body, swords[side][i].body);
            EXPECT_NEAR(glm::distance(now[i].offset, swords[side][i].offset), 0.0f, 0.02f)
                << now[i].body->gameObject().Path() << " keeps its place on the sword";
        }
    }
}

}  // namespace
}  // namespace ink::test
