// The game as a player installs it: its version, its help, and a binary that
// finds its assets beside itself from any working folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "support/RunBinary.h"
#include "support/TempDir.h"

namespace ink::test {
namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;

// Asks the binary itself, since the exit code matters as much as the text: a request for help is a
// success, not a refused command line.
TEST(InstallRun, VersionAndHelpExitZeroAndTheHelpNamesTheSimulator) {
    const RunResult version = RunGame("--version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_THAT(version.output, MatchesRegex("inkblade [0-9]+\\.[0-9]+\\.[0-9]+\n"));
    const RunResult help = RunGame("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_THAT(help.output, HasSubstr("inkblade sim --matches N --seed S"));
    const RunResult simHelp = RunGame("sim --help");
    EXPECT_EQ(simHelp.exitCode, 0) << simHelp.output;
    EXPECT_THAT(simHelp.output, HasSubstr("usage: inkblade sim"));
}

// Builds a small install tree, with the binary in prefix/bin and the assets in
// prefix/share/inkblade, and runs it before and after the assets are there.
TEST(InstallRun, AnInstalledBinaryFindsItsAssetsFromAnyFolderAndSaysWhenThereAreNone) {
    TempDir dir;
    const auto bin = dir.path() / "prefix/bin/inkblade";
    std::filesystem::create_directories(bin.parent_path());
    std::filesystem::copy_file(INKBLADE_BINARY, bin);
    // Starting from / means a lookup relative to the working folder cannot find the assets by
    // luck. The closing # opens a shell comment, so whatever follows it on the command line is
    // ignored.
    const std::string run = "cd / && " + bin.string() + " --headless --frames 30 #";

    // This run has to come before the link is made, while the prefix holds nothing but the binary.
    const RunResult none = RunGame(run);
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_THAT(none.output,
                HasSubstr("inkblade: cannot find the game's assets (no scene.json in " +
                          (dir.path() / "prefix/share/inkblade/assets").string()));

    // Makes the parent alone: the link takes the name "assets" itself, and creating it would fail
    // if a folder already stood there.
    std::filesystem::create_directories(dir.path() / "prefix/share/inkblade");
    std::filesystem::create_directory_symlink(INKBLADE_ASSETS,
                                              dir.path() / "prefix/share/inkblade/assets");
    const RunResult found = RunGame(run);
    EXPECT_EQ(found.exitCode, 0) << found.output;
    EXPECT_THAT(found.output, HasSubstr("result frames=30 "));
    // The output folder is given as an absolute path because the command runs from /, where a
    // relative one would land.
    const RunResult sim = RunGame("cd / && " + bin.string() + " sim --matches 1 --seed 2 --out " +
                                  (dir.path() / "sim").string() + " #");
    EXPECT_EQ(sim.exitCode, 0) << sim.output;
}

}  // namespace
}  // namespace ink::test
