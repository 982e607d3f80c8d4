// The pause panel in a real window under a virtual X display: Escape mid-duel,
// the pause button in the corner and the loss of focus stop the game's time
// until the player resumes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/RunBinary.h"
#include "support/TempDir.h"
#include "support/Window.h"

namespace ink::test {
namespace {

using ::testing::SizeIs;

/// A "paused" or "resumed" line of the game's output.
struct PauseLine {
    // True for a "paused" line, false for a "resumed" one.
    bool paused;
    long frame;
    std::string time;  // as printed, so equal times compare equal
};

// Keeps the lines in the order the game printed them, so a test can read them by index as pause,
// resume, pause. Output of other kinds is skipped.
std::vector<PauseLine> PauseLines(const std::string& output) {
    static const std::regex line("^(paused|resumed) frame=([0-9]+) time=([0-9.]+)$");
    std::vector<PauseLine> lines;
    for (const std::string& l : LinesStartingWith(output, "")) {
        std::smatch m;
        // The whole line has to match, so one with further text after the time is left out. The
        // captures point into `l` and are copied out before the next turn of the loop.
        if (std::regex_match(l, m, line))
            lines.push_back({m[1] == "paused", std::stol(m[2]), m[3]});
    }
    return lines;
}

// Both counts must pass, so neither a green button alone nor a dark scene alone is taken for the
// panel. The first area is 280 by 60, 16800 pixels, of which nearly half must be green; the second
// is 440 by 510, where about a tenth must be dark.
bool PauseCard(const Picture& shot) {
    // RESUME's green and the card's dark around the buttons, in the middle.
    return shot.Count(320, 260, 600, 320, ButtonGreen) > 8000 &&
           shot.Count(420, 90, 860, 600, PanelDark) > 20000;
}

// The steps pause and resume once, with a picture taken in each state. The third line the test
// expects, a second pause, comes while quit_game closes the game.
TEST(PauseWindow, EscapeMidDuelFreezesTheGameTimeUntilResumeAndQuitAsks) {
    if (!HaveDisplay() || !HaveMouse())
        GTEST_SKIP() << "xvfb-run or xdotool is not installed";
    TempDir dir;
    const auto data = dir.path() / "data";
    // The stored level counts from 0, so this duel is on the level the game prints as 2. It has to
    // be written before the game starts.
    dir.Write("data/settings.json", R"({"Level": 1})");
    // F12 after START comes in a frame after its click: the duel is on.
    const std::string steps = std::string(kDrawWithTheMouseAndStart) +
                              "xdotool key F12\n"
                              "wait_for 'screenshot-2.png' || return 1\n"
                              "xdotool key Escape\n"
                              "wait_for '^paused' || return 1\n"
                              "xdotool key F12\n"
                              "wait_for 'screenshot-3.png' || return 1\n"
                              "xdotool mousemove " +
                              kResumeSpot +
                              " click 1\n"
                              "wait_for '^resumed' || return 1\n"
                              "xdotool key F12\n"
                              "wait_for 'screenshot-4.png' || return 1\n"
                              "quit_game";
    const RunResult run =
        DriveGame(dir, "--data-dir " + data.string() + " --quit-after 120", steps);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<PauseLine> lines = PauseLines(run.output);
    // Stops the test on any other count, as the three entries are read by index below.
    ASSERT_THAT(lines, SizeIs(3)) << run.output;
    const PauseLine &pause = lines[0], &resume = lines[1], &again = lines[2];
    ASSERT_TRUE(pause.paused && !resume.paused && again.paused) << run.output;
    EXPECT_GT(resume.frame, pause.frame) << "frames were drawn while paused";
    EXPECT_EQ(resume.time, pause.time) << "no game time passed in them";
    EXPECT_GT(again.frame, resume.frame);
    // Compared as numbers, because as text "10.5" would sort before "9.5".
    EXPECT_GT(std::stod(again.time), std::stod(resume.time)) << "the duel went on after resume";
    EXPECT_THAT(LinesStartingWith(run.output, "end frames="), SizeIs(1)) << "QUIT ended the game";
    EXPECT_THAT(LinesStartingWith(run.output, "match "), SizeIs(0)) << "mid-duel, not after it";

    // Taken after the wait for the pause and before the click on RESUME; screenshot-4 follows the
    // wait for the resume.
    const Picture paused(data / "screenshot-3.png");
    ASSERT_TRUE(paused.loaded()) << run.output;
    EXPECT_TRUE(PauseCard(paused));
    const Picture playing(data / "screenshot-4.png");
    // Without this stop, the check below that no card is there could pass on a picture that never
    // loaded.
    ASSERT_TRUE(playing.loaded()) << run.output;
    EXPECT_FALSE(PauseCard(playing));
    KeepIfFailed({data / "screenshot-3.png", data / "screenshot-4.png"});
}

// No stroke is drawn and START is not clicked, so this covers pausing in the drawing phase, before
// a duel.
TEST(PauseWindow, ThePauseButtonInTheTopRightCornerPausesAndGoesWhileThePanelIsUp) {
    if (!HaveDisplay() || !HaveMouse())
        GTEST_SKIP() << "xvfb-run or xdotool is not installed";
    TempDir dir;
    const auto data = dir.path() / "data";
    const std::string steps = std::string("wait_for '^ready' && focus || return 1\n") +
                              "xdotool key F12\n"
                              "wait_for 'screenshot-1.png' || return 1\n"
                              "xdotool mousemove 1220 60 click 1\n"
                              "wait_for '^paused' || return 1\n"
                              "xdotool key F12\n"
                              "wait_for 'screenshot-2.png' || return 1\n"
                              "xdotool mousemove " +
                              kResumeSpot +
                              " click 1\n"
                              "wait_for '^resumed' || return 1\n"
                              "quit_game";
    const RunResult run =
        DriveGame(dir, "--data-dir " + data.string() + " --quit-after 120", steps);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<PauseLine> lines = PauseLines(run.output);
    ASSERT_THAT(lines, SizeIs(3)) << run.output;
    EXPECT_TRUE(lines[0].paused && !lines[1].paused && lines[2].paused) << run.output;

    const Picture drawing(data / "screenshot-1.png"), paused(data / "screenshot-2.png");
    ASSERT_TRUE(drawing.loaded() && paused.loaded()) << run.output;
    // Its two white bars on its dark square, in the corner; under the panel, gone.
    EXPECT_GT(drawing.Count(1190, 30, 1250, 90, White), 400) << "the button's bars";
    // The square is 88 by 88 around the clicked point (1220, 60), 7744 pixels; about a fifth must
    // be dark, which leaves room for the bars.
    EXPECT_GT(drawing.Count(1176, 16, 1264, 104, PanelDark), 1500) << "the button";
    EXPECT_LT(paused.Count(1190, 30, 1250, 90, White), 50) << "no button over the panel";
    // Shows that the bars are missing because the panel is up, not because the picture is blank.
    EXPECT_TRUE(PauseCard(paused));
    KeepIfFailed({data / "screenshot-1.png", data / "screenshot-2.png"});
}

// The window needs the focus back before Escape is sent, since xdotool types into the focused
// window.
TEST(PauseWindow, LosingFocusPausesAndEscapeResumes) {
    if (!HaveDisplay() || !HaveMouse())
        GTEST_SKIP() << "xvfb-run or xdotool is not installed";
    TempDir dir;
    const auto data = dir.path() / "data";
    // The root window takes the focus, as when the player turns to another window.
    const std::string steps =
        "wait_for '^ready' && focus || return 1\n"
        "xdotool windowfocus $(xdotool search --maxdepth 0 --name '' | head -1)\n"
        "wait_for '^paused' || return 1\n"
        "focus && xdotool key Escape\n"
        "wait_for '^resumed' || return 1\n"
        "quit_game";
    const RunResult run =
        DriveGame(dir, "--data-dir " + data.string() + " --quit-after 120", steps);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<PauseLine> lines = PauseLines(run.output);
    ASSERT_THAT(lines, SizeIs(3)) << run.output;
    EXPECT_TRUE(lines[0].paused && !lines[1].paused && lines[2].paused) << run.output;
    // Game time stands still from the loss of focus until the resume, including the stretch after
    // the focus has returned.
    EXPECT_EQ(lines[1].time, lines[0].time);
}

}  // namespace
}  // namespace ink::test
