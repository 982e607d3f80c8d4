// Replays played by the game itself: headless sessions recorded and played
// back to the same end, a run killed between matches, broken files refused.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "inputfiles/Replay.h"
#include "support/Files.h"
#include "support/RunBinary.h"
#include "support/TempDir.h"

namespace ink::test {
namespace {

using ::testing::ElementsAreArray;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::SizeIs;
using ::testing::StartsWith;

/// A session of two scene loads: a match ended at once by a call, then one
/// drawn and fought with the pointer.
std::string TwoMatchScript() {
    std::string s = R"([{"frame": 5, "call": "UIManager.ShowStartButton"},
        {"frame": 10, "click": "Canvas/Menu/StartButton"},
        {"frame": 30, "call": "GameManager.GameOver", "arg": true},
        {"frame": 150, "click": "Canvas/GameOver/Button"},
        {"frame": 170, "press": [279, 360]})";
    // 41 moves at frames 171 to 211, each 12.7 pixels further right: x goes from 291.7 to 799.7 at
    // a constant height. The release follows at 212, so the stroke has no gap.
    for (int i = 1; i <= 41; ++i)
        s += ", {\"frame\": " + std::to_string(170 + i) + ", \"move\": [" +
             std::to_string(279 + i * 12.7) + ", 360]}";
    // The last move uses quarters and halves, which a float holds exactly, so the recorded
    // position can be compared without a tolerance.
    s += R"(, {"frame": 212, "release": true}, {"frame": 220, "click": "Canvas/Menu/StartButton"},
        {"frame": 230, "press": [640, 200]}, {"frame": 235, "move": [900.25, 200.5]}])";
    return s;
}

// The recorded run starts from a data folder, the replayed one has neither script nor folder.
// Whatever the replay needs must therefore be in the file: starting level, stored values, frame
// times and events.
TEST(Replay, AHeadlessSessionOfTwoMatchesPlaysBackToTheSameEnd) {
    TempDir dir;
    // A stored level and name, so the replay has to bring its starting progress along.
    dir.Write("data/settings.json", R"({"Level": 1, "PlayerName": "Zoë \"Z\""})");
    const auto script = dir.Write("script.json", TwoMatchScript());
    const auto file = dir.path() / "session.json";
    const RunResult recorded =
        RunGame("--headless --frames 900 --script " + script.string() + " --data-dir " +
                (dir.path() / "data").string() + " --record " + file.string());
    ASSERT_EQ(recorded.exitCode, 0) << recorded.output;
    EXPECT_THAT(recorded.output, Not(HasSubstr("settings file")))
        << "the stored name is copied into the replay as the text it is, without a warning";
    const auto matches = LinesStartingWith(recorded.output, "match ");
    ASSERT_THAT(matches, Not(IsEmpty())) << recorded.output;
    // The stored level is 1 and a match line shows one more, so the first match is level 2.
    EXPECT_THAT(matches[0], StartsWith("match 1 level=2 result=win "));

    const RunResult replayed = RunGame("--headless --replay " + file.string());
    ASSERT_EQ(replayed.exitCode, 0) << replayed.output;
    EXPECT_THAT(LinesStartingWith(replayed.output, "match "), ElementsAreArray(matches));
    // Frames, game time, objects, stored level and the digest of every body's
    // pose: the second match, ended or not, went the same way. Only the
    // recording had a data folder to save to.
    const auto recordedResult = LinesStartingWith(recorded.output, "result ");
    // Exactly one result line is required before its first element is used below.
    ASSERT_THAT(recordedResult, SizeIs(1));
    EXPECT_THAT(recordedResult[0], EndsWith(" saved=1"));
    // The expected line is the recorded one with its last character exchanged: " saved=1" becomes
    // " saved=-", because the playback has nowhere to save. The rest has to be equal to the
    // letter.
    EXPECT_THAT(
        LinesStartingWith(replayed.output, "result "),
        ElementsAreArray({recordedResult[0].substr(0, recordedResult[0].size() - 1) + "-"}));

    // What went in is what the script fed, at the frames it named.
    std::string error;
    const auto replay = Replay::Load(file, &error);
    ASSERT_TRUE(replay) << error;
    // The replay holds the level from before the first frame, not the 2 that the win made of it.
    EXPECT_EQ(replay->level, 1);
    // at() and std::get throw if the name is absent or was kept as a number, so this checks the
    // kind as well as the text.
    EXPECT_EQ(std::get<std::string>(replay->progress.at("PlayerName")), "Zoë \"Z\"");
    // One entry for each frame run, whether anything was fed to it or not.
    ASSERT_THAT(replay->frames, SizeIs(900));
    using K = InputEvent::Kind;
    // Frames count from 1 in a script but the list from 0, so index 9 is frame 10. The same holds
    // for 29, 169 and 234 below.
    EXPECT_THAT(
        replay->frames[9].before,
        ElementsAreArray({InputEvent{.kind = K::Click, .target = "Canvas/Menu/StartButton"}}));
    EXPECT_THAT(replay->frames[29].before,
                ElementsAreArray(
                    {InputEvent{.kind = K::Call, .target = "GameManager.GameOver", .arg = true}}));
    EXPECT_THAT(replay->frames[169].before,
                ElementsAreArray({InputEvent{.kind = K::Press, .position = {279, 360}}}));
    EXPECT_THAT(replay->frames[234].before,
                ElementsAreArray({InputEvent{.kind = K::Move, .position = {900.25f, 200.5f}}}));
}

TEST(Replay, PlayingBackLeavesTheDataFolderAlone) {
    TempDir dir;
    const auto script = dir.Write("script.json", TwoMatchScript());
    const auto file = dir.path() / "session.json";
    // Recorded without a data folder, so the session starts at level 0 and its win at frame 30
    // leads to level 1.
    ASSERT_EQ(RunGame("--headless --frames 200 --script " + script.string() + " --record " +
                      file.string())
                  .exitCode,
              0);
    // Level 5 is far from what the session reaches: had the playback started from this folder, the
    // result could not show level=1.
    const std::string stored = R"({"Level": 5, "Win": 1})";
    dir.Write("data/settings.json", stored);
    const RunResult r = RunGame("--headless --replay " + file.string() + " --data-dir " +
                                (dir.path() / "data").string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_THAT(r.output, HasSubstr(" level=1 win=1 "))
        << "the replay's progress, not the folder's";
    // The text is compared as a whole, so even writing the same values back in another layout
    // would fail.
    EXPECT_EQ(ReadFile(dir.path() / "data/settings.json"), stored);
    // Playing back must not add to the analytics in that folder either.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "data/analytics.jsonl"));
}

TEST(Replay, AFinishedMatchIsOnDiskBeforeTheNextOneEnds) {
    TempDir dir;
    const auto script = dir.Write("script.json", TwoMatchScript());
    const auto file = dir.path() / "session.json";
    // The run would take minutes; it is killed as soon as the first match's
    // replay is written, as a crash in the second match would end it.
    const std::string game = std::string(INKBLADE_BINARY) +
                             " --headless --frames 200000 --script " + script.string() +
                             " --record " + file.string();
    // The loop looks for the file every 0.05 seconds, at most 1200 times, which is about a minute,
    // and then kills the game in any case. kill -9 leaves the process no chance to write anything
    // on its way out, so what is found was on disk before. wait collects the killed process, and
    // true keeps its status from becoming the command's.
    const RunResult run =
        RunCommand("sh -c '" + game + " & pid=$!; i=0; while [ ! -f " + file.string() +
                   " ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done; kill -9 $pid; "
                   "wait $pid; true'");
    ASSERT_TRUE(std::filesystem::exists(file)) << run.output;
    std::string error;
    // Loading proves more than that the file exists: it has to be a complete replay that parses.
    const auto replay = Replay::Load(file, &error);
    ASSERT_TRUE(replay) << error;
    EXPECT_LT(replay->frames.size(), 200000u) << "killed before the end";

    const RunResult replayed = RunGame("--headless --replay " + file.string());
    ASSERT_EQ(replayed.exitCode, 0) << replayed.output;
    // The first match, as an uninterrupted run of the same script has it.
    const RunResult whole = RunGame("--headless --frames 100 --script " + script.string());
    ASSERT_THAT(LinesStartingWith(whole.output, "match "), SizeIs(1)) << whole.output;
    EXPECT_THAT(LinesStartingWith(replayed.output, "match "),
                ElementsAreArray(LinesStartingWith(whole.output, "match ")));
}

TEST(Replay, AHeadlessRecordingSweepsTheTemporaryAKilledRunLeft) {
    TempDir dir;
    const auto file = dir.path() / "session.json";
    // No process has this id (past the kernel's largest); a live writer's stays.
    const auto dead = dir.Write("session.json.tmp-2147483647", "{\"version\": 1, \"fra");
    // Process 1 exists as long as the system runs, so this temporary counts as one still being
    // written and must stay.
    const auto live = dir.Write("session.json.tmp-1", "{\"version\": 1, \"fra");
    // It has the same ended process id but the name of another recording, so the sweep has to go
    // by file name as well as by id.
    const auto other = dir.Write("other.json.tmp-2147483647", "{");
    // Five frames are enough: the recording itself is of no interest, only what is in the folder
    // afterwards.
    const RunResult run = RunGame("--headless --frames 5 --record " + file.string());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(std::filesystem::exists(dead));
    EXPECT_TRUE(std::filesystem::exists(live)) << "pid 1 is alive";
    EXPECT_TRUE(std::filesystem::exists(other)) << "not the recording's";
    EXPECT_TRUE(std::filesystem::exists(file));
}

// Each text goes through the parser directly and then through the game in both modes. The messages
// have to name the place, such as the frame and the number of the event before or after it.
TEST(Replay, BrokenFilesAreRejectedWithAMessageThatSaysWhatIsWrong) {
    // The start of a valid replay, left open so that a case can add the one part that is wrong.
    const std::string head = R"({"version": 1, "seed": 1, "level": 0, )";
    struct Case {
        std::string text;
        std::string message;
    };
    // Some cases sit just past a limit: level 4294967296 is 2 to the power of 32 and fits no
    // 32-bit integer, and dt 1e39 is a fine double but more than a float holds. The text with a
    // zero byte is given its length, as it would otherwise end at that byte.
    const Case cases[] = {
        {"", "not valid JSON"},
        {std::string("\xff\x00{", 3), "not valid JSON"},
        {head + R"("frames": [{"dt": 0.016}, {"dt")", "not valid JSON"},
        {"[1, 2]", "a replay is a JSON object"},
        {R"({"seed": 1, "level": 0, "frames": []})", "\"version\" is missing"},
        {R"({"version": 2, "seed": 1, "level": 0, "frames": []})",
         "replay version 2 is not one this game plays"},
        {R"({"version": 1, "seed": -1, "level": 0, "frames": []})", "\"seed\" is a whole number"},
        {R"({"version": 1, "seed": 1, "level": "two", "frames": []})",
         "\"level\" is the stored level"},
        {R"({"version": 1, "seed": 1, "level": 4294967296, "frames": []})",
         "\"level\" is the stored level"},
        {head + R"("frames": {}})", "\"frames\" is a list of frames"},
        {head + R"("frames": [], "speed": 2})", "unknown key \"speed\""},
        {head + R"("screen": [0, 720], "frames": []})", "\"screen\" takes [width, height]"},
        {head + R"("progress": {"Win": [1]}, "frames": []})", "key \"Win\" holds neither"},
        {head + R"("progress": {"Level": 3}, "frames": []})", "leaves the level to \"level\""},
        {head + R"("frames": [{"dt": -0.1}]})", "frame 1: \"dt\" is the frame's seconds"},
        {head + R"("frames": [{"dt": 1e39}]})", "frame 1: \"dt\""},
        {head + R"("frames": [{"before": []}]})", "frame 1: \"dt\""},
        {head + R"("frames": [{"dt": 0.1, "before": {"press": [1, 2]}}]})",
         "frame 1: \"before\" is a list"},
        {head + R"("frames": [{"dt": 0.1}, {"dt": 0.1, "before": [{"press": [1]}]}]})",
         "frame 2: event 1 before it: \"press\" takes [x, y]"},
        {head + R"("frames": [{"dt": 0.1, "before": [{"move": [1, 1e300]}]}]})",
         "\"move\" takes [x, y]"},
        {head + R"("frames": [{"dt": 0.1, "after": [{"press": [1, 2], "release": true}]}]})",
         "event 1 after it: give exactly one of"},
        {head + R"("frames": [{"dt": 0.1, "after": [{"jump": true}]}]})", "unknown key \"jump\""},
        {head + R"("frames": [{"dt": 0.1, "after": [{"type": "Bob"}]}]})",
         "\"type\" takes a text and \"into\""},
        {head + R"("frames": [{"dt": 0.1, "after": [{"call": "GameManager.GameOver"}]}]})",
         "needs \"arg\""},
        {head + R"("frames": [{"dt": 0.1, "after": [{"click": "A", "arg": true}]}]})",
         "\"arg\" belongs to \"call\""},
        {head + R"("frames": [{"dt": 0.1, "pause": 1}]})", "frame 1: unknown key \"pause\""},
        {head + R"("frames": [{"dt": 0.1, "before": [{"screen": [9, 9], "points": 0}]}]})",
         "\"points\" takes the screen's pixels per point"},
        {head + R"("frames": [{"dt": 0.1, "before": [{"screen": [9, 9], "insets": [1, 2, 3]}]}]})",
         "\"insets\" takes [left, right, top, bottom]"},
        {head +
             R"("frames": [{"dt": 0.1, "before": [{"screen": [9, 9], "insets": [1, -2, 3, 4]}]}]})",
         "\"insets\" takes [left, right, top, bottom]"},
        {head + R"("frames": [{"dt": 0.1, "before": [{"press": [1, 2], "points": 2}]}]})",
         "\"points\" and \"insets\" belong to \"screen\""},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(Replay::Parse(c.text, &error));
        EXPECT_THAT(error, HasSubstr(c.message));
        // The game says the same and stops, in either mode.
        const auto file = dir.Write("broken.json", c.text);
        // The empty mode leaves out --headless, so a broken replay has to stop the game there too
        // instead of letting it start.
        for (const char* mode : {"--headless ", ""}) {
            const RunResult r = RunGame(std::string(mode) + "--replay " + file.string());
            EXPECT_EQ(r.exitCode, 1) << r.output;
            // The parser knows only the text; the path in front of its message comes on top when
            // the game loads a file.
            EXPECT_THAT(r.output, StartsWith("inkblade: " + file.string() + ": "));
            EXPECT_THAT(r.output, HasSubstr(c.message));
        }
    }
    const RunResult missing = RunGame("--headless --replay " + (dir.path() / "none.json").string());
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_THAT(missing.output, HasSubstr("cannot read the replay"));
    // The two options contradict each other whatever the files hold. The exit code is therefore 2,
    // as for other command line mistakes, and not the 1 of a file that cannot be read.
    const RunResult both = RunGame("--replay a.json --script b.json");
    EXPECT_EQ(both.exitCode, 2);
    EXPECT_THAT(both.output, HasSubstr("cannot take a --script"));
}

}  // namespace
}  // namespace ink::test
