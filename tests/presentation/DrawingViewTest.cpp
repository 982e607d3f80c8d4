// The drawing view on every shape of screen: both fighters across a wide
// one; on an upright one the player's side, large, with the opponent marked
// at the edge, and a glide from there onto the duel's rig at the start.
#include <gtest/gtest.h>

#include <algorithm>
#include <glm/geometric.hpp>
#include <utility>

#include "platform/Camera.h"
#include "platform/Renderer.h"
#include "platform/Ui.h"
#include "presentation/DrawingFraming.h"
#include "support/InkScene.h"

namespace ink::test {
namespace {

// The root's capsule, and how far the body reaches behind the root.
constexpr float kFighterHeight = 5.9f, kBack = 0.7f;

class DrawingViewTest : public InkScene {
protected:
    Camera& cam() { return *GameManager::Instance().cam; }
    /// The screen box of a world box in the fighters' plane: low and high corners.
    std::pair<glm::vec2, glm::vec2> ScreenBox(glm::vec3 centre, glm::vec2 size) {
        const glm::vec3 a = cam().WorldToScreenPoint(centre - glm::vec3(size * 0.5f, 0.0f));
        const glm::vec3 b = cam().WorldToScreenPoint(centre + glm::vec3(size * 0.5f, 0.0f));
        return {glm::vec2(a), glm::vec2(b)};
    }
    std::pair<glm::vec2, glm::vec2> FighterBox(bool isPlayer) {
        const glm::vec3 root = Fighter(isPlayer).gameObject().position();
        return ScreenBox(root + glm::vec3(0, kFighterHeight / 2, 0), {2 * kBack, kFighterHeight});
    }
};

TEST_F(DrawingViewTest, EachShapeShowsThePlayerLargeAndTheOpponentInViewOrMarked) {
    struct Shape {
        int width, height;
        float smallestShare;  // of the screen's height, for the player
        bool bothInView;
    };
    // Upright ones first, then wide ones: turning the screen brings the
    // scene's own view back.
    const Shape shapes[] = {{720, 1280, 0.22f, false},  {1080, 2340, 0.22f, false},
                            {1170, 2532, 0.22f, false}, {390, 844, 0.22f, false},
                            {360, 800, 0.22f, false},   {1280, 720, 0.3f, true},
                            {960, 720, 0.2f, true},     {2560, 1080, 0.3f, true}};
    const GameObject& marker = *scene->Find("Enemy Marker");
    for (const Shape& c : shapes) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
        scene->input().SetScreenSize(c.width, c.height);
        Run(1);
        const float w = static_cast<float>(c.width), h = static_cast<float>(c.height);
        // Clear of the edges, not pressed against them.
        const float clear = 0.03f * w;
        const auto [low, high] = FighterBox(true);
        EXPECT_GE(low.x, clear);
        EXPECT_LE(high.x, w - clear);
        EXPECT_GE(low.y, 0.0f);
        EXPECT_LE(high.y, h);
        EXPECT_GE((high.y - low.y) / h, c.smallestShare) << "the player's height on screen";
        const float hilt = ScreenOf(*scene, Base().position()).x;
        EXPECT_LE(hilt, w * 0.6f) << "room ahead of the hilt to draw";

        const auto [enemyLow, enemyHigh] = FighterBox(false);
        const bool enemyInView = enemyLow.x >= 0.0f && enemyHigh.x <= w;
        EXPECT_EQ(enemyInView, c.bothInView);
        EXPECT_EQ(marker.activeInHierarchy(), !enemyInView) << "the marker stands in for him";
        if (!enemyInView) {
            const glm::vec3 at = cam().WorldToScreenPoint(marker.position());
            EXPECT_GT(at.x, w * 0.9f) << "at the edge on his side";
            EXPECT_LE(at.x, w);
            EXPECT_NEAR(at.y,
                        ScreenOf(*scene, enemy().gameObject().position() + glm::vec3(0, 3.5f, 0)).y,
                        1.0f);
        } else {
            EXPECT_GE(enemyLow.x, clear);
            EXPECT_LE(enemyHigh.x, w - clear);
            EXPECT_GE((enemyHigh.y - enemyLow.y) / h, c.smallestShare);
        }

        const UiText& hint = *scene->Find("Canvas/Menu/Hint")->GetComponent<UiText>();
        const glm::vec2 hintLow = hint.screenCenter() - hint.screenSize() * 0.5f;
        const glm::vec2 hintHigh = hint.screenCenter() + hint.screenSize() * 0.5f;
        EXPECT_GE(hintLow.x, 0.0f) << "the hint fits across";
        EXPECT_LE(hintHigh.x, w);
        for (const char* name : {"Scenery/Cloud1", "Scenery/Cloud2", "Scenery/Sun"}) {
            const GameObject& cloud = *scene->Find(name);
            const auto [cloudLow, cloudHigh] =
                ScreenBox(cloud.position(), cloud.GetComponent<MeshRenderer>()->size);
            const bool apart = cloudHigh.x < hintLow.x || cloudLow.x > hintHigh.x ||
                               cloudHigh.y < hintLow.y || cloudLow.y > hintHigh.y;
            EXPECT_TRUE(apart) << name << " lies behind the hint";
        }
    }
}

// A stroke drawn in the framed view lands on the hilt, and at the start the
// camera glides onto the rig: no frame jumps in place or in the view's angle.
TEST_F(DrawingViewTest, OnAnUprightScreenTheStrokeHoldsAndTheStartGlidesOntoTheRig) {
    scene->input().SetScreenSize(720, 1280);
    Run(1);
    const glm::vec3 hilt = Base().position();
    DrawStroke(*scene, hilt, hilt + glm::vec3(7, 1, 0));
    ASSERT_GT(draw().joints.size(), 20u);
    float angle = cam().verticalFieldOfView();
    glm::vec3 place = cam().viewPosition();
    StartMatch();
    for (const Ref<DrawnJoint>& j : draw().joints)
        EXPECT_FALSE(Detached(*j)) << "the whole stroke stays on the sword";
    float widest = 0.0f, furthest = 0.0f;
    for (int frame = 0; frame < 60; ++frame) {
        scene->Frame(kStep);
        widest = std::max(widest, std::abs(cam().verticalFieldOfView() - angle));
        furthest = std::max(furthest, glm::distance(cam().viewPosition(), place));
        angle = cam().verticalFieldOfView();
        place = cam().viewPosition();
    }
    // The view widens to take in the opponent over the glide's half second.
    EXPECT_LT(widest, 5.0f) << "degrees of the view's angle in one frame";
    EXPECT_LT(furthest, 1.6f) << "world units the camera moved in one frame";
    EXPECT_FALSE(scene->Find("Enemy Marker")->activeInHierarchy()) << "the duel shows him";
}

}  // namespace
}  // namespace ink::test
