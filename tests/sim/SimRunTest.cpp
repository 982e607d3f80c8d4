// `inkblade sim` run as a developer runs it: the built binary, real assets,
// real matches, small batches.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <glm/geometric.hpp>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "sim/SimReport.h"
#include "sim/StrokeGenerator.h"
#include "support/Files.h"
#include "support/RunBinary.h"
#include "support/TempDir.h"

namespace ink::test {
namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::StartsWith;

using Rows = std::vector<std::vector<std::string>>;

/// The rows of a CSV file (header included), split at commas.
Rows ReadCsv(const std::filesystem::path& file) {
    // A file that cannot be read comes back from ReadFile as empty text and so gives no rows,
    // which the callers' checks on the row count catch. Quotes are not understood: a comma splits
    // wherever it stands.
    Rows rows;
    std::istringstream lines(ReadFile(file));
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string>& row = rows.emplace_back();
        std::istringstream cells(line);
        // An empty cell in the middle is kept, but one after the last comma is lost: "a,,b" gives
        // three cells and "a,b," gives two. A row can therefore be shorter than the header.
        for (std::string cell; std::getline(cells, cell, ',');)
            row.push_back(cell);
    }
    return rows;
}

/// The table lines of the output: those that start with a level number, right-aligned.
std::vector<std::string> TableRows(const std::string& output) {
    std::vector<std::string> rows;
    std::istringstream lines(output);
    // The whole line must match: spaces, a number, two spaces, then the rest. The "  all" line of
    // totals has no number there, so it is left out and the count of rows is the count of levels.
    for (std::string line; std::getline(lines, line);)
        if (std::regex_match(line, std::regex(" +[0-9]+  .*")))
            rows.push_back(line);
    return rows;
}

// One batch over all eight levels, played once with one worker and once with
// two; the cases below read what the two runs left.
class SimBatch : public ::testing::Test {
protected:
    // Few enough that match i lands on level i + 1, so a level has one match and its row can be
    // checked against exact numbers.
    static constexpr int kMatches = 8;

    // googletest calls this once before the first case of the suite, so the two batches are played
    // once and shared. The cases read these results and must not write into the folders.
    static void SetUpTestSuite() {
        // Held by pointer so that the folder's life ends in TearDownTestSuite, not at some point
        // during static destruction.
        dir = new TempDir;
        for (int jobs : {1, 2}) {
            const auto out = dir->path() / ("jobs" + std::to_string(jobs));
            // The exit code is not checked here. The cases on the printed table and on the workers
            // assert it for runs[1] and runs[2], with the output as the message.
            runs[jobs] = RunGame("sim --matches " + std::to_string(kMatches) + " --seed 5 --jobs " +
                                 std::to_string(jobs) + " --out " + out.string());
        }
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
        runs.clear();
    }
    // Must build the same folder name as SetUpTestSuite, or the cases would read files that no run
    // wrote.
    static std::filesystem::path Out(int jobs) {
        return dir->path() / ("jobs" + std::to_string(jobs));
    }

    // Static because googletest makes a new fixture object for each case, while the folder and the
    // runs have to outlive them.
    static TempDir* dir;
    // Keyed by the number of workers, 1 or 2, not by position.
    static std::map<int, RunResult> runs;
};

TempDir* SimBatch::dir = nullptr;
std::map<int, RunResult> SimBatch::runs;

TEST_F(SimBatch, PrintsOneRowPerLevelAndTheRate) {
    const RunResult& r = runs[1];
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::vector<std::string> rows = TableRows(r.output);
    ASSERT_EQ(rows.size(), 8u) << r.output;
    // The level number ends in the fifth column, so a one-digit level has four spaces before it;
    // rows[0] is level 1.
    for (int level = 1; level <= 8; ++level)
        EXPECT_THAT(rows[level - 1],
                    StartsWith(std::string(4, ' ') + std::to_string(level) + "  "));
    EXPECT_THAT(r.output, HasSubstr("\n  all        8 "));
    // MatchesRegex has to match the whole output, so the leading group takes in the table and the
    // two lines named here must come last. The step count starts with 1 to 9, so a batch that
    // played no steps fails.
    EXPECT_THAT(r.output,
                MatchesRegex("(.|\n)*8 matches in [0-9.]+ s on 1 jobs: [0-9.]+ matches per "
                             "second per core\n[1-9][0-9]* physics steps played, [0-9.]+ per "
                             "match\n"));
}

TEST_F(SimBatch, TheCsvCountsAddUpToTheMatchesPlayed) {
    const Rows rows = ReadCsv(Out(1) / "sim.csv");
    // The header and one row for each of the eight levels played.
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{
                           "level", "matches", "wins", "losses", "stalls", "median_seconds",
                           "detached_total", "detached_per_match", "runaway", "double_results"}));
    int matches = 0;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const auto& row = rows[i];
        SCOPED_TRACE(rows[i][0]);
        ASSERT_EQ(row.size(), 10u);
        EXPECT_EQ(std::stoi(row[0]), static_cast<int>(i)) << "match i plays level i % 8 + 1";
        EXPECT_EQ(std::stoi(row[1]), 1);
        // A match is counted under exactly one of win, loss and stall, so the three columns add up
        // to the matches column.
        EXPECT_EQ(std::stoi(row[2]) + std::stoi(row[3]) + std::stoi(row[4]), std::stoi(row[1]));
        const double median = std::stod(row[5]);
        EXPECT_GT(median, 0.0);
        EXPECT_LE(median, 120.0) << "a duel stops at the game-time cap";
        EXPECT_GE(std::stoi(row[6]), 0);
        EXPECT_EQ(row[8], "0") << "no body ran away";
        EXPECT_EQ(row[9], "0") << "no match ended twice";
        matches += std::stoi(row[1]);
    }
    // The rows together account for the number given to --matches, so no match is lost or counted
    // on two levels.
    EXPECT_EQ(matches, kMatches);

    // Row 0 is the header, so match i stands in row i + 1. The rows are in order of match number,
    // and column 2 holds the outcome.
    const Rows perMatch = ReadCsv(Out(1) / "sim_matches.csv");
    ASSERT_EQ(perMatch.size(), kMatches + 1u);
    for (int i = 0; i < kMatches; ++i) {
        EXPECT_EQ(perMatch[i + 1][0], std::to_string(i));
        EXPECT_THAT(perMatch[i + 1][2], MatchesRegex("win|loss|stall"));
    }
}

TEST_F(SimBatch, EachDecidedMatchCountsOneResultAndTheDeadBodiesTravelIsReported) {
    const Rows perMatch = ReadCsv(Out(1) / "sim_matches.csv");
    ASSERT_EQ(perMatch[0].size(), 14u);
    EXPECT_EQ(perMatch[0][8], "results");
    EXPECT_EQ(perMatch[0][9], "travel");
    int onStage = 0;
    for (std::size_t i = 1; i < perMatch.size(); ++i) {
        const auto& row = perMatch[i];
        SCOPED_TRACE(row[0]);
        // A match stopped by the cap has no result at all, while a win or a loss has exactly one.
        // A second result would show here as "2".
        EXPECT_EQ(row[8], row[2] == "stall" ? "0" : "1");
        // The travel cell is empty where no travel over ground was measured. The size is tested
        // first because ReadCsv drops an empty last cell, and row[9] must stay in range.
        if (row.size() > 9 && !row[9].empty()) {
            ++onStage;
            EXPECT_GE(std::stod(row[9]), 0.0);
        }
    }
    // Without this the loop would pass even if the travel column were empty in every row.
    EXPECT_GT(onStage, 0) << "some loser died over ground";
    EXPECT_THAT(runs[1].output,
                MatchesRegex("(.|\n)*\ndead-body travel over [0-9]+ deaths over ground: median "
                             "[0-9.]+, max [0-9.]+ units; [0-9]+ fell off the stage\n(.|\n)*"));
}

// The files are compared byte for byte, so neither the order in which workers finish nor the
// number of them may show in what is written.
TEST_F(SimBatch, WorkersDoNotChangeTheResults) {
    ASSERT_EQ(runs[2].exitCode, 0) << runs[2].output;
    for (const char* file : {"sim.csv", "sim_matches.csv", "sim.svg"}) {
        SCOPED_TRACE(file);
        const std::string one = ReadFile(Out(1) / file);
        // ReadFile gives empty text for a missing file, so without this check two missing files
        // would count as equal.
        EXPECT_FALSE(one.empty());
        EXPECT_EQ(one, ReadFile(Out(2) / file));
    }
    // Only the table is compared from the printed output: the line with the seconds and the number
    // of jobs differs between the two runs.
    EXPECT_EQ(TableRows(runs[1].output), TableRows(runs[2].output));
}

TEST_F(SimBatch, OneMatchPlaysAloneAsItPlayedInTheBatch) {
    TempDir alone;
    // No --matches is given: the seed and the match number are enough to set up the match again.
    const RunResult r = RunGame("sim --seed 5 --match 6 --trace 1 --out " + alone.path().string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_THAT(r.output, StartsWith("trace t="));
    // The first trace line has no newline before it and is not counted, so 4 here means at least
    // five lines.
    EXPECT_GE(CountOf(r.output, "\ntrace t="), 4) << "a line a second of the duel";
    const Rows one = ReadCsv(alone.path() / "sim_matches.csv");
    ASSERT_EQ(one.size(), 2u);
    // Match 6 is row 7 of the batch, after the header. The whole row is compared, the match number
    // included, so a match played alone keeps its number from the batch.
    EXPECT_EQ(one[1], ReadCsv(Out(1) / "sim_matches.csv")[7]);
}

TEST_F(SimBatch, TheChartHasABarPerLevel) {
    const std::string svg = ReadFile(Out(1) / "sim.svg");
    EXPECT_THAT(svg, StartsWith("<svg xmlns=\"http://www.w3.org/2000/svg\""));
    EXPECT_THAT(svg, testing::EndsWith("</svg>\n"));
    EXPECT_EQ(CountOf(svg, "<rect class=\"bar\""), 8);
    // A bar is closed by its own "</rect>" and the background by "/>", so there is one more
    // opening than closing. "</rect>" does not itself count as "<rect", because of the slash.
    EXPECT_EQ(CountOf(svg, "<rect"), CountOf(svg, "</rect>") + 1) << "the background closes itself";
    for (int level = 1; level <= 8; ++level)
        EXPECT_THAT(svg, HasSubstr(">level " + std::to_string(level) + "</text>"));
}

TEST(SimRun, StrokesFromAFileAreDrawnInTurnOnTheChosenLevel) {
    TempDir dir;
    // From the sword base toward the opponent, then the same line two units
    // above the base, which nothing connects to the sword.
    const auto strokes = dir.Write("strokes.json", "[[[0, 0], [4, 0]], [[0, 2], [4, 2]]]");
    // Three matches share two strokes, so match i draws stroke i % 2: the first, the second, then
    // the first again.
    const RunResult r = RunGame("sim --matches 3 --seed 2 --level 3 --strokes " + strokes.string() +
                                " --out " + dir.path().string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::vector<std::string> rows = TableRows(r.output);
    ASSERT_EQ(rows.size(), 1u) << r.output;
    EXPECT_THAT(rows[0], StartsWith("    3        3 "));

    const Rows perMatch = ReadCsv(dir.path() / "sim_matches.csv");
    ASSERT_EQ(perMatch.size(), 4u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(perMatch[i + 1][1], "3");
    EXPECT_EQ(perMatch[1][4], "0") << "a stroke from the base keeps every joint";
    // Column 4 is the number of joints that came loose. At a spacing of 0.2, as used in the stroke
    // style cases below, 4 units make 20 steps, hence at least 20.
    EXPECT_GE(std::stoi(perMatch[2][4]), 20) << "4 units of ink away from the base all fall off";
    EXPECT_EQ(perMatch[3][4], "0") << "the first stroke again";
}

TEST(SimReport, AFailedMatchFailsTheBatchAndIsNamed) {
    std::vector<MatchResult> results(14);
    // Fourteen matches, more than the ten that a failure line lists by number. Even numbers play
    // level 1 and odd ones level 2, so matches 3 and 5 fall in the same row.
    for (int i = 0; i < 14; ++i) {
        results[i].index = i;
        results[i].level = i % 2 + 1;
        results[i].outcome = MatchOutcome::Win;
        results[i].results = 1;
    }
    // Empty text stands for a batch that passed.
    EXPECT_EQ(FailureText(results), "") << "one result each: nothing failed";

    results[3].results = 2;  // level 2
    results[5].results = 3;  // level 2
    results[6].runaway = true;
    results[9].headRose = true;
    const std::vector<LevelRow> rows = Summarize(results);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].doubleResults, 0);
    // Matches are counted, not results: match 3 with two results and match 5 with three make 2,
    // not 5.
    EXPECT_EQ(rows[1].doubleResults, 2);
    EXPECT_THAT(TableText(rows), HasSubstr("runaway  double\n"));
    EXPECT_THAT(TableText(rows), HasSubstr("\n  all       14 "));
    // The line of totals comes last and ends with the runaway and double columns: match 6 for the
    // first, matches 3 and 5 for the second.
    EXPECT_THAT(TableText(rows), testing::EndsWith("       1       2\n"));
    EXPECT_THAT(CsvText(rows), HasSubstr(",runaway,double_results\n"));
    EXPECT_EQ(FailureText(results),
              "inkblade sim: 1 of 14 matches had a body that ran away (match 6)\n"
              "inkblade sim: 2 of 14 matches had more than one result (match 3, 5)\n"
              "inkblade sim: 1 of 14 matches had a fighter whose head rose off the ground "
              "(match 9)\n");

    // Matches 6 and 9 keep their other flags, so the text still has lines for those, and the check
    // looks for a part of it.
    for (MatchResult& r : results)
        r.results = 2;
    EXPECT_THAT(FailureText(results),
                HasSubstr("14 of 14 matches had more than one result (match 0, 1, 2, 3, 4, 5, 6, "
                          "7, 8, 9, ...)\n"))
        << "the first ten by number";

    MatchResult back;
    // 2.5 is exact in binary, so the value read back can be compared with plain equality.
    results[5].travel = 2.5;
    results[5].fellOff = true;
    results[5].steps = 123456;
    ASSERT_TRUE(DecodeResult(EncodeResult(results[5]), &back)) << "what a worker sends reads back";
    // 2 and not the 3 set earlier: the loop above has overwritten the results of every match.
    EXPECT_EQ(back.results, 2);
    EXPECT_EQ(back.travel, 2.5);
    EXPECT_TRUE(back.fellOff);
    EXPECT_EQ(back.steps, 123456);
}

TEST(SimRun, DrawingStopsWhenTheInkIsSpentAndWithinATimeCap) {
    TempDir dir;
    // A stroke a million units long (five hundred times out a kilometre and
    // back), and one of a million points in one place, which spends the ink
    // of a single joint.
    std::string across = "[[0, 0]", still = "[[0, 0]";
    // Out and back is 2000 units, and 500 times that is the million. The coordinate 1000 is the
    // largest the simulator takes.
    for (int i = 0; i < 500; ++i)
        across += ", [1000, 0], [0, 0]";
    for (int i = 0; i < 1000000; ++i)
        still += ", [0, 0]";
    const auto strokes = dir.Write("strokes.json", "[" + across + "], " + still + "]]");
    // A hang is killed after 240 seconds and then fails the exit code check, instead of holding up
    // the test run.
    const RunResult r = RunCommand("timeout -s KILL 240 " + std::string(INKBLADE_BINARY) +
                                   " sim --matches 2 --seed 2 --level 1 --strokes " +
                                   strokes.string() + " --out " + dir.path().string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // Exactly one of the two matches may reach the drawing cap. Match 0 has to stop earlier, when
    // its ink is spent; match 1 draws the stroke that stays in place and spends almost none.
    EXPECT_EQ(CountOf(r.output, "the stroke was still being drawn"), 1) << r.output;
    EXPECT_THAT(r.output,
                HasSubstr("match 1 (level 1): the stroke was still being drawn after 30 s"));
    const Rows perMatch = ReadCsv(dir.path() / "sim_matches.csv");
    ASSERT_EQ(perMatch.size(), 3u);
    EXPECT_EQ(perMatch[1][4], "0") << "the ink ran out along the first stroke, from the base";
}

TEST(SimRun, BadArgumentsGiveAMessageAndExitCode2) {
    TempDir dir;
    const auto notAList = dir.Write("object.json", R"({"stroke": [[0, 0]]})");
    const auto badPoint = dir.Write("point.json", "[[[0, 0], [1]]]");
    // 1e300 is a valid JSON number but does not fit a float, so it is refused as a point. The file
    // below passes that test at 3e38, under the float limit of about 3.4e38, and is refused for
    // its reach instead.
    const auto farPoint = dir.Write("far.json", "[[[0, 0], [1e300, 0]]]");
    // Within a float, but where the camera finds no point on the screen.
    const auto outOfReach = dir.Write("reach.json", "[[[3e38, 0]]]");
    const auto notJson = dir.Write("broken.json", "[[[0, 0]");
    const std::string out = "sim --out " + dir.path().string() + " ";
    struct Case {
        std::string args;
        std::string message;
    };
    // The arguments around the mistake are kept valid so that the message can be tied to one
    // option. "--match 4" beside "--matches 4" is the nearest wrong number, since matches count
    // from 0 and the last is 3.
    const Case cases[] = {
        {"", "--matches is needed"},
        {"--matches 4", "--seed is needed"},
        {"--matches 0 --seed 1", "--matches needs a number from 1 to 1000000"},
        {"--matches many --seed 1", "--matches needs a number"},
        {"--matches 4 --seed -3", "--seed needs a whole number"},
        {"--matches 4 --seed 1 --jobs 0", "--jobs needs a number of workers"},
        {"--matches 4 --seed 1 --jobs", "--jobs needs a number of workers"},
        {"--matches 4 --seed 1 --level 0", "--level needs a level number from 1"},
        {"--matches 4 --seed 1 --level 99", "--level must be 1 to "},
        {"--matches 4 --seed 1 --policy brave",
         "--policy needs idle, scripted, eager, cautious, hold or all, not brave"},
        {"--matches 4 --seed 1 --policy", "--policy needs a value"},
        {"--seed 1 --match 0 --policy all", "--policy all cannot go with it"},
        {"--matches 4 --seed 1 --stroke-style zigzag",
         "--stroke-style needs one of bent|straight|curved|hooked|attachments|stub|mixed or all, "
         "not zigzag"},
        {"--matches 4 --seed 1 --out", "--out needs a value"},
        {"--matches 4 --seed 1 --fast", "unknown option --fast"},
        {"--matches 4 --seed 1 --match 4", "--match must be below --matches"},
        {"--seed 1 --match -1", "--match needs a match number from 0"},
        {"--matches 4 --seed 1 --trace 1", "--trace needs --match"},
        {"--seed 1 --match 2 --trace 0", "--trace needs a number of seconds above 0"},
        {"--matches 4 --seed 1 --strokes " + (dir.path() / "none.json").string(),
         "cannot read the strokes"},
        {"--matches 4 --seed 1 --strokes " + notAList.string(), "expected a list of strokes"},
        {"--matches 4 --seed 1 --strokes " + badPoint.string(), "stroke 1: a point is [x, y]"},
        {"--matches 4 --seed 1 --strokes " + farPoint.string(), "stroke 1: a point is [x, y]"},
        {"--matches 4 --seed 1 --strokes " + outOfReach.string(), "each at most 1000"},
        {"--matches 4 --seed 1 --strokes " + notJson.string(), "not valid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        // The valid --out comes first, so a case that ends in a bare "--out" still tests the
        // missing value.
        const RunResult r = RunGame(out + c.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_THAT(r.output, StartsWith("inkblade sim: "));
        EXPECT_THAT(r.output, HasSubstr(c.message));
        EXPECT_THAT(r.output, HasSubstr("usage: inkblade sim"));
        // The folder is shared by the cases, so a sim.csv left by one would fail this check for
        // those after it too.
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "sim.csv")) << "nothing is played";
    }
}

/// The levels the game's scene lists.
int LevelCount() {
    const auto scene =
        nlohmann::json::parse(ReadFile(std::filesystem::path(INKBLADE_ASSETS) / "scene.json"));
    for (const auto& object : scene["objects"])
        for (const auto& component : object.value("components", nlohmann::json::array()))
            if (component.value("type", "") == "GameManager")
                return static_cast<int>(component["levels"].size());
    // No GameManager in the scene gives 0, which the caller's check for at least 16 levels turns
    // into a failure.
    return 0;
}

// Every authored level loads and plays a few matches to a sound end, and so
// does the game's mix for the levels past them. The scripted player backs
// off after a hit; one that never does can hold a clinch at the enemy's
// corner, where no blade meets a limb, and the level report counts those.
TEST(SimRun, EveryLevelLoadsAndPlaysAndSoDoesTheMixBeyondThem) {
    const int levels = LevelCount();
    ASSERT_GE(levels, 16);
    TempDir dir;
    // Twice as many matches as levels, and the matches go round the levels in turn, so each level
    // is played exactly twice. The count is read from the scene, so a new level is covered without
    // a change here.
    const RunResult r =
        RunGame("sim --matches " + std::to_string(2 * levels) +
                " --seed 3 --policy scripted --jobs 2 --out " + dir.path().string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const Rows rows = ReadCsv(dir.path() / "sim.csv");
    ASSERT_EQ(rows.size(), levels + 1u) << r.output;
    for (int level = 1; level <= levels; ++level) {
        const auto& row = rows[level];
        SCOPED_TRACE(level);
        EXPECT_EQ(row[0], std::to_string(level));
        EXPECT_EQ(row[1], "2");
        EXPECT_EQ(row[4], "0") << "a scripted player gets a result";
        EXPECT_EQ(row[8], "0") << "no body ran away";
        EXPECT_EQ(row[9], "0") << "no match ended twice";
    }

    TempDir mix;
    // One past the last authored level is still accepted by --level. The level is fixed, so the
    // report has a single row beneath the header.
    const RunResult beyond =
        RunGame("sim --matches 4 --seed 4 --policy scripted --jobs 2 --level " +
                std::to_string(levels + 1) + " --out " + mix.path().string());
    ASSERT_EQ(beyond.exitCode, 0) << beyond.output;
    const Rows mixRows = ReadCsv(mix.path() / "sim.csv");
    ASSERT_EQ(mixRows.size(), 2u);
    EXPECT_EQ(mixRows[1][0], std::to_string(levels + 1));
    EXPECT_EQ(mixRows[1][4], "0");
}

// Matches of the batch of seed 20261224 where the fighters came to rest against
// each other, a blade pressed on the enemy at its stage border or the two in a
// clinch, and no contact began again: each ran to the cap until the steering
// players learnt to step back from, or push into, a standstill.
TEST(SimRun, ASteeringPlayerBreaksAStandstill) {
    struct Case {
        const char* policy;
        int match;
    };
    const Case cases[] = {{"scripted", 0}, {"scripted", 26}, {"eager", 2}, {"cautious", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.policy << " match " << c.match);
        TempDir dir;
        const RunResult r =
            RunGame("sim --seed 20261224 --policy " + std::string(c.policy) + " --match " +
                    std::to_string(c.match) + " --out " + dir.path().string());
        // A failed assertion ends the whole test, so the cases after it are not played.
        ASSERT_EQ(r.exitCode, 0) << r.output;
        const Rows rows = ReadCsv(dir.path() / "sim_matches.csv");
        ASSERT_EQ(rows.size(), 2u);
        // A win or a loss will do: what counts is that the match is decided before the cap.
        EXPECT_NE(rows[1][2], "stall") << r.output;
    }
}

// Each policy plays the same matches (same seeds, same strokes); the default
// is the scripted one, and how the matches ended adds up to the results.
TEST(SimRun, EveryPolicyPlaysTheBatchAndTheEndingsAddUp) {
    TempDir dir, scripted;
    // Shared by both runs, so that they differ in nothing but "--policy all" and the folder.
    const std::string batch = "sim --matches 3 --seed 6 --level 2 --jobs 3 --out ";
    const RunResult all = RunGame(batch + dir.path().string() + " --policy all");
    ASSERT_EQ(all.exitCode, 0) << all.output;
    const RunResult plain = RunGame(batch + scripted.path().string());
    ASSERT_EQ(plain.exitCode, 0) << plain.output;
    // With all policies, each one's files go into a folder of its name; the run without --policy
    // writes straight into its own. Equal bytes show both that scripted is the default and that
    // playing the other policies beside it changes nothing.
    EXPECT_EQ(ReadFile(dir.path() / "scripted" / "sim_matches.csv"),
              ReadFile(scripted.path() / "sim_matches.csv"));

    const Rows rows = ReadCsv(dir.path() / "sim_policies.csv");
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0][0], "policy");
    EXPECT_EQ(rows[0][1], "stroke_style");
    EXPECT_EQ(rows[0][9], "enemy_cut_down");
    EXPECT_EQ(rows[0][15], "enemy_idle_share");
    // In the order the rows are written, since row p + 1 is compared with entry p.
    const char* policies[] = {"idle", "scripted", "eager", "cautious", "hold"};
    for (int p = 0; p < 5; ++p) {
        const auto& row = rows[p + 1];
        SCOPED_TRACE(policies[p]);
        ASSERT_EQ(row.size(), 18u);
        EXPECT_EQ(row[0], policies[p]);
        EXPECT_EQ(row[1], "bent");
        EXPECT_EQ(row[2], "2");
        EXPECT_EQ(row[3], "3");
        const int wins = std::stoi(row[4]), losses = std::stoi(row[5]);
        EXPECT_EQ(wins + losses + std::stoi(row[6]), 3);
        // One win in three is written as 0.3333, about 0.00003 off, which is inside the tolerance.
        EXPECT_NEAR(std::stod(row[7]), wins / 3.0, 1e-4) << "written to four places";
        // Columns 9 and 10 split the wins by how they came about, and 11 and 12 the losses. Stalls
        // belong to neither pair.
        EXPECT_EQ(std::stoi(row[9]) + std::stoi(row[10]), wins);
        EXPECT_EQ(std::stoi(row[11]) + std::stoi(row[12]), losses);
        EXPECT_GE(std::stod(row[15]), 0.0);
        EXPECT_LE(std::stod(row[15]), 1.0) << "a share of the duel time";
        // A newline is put in front of the output so that a heading on its very first line is
        // found by the same pattern as the later ones.
        EXPECT_THAT("\n" + all.output,
                    HasSubstr("\npolicy " + std::string(policies[p]) + ", stroke style bent\n"));
        const Rows perMatch = ReadCsv(dir.path() / policies[p] / "sim_matches.csv");
        ASSERT_EQ(perMatch.size(), 4u);
    }
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(ReadCsv(dir.path() / "idle" / "sim_matches.csv")[i][4], "0")
            << "a straight line from the hilt keeps every joint";
    EXPECT_EQ(ReadCsv(scripted.path() / "sim_policies.csv")[1][0], "scripted");
}

TEST(StrokeStyles, EachStartsAtTheBaseAndHasItsShape) {
    constexpr float kSpacing = 0.2f;
    // Listed with the farther one first, about 6.1 units from the base against 3.2, so the
    // attachments style has to sort them to pass.
    const std::vector<glm::vec2> attachments{{6.0f, -1.0f}, {3.0f, 1.0f}};
    auto length = [](const StrokePoints& s) {
        float sum = 0.0f;
        for (std::size_t i = 1; i < s.size(); ++i)
            sum += glm::distance(s[i - 1], s[i]);
        return sum;
    };
    struct Case {
        const char* name;
        // A std::function because some of the checks capture the attachments or the length helper
        // by reference, while the others capture nothing.
        std::function<void(const StrokePoints&)> shape;
    };
    const Case cases[] = {
        {"straight", [](const StrokePoints& s) { EXPECT_EQ(s.size(), 2u); }},
        {"curved",
         [](const StrokePoints& s) {
             // Every piece turns the same way as the first turn.
             ASSERT_GE(s.size(), 4u);
             // The sign of the cross product of the two pieces meeting at point i tells which way
             // the line turns there. It needs a point on either side, so i runs from 1 to size -
             // 2.
             auto cross = [&](std::size_t i) {
                 const glm::vec2 a = s[i] - s[i - 1], b = s[i + 1] - s[i];
                 return a.x * b.y - a.y * b.x;
             };
             // A positive product means the same sign as the first turn. A straight stretch gives
             // 0 and fails as well.
             for (std::size_t i = 2; i + 1 < s.size(); ++i)
                 EXPECT_GT(cross(i) * cross(1), 0.0f) << i;
         }},
        {"hooked",
         [](const StrokePoints& s) {
             ASSERT_EQ(s.size(), 3u);
             EXPECT_GT(s[1].x, 0.0f) << "out toward the opponent";
             EXPECT_LT(s[2].x, s[1].x) << "and back at the tip";
         }},
        {"attachments",
         [&](const StrokePoints& s) {
             // The base, the two attachments and one point beyond them.
             ASSERT_EQ(s.size(), 4u);
             EXPECT_EQ(s[1], attachments[1]) << "the nearest first";
             EXPECT_EQ(s[2], attachments[0]);
             EXPECT_GT(glm::distance(s[2], s[3]), 1.9f) << "and on past the last";
         }},
        {"stub",
         [&](const StrokePoints& s) {
             ASSERT_EQ(s.size(), 2u);
             // A joint at the press and one every spacing: at most 10.
             EXPECT_LE(length(s), 9 * kSpacing + 1e-3f);
             // With a spacing of 0.2 a stub is 0.6 to 1.8 units long; the small margin allows for
             // float rounding.
             EXPECT_GE(length(s), 3 * kSpacing - 1e-3f);
         }},
    };
    for (const Case& c : cases)
        for (std::uint64_t seed = 1; seed <= 40; ++seed) {
            SCOPED_TRACE(std::string(c.name) + " seed " + std::to_string(seed));
            // Dereferenced without a check, so a name added to the table must be one
            // StrokeStyleNamed knows; an unknown one gives an empty result, as the last line of
            // this test shows.
            const StrokeStyle style = *StrokeStyleNamed(c.name);
            const StrokePoints s = StyledStroke(style, seed, kSpacing, attachments);
            EXPECT_EQ(s.front(), glm::vec2(0.0f)) << "from the sword base";
            // The same arguments have to give the same points, which replaying a match from its
            // seed depends on.
            EXPECT_EQ(s, StyledStroke(style, seed, kSpacing, attachments));
            // These two are left out of the common range of 4 to 14 units: the first is as long as
            // its attachments demand, and a stub is shorter by design.
            if (style != StrokeStyle::Attachments && style != StrokeStyle::Stub) {
                EXPECT_GE(length(s), 20 * kSpacing - 1e-3f);
                EXPECT_LE(length(s), 70 * kSpacing + 1e-3f);
            }
            c.shape(s);
        }
    // Bent adds nothing of its own: for the same seed it is the stroke RandomStroke draws.
    EXPECT_EQ(StyledStroke(StrokeStyle::Bent, 9, kSpacing, {}), RandomStroke(9, kSpacing));
    EXPECT_EQ(StyledStroke(StrokeStyle::Attachments, 9, kSpacing, {}).size(), 2u)
        << "with no attachments, a straight line";
    EXPECT_FALSE(StrokeStyleNamed("zigzag"));
}

}  // namespace
}  // namespace ink::test
