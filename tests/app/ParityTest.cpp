// One game on every platform: a scripted match ends in the same pose, bit for
// bit, in every build that runs this (the desktop's, the sanitizers', the
// browser's under node), so a replay recorded on one plays alike on another.
// The digest below changes with any change to the simulation or the assets;
// set it anew on purpose from
//   build/release/inkblade --headless --script assets/scripts/stroke_and_duel.json
//                          --seed 8 --frames 1600
// and the browser build's tests then say whether the page still agrees.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "app/GameTypes.h"
#include "frontends/HeadlessRun.h"

namespace ink::test {
namespace {

using ::testing::HasSubstr;

TEST(Parity, AScriptedMatchEndsInThePoseEveryBuildReaches) {
    CommandLine cl;
    cl.headless = true;
    cl.assets = INKBLADE_ASSETS;
    cl.script = cl.assets / "scripts/stroke_and_duel.json";
    cl.seed = 8;
    cl.frames = 1600;
    const HeadlessResult run = RunHeadless(cl, GameTypes());
    ASSERT_TRUE(run.ok) << run.line;
    EXPECT_THAT(run.line, HasSubstr(" win=1 digest=412f2df391772fa7 "));
}

}  // namespace
}  // namespace ink::test
