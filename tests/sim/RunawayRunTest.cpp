// Matches of the shipped levels in which a body once ran away, replayed
// through the simulator, which fails a match whose body is flung far or
// stops being a number.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "support/RunBinary.h"
#include "support/TempDir.h"

namespace ink::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// A cannon cut loose from the opponent's sword, weightless as the held sword
// is authored, drifted on at the sword's speed to x = 1000; now it falls.
TEST(Runaway, ACannonCutLooseFromTheOpponentsSwordFalls) {
    const char* const matches[] = {"--matches 2000 --seed 777 --match 254",
                                   "--seed 20261224 --policy scripted --match 3422"};
    for (const char* match : matches) {
        SCOPED_TRACE(match);
        TempDir dir;
        const RunResult r = RunGame("sim " + std::string(match) + " --out " + dir.path().string());
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_THAT(r.output, Not(HasSubstr("ran away")));
    }
}

}  // namespace
}  // namespace ink::test
