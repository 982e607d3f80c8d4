// The headless trace of a duel, as a developer watches the fighters with it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

#include "support/RunBinary.h"
#include "support/TempDir.h"

namespace ink::test {
namespace {

// The drag is held from frame 60 to 120, and the duel then runs on without input up to frame 1200,
// which is 20 s at 60 frames a second.
TEST(HeadlessRun, TraceShowsTheEnemyStatesOfAStartedAndDraggedDuel) {
    TempDir dir;
    const auto script = dir.Write("duel.json", R"([
        {"frame": 5, "call": "UIManager.ShowStartButton"},
        {"frame": 10, "call": "UIManager.StartGame"},
        {"frame": 60, "press": [640, 360]}, {"frame": 63, "move": [800, 360]},
        {"frame": 120, "release": true}])");
    const RunResult r = RunGame("--headless --trace 0.5 --script " + script.string() +
                                " --frames 1200 --data-dir " + (dir.path() / "data").string());
    ASSERT_EQ(r.exitCode, 0) << r.output;

    // Group 1 is the time and group 2 the enemy's state. The whole line has to match, so a new
    // field or state in the trace needs a change here.
    const std::regex trace(
        R"(trace t=([0-9.]+) player x=\S+ dir=\S+ hp=-?\d+ head=\S+ \| enemy x=\S+ dir=\S+ hp=-?\d+ )"
        R"(head=\S+ state=(None|Attack|RetreatStop|Retreat|SweetSpot|CatchUp) \| distance=\S+ touching=[01])");
    std::istringstream lines(r.output);
    std::string line;
    std::set<std::string> states;
    int traced = 0;
    while (std::getline(lines, line)) {
        if (!line.starts_with("trace "))
            continue;
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, trace)) << line;
        ++traced;
        EXPECT_NEAR(std::stof(m[1]), 0.5f * traced, 1e-3f) << "one line every half second";
        states.insert(m[2]);
    }
    // 20 s at one line per 0.5 s, the line at the very end included.
    EXPECT_EQ(traced, 40);
    EXPECT_GE(states.size(), 2u) << "the enemy changes its mind in 20 s";
    EXPECT_FALSE(states.contains("None")) << "it is moving from the first half second";
    // The leading newline makes sure that the result starts a line of its own.
    EXPECT_THAT(r.output, ::testing::HasSubstr("\nresult frames=1200 "));
}

}  // namespace
}  // namespace ink::test
