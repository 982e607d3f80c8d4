// The headless command line, run as a player's machine would run it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "support/RunBinary.h"
#include "support/TempDir.h"

namespace ink::test {
namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::StartsWith;

// The game runs twice with the same command line and the complete outputs are compared, not just
// the digest. A third run, five frames longer, shows that the digest follows the bodies and is no
// constant.
TEST(HeadlessRun, EqualSeedAndScriptGiveAnEqualRun) {
    TempDir dir;
    // Events are placed by frame or by game time. 120 frames make 2 seconds here, so 0.5 seconds
    // falls near frame 30, between its two neighbours.
    const auto script = dir.Write("script.json", R"([
        {"frame": 5, "press": [100, 100]}, {"time": 0.5, "move": [300, 120]},
        {"frame": 60, "release": true}])");
    // A scene full of moving bodies, so the digest of their poses means something.
    const std::string scene = std::string(" --scene ") + INKBLADE_ASSETS + "/demo/physics.json";
    const std::string args = "--headless --frames 120 --seed 9 --script " + script.string() + scene;
    const RunResult first = RunGame(args);
    const RunResult second = RunGame(args);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    // MatchesRegex has to match the entire output, so an extra line before or after this one fails
    // the test as well.
    EXPECT_THAT(first.output, MatchesRegex("result frames=120 time=2.000 objects=[0-9]+ bodies=19 "
                                           "level=0 win=0 digest=[0-9a-f]{16} saved=-\n"))
        << "without a data folder nothing is asked to be saved";
    EXPECT_EQ(first.output, second.output);
    const RunResult longer =
        RunGame("--headless --frames 125 --seed 9 --script " + script.string() + scene);
    // frames= and time= differ between 120 and 125 frames in any case, so only the part from the
    // digest on is compared.
    EXPECT_NE(longer.output.substr(longer.output.find("digest")),
              first.output.substr(first.output.find("digest")));
}

TEST(HeadlessRun, MistakesGiveAMessageAndANonZeroExit) {
    TempDir dir;
    const auto badScript = dir.Write("bad.json", R"([{"frame": 3, "press": [1]}])");
    // 1e300 fits a double but lies far past the largest float, about 3.4e38. It has to be refused
    // like a missing coordinate.
    const auto farScript = dir.Write("far.json", R"([{"frame": 3, "press": [1e300, 2]}])");
    const auto keyScript = dir.Write("key.json", R"([{"frame": 3, "key": "Escape"}])");
    const auto badScene = dir.Write("scene.json", R"({"objects": [{"name": "A", "components": [
        {"type": "Rigidbody2D", "gravityScale": true}]}]})");
    struct Case {
        std::string args;
        int exitCode;
        std::string message;
    };
    // Exit code 2 stands for a mistake in the options themselves, 1 for a file that cannot be read
    // or whose content is refused.
    const Case cases[] = {
        {"--frames x", 2, "--frames needs a number of frames"},
        {"--bogus", 2, "unknown option --bogus"},
        {"--headless --script " + badScript.string(), 1,
         "event 1: \"press\" takes [x, y] in pixels"},
        {"--headless --script " + farScript.string(), 1,
         "event 1: \"press\" takes [x, y] in pixels"},
        {"--headless --script " + keyScript.string(), 1,
         "event 1: \"key\" takes \"back\" or \"focus-lost\""},
        {"--headless --scene " + badScene.string(), 1,
         "object \"A\": component Rigidbody2D: field \"gravityScale\": expected a number"},
        {"--headless --script " + (dir.path() / "none.json").string(), 1, "cannot read the script"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const RunResult r = RunGame(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_THAT(r.output, StartsWith("inkblade: "));
        EXPECT_THAT(r.output, HasSubstr(c.message));
    }
}

TEST(HeadlessRun, AScriptedPauseStopsTheClockAndTheMatchGoesOnWhereItStood) {
    TempDir dir;
    const std::string start = R"({"frame": 5, "call": "UIManager.StartGame"})";
    // Losing focus at frame 130 falls into a pause that "back" began at 100. It must neither
    // resume the match nor print a second "paused" line, which is why the expected text below has
    // the two lines directly after each other.
    const auto paused = dir.Write("paused.json", "[" + start + R"(,
        {"frame": 100, "key": "back"}, {"frame": 130, "key": "focus-lost"},
        {"frame": 160, "click": "Canvas/Pause/Resume"}])");
    const auto plain = dir.Write("plain.json", "[" + start + "]");
    // The paused run gets 400 frames and the plain one 340; the difference is the sixty frames
    // from 100 to 160.
    const RunResult withPause =
        RunGame("--headless --frames 400 --seed 3 --script " + paused.string());
    const RunResult without =
        RunGame("--headless --frames 340 --seed 3 --script " + plain.string());
    ASSERT_EQ(withPause.exitCode, 0) << withPause.output;
    ASSERT_EQ(without.exitCode, 0) << without.output;
    // Frame 100 runs paused; the click comes after frame 160, which is still paused.
    EXPECT_THAT(withPause.output,
                HasSubstr("paused frame=100 time=1.650\nresumed frame=160 time=1.650\n"));
    // The search begins at "result" because the paused and resumed lines carry a time= too.
    // Cutting there also drops frames=, which has to differ, and keeps the game time, the counts
    // and the digest.
    const auto tail = [](const std::string& out) {
        return out.substr(out.find(" time=", out.find("result")));
    };
    EXPECT_EQ(tail(withPause.output), tail(without.output))
        << "sixty paused frames later, the same match at the same game time";

    const auto quit = dir.Write("quit.json", "[" + start + R"(,
        {"frame": 50, "key": "back"}, {"frame": 52, "click": "Canvas/Pause/Quit"}])");
    const RunResult quitted = RunGame("--headless --frames 400 --seed 3 --script " + quit.string());
    ASSERT_EQ(quitted.exitCode, 0) << quitted.output;
    // Quitting ends the run at frame 52 of the 400 asked for. The clock stopped after frame 49,
    // and 49/60 is 0.817.
    EXPECT_THAT(quitted.output, HasSubstr("result frames=52 time=0.817 "));
}

/// Starts the duel and wins it at frame 30.
std::string WinScript() {
    // The button has to be shown before it can be clicked, and the match has to have begun before
    // GameOver ends it, so the order of the three events matters. Callers run 40 frames, ten past
    // the win.
    return R"([{"frame": 5, "call": "UIManager.ShowStartButton"},
        {"frame": 10, "click": "Canvas/Menu/StartButton"},
        {"frame": 30, "call": "GameManager.GameOver", "arg": true}])";
}

// Both runs share one command line and one data folder. The first finds nothing stored and goes
// from level 0 to 1; the second can reach 2 only by reading what the first one saved.
TEST(HeadlessRun, ProgressCarriesFromOneRunToTheNext) {
    TempDir dir;
    const auto script = dir.Write("win.json", WinScript());
    const std::string args = "--headless --frames 40 --script " + script.string() + " --data-dir " +
                             (dir.path() / "data").string();
    const RunResult first = RunGame(args);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_THAT(first.output, HasSubstr(" level=1 win=1 "));
    EXPECT_THAT(first.output, HasSubstr(" saved=1\n"));
    const RunResult second = RunGame(args);
    EXPECT_THAT(second.output, HasSubstr(" level=2 win=1 ")) << "continued from the stored level";
}

TEST(HeadlessRun, AFinalStateThatCouldNotBeSavedFailsTheRun) {
    TempDir dir;
    const auto script = dir.Write("win.json", WinScript());
    // Nobody can make a file in /proc, root included, as on a full disk.
    const RunResult r =
        RunGame("--headless --frames 40 --script " + script.string() + " --data-dir /proc/self");
    // The win still counts in memory and the result line is still printed; only saved=0, the
    // message and the exit code tell of the failure.
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_THAT(r.output, HasSubstr(" level=1 win=1 "));
    EXPECT_THAT(r.output, HasSubstr(" saved=0\n"));
    EXPECT_THAT(r.output, HasSubstr("inkblade: progress could not be saved: "));
}

// Past the last level a win keeps the level where it is, whether the level
// came from the data folder or from a replay.
TEST(HeadlessRun, TheHighestLevelStaysTheHighest) {
    TempDir dir;
    const auto script = dir.Write("win.json", WinScript());
    // 2147483647 is the largest 32-bit signed integer, so one more win would overflow a stored
    // level of that type.
    dir.Write("data/settings.json", R"({"Level": 2147483647})");
    std::string replay = R"({"version": 1, "seed": 1, "level": 2147483647, "frames": [)";
    for (int frame = 1; frame <= 40; ++frame) {
        replay += frame == 1 ? "" : ",";
        // This is the float nearest to 1/60 written out as a double, so the replay steps like a
        // headless run.
        replay += R"({"dt": 0.01666666753590107)";
        // The replay feeds its events before frames 5, 10 and 30, the same frames that WinScript
        // names, so both ways of running play the same match.
        if (frame == 5)
            replay += R"(, "before": [{"call": "UIManager.ShowStartButton", "arg": false}])";
        if (frame == 10)
            replay += R"(, "before": [{"click": "Canvas/Menu/StartButton"}])";
        if (frame == 30)
            replay += R"(, "before": [{"call": "GameManager.GameOver", "arg": true}])";
        replay += "}";
    }
    const auto replayFile = dir.Write("replay.json", replay + "]}");
    // The first command takes the level from the settings file and the second from the replay,
    // which also brings its own 40 frames.
    for (const std::string& args : {"--headless --frames 40 --script " + script.string() +
                                        " --data-dir " + (dir.path() / "data").string(),
                                    "--headless --replay " + replayFile.string()}) {
        SCOPED_TRACE(args);
        const RunResult r = RunGame(args);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        // A match line shows the stored level plus one, here 2147483648, while the stored level in
        // the result line stays put.
        EXPECT_THAT(r.output, HasSubstr("match 1 level=2147483648 result=win "));
        EXPECT_THAT(r.output, HasSubstr(" level=2147483647 win=1 "));
    }
}

// The text breaks off after a readable "Level": 4. The expected level=0 shows that nothing is
// salvaged from a file that does not parse as a whole.
TEST(HeadlessRun, ACorruptSettingsFileIsKeptAsideAndPlayStartsFresh) {
    TempDir dir;
    dir.Write("data/settings.json", "{\"Level\": 4,");
    const RunResult r =
        RunGame("--headless --frames 5 --data-dir " + (dir.path() / "data").string());
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_THAT(r.output, HasSubstr("settings.json"));
    EXPECT_THAT(r.output, HasSubstr(" level=0 "));
    // Only the start of the name is compared, so whatever follows "corrupt" is left open; exactly
    // one such file may exist.
    int asideFiles = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "data"))
        asideFiles += entry.path().filename().string().starts_with("settings.json.corrupt") ? 1 : 0;
    EXPECT_EQ(asideFiles, 1) << "the broken file is kept, not overwritten";
}

TEST(HeadlessRun, RelativePathsAreTakenFromTheWorkingDirectory) {
    TempDir dir;
    // From the case's folder to the game's assets, spelt relative to it.
    const std::string assets = std::filesystem::relative(INKBLADE_ASSETS, dir.path()).string();
    // The shell changes folder first, so each relative path in the cases is resolved from the
    // temporary folder.
    const std::string inDir = "cd " + dir.path().string() + " && " + INKBLADE_BINARY + " ";
    struct Case {
        std::string args;
        std::string expected;
    };
    // The trailing spaces matter: "frames=1 " does not match frames=10. The 19 bodies are those of
    // the physics scene, so they show that the scene really was loaded.
    const Case cases[] = {
        {"--headless --frames 1 --assets " + assets, "result frames=1 "},
        // The scene from the working directory, not from within the asset folder.
        {"--headless --frames 1 --assets " + assets + " --scene " + assets +
             "/demo/physics.json --record run.json",
         " bodies=19 "},
        {"--headless --frames 1 --scene " + assets + "/demo/physics.json", " bodies=19 "},
        {"sim --matches 1 --seed 3 --level 1 --assets " + assets + " --out out", "1 matches in "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const RunResult r = RunCommand(inDir + c.args);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_THAT(r.output, HasSubstr(c.expected));
    }
    // The recording and the sim table were named by relative paths as well, and must land in the
    // folder the command ran in.
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "run.json"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "out/sim.csv"));
}

// The sword number in the output tells the matches apart: a redraw counted as a match would make
// the fight that follows begin as number 2.
TEST(HeadlessRun, ARedrawIsNoMatchOfItsOwn) {
    TempDir dir;
    // A stroke, REDRAW, a stroke again, START.
    const std::string stroke =
        R"({"frame": F, "press": [279, 360]}, {"frame": G, "move": [520, 360]},
        {"frame": H, "release": true})";
    auto at = [&](int f) {
        std::string s = stroke;
        // Each mark is a capital letter found once in the template, and only digits are put in, so
        // a later search cannot hit the wrong place. at(10) gives a press at frame 10, a move at
        // 11 and a release at 12.
        for (auto [mark, add] : {std::pair{'F', 0}, std::pair{'G', 1}, std::pair{'H', 2}})
            s.replace(s.find(mark), 1, std::to_string(f + add));
        return s;
    };
    const auto redrawn = dir.Write("redrawn.json", "[" + at(10) + R"(,
        {"frame": 20, "click": "Canvas/Menu/StartButton/Redraw"}, )" +
                                                       at(40) + R"(,
        {"frame": 60, "click": "Canvas/Menu/StartButton"}])");
    const RunResult run = RunGame("--headless --frames 90 --seed 1 --script " + redrawn.string());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("sword 1 joints=")) << "the first match to begin is match 1";
}

}  // namespace
}  // namespace ink::test
