// How pointer strokes before the match become drawn joints: spacing along the
// stroke, the ink, the start button, the interface and the haptics.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "support/InkScene.h"

namespace ink::test {
namespace {

// Drives pointer strokes through a loaded scene before the match and checks the joints that the
// draw manager leaves behind. A press puts one joint down, later moves add joints at 0.2 spacing
// measured from the last joint, and a release shows the start button. Ink for 70 joints limits the
// whole drawing, not one stroke, so counts carry over between strokes within a test. Several tests
// hide the start button by hand, so that a later check can tell whether a new event showed it
// again.
class DrawManagerTest : public InkScene {
protected:
    static constexpr glm::vec3 kRight{1.0f, 0.0f, 0.0f};
    int spawned() { return draw().spawned(); }
    FillBar& inkBar() { return *ui().inkCounter; }
};

TEST_F(DrawManagerTest, APressSpawnsOneJointAtThePressPointAndNothingMoreThatFrame) {
    Press(kAir);
    ASSERT_EQ(spawned(), 1);
    ASSERT_EQ(draw().joints.size(), 1u);
    EXPECT_LT(glm::distance(Drawn(0), kAir), kAim);
    EXPECT_TRUE(haptics.calls.empty()) << "the press itself plays nothing";
    Run(3);  // held still
    EXPECT_EQ(spawned(), 1);
}

TEST_F(DrawManagerTest, JointsFallEveryJointDistanceAlongTheStrokeMeasuredFromTheLastJoint) {
    struct Case {
        const char* name;
        glm::vec3 direction;
        std::vector<float> moves;  // distance of the pointer from the press point, one per frame
        std::vector<int> spawned;  // joints after each of those frames
        std::vector<float> drawn;  // every joint's distance from the press point
    };
    const glm::vec3 diagonal = glm::normalize(glm::vec3(0.6f, 0.8f, 0.0f));
    const Case cases[] = {
        // The second batch is measured from the joint at 0.4, not from the pointer at 0.5.
        {"a long move spawns two, then the count goes on from the last joint",
         kRight,
         {0.5f, 0.55f, 0.61f},
         {3, 3, 4},
         {0.0f, 0.2f, 0.4f, 0.6f}},
        {"short moves add up", kRight, {0.15f, 0.3f, 0.45f}, {1, 2, 3}, {0.0f, 0.2f, 0.4f}},
        {"a slanted stroke keeps its direction", diagonal, {0.5f}, {3}, {0.0f, 0.2f, 0.4f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reloaded for each case because the expected joint and haptic counts are absolute and
        // must begin at zero.
        LoadLevel(1);
        Press(kAir);
        int batches = 0;
        for (std::size_t i = 0; i < c.moves.size(); ++i) {
            // Read after the press, so the press joint never counts as a batch. A move that spawns
            // two joints still adds one to the batches, which is what ties the haptics to frames
            // and not to joints.
            const int before = spawned();
            MoveTo(kAir + c.direction * c.moves[i]);
            EXPECT_EQ(spawned(), c.spawned[i]) << "after the move to " << c.moves[i];
            batches += spawned() > before ? 1 : 0;
        }
        ASSERT_EQ(draw().joints.size(), c.drawn.size());
        for (std::size_t i = 0; i < c.drawn.size(); ++i)
            EXPECT_LT(glm::distance(Drawn(i), kAir + c.direction * c.drawn[i]), kAim)
                << "joint " << i;
        EXPECT_EQ(Haptics(HapticType::LightImpact), batches) << "one light haptic per batch";
        EXPECT_EQ(haptics.calls.size(), static_cast<std::size_t>(batches)) << "and nothing else";
    }
}

// Spends the whole ink of 70 joints. The first move covers 13.65 / 0.2 = 68.25 spacings, so 68
// joints join the press joint and the last lies at 13.6. The second reaches 1.05 past that, room
// for five, but the one joint left in the ink lands at 13.8.
TEST_F(DrawManagerTest, TheLastInkSpawnsOneJointShowsTheStartButtonAndEndsTheDrawing) {
    const glm::vec3 from = kAir - kRight * 7.0f;
    Press(from);
    MoveTo(from + kRight * 13.65f);  // 68 spacings in one batch
    ASSERT_EQ(spawned(), 69);
    EXPECT_FALSE(StartButtonShown());
    EXPECT_NEAR(inkBar().target(), 1.0f / 70.0f, 1e-6f);

    MoveTo(from + kRight * 14.65f);  // five more spacings, ink for one
    EXPECT_EQ(spawned(), 70);
    EXPECT_LT(glm::distance(Drawn(69), from + kRight * 13.8f), kAim);
    EXPECT_TRUE(StartButtonShown()) << "shown before any release";
    EXPECT_FLOAT_EQ(inkBar().target(), 0.0f);
    EXPECT_EQ(Haptics(HapticType::LightImpact), 2);

    // Hidden so that the moves, the release and the whole new stroke below would be caught if they
    // showed it again.
    ui().startButton->SetActive(false);
    MoveTo(from + kRight * 16.0f);
    Release();
    DrawStroke(*scene, kAir + glm::vec3(0, 2, 0), kAir + glm::vec3(2, 2, 0), 5);
    EXPECT_EQ(spawned(), 70);
    EXPECT_EQ(draw().joints.size(), 70u);
    EXPECT_FALSE(StartButtonShown()) << "with the ink spent a release does nothing more";
    EXPECT_EQ(Haptics(HapticType::LightImpact), 2);
}

TEST_F(DrawManagerTest, TheInkBarStartsFullAndEasesTowardTheInkLeft) {
    EXPECT_FLOAT_EQ(inkBar().bar->fill(), 1.0f);
    EXPECT_FLOAT_EQ(inkBar().target(), 1.0f);
    Press(kAir);
    // 0.95 / 0.2 = 4.75, so four joints follow the press joint and 65 of 70 are left, a target of
    // about 0.929.
    MoveTo(kAir + kRight * 0.95f);
    ASSERT_EQ(spawned(), 5);
    const float left = 1.0f - 5.0f / 70.0f;
    EXPECT_NEAR(inkBar().target(), left, 1e-6f);
    const float eased = inkBar().bar->fill();
    // The fill is read in the same frame as the target changed, so it must lie strictly between
    // full and the new target; 60 frames later it has to have settled.
    EXPECT_LT(eased, 1.0f);
    EXPECT_GT(eased, left) << "it eases, it does not jump";
    Run(60);
    EXPECT_NEAR(inkBar().bar->fill(), left, 1e-3f);
}

TEST_F(DrawManagerTest, EveryReleaseShowsTheStartButton) {
    Press(kAir);
    EXPECT_FALSE(StartButtonShown());
    Release();
    EXPECT_TRUE(StartButtonShown()) << "after a stroke of one joint";
    ui().startButton->SetActive(false);
    // The stroke's own press joint plus five along 1.05 makes six, on top of the one from the
    // first press.
    DrawStroke(*scene, kAir + glm::vec3(0, 1, 0), kAir + glm::vec3(1.05f, 1, 0), 5);
    EXPECT_TRUE(StartButtonShown());
    EXPECT_EQ(spawned(), 7);
}

TEST_F(DrawManagerTest, APressOnTheInterfaceDrawsNothingEvenWhenDraggedOffIt) {
    DrawStroke(*scene, kAir, kAir + kRight * 0.45f, 3);
    ASSERT_EQ(spawned(), 3);
    ui().startButton->SetActive(false);

    // A click on a button or the name field: down and up over it. It ends no
    // stroke, so START does not come up for it.
    scene->input().SetOverUi(true);
    const glm::vec3 button = kAir + glm::vec3(0, 3, 0);
    Press(button);
    Release();
    EXPECT_EQ(spawned(), 3);
    EXPECT_FALSE(StartButtonShown()) << "a click on a widget ends no stroke";

    // Down on a button, then dragged off it: no line from the old stroke's end.
    Press(button);
    scene->input().SetOverUi(false);
    MoveTo(button + kRight * 1.0f);
    MoveTo(button + kRight * 2.0f);
    EXPECT_EQ(spawned(), 3);
    Release();
    EXPECT_EQ(spawned(), 3);
    EXPECT_FALSE(StartButtonShown()) << "the press began on a widget";

    // The next press off the interface draws from its own point.
    const glm::vec3 next = kAir + glm::vec3(0, -2, 0);
    Press(next);
    MoveTo(next + kRight * 0.25f);
    ASSERT_EQ(spawned(), 5);
    EXPECT_LT(glm::distance(Drawn(3), next), kAim);
    EXPECT_LT(glm::distance(Drawn(4), next + kRight * 0.2f), kAim);
}

TEST_F(DrawManagerTest, APressWithinAFingersReachOfTheHiltBeginsTheStrokeOnIt) {
    // The hilt is a box 0.9 across; the strokes leave it upward, away from
    // everything else. Offsets from the box's top edge.
    struct Case {
        const char* name;
        float above;
        bool onHilt;
    };
    const Case cases[] = {
        {"on the hilt", -0.2f, true},
        {"just beyond its edge", 0.3f, true},
        {"at the edge of the reach", 1.15f, true},
        {"beyond the reach", 1.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadLevel(1);
        const glm::vec3 press = OnBase({0.1f, 0.45f + c.above, 0});
        DrawStroke(*scene, press, OnBase({0.1f, 4.5f, 0}), 10);
        ASSERT_GE(spawned(), 10);
        // A press reaches the world through whole screen pixels.
        constexpr float kPixel = 0.02f;
        const glm::vec3 first = Drawn(0);
        if (c.onHilt)
            EXPECT_LT(glm::distance(first, OnBase({0.1f, std::min(0.45f, 0.45f + c.above), 0})),
                      kPixel)
                << "the nearest point of the hilt";
        else
            EXPECT_LT(glm::distance(first, press), kPixel) << "where it was pressed";
        EXPECT_EQ(draw().joints[0]->connectedToBase, c.onHilt);
        StartMatch();
        const auto stays = std::count_if(draw().joints.begin(), draw().joints.end(),
                                         [](const auto& j) { return !Detached(*j); });
        EXPECT_EQ(stays, c.onHilt ? spawned() : 0);
    }
}

TEST_F(DrawManagerTest, TheBrowsersFingerWidthInPixelsWidensTheReachOfTheHilt) {
    // 1.5 world units above the hilt is beyond the scene's reach; a finger
    // of as many pixels as two units span reaches it.
    const glm::vec3 press = OnBase({0.1f, 0.45f + 1.5f, 0});
    const float twoUnits =
        glm::distance(ScreenOf(*scene, press), ScreenOf(*scene, press + glm::vec3(2.0f, 0, 0)));
    scene->input().SetFingerReach(twoUnits);
    DrawStroke(*scene, press, OnBase({0.1f, 4.5f, 0}), 10);
    EXPECT_TRUE(draw().joints.at(0)->connectedToBase);
}

TEST_F(DrawManagerTest, TheHintSaysWhereToBeginWhileNoInkIsOnTheHilt) {
    UiText& hint = *ui().hint;
    auto shown = [&] { return hint.gameObject().activeInHierarchy() ? hint.text : ""; };
    EXPECT_EQ(shown(), "Draw your sword from the hilt");
    DrawStroke(*scene, kAir, kAir + kRight * 0.45f, 3);
    EXPECT_EQ(shown(), "Start your stroke on the hilt");
    EXPECT_TRUE(StartButtonShown()) << "a loose stroke may still start";
    DrawStroke(*scene, OnBase({0, 0, 0}), OnBase({1.5f, 0, 0}), 5);
    EXPECT_EQ(shown(), "") << "ink on the hilt needs no hint";
}

// Unlike a press on the interface, passing over it keeps the stroke alive. The last joint stays
// the reference, so the first move off the interface fills the gap at once: from 0.2 to 1.05 is
// 4.25 spacings, hence four joints at 0.4, 0.6, 0.8 and 1.0.
TEST_F(DrawManagerTest, APointerPassingOverTheInterfaceMidStrokePausesItWhereItWas) {
    Press(kAir);
    MoveTo(kAir + kRight * 0.3f);
    ASSERT_EQ(spawned(), 2);
    scene->input().SetOverUi(true);
    MoveTo(kAir + kRight * 1.0f);
    EXPECT_EQ(spawned(), 2);
    scene->input().SetOverUi(false);
    MoveTo(kAir + kRight * 1.05f);
    // Resumed from the joint at 0.2, the last one spawned.
    ASSERT_EQ(spawned(), 6);
    for (int i = 2; i < 6; ++i)
        EXPECT_LT(glm::distance(Drawn(i), kAir + kRight * (0.2f * static_cast<float>(i))), kAim)
            << i;
}

TEST_F(DrawManagerTest, NothingIsDrawnOnceTheMatchHasStarted) {
    DrawStroke(*scene, kAir, kAir + kRight * 0.45f, 3);
    ASSERT_EQ(spawned(), 3);
    StartMatch();
    // Button and haptics are reset after the first stroke and the start, so the checks below see
    // only what the second stroke causes.
    ui().startButton->SetActive(false);
    haptics.calls.clear();
    DrawStroke(*scene, kAir + glm::vec3(0, 2, 0), kAir + glm::vec3(2, 2, 0), 5);
    EXPECT_EQ(spawned(), 3);
    EXPECT_EQ(draw().joints.size(), 3u);
    EXPECT_FALSE(StartButtonShown());
    EXPECT_EQ(Haptics(HapticType::LightImpact), 0);
}

}  // namespace
}  // namespace ink::test
