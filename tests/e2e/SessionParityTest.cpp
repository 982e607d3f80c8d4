// A script or a replay plays the same session headless and in the window:
// every kind of event (press, move, release, click, type, call, key, and a
// replay's screen size) gives the same match lines, poses and stored progress.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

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

nlohmann::json Stored(const std::filesystem::path& data) {
    return nlohmann::json::parse(ReadFile(data / "settings.json"));
}

/// The scripted duel's events up to `lastFrame`.
nlohmann::json DuelUpTo(long lastFrame) {
    const nlohmann::json all = nlohmann::json::parse(
        ReadFile(std::filesystem::path(INKBLADE_ASSETS) / "scripts/stroke_and_duel.json"));
    nlohmann::json events = nlohmann::json::array();
    for (const auto& e : all)
        if (e.value("frame", 0L) <= lastFrame)
            events.push_back(e);
    return events;
}

struct Case {
    const char* name;
    nlohmann::json script;
    double quitAfter;
    std::uint64_t seed;
    const char* stored;  ///< the progress both start from
};

/// Plays `c` in the window, then headless for as many frames, then the
/// headless recording in the window again.
void ExpectTheSameSession(const Case& c) {
    TempDir dir;
    dir.Write("window/settings.json", c.stored);
    dir.Write("headless/settings.json", c.stored);
    const auto script = dir.Write("script.json", c.script.dump());
    const std::string common = "--seed " + std::to_string(c.seed) + " --script " + script.string();
    const RunResult window =
        RunCommand(Xvfb(WindowGame(common + " --data-dir " + (dir.path() / "window").string() +
                                   " --quit-after " + std::to_string(c.quitAfter))));
    ASSERT_EQ(window.exitCode, 0) << window.output;
    const std::string frames = Field(window.output, "end ", "frames");
    ASSERT_THAT(frames, Not(IsEmpty())) << window.output;
    const auto headlessRecord = dir.path() / "headless.json";
    const RunResult headless =
        RunGame("--headless " + common + " --frames " + frames + " --data-dir " +
                (dir.path() / "headless").string() + " --record " + headlessRecord.string());
    ASSERT_EQ(headless.exitCode, 0) << headless.output;

    const auto matches = LinesStartingWith(headless.output, "match ");
    ASSERT_THAT(matches, SizeIs(1)) << headless.output;
    EXPECT_THAT(LinesStartingWith(window.output, "match "), ElementsAreArray(matches));
    EXPECT_EQ(Field(window.output, "end ", "digest"), Field(headless.output, "result ", "digest"));
    EXPECT_EQ(Stored(dir.path() / "window"), Stored(dir.path() / "headless"));

    // The headless recording plays back in the window to the same end.
    const RunResult replayed = RunCommand(Xvfb(WindowGame("--replay " + headlessRecord.string())));
    ASSERT_EQ(replayed.exitCode, 0) << replayed.output;
    EXPECT_THAT(LinesStartingWith(replayed.output, "match "), ElementsAreArray(matches));
    EXPECT_EQ(Field(replayed.output, "end ", "digest"),
              Field(headless.output, "result ", "digest"));
}

TEST(SessionParity, EveryEventKindPlaysTheSameHeadlessAndInTheWindow) {
    if (!HaveDisplay())
        GTEST_SKIP() << "xvfb-run is not installed";
    // The stroke (press, moves, release) and START's click are the scripted duel's.
    nlohmann::json drawnAndWon = DuelUpTo(60);
    drawnAndWon.push_back({{"frame", 90}, {"call", "GameManager.GameOver"}, {"arg", true}});
    nlohmann::json namedAndLost = DuelUpTo(60);
    namedAndLost.insert(
        namedAndLost.begin(),
        nlohmann::json::object({{"frame", 5}, {"type", "Bo"}, {"into", "Canvas/Menu/NameField"}}));
    namedAndLost.push_back({{"frame", 80}, {"call", "GameManager.GameOver"}, {"arg", false}});
    nlohmann::json hiddenClick = DuelUpTo(60);
    hiddenClick.push_back({{"frame", 100}, {"click", "Canvas/Menu/StartButton"}});
    hiddenClick.push_back({{"frame", 110}, {"call", "GameManager.GameOver"}, {"arg", true}});
    // Paused mid-duel by both keys, sound turned off on the panel, resumed by its button.
    nlohmann::json paused = DuelUpTo(60);
    for (const nlohmann::json& e :
         {nlohmann::json{{"frame", 75}, {"key", "back"}},
          nlohmann::json{{"frame", 80}, {"click", "Canvas/Pause/Sound"}},
          nlohmann::json{{"frame", 90}, {"key", "focus-lost"}},
          nlohmann::json{{"frame", 100}, {"click", "Canvas/Pause/Resume"}},
          nlohmann::json{{"frame", 130}, {"call", "GameManager.GameOver"}, {"arg", true}}})
        paused.push_back(e);
    const Case cases[] = {
        {"paused, sound off, resumed, the match won by a call", paused, 2.0, 3, "{}"},
        {"a stroke drawn, START clicked, the match won by a call", drawnAndWon, 2.0, 3, "{}"},
        {"a name typed, the match lost by a call", namedAndLost, 1.5, 5, "{}"},
        {"a click on the hidden START, then a call", hiddenClick, 2.0, 3, "{}"},
        // Level 2, whose duel this script wins at about 21.7 s.
        {"the scripted duel won in play", DuelUpTo(100000), 26.5, 1, R"({"Level": 1})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectTheSameSession(c);
    }
}

// A script cannot resize the screen, so a replay's "screen" event is
// checked on a headless recording given one before the stroke.
TEST(SessionParity, AReplayedResizePlaysTheSameHeadlessAndInTheWindow) {
    if (!HaveDisplay())
        GTEST_SKIP() << "xvfb-run is not installed";
    TempDir dir;
    nlohmann::json script = DuelUpTo(60);
    script.push_back({{"frame", 90}, {"call", "GameManager.GameOver"}, {"arg", true}});
    const auto recorded = dir.path() / "recorded.json";
    const RunResult played = RunGame("--headless --seed 3 --frames 120 --script " +
                                     dir.Write("script.json", script.dump()).string() +
                                     " --record " + recorded.string());
    ASSERT_EQ(played.exitCode, 0) << played.output;
    nlohmann::json replay = nlohmann::json::parse(ReadFile(recorded));
    replay["frames"][4]["before"] = {{{"screen", {1024, 576}}}};
    const auto resized = dir.Write("resized.json", replay.dump());

    const RunResult headless = RunGame("--headless --replay " + resized.string());
    ASSERT_EQ(headless.exitCode, 0) << headless.output;
    const std::string digest = Field(headless.output, "result ", "digest");
    EXPECT_NE(digest, Field(played.output, "result ", "digest"))
        << "the stroke lands elsewhere on a smaller screen";
    const RunResult window = RunCommand(Xvfb(WindowGame("--replay " + resized.string())));
    ASSERT_EQ(window.exitCode, 0) << window.output;
    const auto matches = LinesStartingWith(headless.output, "match ");
    ASSERT_THAT(matches, SizeIs(1)) << headless.output;
    EXPECT_THAT(LinesStartingWith(window.output, "match "), ElementsAreArray(matches));
    EXPECT_EQ(Field(window.output, "end ", "digest"), digest);
}

}  // namespace
}  // namespace ink::test
