// The player's fighter: its sword at the first frame, the check mark, and the
// drag joystick.
#include <gtest/gtest.h>

#include "fighters/FighterScene.h"

namespace ink::test {
namespace {

// Feeds pointer input to the scene, runs frames and reads back the direction the player's fighter
// took from it; the first tests check its sword and mark instead. Input is set before Run, because
// the fighter takes it up when the frame runs. Tests about the time before the match run one frame
// and call StartGame themselves, while the joystick tests use StartMatch, which does both.
class PlayerControllerTest : public FighterScene {
protected:
    Input& input() { return scene->input(); }
};

TEST_F(PlayerControllerTest, TheFirstFrameHandsTheLevelsSwordToTheFighterWithTheMarkHidden) {
    // Taken before the first frame, since that frame puts the sword in place; the exact comparison
    // below then shows it was set at the grip.
    const glm::vec3 grip = player().swordPosition->position();
    Run(1);
    EXPECT_TRUE(player().isPlayerSide());
    EXPECT_FALSE(enemy().isPlayerSide());
    for (bool side : {true, false}) {
        SCOPED_TRACE(side ? "player" : "enemy");
        CrossGuard* guard = fighter(side).swordGuard();
        ASSERT_NE(guard, nullptr);
        EXPECT_EQ(guard->joint->connectedBody.get(), fighter(side).body());
        EXPECT_TRUE(guard->joint->exists());
    }
    CrossGuard& guard = *player().swordGuard();
    EXPECT_EQ(guard.gameObject().position(), grip) << "no physics step has moved it yet";
    EXPECT_EQ(guard.gameObject().name(), GameManager::Instance().activeLevel->playerSword->name());
    EXPECT_FALSE(guard.checkMark->activeSelf());
}

TEST_F(PlayerControllerTest, TheCheckMarkShowsOnceWithOneHapticAndHidesAtTheStart) {
    Run(1);
    GameObject& mark = *player().swordGuard()->checkMark;
    player().ShowCrossguardCheckmark();
    EXPECT_TRUE(mark.activeSelf());
    ASSERT_EQ(HeavyHaptics(), 1);
    player().ShowCrossguardCheckmark();
    EXPECT_EQ(HeavyHaptics(), 1) << "already showing";
    UIManager::Instance().StartGame();
    EXPECT_FALSE(mark.activeSelf());
}

TEST_F(PlayerControllerTest, DragWidthIsAShareOfTheScreen) {
    input().SetScreenSize(1000, 600);
    StartMatch();
    EXPECT_FLOAT_EQ(player().joystickWidthPixels(), 400.0f);
    input().Press({500, 300});
    Run(1);
    input().Move({900, 300});
    Run(1);
    EXPECT_EQ(player().direction(), 1.0f);
}

TEST_F(PlayerControllerTest, DragIsAOneAxisJoystick) {
    StartMatch();
    ASSERT_FLOAT_EQ(player().joystickWidthPixels(), 512.0f) << "0.4 of 1280 pixels";
    enum Action { kPress, kMove, kRelease, kTap, kNothing };
    struct Frame {
        Action action;
        float x;
        float dir;
    };
    // The rows form one continuous session, so their order matters. Direction is the distance from
    // the press divided by 512 and clamped to -1..1: after the press at 500, 756 gives 256/512 =
    // 0.5, while 2500 gives about 3.9 and is cut to 1. The x of release and nothing rows is
    // unused.
    const Frame frames[] = {
        {kPress, 500, 0.0f},  // the press frame measures from itself
        {kMove, 1012, 1.0f},  // exactly the joystick width
        {kMove, 756, 0.5f},
        {kMove, 2500, 1.0f},
        {kMove, 400, -100.0f / 512.0f},
        {kMove, -4000, -1.0f},
        {kNothing, 0, -1.0f},  // held still
        {kMove, 500, 0.0f},    // back at the start of the drag
        {kRelease, 0, 0.0f},
        {kMove, 1200, 0.0f},  // not held
        {kPress, 900, 0.0f},  // a new drag starts from its own press
        {kMove, 644, -0.5f},
        {kRelease, 0, 0.0f},
        {kTap, 100, 0.0f},  // down and up between two frames
        {kNothing, 0, 0.0f},
    };
    for (const Frame& f : frames) {
        SCOPED_TRACE(testing::Message() << "action " << f.action << " at " << f.x);
        switch (f.action) {
            case kPress:
                input().Press({f.x, 360});
                break;
            case kMove:
                input().Move({f.x, 360});
                break;
            case kRelease:
                input().Release();
                break;
            case kTap:
                // Both calls come before the frame runs, so by then the pointer is already up and
                // the tap must leave no direction behind.
                input().Press({f.x, 360});
                input().Release();
                break;
            case kNothing:
                break;
        }
        Run(1);
        EXPECT_FLOAT_EQ(player().direction(), f.dir);
    }
}

TEST_F(PlayerControllerTest, AHoldFromBeforeTheMatchCountsFromTheLastPressItSaw) {
    Run(1);
    input().Press({300, 360});
    Run(1);
    EXPECT_EQ(player().direction(), 0.0f) << "not read before the match";
    UIManager::Instance().StartGame();
    Run(1);
    // The press at 300 came before the match, so the drag origin is still 0 and the whole 300
    // pixels count. The move to 700 then gives 700/512, about 1.37, which clamps to 1.
    EXPECT_FLOAT_EQ(player().direction(), 300.0f / 512.0f) << "no press seen yet: from 0";
    input().Move({700, 360});
    Run(1);
    EXPECT_EQ(player().direction(), 1.0f);

    // A start after the match has ended starts nothing: it stays ended.
    input().Release();
    // This frame takes in the release, so the direction is back at 0 before the match ends.
    Run(1);
    GameManager::Instance().GameOver(false);
    input().Press({672, 360});
    Run(1);
    GameManager::Instance().StartGame();
    Run(1);
    // Measured from the press at 672, this move would give 228/512, about 0.45, if the fighter
    // still steered, so the 0 below is a real result.
    input().Move({900, 360});
    Run(1);
    EXPECT_FALSE(player().running());
    EXPECT_EQ(player().direction(), 0.0f) << "an ended match does not steer";
}

}  // namespace
}  // namespace ink::test
