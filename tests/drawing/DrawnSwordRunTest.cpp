// Two matches in a row, drawn and fought by a script on the built game
// without a window, and a second run that continues from the stored level.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/Files.h"
#include "support/RunBinary.h"
#include "support/TempDir.h"

namespace ink::test {
namespace {

struct Match {
    int number;
    int level;  // 1-based, as printed
    bool win;
};

struct Transcript {
    std::vector<Match> matches;
    int storedLevel = -1;  // 0-based, from the result line
    int storedWin = -1;
    int resultLines = 0;
};

Transcript Parse(const std::string& output) {
    static const std::regex match(R"(^match (\d+) level=(\d+) result=(win|loss) )");
    static const std::regex result(R"(^result frames=4500 .* level=(\d+) win=([01]) digest=)");
    Transcript run;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_search(line, m, match)) {
            run.matches.push_back({std::stoi(m[1]), std::stoi(m[2]), m[3] == "win"});
        } else if (std::regex_search(line, m, result)) {
            ++run.resultLines;
            run.storedLevel = std::stoi(m[1]);
            run.storedWin = std::stoi(m[2]);
        }
    }
    return run;
}

/// Each match is numbered in turn, plays the level the one before left, and
/// the result line stores what the last one left.
void ExpectProgress(const Transcript& run, int firstLevel) {
    int level = firstLevel;
    for (std::size_t i = 0; i < run.matches.size(); ++i) {
        EXPECT_EQ(run.matches[i].number, static_cast<int>(i) + 1);
        EXPECT_EQ(run.matches[i].level, level) << "match " << i + 1;
        level += run.matches[i].win ? 1 : 0;
    }
    EXPECT_EQ(run.resultLines, 1);
    EXPECT_EQ(run.storedLevel + 1, level) << "the level to play next";
    if (!run.matches.empty()) {
        EXPECT_EQ(run.storedWin, run.matches.back().win ? 1 : 0);
    }
}

TEST(DrawnSwordRun, TwoScriptedMatchesReportTheirLevelsAndTheNextRunGoesOn) {
    TempDir dir;
    const std::string args = std::string("--headless --frames 4500 --script ") + INKBLADE_ASSETS +
                             "/scripts/two_matches.json --data-dir " +
                             (dir.path() / "data").string();
    const RunResult first = RunGame(args);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    const Transcript one = Parse(first.output);
    ASSERT_EQ(one.matches.size(), 2u) << first.output;
    ExpectProgress(one, 1);

    const RunResult second = RunGame(args);
    ASSERT_EQ(second.exitCode, 0) << second.output;
    const Transcript two = Parse(second.output);
    ASSERT_EQ(two.matches.size(), 2u) << second.output;
    ExpectProgress(two, one.storedLevel + 1);
}

TEST(DrawnSwordRun, AnOpponentKilledAtTheEndOfTheStageIsBeatenOnce) {
    // With this seed the stroke-and-duel script kills the enemy a step from
    // the stage's end of this level (a long enemy blade, the gap ground);
    // the knock-back once slid it off, and its ground probe then gave the
    // player a second win and skipped a level.
    TempDir dir;
    const auto assets = dir.path() / "assets";
    std::filesystem::copy(INKBLADE_ASSETS, assets, std::filesystem::copy_options::recursive);
    dir.Write("assets/levels/level_02.json", R"({"type": "LevelConfig",
        "playerSword": "templates/sword_player_spikes.json",
        "enemySword": "templates/sword_enemy_long.json",
        "ground": "templates/ground_gap.json"})");
    const auto data = dir.path() / "data";
    std::filesystem::create_directories(data);
    dir.Write("data/settings.json", R"({"Level": 1})");
    const RunResult r = RunGame("--headless --frames 1300 --seed 12 --assets " + assets.string() +
                                " --script " + (assets / "scripts/stroke_and_duel.json").string() +
                                " --data-dir " + data.string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(CountOf(r.output, "match "), 1) << r.output;
    EXPECT_THAT(r.output, ::testing::HasSubstr("match 1 level=2 result=win "));
    EXPECT_THAT(r.output, ::testing::HasSubstr(" level=2 win=1 ")) << "level 3 is next";
}

}  // namespace
}  // namespace ink::test
