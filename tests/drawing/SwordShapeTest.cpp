// A drawn sword keeps its shape through a duel, and what is cut off falls:
// welds on real Box2D with the game's physics settings.
#include <gtest/gtest.h>

#include <cstdio>

#include "attachments/Canon.h"
#include "drawing/DrawManager.h"
#include "fighters/EnemyController.h"
#include "fighters/PlayerController.h"
#include "presentation/UIManager.h"
#include "support/MatchScene.h"
#include "support/Stroke.h"

namespace ink::test {
namespace {

class SwordShapeTest : public MatchScene {
protected:
    void SetUp() override {
        Load("scene.json");
        Run(2);
    }
    GameObject& Base() { return PlayerController::Instance().swordGuard()->gameObject(); }
    /// A position relative to the sword base, in the base's frame.
    glm::vec3 FromBase(const GameObject& o) {
        return glm::inverse(Base().rotation()) * (o.position() - Base().position());
    }
};

TEST_F(SwordShapeTest, StraightStrokeHoldsItsShapeThroughTenSecondsOfADuel) {
    const glm::vec3 from = Base().position();
    DrawStroke(*scene, from, from + glm::vec3(14.2f, 0.0f, 0.0f), 40);
    DrawManager& draw = DrawManager::Instance();
    ASSERT_EQ(draw.spawned(), 70);
    std::vector<glm::vec3> drawn;
    for (const auto& j : draw.joints)
        drawn.push_back(FromBase(j->gameObject()));
    const float length = glm::distance(drawn.front(), drawn.back());

    // Hits land but take no health, so the duel goes on for all ten seconds;
    // no cannon fires, for a cannonball breaks the joint it meets.
    for (DrawnJoint* j : scene->FindObjectsOfType<DrawnJoint>())
        j->damage = 0;
    for (Canon* c : scene->FindObjectsOfType<Canon>())
        c->firstShotDelay = 1e6f;
    PlayerController& player = PlayerController::Instance();
    EnemyController& enemy = EnemyController::Instance();
    enemy.damageForce = player.damageForce = 0.0f;  // and nobody is knocked off the stage
    UIManager::Instance().StartGame();
    scene->input().Press({640.0f, 300.0f});
    scene->Frame(kFrame);
    float worstStretch = 0.0f, worstTip = 0.0f;
    const PhysicsSettings& physics = scene->physics().settings();
    const LayerMask blade = LayerMask::Of(physics.LayerNamed("PlayerSword"));
    LayerMask struck = LayerMask::Of(physics.LayerNamed("EnemySword"));
    struck.bits |= LayerMask::Of(physics.LayerNamed("EnemyLimbs")).bits;
    int touching = 0;  // frames in which the blade met the enemy's blade or body
    for (int frame = 0; frame < 600; ++frame) {
        // Walk in and back off, so the sword swings, strikes and is struck.
        const bool in = std::fmod(frame / 60.0f, 3.0f) < 1.5f;
        scene->input().Move({640.0f + (in ? 300.0f : -300.0f), 300.0f});
        scene->Frame(kFrame);
        ASSERT_TRUE(player.running() && enemy.running())
            << "t=" << scene->clock().time() << " player x=" << player.gameObject().position().x
            << " hp=" << player.currentHealthValue()
            << " enemy x=" << enemy.gameObject().position().x
            << " hp=" << enemy.currentHealthValue();
        for (std::size_t i = 1; i < draw.joints.size(); ++i) {
            ASSERT_TRUE(draw.joints[i - 1] && draw.joints[i]) << "a joint broke";
            const GameObject& a = draw.joints[i - 1]->gameObject();
            const GameObject& b = draw.joints[i]->gameObject();
            worstStretch = std::max(
                worstStretch, std::abs(glm::distance(a.position(), b.position()) - 0.2f) / 0.2f);
        }
        touching += scene->physics().LayersTouch(blade, struck) ? 1 : 0;
        worstTip = std::max(
            worstTip,
            glm::distance(FromBase(draw.joints.back()->gameObject()), drawn.back()) / length);
    }
    std::printf(
        "worst neighbour stretch %.2f %%, worst tip drift %.2f %% of the length, "
        "%d frames touching\n",
        worstStretch * 100, worstTip * 100, touching);
    EXPECT_LT(worstStretch, 0.02f);
    EXPECT_LT(worstTip, 0.05f);
    EXPECT_GT(touching, 30) << "the swords met";
}

TEST_F(SwordShapeTest, APieceCutOffFromTheBaseFallsUnderItsDetachedGravity) {
    const glm::vec3 from = Base().position();
    DrawStroke(*scene, from, from + glm::vec3(3.0f, 0.0f, 0.0f), 10);
    // A second stroke that never touches the first or the base.
    DrawStroke(*scene, from + glm::vec3(0.0f, 4.0f, 0.0f), from + glm::vec3(2.0f, 4.0f, 0.0f), 10);
    DrawManager& draw = DrawManager::Instance();
    UIManager::Instance().StartGame();
    DrawnJoint& loose = *draw.joints.back();
    DrawnJoint& held = *draw.joints.front();
    EXPECT_FALSE(loose.canDealDamage);
    EXPECT_TRUE(held.canDealDamage);
    const float y0 = loose.gameObject().position().y;
    const glm::vec3 heldAt = FromBase(held.gameObject());
    Run(30);  // half a second
    const float fell = y0 - loose.gameObject().position().y;
    EXPECT_NEAR(fell, 0.5f * 2.0f * 9.81f * 0.25f, 0.4f) << "it falls at twice the gravity";
    EXPECT_LT(glm::distance(FromBase(held.gameObject()), heldAt), 0.01f) << "the rest holds on";
}

}  // namespace
}  // namespace ink::test
