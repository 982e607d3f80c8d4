// Broken input of every kind, through the real game: each case writes its
// files into a fresh folder, runs the game, and wants a plain refusal: a
// non-zero exit with a message naming the file or option, never a signal
// and never a hang.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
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
    /// Files to write, by name under the case's folder; "{dir}" in them as in `args`.
    std::vector<std::pair<std::string, std::string>> files;
    /// The game's arguments; "{dir}" stands for the case's folder.
    std::string args;
    /// What the message must say.
    std::string message;
    /// Copy the game's assets/ into the case's folder first; `files` then replace theirs.
    bool gameAssets = false;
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
     "{dir}/settings.json is a folder, not a regular file"},
    {"settings file that is a FIFO",
     {},
     "--headless --frames 5 --data-dir {dir}",
     "{dir}/settings.json is a FIFO, not a regular file",
     false,
     "mkfifo {dir}/settings.json"},
    {"settings file linked to a device",
     {},
     "--headless --frames 5 --data-dir {dir}",
     "{dir}/settings.json is a device, not a regular file",
     false,
     "ln -s /dev/null {dir}/settings.json"},
};

using Json = nlohmann::json;

/// The game's scene.json after `edit`, as text.
template <class Edit>
std::string GameScene(Edit edit) {
    Json scene = Json::parse(std::ifstream(std::string(INKBLADE_ASSETS) + "/scene.json"));
    edit(scene);
    return scene.dump(1);
}

/// The scene without its top-level object `name`.
std::string GameSceneWithout(const std::string& name) {
    return GameScene([&](Json& scene) {
        auto& objects = scene["objects"];
        for (auto it = objects.begin(); it != objects.end(); ++it)
            if ((*it)["name"] == name) {
                objects.erase(it);
                return;
            }
    });
}

/// The scene with `field` of the `type` component on the object at `path` set to `value`.
std::string GameSceneWith(const std::string& path, const std::string& type,
                          const std::string& field, const Json& value) {
    return GameScene([&](Json& scene) {
        Json* objects = &scene["objects"];
        Json* object = nullptr;
        std::size_t from = 0;
        for (;;) {
            const std::size_t slash = path.find('/', from);
            const std::string name = path.substr(from, slash - from);
            for (Json& o : *objects)
                if (o["name"] == name)
                    object = &o;
            if (slash == std::string::npos)
                break;
            objects = &(*object)["children"];
            from = slash + 1;
        }
        for (Json& c : (*object)["components"])
            if (c["type"] == type)
                c[field] = value;
    });
}

/// The game's physics.json with `key` set to `value`, as text.
std::string GamePhysicsWith(const std::string& key, const Json& value) {
    Json physics = Json::parse(std::ifstream(std::string(INKBLADE_ASSETS) + "/physics.json"));
    physics[key] = value;
    return physics.dump(1);
}

/// The game's template `file` with `field` of the `type` component on the
/// object at `path` below its root ("" for the root) set to `value`.
std::pair<std::string, std::string> TemplateWith(const std::string& file, const std::string& path,
                                                 const std::string& type, const std::string& field,
                                                 const Json& value) {
    Json root = Json::parse(std::ifstream(std::string(INKBLADE_ASSETS) + "/" + file));
    Json* object = &root;
    for (std::size_t from = 0; from < path.size();) {
        const std::size_t slash = std::min(path.find('/', from), path.size());
        const std::string name = path.substr(from, slash - from);
        for (Json& child : (*object)["children"])
            if (child["name"] == name)
                object = &child;
        from = slash + 1;
    }
    for (Json& c : (*object)["components"])
        if (c["type"] == type)
            c[field] = value;
    return {file, root.dump(1)};
}

/// `levels` objects each the only child of the one before.
std::string NestedScene(int levels) {
    std::string text = R"({"objects": [)";
    for (int i = 0; i < levels; ++i)
        text += R"({"name": "N", "children": [)";
    for (int i = 0; i < levels; ++i)
        text += "]}";
    return text + "]}";
}

// A stroke across the screen, for scenes that break when joints are drawn.
const char* const kStroke = R"([{"frame": 5, "press": [300, 300]},
    {"frame": 10, "move": [500, 320]}, {"frame": 15, "move": [700, 340]},
    {"frame": 20, "release": true}])";
// A match started, for settings that break the duel.
const char* const kStart = R"([{"frame": 5, "call": "UIManager.ShowStartButton"},
    {"frame": 10, "click": "Canvas/Menu/StartButton"}])";
// A match started and won, for scenes that break at its end.
const char* const kWin = R"([{"frame": 5, "call": "UIManager.ShowStartButton"},
    {"frame": 10, "click": "Canvas/Menu/StartButton"},
    {"frame": 30, "call": "GameManager.GameOver", "arg": true}])";
const char* const kGame = "--headless --frames 60 --assets {dir}";

// Scenes, templates and levels.
const BrokenInput kAssets[] = {
    {"scene that does not parse",
     {{"scene.json", "{\"objects\": [}"}},
     "--headless --frames 1 --scene {dir}/scene.json",
     "scene.json"},
    {"a level's ground template that instances itself",
     {{"templates/levels/ground_near_end.json",
       R"({"name": "Ground", "template": "templates/levels/ground_near_end.json"})"}},
     kGame,
     "templates/levels/ground_near_end.json: object \"Ground\": field \"template\": the file "
     "refers to itself "
     "while it loads",
     true},
    {"two ground templates that instance each other",
     {{"templates/levels/ground_near_end.json",
       R"({"name": "Near", "template": "templates/levels/ground_pit.json"})"},
      {"templates/levels/ground_pit.json",
       R"({"name": "Pit", "template": "templates/levels/ground_near_end.json"})"}},
     kGame,
     "the file refers to itself while it loads: templates/levels/ground_near_end.json -> "
     "templates/levels/ground_pit.json -> templates/levels/ground_near_end.json",
     true},
    {"a level named as the drawn joint template",
     {{"scene.json", GameSceneWith("DrawManager", "DrawManager", "joint", "levels/level_01.json")}},
     kGame,
     "component DrawManager: field \"joint\": levels/level_01.json is a data asset file, not a "
     "template",
     true},
    {"50,000 levels of nested children",
     {{"deep.json", NestedScene(50000)}},
     "--headless --frames 1 --scene {dir}/deep.json",
     "deep.json: object \"N"},
    {"a scene without the interface manager",
     {{"scene.json", GameSceneWithout("UIManager")}},
     kGame,
     "scene.json: a match needs a UIManager on an active object",
     true},
    {"a scene without the player's fighter",
     {{"scene.json", GameSceneWithout("Player Fighter")}},
     kGame,
     "scene.json: a match needs a PlayerController",
     true},
    {"a scene without the game manager",
     {{"scene.json", GameSceneWithout("GameManager")}},
     kGame,
     "scene.json: a match needs a GameManager",
     true},
    {"a scene without the draw manager",
     {{"scene.json", GameSceneWithout("DrawManager")}},
     kGame,
     "scene.json: a match needs a DrawManager",
     true},
    {"a scene without the main camera",
     {{"scene.json", GameSceneWithout("Main Camera")}},
     kGame,
     "scene.json: a match needs a Camera tagged \"MainCamera\"",
     true},
    {"no start button",
     {{"scene.json", GameSceneWith("UIManager", "UIManager", "startButton", nullptr)},
      {"stroke.json", kStroke}},
     "--headless --frames 60 --assets {dir} --script {dir}/stroke.json",
     "object \"UIManager\": component UIManager: field \"startButton\"",
     true},
    {"no result panel",
     {{"scene.json", GameSceneWith("UIManager", "UIManager", "gameOverPanel", nullptr)},
      {"win.json", kWin}},
     "--headless --frames 60 --assets {dir} --script {dir}/win.json",
     "object \"UIManager\": component UIManager: field \"gameOverPanel\"",
     true},
    {"an ink bar without its fill image",
     {{"scene.json", GameSceneWith("Canvas/Menu/InkBar", "FillBar", "bar", nullptr)}},
     kGame,
     "object \"Canvas/Menu/InkBar\": component FillBar: field \"bar\"",
     true},
    {"negative ink",
     {{"scene.json", GameSceneWith("DrawManager", "DrawManager", "inkCount", -5)}},
     kGame,
     "component DrawManager: field \"inkCount\": must be 0 or more, not -5",
     true},
    {"a camera without a field of view",
     {{"scene.json", GameSceneWith("Main Camera", "Camera", "fieldOfView", 0)},
      {"stroke.json", kStroke}},
     "--headless --frames 60 --assets {dir} --script {dir}/stroke.json",
     "object \"Main Camera\": component Camera: field \"fieldOfView\": must lie in [1, 179]",
     true},
    {"gravity of 3e38",
     {{"physics.json", GamePhysicsWith("gravity", {0, -3e38})}, {"start.json", kStart}},
     "--headless --frames 120 --assets {dir} --script {dir}/start.json",
     "physics.json: field \"gravity\"",
     true},
    {"a physics step of a nanosecond",
     {{"physics.json", GamePhysicsWith("fixedDeltaTime", 1e-9)}},
     kGame,
     "physics.json: field \"fixedDeltaTime\"",
     true},
    {"a physics step below the smallest float",
     {{"physics.json", GamePhysicsWith("fixedDeltaTime", 1e-45)}},
     kGame,
     "physics.json: field \"fixedDeltaTime\"",
     true},
    {"a billion sub-steps",
     {{"physics.json", GamePhysicsWith("subSteps", 1000000000)}},
     kGame,
     "physics.json: field \"subSteps\"",
     true},
    {"two billion velocity iterations",
     {{"physics.json", GamePhysicsWith("velocityIterations", 2000000000)}},
     kGame,
     "physics.json: field \"velocityIterations\"",
     true},
};

/// The enemy sword of an authored level, as its level file names it: the
/// blades' files are named after their tuning, which changes.
std::string EnemySwordOf(const std::string& level) {
    const Json config = Json::parse(std::ifstream(std::string(INKBLADE_ASSETS) + "/" + level));
    return config.at("enemySword").get<std::string>();
}

// Values that load but play plainly wrong: each is refused by name.
const std::string kEnemySword = EnemySwordOf("levels/level_11.json");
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
    {"a screenshot of no window",
     {},
     "--screenshot-after 1 {dir}/shot.png --headless --frames 1",
     "--screenshot-after is for the window; a --headless run has none"},
    {"a headless run told when to quit",
     {},
     "--headless --quit-after 1",
     "--quit-after is for the window; a --headless run has none"},
    {"a headless run given a size",
     {},
     "--headless --size 800x600",
     "--size is for the window; a --headless run has none"},
    {"a headless run given multisampling",
     {},
     "--headless --msaa 0 --frames 1",
     "--msaa is for the window; a --headless run has none"},
    {"a headless run asked for frame times, with the usage",
     {},
     "--stats --headless --frames 1",
     "usage: inkblade [--headless]"},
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

// Files that are not files, in every place the game reads one by path: a
// FIFO would block its open() for ever, /dev/zero would be read until the
// memory runs out.
const char* const kReplayOf = R"({"version": 1, "seed": 1, "level": 0, "scene": "{dir}/scene.json",
    "frames": []})";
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

std::string WithDir(std::string text, const std::string& dir) {
    for (auto at = text.find("{dir}"); at != std::string::npos; at = text.find("{dir}", at))
        text.replace(at, 5, dir);
    return text;
}

void ExpectRefused(const BrokenInput& c) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (c.gameAssets)
        std::filesystem::copy(INKBLADE_ASSETS, dir.path(),
                              std::filesystem::copy_options::recursive);
    for (const auto& [name, text] : c.files)
        dir.Write(name, WithDir(text, dir.path().string()));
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

TEST(BrokenInput, FilesThatAreNotFilesAreRefusedWithAMessage) {
    for (const BrokenInput& c : kNotFiles)
        ExpectRefused(c);
}

TEST(BrokenInput, ValuesThatPlayPlainlyWrongAreRefusedWithAMessage) {
    for (const BrokenInput& c : kUnplayable)
        ExpectRefused(c);
}

TEST(BrokenInput, CommandsScriptsAndStrokesAreRefusedWithAMessage) {
    for (const BrokenInput& c : kCommands)
        ExpectRefused(c);
}

// Not refused: values of the wrong kind are named, a quoted number is
// played, and the file is kept before the game's own write goes over one.
TEST(BrokenInput, SettingsValuesOfTheWrongKindAreNamedAndKeptAside) {
    TempDir dir;
    dir.Write("settings.json", R"({"Level": "2", "Win": "yes", "PlayerName": 42})");
    dir.Write("win.json", kWin);
    const RunResult r = RunCommand("timeout -s KILL 120 " + std::string(INKBLADE_BINARY) +
                                   " --headless --frames 40 --data-dir " + dir.path().string() +
                                   " --script " + (dir.path() / "win.json").string());
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(Field(r.output, "result ", "level"), "3") << r.output;
    EXPECT_EQ(Field(r.output, "result ", "win"), "1") << r.output;
    for (const char* key : {"key \"Level\" holds the text \"2\"", "key \"Win\" holds \"yes\"",
                            "key \"PlayerName\" holds 42"})
        EXPECT_THAT(r.output, HasSubstr(key));
    const auto dirText = dir.path().string();
    EXPECT_THAT(r.output, HasSubstr("kept it as " + dirText + "/settings.json.corrupt-"));
}

}  // namespace
}  // namespace ink::test
