// The game in a real window under a virtual X display, for the end-to-end
// tests: the display command, screenshots read back, and the shell that
// drives the window with xdotool at the game's own pace.
#pragma once

#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace ink::test {

inline bool HaveDisplay() {
    return std::system("command -v xvfb-run >/dev/null 2>&1") == 0;
}

inline bool HaveMouse() {
    return std::system("command -v xdotool >/dev/null 2>&1") == 0;
}

/// `inner` under a virtual display of 1280 x 720 (no window manager).
inline std::string Xvfb(const std::string& inner) {
    return "xvfb-run -a --server-args='-screen 0 1280x720x24 +extension GLX +render -noreset' " +
           inner;
}

/// The game's window options for tests: without multisampling, which the
/// software renderer pays for dearly, and without leak checks, which are
/// about the game, not the display libraries it loads.
inline std::string WindowGame(const std::string& args) {
    return std::string("env ASAN_OPTIONS=detect_leaks=0 ") + INKBLADE_BINARY + " --msaa 0 " + args;
}

/// Where the pause panel's buttons sit in a 1280 x 720 window.
inline constexpr const char* kResumeSpot = "460 290";
inline constexpr const char* kQuitSpot = "460 490";

/// A shell script that starts `game` in the background with its standard
/// output in `out`, then runs `steps` in the foreground. In `steps`,
/// `wait_for PATTERN` waits until the game has printed a line that matches
/// (it prints "ready" once its window is on screen and takes input,
/// "screenshot FILE" for each F12, and "paused" and "resumed" with the frame
/// and the game time) and fails when the game has ended first; `quit_game`
/// ends the game as a player does, with Escape and the pause panel's QUIT.
/// The game's own lines are what the script waits on, never a clock: a
/// loaded machine only makes it slower.
inline std::string DriveWindow(const std::string& game, const std::filesystem::path& out,
                               const std::string& steps) {
    return "#!/bin/sh\n"
           "out='" +
           out.string() +
           "'\n"
           ": > \"$out\"\n" +
           game +
           " > \"$out\" &\n"
           "pid=$!\n"
           "wait_for() {\n"
           "  until grep -q \"$1\" \"$out\"; do\n"
           "    kill -0 $pid 2>/dev/null || { echo \"the game ended before: $1\"; return 1; }\n"
           "    sleep 0.02\n"
           "  done\n"
           "}\n"
           "focus() {\n"
           "  W=$(xdotool search --sync --name Inkblade | head -1) && xdotool windowfocus --sync "
           "$W\n"
           "}\n"
           "quit_game() {\n"
           "  n=$(grep -c '^paused' \"$out\")\n"
           "  xdotool key Escape\n"
           "  until [ $(grep -c '^paused' \"$out\") -gt $n ]; do\n"
           "    kill -0 $pid 2>/dev/null || { echo 'the game ended before its pause'; return 1; }\n"
           "    sleep 0.02\n"
           "  done\n"
           "  xdotool mousemove " +
           std::string(kQuitSpot) +
           " click 1\n"
           "}\n"
           "drive() {\n" +
           steps +
           "\n}\n"
           "drive; status=$?\n"
           "[ $status -eq 0 ] || kill $pid 2>/dev/null\n"
           "wait $pid; game=$?\n"
           "cat \"$out\"\n"
           "[ $status -eq 0 ] && exit $game\n"
           "exit $status\n";
}

/// Runs the game's window with `args` under a virtual display, driven by
/// `steps` as DriveWindow has them; the script lives in `dir`.
inline RunResult DriveGame(const TempDir& dir, const std::string& args, const std::string& steps) {
    const auto script =
        dir.Write("drive.sh", DriveWindow(WindowGame(args), dir.path() / "out.txt", steps));
    return RunCommand(Xvfb("sh " + script.string()));
}

/// Steps for DriveWindow: once the window takes input, the mouse draws the
/// sword from the hilt toward the opponent, F12 takes screenshot-1.png of
/// it, and START is clicked. Each press or release reaches the game in a
/// frame of its own, and F12 is taken after everything sent before it.
inline const char* const kDrawWithTheMouseAndStart =
    "wait_for '^ready' && focus || return 1\n"
    "xdotool mousemove 279 360 mousedown 1\n"
    "for x in 337 397 457 517 577 637 697 757 802; do xdotool mousemove $x 360; done\n"
    "xdotool mouseup 1 key F12\n"
    "wait_for 'screenshot-1.png' || return 1\n"
    "xdotool mousemove 640 570 click 1\n";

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

inline bool Ink(int r, int g, int b) {
    return r < 60 && g < 60 && b < 90;
}
inline bool PlayerBlue(int r, int g, int b) {
    return b > 150 && r < 90 && g > 70 && g < 150;
}
inline bool EnemyRed(int r, int g, int b) {
    return r > 170 && g < 90 && b < 90;
}
inline bool ButtonGreen(int r, int g, int b) {
    return g > 105 && g < 160 && r < 50 && b > 40 && b < 95;
}
inline bool PanelDark(int r, int g, int b) {
    return r < 50 && g < 50 && b < 60;
}
inline bool RedrawOrange(int r, int g, int b) {
    return r > 150 && r < 210 && g > 70 && g < 115 && b < 45;
}
inline bool InkBarBlue(int r, int g, int b) {
    return r < 90 && g > 90 && g < 130 && b > 220;
}
inline bool White(int r, int g, int b) {
    return r > 240 && g > 240 && b > 240;
}

/// Copies a failed test's screenshots to where they outlive it, and says where.
inline void KeepIfFailed(const std::vector<std::filesystem::path>& shots) {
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

}  // namespace ink::test
