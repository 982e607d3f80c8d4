// The files that feed input to a run: scripts, replays and stroke files say
// where their JSON breaks, and a script and a replay take the same events.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "inputfiles/InputScript.h"
#include "inputfiles/Replay.h"
#include "sim/StrokeGenerator.h"
#include "support/TempDir.h"

namespace ink::test {
namespace {

using ::testing::HasSubstr;

// The positions are those where the parser gives up, which may be the end of a token or of the
// text. Here the comma after 2 is missing, and column 22 is the closing quote of "release", the
// last character of the unexpected token.
TEST(InputFiles, BrokenJsonIsReportedByLineAndColumn) {
    std::string error;
    EXPECT_FALSE(
        InputScript::Parse("[{\"frame\": 1, \"press\": [1, 2]},\n"
                           " {\"frame\": 2 \"release\": true}]",
                           &error));
    EXPECT_THAT(error, HasSubstr("line 2, column 22"));

    TempDir dir;
    // The outermost list is not closed. The last line has ten characters, so column 11 is the end
    // of the text.
    EXPECT_FALSE(
        LoadStrokes(dir.Write("strokes.json", "[[[0, 0],\n  [1, 0]],\n  [[0, 1]]"), &error));
    EXPECT_THAT(error, HasSubstr("strokes.json: "));
    EXPECT_THAT(error, HasSubstr("line 3, column 11"));
    // 1e999 is well-formed JSON but past the largest double, about 1.8e308. Column 7 is its last
    // digit.
    EXPECT_FALSE(LoadStrokes(dir.Write("huge.json", "[[[0, 0],\n [1e999, 0]]]"), &error));
    EXPECT_THAT(error, HasSubstr("line 2, column 7")) << "a number past a double, too";

    // The colon after "level" is missing, so the 0 at column 9 is the surprise.
    EXPECT_FALSE(Replay::Parse("{\"version\": 1,\n\"seed\": 1,\n\"level\" 0}", &error));
    EXPECT_THAT(error, HasSubstr("line 3, column 9"));
}

TEST(InputFiles, AScriptAndAReplayTakeTheSameReleases) {
    struct Case {
        const char* release;
        bool taken;
    };
    // Only the literal true is taken. Even false is refused, though it is a boolean too.
    const Case cases[] = {
        {"true", true},  {"false", false},   {"1", false},  {"[1, 2]", false},
        {"null", false}, {"\"yes\"", false}, {"{}", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.release);
        const std::string event = std::string("{\"release\": ") + c.release + "}";
        std::string scriptError, replayError;
        // A script event carries its own frame number, while in a replay the same event sits in
        // the "before" list of a frame. Apart from that wrapping both parsers get the same text
        // and have to agree.
        const auto script = InputScript::Parse(
            "[{\"frame\": 1, \"release\": " + std::string(c.release) + "}]", &scriptError);
        const auto replay = Replay::Parse(
            "{\"version\": 1, \"seed\": 1, \"level\": 0, \"frames\": [{\"dt\": 0.016, \"before\": "
            "[" +
                event + "]}]}",
            &replayError);
        EXPECT_EQ(script.has_value(), c.taken) << scriptError;
        EXPECT_EQ(replay.has_value(), c.taken) << replayError;
        if (!c.taken) {
            EXPECT_THAT(scriptError, HasSubstr("\"release\" takes true"));
            EXPECT_THAT(replayError, HasSubstr("\"release\" takes true"));
        }
    }
}

}  // namespace
}  // namespace ink::test
