// The game's and the simulator's options, parsed in the test process: what
// each refuses, and where a relative path leads.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "sim/Sim.h"

namespace ink::test {
namespace {

using ::testing::HasSubstr;

/// argv for a parser: "inkblade" and then the words of `args`.
struct Argv {
    // The name goes in before any pointer is taken. Inserting at the front shifts the strings and
    // may reallocate the vector, so pointers gathered earlier would dangle or name the wrong word.
    explicit Argv(const std::vector<std::string>& args) : words(args) {
        words.insert(words.begin(), "inkblade");
        for (const std::string& w : words)
            pointers.push_back(w.c_str());
    }
    // Counts the program's name too: for {"--trace", "nan"} it is 3. No null pointer follows the
    // last word, so a parser has to stop at this count.
    int argc() const { return static_cast<int>(pointers.size()); }

    std::vector<std::string> words;
    // These point into the strings of `words`, so the Argv must outlive the parser's call, and a
    // changed `words` or a copied Argv would leave them pointing at the wrong strings.
    std::vector<const char*> pointers;
};

// A command line and a part of the message it must give. `args` leaves out the program's name and
// needs at least two words, since the loops below read args[0] and args[1] for their trace.
struct Refused {
    std::vector<std::string> args;
    std::string message;
};

// "nan" and "inf" are valid spellings to the standard number parsers, and a plain sign check
// misses them: infinity is above 0, and NaN compares false with everything. The last cases put an
// option where a value belongs, which must not be swallowed as a file or path.
TEST(CommandLine, RefusesSecondsThatAreNotFiniteAndOptionsTakenAsValues) {
    const Refused cases[] = {
        {{"--trace", "nan"}, "--trace needs a number of seconds above 0"},
        {{"--trace", "inf"}, "--trace needs a number of seconds above 0"},
        {{"--quit-after", "nan"}, "--quit-after needs a number of seconds above 0"},
        {{"--quit-after", "-inf"}, "--quit-after needs a number of seconds above 0"},
        {{"--quit-after", "infinity"}, "--quit-after needs a number of seconds above 0"},
        {{"--screenshot-after", "nan", "shot.png"}, "--screenshot-after needs SECONDS and a FILE"},
        {{"--screenshot-after", "inf", "shot.png"}, "--screenshot-after needs SECONDS and a FILE"},
        {{"--screenshot-after", "1", "--headless"}, "--screenshot-after needs SECONDS and a FILE"},
        {{"--scene", "--headless"}, "--scene needs a path"},
        {{"--scene", ""}, "--scene needs a path"},
        {{"--record", "--frames", "3"}, "--record needs a file"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const Argv argv(c.args);
        // Fresh for each case, so a message left by the case before cannot satisfy the match.
        std::string error;
        EXPECT_FALSE(ParseCommandLine(argv.argc(), argv.pointers.data(), &error));
        EXPECT_THAT(error, HasSubstr(c.message));
    }
}

TEST(CommandLine, TakesRelativePathsFromTheWorkingDirectory) {
    const std::filesystem::path here = std::filesystem::current_path();
    const Argv argv({"--assets", "assets", "--scene", "demo/physics.json", "--script", "s.json",
                     "--data-dir", "../data", "--record", "out/r.json", "--screenshot-after", "1.5",
                     "shot.png"});
    std::string error;
    const auto cl = ParseCommandLine(argv.argc(), argv.pointers.data(), &error);
    ASSERT_TRUE(cl) << error;
    EXPECT_EQ(cl->assets, here / "assets");
    EXPECT_EQ(cl->scene, here / "demo/physics.json") << "not within the asset folder";
    EXPECT_EQ(cl->script, here / "s.json");
    // Paths compare element by element without touching the disk, so the ".." must still be there:
    // a parser that tidied the path to the parent's "data" would fail here.
    EXPECT_EQ(cl->dataDir, here / "../data");
    EXPECT_EQ(cl->record, here / "out/r.json");
    // Fatal on a mismatch, because the next line indexes the list.
    ASSERT_EQ(cl->screenshots.size(), 1u);
    EXPECT_EQ(cl->screenshots[0].second, here / "shot.png");

    const Argv replay({"--assets", "/opt/inkblade/assets", "--replay", "r.json"});
    const auto played = ParseCommandLine(replay.argc(), replay.pointers.data(), &error);
    ASSERT_TRUE(played) << error;
    EXPECT_EQ(played->assets, "/opt/inkblade/assets") << "an absolute path stays as it is";
    EXPECT_EQ(played->replay, here / "r.json");
}

/// The words after "sim", as RunSim hands them over.
std::optional<SimOptions> ParseSim(const std::vector<std::string>& args, std::string* error) {
    const Argv argv(args);
    // Skips the "inkblade" that Argv puts in front, in the count and in the pointer alike, so the
    // first word the parser sees is args[0].
    return ParseSimOptions(argv.argc() - 1, argv.pointers.data() + 1, error);
}

// The match cases stop one short of the batch cap because matches are numbered from 0: 999999 is
// the millionth. 2147483647 is the largest 32-bit int, where adding one to turn a number into a
// count would overflow.
TEST(SimOptions, RefusesBatchesPastTheCapAndSecondsThatAreNotFinite) {
    const Refused cases[] = {
        {{"--matches", "2147483647", "--seed", "1"}, "--matches needs a number from 1 to 1000000"},
        {{"--matches", "1000001", "--seed", "1"}, "--matches needs a number from 1 to 1000000"},
        {{"--match", "2147483647", "--seed", "1"}, "--match needs a match number from 0 to 999999"},
        {{"--match", "1000000", "--seed", "1"}, "--match needs a match number from 0 to 999999"},
        {{"--match", "2", "--seed", "1", "--trace", "inf"}, "--trace needs a number of seconds"},
        {{"--match", "2", "--seed", "1", "--trace", "nan"}, "--trace needs a number of seconds"},
        {{"--matches", "4", "--seed", "1", "--out", "--jobs", "2"}, "--out needs a value"},
        {{"--matches", "4", "--strokes", "--seed", "1"}, "--strokes needs a value"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        std::string error;
        EXPECT_FALSE(ParseSim(c.args, &error));
        EXPECT_THAT(error, HasSubstr(c.message));
    }
}

TEST(SimOptions, TakesAMillionMatchesAndRelativeFoldersFromTheWorkingDirectory) {
    std::string error;
    const auto o = ParseSim(
        {"--matches", "1000000", "--seed", "1", "--assets", "assets", "--out", "out"}, &error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->matches, 1000000);
    EXPECT_EQ(o->assets, std::filesystem::current_path() / "assets");
    EXPECT_EQ(o->out, std::filesystem::current_path() / "out");
    // Asking for one match by number sets the count to that number plus one: 999999 gives 1000000,
    // exactly the cap, so the highest number allowed still fits.
    const auto last = ParseSim({"--match", "999999", "--seed", "1"}, &error);
    ASSERT_TRUE(last) << error;
    EXPECT_EQ(last->matches, 1000000);
}

}  // namespace
}  // namespace ink::test
