// A duel steered with the mouse in a real window is recorded, and its replay
// plays back to the same end headless and in the window.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "inputfiles/Replay.h"
#include "support/Files.h"
#include "support/RunBinary.h"
#include "support/TempDir.h"
#include "support/Window.h"

namespace ink::test {
namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::SizeIs;

TEST(WindowReplay, ADuelSteeredWithTheMousePlaysBackHeadlessAndInTheWindow) {
    if (!HaveDisplay() || !HaveMouse())
        GTEST_SKIP() << "xvfb-run or xdotool is not installed";
    TempDir dir;
    const auto data = dir.path() / "data";
    dir.Write("data/settings.json", R"({"Level": 1})");
    // Real mouse input at the window's own frame times: nothing is on a fixed
    // pace, so the run only comes out the same if every time step went in.
    // The drag is held until the game quits after 30 seconds of game time.
    const std::string steps = std::string(kDrawWithTheMouseAndStart) +
                              "xdotool mousemove 600 200 mousedown 1 mousemove 900 200";
    const RunResult played =
        DriveGame(dir, "--data-dir " + data.string() + " --quit-after 30", steps);
    ASSERT_EQ(played.exitCode, 0) << played.output;
    const auto matches = LinesStartingWith(played.output, "match ");
    const std::string digest = Field(played.output, "end ", "digest");
    ASSERT_THAT(digest, Not(IsEmpty())) << played.output;

    const auto replays = FilesStartingWith(data / "replays", "replay-");
    ASSERT_THAT(replays, SizeIs(1));
    std::string error;
    const auto replay = Replay::Load(replays[0], &error);
    ASSERT_TRUE(replay) << error;
    bool uneven = false;
    for (const ReplayFrame& f : replay->frames)
        uneven |= f.dt != replay->frames[0].dt;
    EXPECT_TRUE(uneven) << "the window's frame times were recorded as they came";

    const RunResult headless = RunGame("--headless --replay " + replays[0].string());
    ASSERT_EQ(headless.exitCode, 0) << headless.output;
    EXPECT_THAT(LinesStartingWith(headless.output, "match "), ElementsAreArray(matches));
    EXPECT_EQ(Field(headless.output, "result ", "digest"), digest);

    const RunResult window = RunCommand(Xvfb(WindowGame("--replay " + replays[0].string())));
    ASSERT_EQ(window.exitCode, 0) << window.output;
    EXPECT_THAT(LinesStartingWith(window.output, "match "), ElementsAreArray(matches));
    EXPECT_EQ(Field(window.output, "end ", "digest"), digest);
    EXPECT_THAT(FilesStartingWith(data / "replays", "replay-"), SizeIs(1))
        << "a replay records nothing";
}

}  // namespace
}  // namespace ink::test
