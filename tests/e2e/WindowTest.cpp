// The game in a real window under a virtual X display: a scripted match and a
// match played with synthetic mouse input, checked on their screenshots.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "support/RunBinary.h"
#include "support/TempDir.h"

namespace ink::test {
namespace {

/// A screenshot, with the colour counts the checks need.
class Picture {
public:
    explicit Picture(const std::filesystem::path& file) {
        int channels = 0;
        pixels_.reset(stbi_load(file.c_str(), &width_, &height_, &channels, 4));
    }
    bool loaded() const { return pixels_ != nullptr; }
    int width() const { return width_; }
    int height() const { return height_; }
    /// Pixels in the box (from the top-left) whose colour `match` accepts.
    template <class Match>
    int Count(int x0, int y0, int x1, int y1, Match match) const {
        int n = 0;
        for (int y = std::max(y0, 0); y < std::min(y1, height_); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, width_); ++x) {
                const unsigned char* p =
                    pixels_.get() + (static_cast<std::size_t>(y) * width_ + x) * 4;
                n += match(p[0], p[1], p[2]) ? 1 : 0;
            }
        return n;
    }

private:
    struct Free {
        void operator()(unsigned char* p) const { stbi_image_free(p); }
    };
    std::unique_ptr<unsigned char, Free> pixels_;
    int width_ = 0, height_ = 0;
};

bool Ink(int r, int g, int b) {
    return r < 60 && g < 60 && b < 90;
}
bool PlayerBlue(int r, int g, int b) {
    return b > 150 && r < 90 && g > 70 && g < 150;
}
bool EnemyRed(int r, int g, int b) {
    return r > 170 && g < 90 && b < 90;
}
bool ButtonGreen(int r, int g, int b) {
    return g > 150 && r < 90 && b < 120;
}
bool PanelDark(int r, int g, int b) {
    return r < 50 && g < 50 && b < 60;
}

/// Copies a failed test's screenshots to where they outlive it, and says where.
void KeepIfFailed(const std::vector<std::filesystem::path>& shots) {
    if (!::testing::Test::HasFailure())
        return;
    const auto keep = std::filesystem::temp_directory_path() / "inkblade-window-failures";
    std::error_code ec;
    std::filesystem::create_directories(keep, ec);
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (const auto& shot : shots)
        std::filesystem::copy_file(shot, keep / (test + "-" + shot.filename().string()),
                                   std::filesystem::copy_options::overwrite_existing, ec);
    std::fprintf(stderr, "screenshots kept in %s\n", keep.c_str());
}

bool HaveDisplay() {
    return std::system("command -v xvfb-run >/dev/null 2>&1") == 0;
}

std::string Xvfb(const std::string& inner) {
    // Leak checks are about the game, not the display libraries it loads.
    return "xvfb-run -a --server-args='-screen 0 1280x720x24 +extension GLX +render -noreset' "
           "env ASAN_OPTIONS=detect_leaks=0 " +
           inner;
}

TEST(WindowGame, ScriptedMatchShowsDrawingDuelAndResult) {
    if (!HaveDisplay())
        GTEST_SKIP() << "xvfb-run is not installed";
    TempDir dir;
    // Level 2, whose duel this script wins in about eleven seconds of game time.
    dir.Write("data/settings.json", R"({"Level": 1})");
    const auto draw = dir.path() / "drawing.png", duel = dir.path() / "duel.png",
               result = dir.path() / "result.png";
    const std::string args = std::string(" --script ") + INKBLADE_ASSETS +
                             "/scripts/stroke_and_duel.json" + " --data-dir " +
                             (dir.path() / "data").string() + " --screenshot-after 0.9 " +
                             draw.string() + " --screenshot-after 1.3 " + duel.string() +
                             " --screenshot-after 11.8 " + result.string() + " --quit-after 11.9";
    const RunResult run = RunGame(Xvfb(std::string(INKBLADE_BINARY) + args) + " #");
    ASSERT_EQ(run.exitCode, 0) << run.output;

    const Picture drawing(draw);
    ASSERT_TRUE(drawing.loaded());
    EXPECT_EQ(drawing.width(), 1280);
    // The stroke runs from the hilt at about (462, 360) to (983, 360).
    EXPECT_GT(drawing.Count(500, 345, 950, 375, Ink), 3000) << "the drawn sword is on screen";
    EXPECT_GT(drawing.Count(0, 0, 1280, 720, PlayerBlue), 500) << "the player's fighter";

    const Picture fighting(duel);
    ASSERT_TRUE(fighting.loaded());
    EXPECT_GT(fighting.Count(0, 0, 1280, 720, PlayerBlue), 500);
    EXPECT_GT(fighting.Count(0, 0, 1280, 720, EnemyRed), 500) << "both fighters in view";

    const Picture end(result);
    ASSERT_TRUE(end.loaded());
    // The result panel sits in the lower middle, its button green inside it.
    EXPECT_GT(end.Count(400, 430, 880, 640, PanelDark), 20000) << "the result panel";
    EXPECT_GT(end.Count(480, 520, 800, 620, ButtonGreen), 5000) << "its button";
    KeepIfFailed({draw, duel, result});
}

TEST(WindowGame, AMatchPlayedWithTheMouse) {
    if (!HaveDisplay())
        GTEST_SKIP() << "xvfb-run is not installed";
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed";
    TempDir dir;
    const auto data = dir.path() / "data";
    dir.Write("data/settings.json", R"({"Level": 1})");
    // One shell under one virtual display: the game in the background, the
    // mouse and F12 (a screenshot into the data folder) from the foreground.
    const std::string game =
        std::string(INKBLADE_BINARY) + " --data-dir " + data.string() + " --quit-after 30";
    const std::string mouse =
        "W=$(xdotool search --sync --name Inkblade | head -1); xdotool windowfocus --sync $W; "
        "sleep 1; "
        "xdotool mousemove 462 360 mousedown 1; "
        "for x in 520 580 640 700 760 820 880 940 985; do xdotool mousemove $x 360; sleep 0.05; "
        "done; "
        "xdotool mouseup 1; sleep 0.5; xdotool key F12; sleep 0.5; "
        "xdotool mousemove 640 570 click 1; sleep 0.3; "
        "xdotool mousemove 600 200 mousedown 1 mousemove 900 200; sleep 1.5; xdotool key F12; "
        "sleep 0.5; xdotool mouseup 1; sleep 0.3; xdotool key Escape";
    const std::string script = dir.Write("play.sh", "#!/bin/sh\nenv ASAN_OPTIONS=detect_leaks=0 " +
                                                        game + " &\n" + mouse + "\nwait\n")
                                   .string();
    const RunResult run = RunGame(
        "xvfb-run -a --server-args='-screen 0 1280x720x24 +extension GLX +render -noreset' sh " +
        script + " #");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Picture drawing(data / "screenshot-1.png");
    ASSERT_TRUE(drawing.loaded()) << run.output;
    EXPECT_GT(drawing.Count(500, 340, 950, 380, Ink), 3000) << "the mouse drew the sword";
    // How a match played in real time ends depends on the machine's pace, so
    // this run checks the duel began; the scripted run checks the result.
    const Picture duel(data / "screenshot-2.png");
    ASSERT_TRUE(duel.loaded()) << run.output;
    EXPECT_LT(duel.Count(540, 30, 740, 90,
                         [](int r, int g, int b) { return r > 240 && g > 240 && b > 240; }),
              200)
        << "the menu with its level label is gone";
    // A fighter in full view is some 2500 pixels of its colour; the enemy may
    // be half behind the player's sword or at the edge of the view.
    EXPECT_GT(duel.Count(0, 0, 1280, 720, PlayerBlue), 500);
    EXPECT_GT(duel.Count(0, 0, 1280, 720, EnemyRed), 200) << "both fighters in the duel view";
    KeepIfFailed({data / "screenshot-1.png", data / "screenshot-2.png"});
}

}  // namespace
}  // namespace ink::test
