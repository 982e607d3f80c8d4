// Duels that once played wrong, played through the headless game: two
// fighters pressed together climbed off the ground on each other's swords,
// and a blade jammed against an enemy standing at its border never ended.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "support/RunBinary.h"
#include "support/TempDir.h"

namespace ink::test {
namespace {

TEST(HeadlessRun, PressedDuelsStayOnTheGroundAndEnd) {
    struct Case {
        const char* script;
        int level;  // stored, 0-based
        int seed;
    };
    const Case cases[] = {
        {"clinch-push.json", 1, 28},
        {"clinch-push.json", 1, 3},
        {"dip-push-held.json", 2, 1},
        {"dip-push-held.json", 2, 4},
    };
    const std::regex trace(R"(trace t=\S+ player x=\S+ dir=\S+ hp=(-?\d+) head=(\S+) \| )"
                           R"(enemy x=\S+ dir=\S+ hp=(-?\d+) head=(\S+) .*)");
    const std::regex match(R"(match 1 level=\d+ result=\w+ time=([0-9.]+) .*)");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script) + " seed " + std::to_string(c.seed));
        TempDir dir;
        dir.Write("data/settings.json", "{\"Level\": " + std::to_string(c.level) + "}");
        const RunResult r =
            RunGame("--headless --trace 0.25 --frames 3600 --seed " + std::to_string(c.seed) +
                    " --script " + std::string(INKBLADE_TEST_DATA) + "/duels/" + c.script +
                    " --data-dir " + (dir.path() / "data").string());
        ASSERT_EQ(r.exitCode, 0) << r.output;
        std::istringstream lines(r.output);
        std::string line;
        float highest = 0.0f;
        bool ended = false;
        while (std::getline(lines, line) && !ended) {
            std::smatch m;
            if (std::regex_match(line, m, match)) {
                ended = true;
                EXPECT_LE(std::stof(m[1]), 60.0f) << line;
            } else if (std::regex_match(line, m, trace)) {
                // A living fighter's head; standing, it is some 5.2 above the grass.
                if (std::stoi(m[1]) > 0)
                    highest = std::max(highest, std::stof(m[2]));
                if (std::stoi(m[3]) > 0)
                    highest = std::max(highest, std::stof(m[4]));
            }
        }
        EXPECT_TRUE(ended) << "no result within 60 s";
        EXPECT_LT(highest, 8.0f) << "a head rose off the ground";
    }
}

}  // namespace
}  // namespace ink::test
