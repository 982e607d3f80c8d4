// The game in a real window under a virtual X display: a scripted match and a
// match played with synthetic mouse input, checked on their screenshots.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "inputfiles/Replay.h"
#include "support/Files.h"
#include "support/RunBinary.h"
#include "support/TempDir.h"
#include "support/Window.h"

namespace ink::test {
namespace {

using ::testing::HasSubstr;

TEST(WindowGame, ScriptedMatchShowsDrawingDuelAndResult) {
    if (!HaveDisplay())
        GTEST_SKIP() << "xvfb-run is not installed";
    TempDir dir;
    // Level 2, whose duel this script wins at about 21.7 s of game time.
    // A script plays at a fixed 1/60 s a frame, so these are frame counts.
    dir.Write("data/settings.json", R"({"Level": 1})");
    const auto draw = dir.path() / "drawing.png", duel = dir.path() / "duel.png",
               result = dir.path() / "result.png";
    const std::string args = std::string("--script ") + INKBLADE_ASSETS +
                             "/scripts/stroke_and_duel.json" + " --seed 1 --data-dir " +
                             (dir.path() / "data").string() + " --screenshot-after 0.9 " +
                             draw.string() + " --screenshot-after 1.3 " + duel.string() +
                             " --screenshot-after 26.3 " + result.string() + " --quit-after 26.4";
    const RunResult run = RunCommand(Xvfb(WindowGame(args)));
    ASSERT_EQ(run.exitCode, 0) << run.output;

    const Picture drawing(draw);
    ASSERT_TRUE(drawing.loaded());
    EXPECT_EQ(drawing.width(), 1280);
    // The stroke runs from the hilt at about (279, 360) to (800, 360).
    EXPECT_GT(drawing.Count(317, 345, 767, 375, Ink), 3000) << "the drawn sword is on screen";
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
    if (!HaveDisplay() || !HaveMouse())
        GTEST_SKIP() << "xvfb-run or xdotool is not installed";
    TempDir dir;
    const auto data = dir.path() / "data";
    dir.Write("data/settings.json", R"({"Level": 1})");
    const std::string steps = std::string(kDrawWithTheMouseAndStart) +
                              "xdotool mousemove 600 200 mousedown 1 mousemove 900 200 key F12\n"
                              "wait_for 'screenshot-2.png' || return 1\n"
                              "xdotool mouseup 1\nquit_game";
    const RunResult run =
        DriveGame(dir, "--data-dir " + data.string() + " --quit-after 120", steps);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Picture drawing(data / "screenshot-1.png");
    ASSERT_TRUE(drawing.loaded()) << run.output;
    EXPECT_GT(drawing.Count(317, 340, 767, 380, Ink), 3000) << "the mouse drew the sword";
    const Picture duel(data / "screenshot-2.png");
    ASSERT_TRUE(duel.loaded()) << run.output;
    EXPECT_LT(duel.Count(540, 30, 740, 90, White), 200) << "the menu with its level label is gone";
    // A fighter in full view is some 2500 pixels of its colour; the enemy may
    // be half behind the player's sword or at the edge of the view.
    EXPECT_GT(duel.Count(0, 0, 1280, 720, PlayerBlue), 500);
    EXPECT_GT(duel.Count(0, 0, 1280, 720, EnemyRed), 200) << "both fighters in the duel view";
    KeepIfFailed({data / "screenshot-1.png", data / "screenshot-2.png"});
}

// Where START appears once a stroke ends, and the result panel's button.
constexpr const char* kButtonSpot = "640 570";

bool MenuShown(const Picture& shot) {
    // The level label, white, at the top middle: only the drawing phase has it.
    return shot.Count(540, 30, 740, 90, White) > 200;
}

TEST(WindowGame, ATapWhereStartWillAppearDoesNotStartTheDuel) {
    if (!HaveDisplay() || !HaveMouse())
        GTEST_SKIP() << "xvfb-run or xdotool is not installed";
    TempDir dir;
    const auto data = dir.path() / "data";
    // The tap's release ends its one-joint stroke and brings START up under
    // the finger; that press began before START was there.
    const std::string steps = std::string("wait_for '^ready' && focus || return 1\n") +
                              "xdotool mousemove " + kButtonSpot + " click 1 key F12\n" +
                              "wait_for 'screenshot-1.png' || return 1\n" + "quit_game";
    const RunResult tapped =
        DriveGame(dir, "--seed 1 --data-dir " + data.string() + " --quit-after 120", steps);
    ASSERT_EQ(tapped.exitCode, 0) << tapped.output;
    const Picture afterTap(data / "screenshot-1.png");
    ASSERT_TRUE(afterTap.loaded()) << tapped.output;
    EXPECT_TRUE(MenuShown(afterTap)) << "still drawing";
    EXPECT_GT(afterTap.Count(480, 520, 800, 620, ButtonGreen), 5000) << "START is up";

    // The same tap within one frame, as a script or a slow frame gives it.
    const auto quick = dir.Write(
        "tap.json", R"([{"frame": 10, "press": [640, 150]}, {"frame": 10, "release": true}])");
    const auto shot = dir.path() / "quick.png";
    const RunResult run = RunCommand(
        Xvfb(WindowGame("--seed 1 --data-dir " + data.string() + " --script " + quick.string() +
                        " --screenshot-after 0.5 " + shot.string() + " --quit-after 0.6")));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Picture afterQuickTap(shot);
    ASSERT_TRUE(afterQuickTap.loaded()) << run.output;
    EXPECT_TRUE(MenuShown(afterQuickTap)) << "still drawing";
    KeepIfFailed({data / "screenshot-1.png", shot});
}

TEST(WindowGame, ADoubleTapOnTheResultButtonStopsAtTheNextDrawing) {
    if (!HaveDisplay() || !HaveMouse())
        GTEST_SKIP() << "xvfb-run or xdotool is not installed";
    TempDir dir;
    const auto data = dir.path() / "data";
    dir.Write("data/settings.json", R"({"Level": 1})");
    // The scripted match of level 2, won at about 21.7 s, with the drag let
    // go at 24.7 s so that the mouse has the pointer afterwards.
    nlohmann::json events = nlohmann::json::parse(
        ReadFile(std::filesystem::path(INKBLADE_ASSETS) / "scripts/stroke_and_duel.json"));
    ASSERT_TRUE(events.back().contains("release"));
    events.back()["frame"] = 1480;
    const auto match = dir.Write("match.json", events.dump());
    const std::string steps = std::string("wait_for '^match ' && focus || return 1\n") +
                              "xdotool key F12\n" + "wait_for 'screenshot-1.png' || return 1\n" +
                              "xdotool mousemove " + kButtonSpot +
                              " click --repeat 2 --delay 30 1 key F12\n" +
                              "wait_for 'screenshot-2.png' || return 1\n" + "quit_game";
    const RunResult run = DriveGame(dir,
                                    "--seed 1 --data-dir " + data.string() + " --script " +
                                        match.string() + " --quit-after 120",
                                    steps);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Picture result(data / "screenshot-1.png");
    ASSERT_TRUE(result.loaded()) << run.output;
    EXPECT_GT(result.Count(400, 430, 880, 640, PanelDark), 20000) << "the result panel";
    const Picture next(data / "screenshot-2.png");
    ASSERT_TRUE(next.loaded()) << run.output;
    EXPECT_TRUE(MenuShown(next)) << "the next match waits in its drawing phase";
    KeepIfFailed({data / "screenshot-1.png", data / "screenshot-2.png"});
}

// REDRAW sits beside START once a stroke ends.
constexpr const char* kRedrawSpot = "875 570";

TEST(WindowGame, RedrawTakesTheStrokeAwayAndTheNextStrokeDrawsAgain) {
    if (!HaveDisplay() || !HaveMouse())
        GTEST_SKIP() << "xvfb-run or xdotool is not installed";
    TempDir dir;
    const auto data = dir.path() / "data";
    // kDrawWithTheMouseAndStart up to its screenshot, then REDRAW instead of START.
    std::string steps = kDrawWithTheMouseAndStart;
    steps.erase(steps.rfind("xdotool mousemove 640 570"));
    steps += std::string("xdotool mousemove ") + kRedrawSpot + " click 1 key F12\n" +
             "wait_for 'screenshot-2.png' || return 1\n" +
             "xdotool mousemove 279 360 mousedown 1 mousemove 520 360 mouseup 1 key F12\n" +
             "wait_for 'screenshot-3.png' || return 1\n" + "quit_game";
    const RunResult run =
        DriveGame(dir, "--seed 1 --data-dir " + data.string() + " --quit-after 120", steps);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Picture drawn(data / "screenshot-1.png"), redrawn(data / "screenshot-2.png"),
        again(data / "screenshot-3.png");
    ASSERT_TRUE(drawn.loaded() && redrawn.loaded() && again.loaded()) << run.output;
    EXPECT_GT(drawn.Count(317, 340, 767, 380, Ink), 3000) << "the sword before";
    EXPECT_GT(drawn.Count(785, 537, 965, 603, RedrawOrange), 5000) << "REDRAW beside START";
    EXPECT_LT(redrawn.Count(317, 340, 767, 380, Ink), 100) << "the stroke is gone";
    EXPECT_TRUE(MenuShown(redrawn)) << "drawing again";
    EXPECT_LT(redrawn.Count(480, 520, 800, 620, ButtonGreen), 100) << "START waits for a stroke";
    // The ink bar, under the opponent's name, full again: its right end is blue.
    EXPECT_GT(redrawn.Count(800, 150, 845, 172, InkBarBlue), 300) << "the ink is back";
    EXPECT_GT(again.Count(317, 340, 500, 380, Ink), 1000) << "a new stroke draws";
    KeepIfFailed({data / "screenshot-1.png", data / "screenshot-2.png", data / "screenshot-3.png"});
}

TEST(WindowGame, TheNameFieldSelectsItsNameOnAPressAndTypingReplacesIt) {
    if (!HaveDisplay() || !HaveMouse())
        GTEST_SKIP() << "xvfb-run or xdotool is not installed";
    TempDir dir;
    const auto data = dir.path() / "data";
    const auto record = dir.path() / "typed.json";
    // The field at the bottom middle; each key reaches the game in order, and
    // F12 is taken after all of them.
    const std::string steps =
        "wait_for '^ready' && focus || return 1\n"
        "xdotool mousemove 640 668 click 1 type Kim\n"
        "xdotool key ctrl+a type Zed\n"
        "xdotool key End shift+Home type Ann\n"
        "xdotool key Home shift+Right shift+Right BackSpace key F12\n"
        "wait_for 'screenshot-1.png' || return 1\n"
        "quit_game";
    const RunResult run = DriveGame(dir,
                                    "--seed 1 --data-dir " + data.string() + " --record " +
                                        record.string() + " --quit-after 120",
                                    steps);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::string error;
    const auto replay = Replay::Load(record, &error);
    ASSERT_TRUE(replay) << error;
    std::vector<std::string> typed;
    for (const ReplayFrame& frame : replay->frames)
        for (const InputEvent& e : frame.after)
            if (e.kind == InputEvent::Kind::Type)
                typed.push_back(e.text);
    // Every edit, as the player saw the field after it.
    EXPECT_THAT(typed,
                ::testing::ElementsAre("K", "Ki", "Kim", "Z", "Ze", "Zed", "A", "An", "Ann", "n"));
    const nlohmann::json settings = nlohmann::json::parse(ReadFile(data / "settings.json"));
    EXPECT_EQ(settings.value("PlayerName", "?"), "n");
    KeepIfFailed({data / "screenshot-1.png"});
}

TEST(WindowGame, EachLaunchDrawsItsOwnSeedAndKeepsItInTheReplay) {
    if (!HaveDisplay())
        GTEST_SKIP() << "xvfb-run is not installed";
    TempDir dir;
    auto seedOf = [&](const std::string& name, const std::string& args) -> std::uint64_t {
        const auto file = dir.path() / name;
        const RunResult run =
            RunCommand(Xvfb(WindowGame("--data-dir " + (dir.path() / "data").string() +
                                       " --quit-after 0.1 --record " + file.string() + args)));
        EXPECT_EQ(run.exitCode, 0) << run.output;
        std::string error;
        const auto replay = Replay::Load(file, &error);
        EXPECT_TRUE(replay) << error;
        return replay ? replay->seed : 0;
    };
    EXPECT_NE(seedOf("first.json", ""), seedOf("second.json", ""));
    EXPECT_EQ(seedOf("fixed.json", " --seed 7"), 7u);
}

TEST(WindowGame, WhatAScriptAsksInVainIsNamedByFileAndEventAndStopsTheRun) {
    if (!HaveDisplay())
        GTEST_SKIP() << "xvfb-run is not installed";
    TempDir dir;
    struct Case {
        const char* script;
        const char* message;
    };
    // As headless: a missing object or operation ends the run with its message.
    const Case cases[] = {
        {R"([{"frame": 2, "click": "Canvas/Nowhere"}])",
         ": event 1: no interface button at \"Canvas/Nowhere\""},
        {R"([{"frame": 1, "release": true}, {"frame": 3, "type": "Bo", "into": "Canvas/NoField"}])",
         ": event 2: no text field at \"Canvas/NoField\""},
        {R"([{"frame": 4, "call": "Nobody.Nothing", "arg": true}])", ": event 1: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const auto script = dir.Write("script.json", c.script);
        const RunResult run =
            RunCommand(Xvfb(WindowGame("--data-dir " + (dir.path() / "data").string() +
                                       " --quit-after 0.2 --script " + script.string())));
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_THAT(run.output, HasSubstr("inkblade: " + script.string() + c.message));
    }
}

// The notice's dark red, over the sky.
bool NoticeRed(int r, int g, int b) {
    return r > 85 && r < 145 && g < 80 && b < 90;
}

TEST(WindowGame, ProgressThatCannotBeSavedShowsANoticeAndFailsTheQuit) {
    if (!HaveDisplay())
        GTEST_SKIP() << "xvfb-run is not installed";
    TempDir dir;
    struct Case {
        std::string data;
        int exitCode;
        std::string message;
        bool notice;
    };
    // Nobody can make a file in /proc, root included, as on a full disk.
    const Case cases[] = {
        {(dir.path() / "data").string(), 0,
         "inkblade: progress saved to " + (dir.path() / "data/settings.json").string(), false},
        {"/proc/self", 1,
         "inkblade: progress could not be saved: cannot create /proc/self/settings.json.tmp-",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        const auto shot = dir.path() / "shot.png";
        const RunResult run = RunCommand(Xvfb(WindowGame(
            std::string("--script ") + INKBLADE_ASSETS + "/scripts/stroke_and_duel.json" +
            " --data-dir " + c.data + " --record " + (dir.path() / "r.json").string() +
            " --screenshot-after 0.5 " + shot.string() + " --quit-after 0.6")));
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        EXPECT_THAT(run.output, ::testing::HasSubstr(c.message));
        const Picture picture(shot);
        ASSERT_TRUE(picture.loaded()) << run.output;
        // Along the top edge, above the level label.
        const int red = picture.Count(0, 0, 1280, 30, NoticeRed);
        if (c.notice)
            EXPECT_GT(red, 10000) << "the notice";
        else
            EXPECT_EQ(red, 0) << "no notice";
        KeepIfFailed({shot});
    }
}

// With no --size the window takes the display's orientation; upright, the
// drawing view shows the player's side large and marks the opponent.
TEST(WindowGame, OnAnUprightDisplayTheWindowOpensUprightAndFramesThePlayer) {
    if (!HaveDisplay())
        GTEST_SKIP() << "xvfb-run is not installed";
    TempDir dir;
    const auto shot = dir.path() / "upright.png";
    const std::string game = WindowGame(
        std::string("--seed 1 --script ") + INKBLADE_ASSETS +
        "/scripts/stroke_and_duel_720x1280.json --data-dir " + (dir.path() / "data").string() +
        " --screenshot-after 0.9 " + shot.string() + " --quit-after 1.0");
    const RunResult run = RunCommand(
        "xvfb-run -a --server-args='-screen 0 720x1280x24 +extension GLX +render -noreset' " +
        game);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Picture drawing(shot);
    ASSERT_TRUE(drawing.loaded());
    EXPECT_EQ(drawing.width(), 720);
    EXPECT_EQ(drawing.height(), 1280);
    // The player stands at the left, some 330 pixels tall (about 5800 pixels
    // of his blue, where a fighter in the landscape view has some 2500); the
    // stroke runs from the hilt at about (200, 640) toward the right edge.
    EXPECT_GT(drawing.Count(0, 400, 200, 900, PlayerBlue), 4500) << "the player, large";
    EXPECT_GT(drawing.Count(260, 625, 640, 655, Ink), 4000) << "the drawn sword";
    EXPECT_GT(drawing.Count(620, 400, 720, 900, EnemyRed), 1000) << "the opponent's marker";
    KeepIfFailed({shot});
}

}  // namespace
}  // namespace ink::test
