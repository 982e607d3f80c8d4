// Broken input the game once took, through the real game: files that are
// not files and values that load but play plainly wrong are refused with a
// message; settings values of the wrong kind are named and kept.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/BrokenInput.h"
#include "support/RunBinary.h"
#include "support/TempDir.h"

namespace ink::test {
namespace {

using ::testing::HasSubstr;

// Files that are not files, in every place the game reads one by path: a
// FIFO would block its open() for ever, /dev/zero would be read until the
// memory runs out.
const char* const kReplayOf = R"({"version": 1, "seed": 1, "level": 0, "scene": "{dir}/scene.json",
    "frames": []})";
// Text alone cannot make a FIFO or a link to a device, so those rows carry a shell command in
// their last field. The folder row needs none: writing replay.json/inside makes replay.json a
// folder. The template row removes the file before mkfifo, which fails on a name that exists. A
// link to /dev/zero must be reported as a device, so the check has to look at what the link leads
// to. In the size row truncate makes 17 * 1024 * 1024 = 17825792 bytes, above 16 MB whether a
// megabyte is 1000000 or 1048576 bytes.
const BrokenInput kNotFiles[] = {
    {"script that is a FIFO",
     {},
     "--headless --frames 5 --script {dir}/script.json",
     "{dir}/script.json: cannot read the script: it is a FIFO, not a regular file",
     false,
     "mkfifo {dir}/script.json"},
    {"script linked to /dev/zero",
     {},
     "--headless --frames 5 --script {dir}/script.json",
     "{dir}/script.json: cannot read the script: it is a device, not a regular file",
     false,
     "ln -s /dev/zero {dir}/script.json"},
    {"replay that is a FIFO",
     {},
     "--headless --replay {dir}/replay.json",
     "{dir}/replay.json: cannot read the replay: it is a FIFO, not a regular file",
     false,
     "mkfifo {dir}/replay.json"},
    {"replay that is a folder",
     {{"replay.json/inside", "{}"}},
     "--headless --replay {dir}/replay.json",
     "{dir}/replay.json: cannot read the replay: it is a folder, not a regular file"},
    {"scene that is a FIFO",
     {},
     "--headless --frames 5 --scene {dir}/scene.json",
     "cannot read the file ({dir}/scene.json): it is a FIFO, not a regular file",
     false,
     "mkfifo {dir}/scene.json"},
    {"scene linked to /dev/zero",
     {},
     "--headless --frames 5 --scene {dir}/scene.json",
     "cannot read the file ({dir}/scene.json): it is a device, not a regular file",
     false,
     "ln -s /dev/zero {dir}/scene.json"},
    {"a replay's scene that is a FIFO",
     {{"replay.json", kReplayOf}},
     "--headless --replay {dir}/replay.json",
     "cannot read the file ({dir}/scene.json): it is a FIFO, not a regular file",
     false,
     "mkfifo {dir}/scene.json"},
    {"a replay's scene linked to /dev/zero",
     {{"replay.json", kReplayOf}},
     "--headless --replay {dir}/replay.json",
     "cannot read the file ({dir}/scene.json): it is a device, not a regular file",
     false,
     "ln -s /dev/zero {dir}/scene.json"},
    {"a template that is a FIFO",
     {},
     kGame,
     "templates/levels/ground_near_end.json): it is a FIFO, not a regular file",
     true,
     "rm {dir}/templates/levels/ground_near_end.json && mkfifo "
     "{dir}/templates/levels/ground_near_end.json"},
    {"stroke file that is a FIFO",
     {},
     "sim --matches 1 --seed 1 --strokes {dir}/strokes.json --out {dir}",
     "{dir}/strokes.json: cannot read the strokes: it is a FIFO, not a regular file",
     false,
     "mkfifo {dir}/strokes.json"},
    {"stroke file linked to /dev/zero",
     {},
     "sim --matches 1 --seed 1 --strokes {dir}/strokes.json --out {dir}",
     "{dir}/strokes.json: cannot read the strokes: it is a device, not a regular file",
     false,
     "ln -s /dev/zero {dir}/strokes.json"},
    {"script past its size limit",
     {},
     "--headless --frames 5 --script {dir}/script.json",
     "{dir}/script.json: cannot read the script: it is larger than 16 MB",
     false,
     "truncate -s 17M {dir}/script.json"},
};

/// The enemy sword of an authored level, as its level file names it: the
/// blades' files are named after their tuning, which changes.
std::string EnemySwordOf(const std::string& level) {
    // A missing file reads as empty input, on which parse throws. The calls in this file run while
    // its globals are set up, before any test, where nothing catches the exception: a renamed
    // level file ends the whole test program instead of failing one case.
    const Json config = Json::parse(std::ifstream(std::string(INKBLADE_ASSETS) + "/" + level));
    // at() throws when the level has no such key; operator[] on a const object may not be used
    // with a missing one. get throws in turn if the value is not a string.
    return config.at("enemySword").get<std::string>();
}

// Values that load but play plainly wrong: each is refused by name.
const std::string kEnemySword = EnemySwordOf("levels/level_11.json");
// Each row changes one field of one file, so the refusal can be pinned to that field. kEnemySword
// has to stay above this table: globals of one file are set up in order, and the rows copy its
// text. The rows also rely on level 11's blade having J0 and Cannon0 and level 9's having Spike0.
// The expected limits differ at zero: damage may be 0, so its rows use -1 or -3, while
// shootInterval must be above 0 and is tried with both 0 and -1.
const BrokenInput kUnplayable[] = {
    {"a ground box of width 0",
     {TemplateWith("templates/levels/ground_open_end.json", "Left0", "BoxCollider2D", "size",
                   {0, 1})},
     kGame,
     "ground_open_end.json: object \"Ground Open End/Left0\": component BoxCollider2D: field "
     "\"size\": each side must lie in (0, 10000], not 0",
     true},
    {"an enemy capsule of height 0",
     {TemplateWith("templates/fighter_enemy.json", "", "CapsuleCollider2D", "size", {1.1, 0})},
     kGame,
     "component CapsuleCollider2D: field \"size\": each side must lie in (0, 10000], not 0",
     true},
    {"a cannonball that heals",
     {TemplateWith("templates/cannonball.json", "", "Cannonball", "damage", -1)},
     kGame,
     "cannonball.json: object \"Cannonball\": component Cannonball: field \"damage\": must be 0 "
     "or more, not -1",
     true},
    {"a cannonball that falls up",
     {TemplateWith("templates/cannonball.json", "", "Rigidbody2D", "gravityScale", -1)},
     kGame,
     "component Rigidbody2D: field \"gravityScale\": must lie in [0, 100], not -1",
     true},
    {"a main camera on the stage",
     {{"scene.json", GameScene([](Json& scene) {
           // Taken by reference, so the edit reaches the scene and not a copy. Only top-level
           // objects are visited, so the camera has to be one of them. Its whole position is
           // replaced; the last number, z = 0, puts it in the stage's own plane, which is what the
           // message reports.
           for (Json& o : scene["objects"])
               if (o["name"] == "Main Camera")
                   o["position"] = {0, 4.5, 0};
       })}},
     kGame,
     "object \"Main Camera\": the main camera at z = 0 does not see the stage at z = 0",
     true},
    {"a cut-off piece that falls up",
     {TemplateWith("templates/drawn_joint.json", "", "DrawnJoint", "detachGravityScale", -1)},
     kGame,
     "component DrawnJoint: field \"detachGravityScale\": must lie in [0, 100], not -1",
     true},
    {"a drawn joint that heals",
     {TemplateWith(kEnemySword, "J0", "DrawnJoint", "damage", -3)},
     kGame,
     "object \"Enemy Sword/J0\": component DrawnJoint: field \"damage\": must be 0 or more, not "
     "-3",
     true},
    {"a cannon that fires without pause",
     {TemplateWith(kEnemySword, "Cannon0", "Canon", "shootInterval", 0)},
     kGame,
     "object \"Enemy Sword/Cannon0\": component Canon: field \"shootInterval\": must be above "
     "0, not 0",
     true},
    {"a cannon that fires back in time",
     {TemplateWith(kEnemySword, "Cannon0", "Canon", "shootInterval", -1)},
     kGame,
     "component Canon: field \"shootInterval\": must be above 0, not -1",
     true},
    {"a spike that heals",
     {TemplateWith(EnemySwordOf("levels/level_09.json"), "Spike0", "Spike", "damage", -1)},
     kGame,
     "component Spike: field \"damage\": must be 0 or more, not -1",
     true},
    {"a ground check that never waits",
     {TemplateWith("templates/fighter_enemy.json", "", "EnemyController", "groundCheckInterval",
                   0)},
     kGame,
     "component EnemyController: field \"groundCheckInterval\": must be above 0, not 0",
     true},
};

TEST(BrokenInput, FilesThatAreNotFilesAreRefusedWithAMessage) {
    // A row that fails does not hide the ones after it: even a fatal gtest assertion inside
    // ExpectRefused would return only from that function, and the loop goes on.
    for (const BrokenInput& c : kNotFiles)
        ExpectRefused(c);
}

TEST(BrokenInput, ValuesThatPlayPlainlyWrongAreRefusedWithAMessage) {
    for (const BrokenInput& c : kUnplayable)
        ExpectRefused(c);
}

// Not refused: values of the wrong kind are named, a quoted number is
// played, and the file is kept before the game's own write goes over one.
TEST(BrokenInput, SettingsValuesOfTheWrongKindAreNamedAndKeptAside) {
    TempDir dir;
    // Three kinds of mismatch in one file: a number in quotes, a word for Win, and a number for
    // the name. Level has to be read as 2 for the level check below to hold.
    dir.Write("settings.json", R"({"Level": "2", "Win": "yes", "PlayerName": 42})");
    dir.Write("win.json", kWin);
    // The time limit turns a hang into a failure: KILL cannot be caught or ignored, and timeout
    // then ends with a non-zero status. --data-dir points the game at the settings file written
    // above, and the 40 frames have to be enough for the script to win the match.
    const RunResult r = RunCommand("timeout -s KILL 120 " + std::string(INKBLADE_BINARY) +
                                   " --headless --frames 40 --data-dir " + dir.path().string() +
                                   " --script " + (dir.path() / "win.json").string());
    // Unlike a settings file that cannot be read or written, wrong values alone must not make the
    // run fail.
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // The quoted "2" is played as level 2, and the win moves progress on by one, to 3.
    EXPECT_EQ(Field(r.output, "result ", "level"), "3") << r.output;
    EXPECT_EQ(Field(r.output, "result ", "win"), "1") << r.output;
    // The three messages are looked for separately, so their order in the output is free.
    for (const char* key : {"key \"Level\" holds the text \"2\"", "key \"Win\" holds \"yes\"",
                            "key \"PlayerName\" holds 42"})
        EXPECT_THAT(r.output, HasSubstr(key));
    const auto dirText = dir.path().string();
    // The copy must lie beside the original. The check stops at the dash, so the rest of the
    // copy's name is left open.
    EXPECT_THAT(r.output, HasSubstr("kept it as " + dirText + "/settings.json.corrupt-"));
}

}  // namespace
}  // namespace ink::test
