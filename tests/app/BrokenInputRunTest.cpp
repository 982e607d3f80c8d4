// Broken input of every kind, through the real game: each case writes its
// files into a fresh folder, runs the game, and wants a plain refusal: a
// non-zero exit with a message naming the file or option, never a signal
// and never a hang.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/RunBinary.h"
#include "support/TempDir.h"

namespace ink::test {
namespace {

using ::testing::HasSubstr;

struct BrokenInput {
    std::string name;
    /// Files to write, by name under the case's folder.
    std::vector<std::pair<std::string, std::string>> files;
    /// The game's arguments; "{dir}" stands for the case's folder.
    std::string args;
    /// What the message must say.
    std::string message;
    /// A shell command run before the game, for what files cannot hold (a
    /// FIFO, a link); "{dir}" as in `args`.
    std::string setup = {};
};

// Saved progress and the data folder. Each run plays on in memory, and exits
// non-zero because its progress did not reach the disk.
const BrokenInput kProgress[] = {
    // Nobody can make a file in /proc, root included, as on a full disk.
    {"data folder that takes no writes",
     {},
     "--headless --frames 5 --data-dir /proc/self",
     "progress could not be saved: cannot create /proc/self/settings.json.tmp-"},
    {"settings file that is a folder",
     {{"settings.json/inside", "{}"}},
     "--headless --frames 5 --data-dir {dir}",
     "{dir}/settings.json cannot be read (Is a directory)"},
    {"settings file that is a FIFO",
     {},
     "--headless --frames 5 --data-dir {dir}",
     "{dir}/settings.json is not a regular file (a FIFO)",
     "mkfifo {dir}/settings.json"},
    {"settings file linked to a device",
     {},
     "--headless --frames 5 --data-dir {dir}",
     "{dir}/settings.json is not a regular file (a device)",
     "ln -s /dev/null {dir}/settings.json"},
};

// Scenes, templates and levels.
const BrokenInput kAssets[] = {
    {"scene that does not parse",
     {{"scene.json", "{\"objects\": [}"}},
     "--headless --frames 1 --scene {dir}/scene.json",
     "scene.json"},
};

// The command line, input scripts, stroke files and the simulator.
const BrokenInput kCommands[] = {
    {"script that does not parse",
     {{"script.json", "[{\"frame\": 3,\n  \"press\": [1, 2]"}},
     "--headless --script {dir}/script.json",
     "{dir}/script.json: not valid JSON at line 2, column 18"},
    {"script that clicks no button",
     {{"script.json",
       R"([{"frame": 2, "press": [1, 1]}, {"frame": 3, "click": "Canvas/Nowhere"}])"}},
     "--headless --frames 5 --script {dir}/script.json",
     "{dir}/script.json: event 2: no interface button at \"Canvas/Nowhere\""},
    {"script that calls no operation",
     {{"script.json", R"([{"frame": 2, "call": "Nobody.Nothing", "arg": true}])"}},
     "--headless --frames 5 --script {dir}/script.json",
     "{dir}/script.json: event 1: "},
    {"script that types into no field",
     {{"script.json",
       R"([{"frame": 1, "release": true}, {"frame": 2, "type": "Bo", "into": "X"}])"}},
     "--headless --frames 5 --script {dir}/script.json",
     "{dir}/script.json: event 2: no text field at \"X\""},
    {"script whose release holds a point",
     {{"script.json", R"([{"frame": 2, "release": [1, 1]}])"}},
     "--headless --frames 5 --script {dir}/script.json",
     "{dir}/script.json: event 1: \"release\" takes true"},
    {"quit after not a number",
     {},
     "--headless --frames 1 --quit-after nan",
     "--quit-after needs a number of seconds above 0"},
    {"trace every infinity",
     {},
     "--headless --frames 1 --trace inf",
     "--trace needs a number of seconds above 0"},
    {"screenshot named like an option",
     {},
     "--screenshot-after 1 --headless --frames 1",
     "--screenshot-after needs SECONDS and a FILE"},
    {"sim batch past the cap",
     {},
     "sim --matches 2147483647 --seed 1 --out {dir}",
     "--matches needs a number from 1 to 1000000"},
    {"sim trace every infinity",
     {},
     "sim --seed 1 --match 0 --trace inf --out {dir}",
     "--trace needs a number of seconds above 0"},
    {"stroke file that does not parse",
     {{"strokes.json", "[[[0, 0],\n  [1, 0]]"}},
     "sim --matches 1 --seed 1 --strokes {dir}/strokes.json --out {dir}",
     "{dir}/strokes.json: not valid JSON at line 2"},
};

std::string WithDir(std::string text, const std::string& dir) {
    for (auto at = text.find("{dir}"); at != std::string::npos; at = text.find("{dir}", at))
        text.replace(at, 5, dir);
    return text;
}

void ExpectRefused(const BrokenInput& c) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    for (const auto& [name, text] : c.files)
        dir.Write(name, text);
    if (!c.setup.empty()) {
        ASSERT_EQ(RunCommand(WithDir(c.setup, dir.path().string())).exitCode, 0) << c.setup;
    }
    // A hang is a failure, not a stuck test run.
    const RunResult r = RunCommand("timeout -s KILL 120 " + std::string(INKBLADE_BINARY) + " " +
                                   WithDir(c.args, dir.path().string()));
    EXPECT_GE(r.exitCode, 1) << r.output;
    EXPECT_LE(r.exitCode, 2) << "not a signal or a time-out: " << r.output;
    EXPECT_THAT(r.output, HasSubstr(WithDir(c.message, dir.path().string())));
}

TEST(BrokenInput, SavedProgressIsRefusedWithAMessage) {
    for (const BrokenInput& c : kProgress)
        ExpectRefused(c);
}

TEST(BrokenInput, AssetsAreRefusedWithAMessage) {
    for (const BrokenInput& c : kAssets)
        ExpectRefused(c);
}

TEST(BrokenInput, CommandsScriptsAndStrokesAreRefusedWithAMessage) {
    for (const BrokenInput& c : kCommands)
        ExpectRefused(c);
}

}  // namespace
}  // namespace ink::test
