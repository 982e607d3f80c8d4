// The drawing phase with a real mouse: a press a finger's width off the
// hilt still draws a sword that stays on it, and a click on a widget is no
// stroke.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <utility>

#include "support/RunBinary.h"
#include "support/TempDir.h"
#include "support/Window.h"

namespace ink::test {
namespace {

/// The sword line's figures, from the game's output; -1 where it has none.
std::pair<int, int> SwordLine(const std::string& output) {
    std::smatch m;
    static const std::regex line(R"(\nsword 1 joints=(\d+) connected=(\d+))");
    if (!std::regex_search(output, m, line))
        return {-1, -1};
    return {std::stoi(m[1]), std::stoi(m[2])};
}

TEST(WindowGame, APressAFingerOffTheHiltDrawsASwordThatStaysOnIt) {
    if (!HaveDisplay() || !HaveMouse())
        GTEST_SKIP() << "xvfb-run or xdotool is not installed";
    TempDir dir;
    const auto data = dir.path() / "data";
    dir.Write("data/settings.json", R"({"Level": 0})");
    // The name field first: a click on it brings no START. Then a stroke
    // pressed 30 pixels above the hilt's top edge (at y 343 over x 277) and
    // drawn upward, away from the hilt; F12 shows the drawing, START starts.
    const std::string steps =
        "wait_for '^ready' && focus || return 1\n"
        "xdotool mousemove 640 668 click 1 key F12\n"
        "wait_for 'screenshot-1.png' || return 1\n"
        "xdotool mousemove 277 313 mousedown 1\n"
        "for y in 290 270 250 230; do xdotool mousemove 300 $y; done\n"
        "xdotool mouseup 1 key F12\n"
        "wait_for 'screenshot-2.png' || return 1\n"
        "xdotool mousemove 640 570 click 1\n"
        "wait_for '^sword 1' || return 1\n"
        "quit_game";
    const RunResult run =
        DriveGame(dir, "--seed 1 --data-dir " + data.string() + " --quit-after 120", steps);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Picture clicked(data / "screenshot-1.png");
    ASSERT_TRUE(clicked.loaded()) << run.output;
    EXPECT_LT(clicked.Count(480, 520, 800, 620, ButtonGreen), 500)
        << "no START for a click on the name field";
    const Picture drawn(data / "screenshot-2.png");
    ASSERT_TRUE(drawn.loaded()) << run.output;
    EXPECT_GT(drawn.Count(480, 520, 800, 620, ButtonGreen), 5000) << "START after the stroke";
    const auto [joints, connected] = SwordLine(run.output);
    EXPECT_GE(joints, 10) << run.output;
    EXPECT_EQ(connected, joints) << "every joint stays on the sword";
    KeepIfFailed({data / "screenshot-1.png", data / "screenshot-2.png"});
}

}  // namespace
}  // namespace ink::test
