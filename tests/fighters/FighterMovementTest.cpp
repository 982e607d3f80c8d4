// The fighter body's physics step: deceleration, walking, the hold while
// touching the opponent, the speed cap and the animator's Speed.
#include <gtest/gtest.h>

#include <cmath>

#include "fighters/FighterScene.h"

namespace ink::test {
namespace {

class FighterMovementTest : public FighterScene {
protected:
    void SetUp() override {
        FighterScene::SetUp();
        StartMatch();
        // Alone, the root body takes exactly the force the fighter adds: the
        // sword's weld would share it with the sword's mass.
        // Nor do its muscles push it, which they do while they hold the bones up.
        for (bool side : {true, false}) {
            fighter(side).swordGuard()->joint->SetEnabled(false);
            fighter(side).gameObject().GetComponentInChildren<Puppet>()->state = PuppetState::Dead;
        }
        probe = &scene->CreateObjectWith<StepProbe>("probe");
        // Stand-ins for the other side's limbs, parked out of reach.
        touchers[0] = &Box("Enemy", "EnemyLimbs", kParked);
        touchers[1] = &Box("Player", "PlayerLimbs", kParked);
    }

    /// Both fighters high in the air and at rest: no ground friction in the step.
    void Place() {
        for (bool side : {true, false}) {
            fighter(side).gameObject().SetPosition({side ? -10.0f : 10.0f, 40.0f, 0.0f});
            fighter(side).body()->SetVelocity({0, 0});
        }
    }
    /// The player's direction comes from a drag from x = 640.
    void DragPlayer(float dir) {
        scene->input().Release();
        Step();
        if (dir == 0.0f)
            return;
        scene->input().Press({640, 360});
        Step();
        scene->input().Move({640 + dir * player().joystickWidthPixels(), 360});
        Step();
    }

    static constexpr glm::vec3 kParked{200, 200, 0};
    StepProbe* probe = nullptr;
    GameObject* touchers[2] = {};
};

TEST_F(FighterMovementTest, OneStepOfEachMovementCase) {
    struct Case {
        const char* name;
        bool isPlayer;
        float dir;
        bool touching;
        glm::vec2 v0;
        glm::vec2 written;  // the velocity the fighter leaves for the engine's step
        float forceDvX;     // what the fighter's force adds to x velocity in one step
        float speedSign;
    };
    // The table's speeds are for one cap; the templates give the enemy a
    // slower one, which the same rule applies to.
    const float cap = player().maxVelocity;
    enemy().maxVelocity = cap;
    const float fall = cap / std::sqrt(3.0f * 3.0f + 50.0f * 50.0f);
    const Case cases[] = {
        {"standing decelerates both axes", true, 0.0f, false, {5, 2}, {4.8f, 1.92f}, 0, 1},
        {"part deflection scales the push", true, 0.5f, false, {1, 0}, {1, 0}, 4, 1},
        {"full deflection left", true, -1.0f, false, {-1, 0}, {-1, 0}, -8, -1},
        {"touching: no going on toward +x, no push", true, 0.5f, true, {3, 1}, {0, 1}, 0, 1},
        {"touching, backing off: full push", true, -0.25f, true, {3, 1}, {0, 1}, -8, -1},
        {"touching keeps a velocity toward -x", true, 0.5f, true, {-3, 1}, {-3, 1}, 0, 1},
        {"a fall past the cap", true, 0.5f, false, {3, -50}, {3 * fall, -50 * fall}, 4, 1},
        {"a fall while standing", true, 0.0f, false, {0, -50}, {0, -cap}, 0, 1},
        {"a run past the cap", true, 1.0f, false, {cap + 2, 0}, {cap, 0}, 8, 1},
        {"exactly at the cap stays",
         true,
         0.5f,
         false,
         {0.6f * cap, 0.8f * cap},
         {0.6f * cap, 0.8f * cap},
         4,
         1},
        {"enemy walks in toward -x: forward pace", false, -1.0f, false, {-1, 0}, {-1, 0}, -8, 1},
        {"enemy retreats: backward pace", false, 1.0f, false, {1, 0}, {1, 0}, 8, -1},
        {"enemy standing", false, 0.0f, false, {5, 0}, {4.8f, 0}, 0, -1},
        {"enemy touching, retreating: held in x", false, 1.0f, true, {2, 0.5f}, {0, 0.5f}, 0, -1},
        {"enemy touching walks in with full force", false, -1.0f, true, {-2, 0}, {-2, 0}, -8, 1},
        {"enemy fall is capped", false, -1.0f, false, {0, -30}, {0, -cap}, -8, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerBase& f = fighter(c.isPlayer);
        Place();
        touchers[c.isPlayer ? 0 : 1]->SetPosition(c.touching ? ReachSpot(c.isPlayer) : kParked);
        if (c.isPlayer)
            DragPlayer(c.dir);
        Step();  // the trigger reports after a step
        Place();
        if (!c.isPlayer)
            SetEnemyDir(c.dir);
        ASSERT_EQ(f.direction(), c.dir);
        ASSERT_EQ(f.touchingOpponent(), c.touching);

        f.body()->SetVelocity(c.v0);
        glm::vec2 written{NAN};
        probe->onStep = [&] { written = f.body()->velocity(); };
        const int steps = probe->steps;
        Step();
        probe->onStep = nullptr;
        ASSERT_EQ(probe->steps, steps + 1);
        EXPECT_NEAR(written.x, c.written.x, 1e-4f);
        EXPECT_NEAR(written.y, c.written.y, 1e-4f);
        const glm::vec2 dv = f.body()->velocity() - written;
        EXPECT_NEAR(dv.x, c.forceDvX, 1e-3f) << "the force is acceleration * dir * mass, or none";
        EXPECT_NEAR(dv.y, -9.81f * kStep, 1e-4f) << "no vertical force";
        EXPECT_NEAR(animator(c.isPlayer).GetFloat("Speed"),
                    c.speedSign * glm::length(c.written) / cap, 1e-5f);
    }
}

// With its blade and the opponent's body named, a fighter whose blade
// presses into that body is held as if their bodies touched; unnamed, the
// blade shoves like any body.
TEST_F(FighterMovementTest, ABladePressedIntoTheOpponentHoldsTheFighter) {
    // A piece of blade resting on a piece of the enemy, far from both fighters.
    GameObject& blade = Box("Joint", "PlayerSword", {60, 60, 0});
    blade.AddComponent<Rigidbody2D>().gravityScale = 0.0f;
    Box("Enemy", "EnemyLimbs", {60.3f, 60, 0});
    PlayerController& p = player();
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "named" : "unnamed");
        p.ownBlade = named ? LayerMask::Of(Layer("PlayerSword")) : LayerMask{};
        p.opponentBody = named ? LayerMask::Of(Layer("EnemyLimbs")) : LayerMask{};
        DragPlayer(0.5f);
        Step();
        Place();
        p.body()->SetVelocity({3, 1});
        glm::vec2 written{NAN};
        probe->onStep = [&] { written = p.body()->velocity(); };
        Step();
        probe->onStep = nullptr;
        EXPECT_NEAR(written.x, named ? 0.0f : 3.0f, 1e-4f);
        EXPECT_NEAR(p.body()->velocity().x - written.x, named ? 0.0f : 4.0f, 1e-3f);
        EXPECT_FALSE(p.touchingOpponent()) << "the bodies themselves stay apart";
    }
}

// A sword is welded to its fighter, and the fighter's drive is far stronger
// than its weight: walked into a slope of the other's blade, the hilt rode
// up it and carried the fighter into the air. Whatever holds the blade up
// now pushes the fighter down as hard.
class BladeLiftTest : public FighterScene {
protected:
    void SetUp() override {
        FighterScene::SetUp();
        StartMatch();
    }
    /// The root's highest rise over `seconds` of the drag held forward, into
    /// a ramp of enemy blade rising ahead of the hilt.
    float RiseIntoRamp(float seconds) {
        PlayerController& p = player();
        const glm::vec3 hilt = p.swordGuard()->gameObject().position();
        // Eight units long at 30 degrees, its low end under the hilt's front.
        GameObject& ramp =
            Box("Enemy", "EnemySword", hilt + glm::vec3(3.9f, 1.4f, 0.0f), {8.0f, 0.3f});
        ramp.SetRotation(Euler(0.0f, 0.0f, 30.0f));
        const float standing = p.gameObject().position().y;
        scene->input().Press({640, 360});
        Step();
        scene->input().Move({640 + p.joystickWidthPixels(), 360});
        float highest = 0.0f;
        for (float t = 0.0f; t < seconds; t += kStep) {
            Step();
            highest = std::max(highest, p.gameObject().position().y - standing);
        }
        return highest;
    }
};

TEST_F(BladeLiftTest, ABladeWalkedIntoASlopeOfTheOtherBladeDoesNotLiftTheFighter) {
    ASSERT_TRUE(player().bladeSupport.Contains(Layer("EnemySword")));
    EXPECT_LT(RiseIntoRamp(3.0f), 0.3f);
}

TEST_F(BladeLiftTest, WithNothingNamedTheSameSlopeLiftsIt) {
    player().bladeSupport = LayerMask{};
    EXPECT_GT(RiseIntoRamp(3.0f), 1.0f) << "the ramp no longer shows the climb";
}

}  // namespace
}  // namespace ink::test
