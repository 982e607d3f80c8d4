// The headless command line, run as a player's machine would run it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/RunBinary.h"
#include "support/TempDir.h"

namespace ink::test {
namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::StartsWith;

// Runs the same command line twice and compares the whole output, digest included, so any state
// that leaks in from outside the seed and script shows up as a difference.
TEST(HeadlessRun, EqualSeedAndScriptGiveAnEqualRun) {
    TempDir dir;
    // The events mix frame numbers with seconds. At the 60 frames a second that the result line
    // implies (120 frames, 2.000 s), time 0.5 is frame 30, between the press at 5 and the release
    // at 60.
    const auto script = dir.Write("script.json", R"([
        {"frame": 5, "press": [100, 100]}, {"time": 0.5, "move": [300, 120]},
        {"frame": 60, "release": true}])");
    const std::string args = "--headless --frames 120 --seed 9 --script " + script.string();
    const RunResult first = RunGame(args);
    const RunResult second = RunGame(args);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_THAT(first.output, MatchesRegex("result frames=120 time=2.000 objects=[0-9]+ bodies=[0-9]+ "
                                           "digest=[0-9a-f]{16}\n"));
    EXPECT_EQ(first.output, second.output);
    // One frame more must change the line, which rules out a fixed output passing the comparison
    // above.
    const RunResult longer = RunGame("--headless --frames 121 --seed 9 --script " + script.string());
    EXPECT_NE(longer.output, first.output);
}

// The exit code tells the kinds of mistake apart: 2 for a command line that does not parse, 1 for
// a script or scene that cannot be read or used. Both files here are well-formed JSON with one
// wrong value, so the message has to name the event or the object, component and field.
TEST(HeadlessRun, MistakesGiveAMessageAndANonZeroExit) {
    TempDir dir;
    const auto badScript = dir.Write("bad.json", R"([{"frame": 3, "press": [1]}])");
    const auto badScene = dir.Write("scene.json", R"({"objects": [{"name": "A", "components": [
        {"type": "Rigidbody2D", "gravityScale": true}]}]})");
    struct Case {
        std::string args;
        int exitCode;
        std::string message;
    };
    const Case cases[] = {
        {"--frames x", 2, "--frames needs a number of frames"},
        {"--bogus", 2, "unknown option --bogus"},
        {"--headless --script " + badScript.string(), 1, "event 1: \"press\" takes [x, y] in pixels"},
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

}  // namespace
}  // namespace ink::test
