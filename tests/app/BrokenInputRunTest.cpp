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

#include "support/BrokenInput.h"
#include "support/RunBinary.h"
#include "support/TempDir.h"

namespace ink::test {
namespace {

using ::testing::HasSubstr;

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

/// The scene without its top-level object `name`.
std::string GameSceneWithout(const std::string& name) {
    // The lambda may capture `name` by reference because GameScene runs it before it returns the
    // finished text.
    return GameScene([&](Json& scene) {
        // A reference, since erasing from a copy would leave the scene whole. Only the top level
        // is searched, so a nested object cannot be removed this way.
        auto& objects = scene["objects"];
        for (auto it = objects.begin(); it != objects.end(); ++it)
            if ((*it)["name"] == name) {
                // Erasing makes the loop's iterator invalid, so the lambda returns at once. Only
                // the first object of that name goes. With a name that is not in the scene nothing
                // changes, and the case would run the game on an intact scene.
                objects.erase(it);
                return;
            }
    });
}

/// The scene with `field` of the `type` component on the object at `path` set to `value`.
std::string GameSceneWith(const std::string& path, const std::string& type,
                          const std::string& field, const Json& value) {
    // Walks the path one name at a time, going down into the children of the object just found.
    // For "Canvas/Menu/InkBar" the first slash is at 6, giving "Canvas"; the next search starts at
    // 7 and finds 11, giving "Menu"; from 12 there is no slash, and the rest, "InkBar", is the
    // target. Every name of the path must exist in the scene.
    return GameScene([&](Json& scene) {
        // Pointers and not copies, because they move from level to level and the final write has
        // to land in the scene itself.
        Json* objects = &scene["objects"];
        Json* object = nullptr;
        std::size_t from = 0;
        for (;;) {
            const std::size_t slash = path.find('/', from);
            // On the last name slash is npos, and npos - from is still far more than what is left,
            // so substr takes everything to the end.
            const std::string name = path.substr(from, slash - from);
            // The loop does not stop at a match, so among siblings of the same name the last one
            // is taken.
            for (Json& o : *objects)
                if (o["name"] == name)
                    object = &o;
            // Tested before going down, so that `object` is left on the path's last name and not
            // on one of its children.
            if (slash == std::string::npos)
                break;
            objects = &(*object)["children"];
            from = slash + 1;
        }
        // Each component of that type on the object is changed. A field the component does not
        // spell out is added, and a nullptr passed as `value` becomes a JSON null, which is how
        // the rows leave out a button, a panel or an image.
        for (Json& c : (*object)["components"])
            if (c["type"] == type)
                c[field] = value;
    });
}

/// The game's physics.json with `key` set to `value`, as text.
std::string GamePhysicsWith(const std::string& key, const Json& value) {
    // Starts from the game's own file so that every other setting keeps its real value and the
    // refusal can only be about `key`. A file that cannot be opened makes parse throw.
    Json physics = Json::parse(std::ifstream(std::string(INKBLADE_ASSETS) + "/physics.json"));
    // Replaces the value whole: {0, -3e38} arrives as a two-element array. That number is still a
    // finite float, whose largest value is about 3.4e38, so it is not refused merely for failing
    // to fit.
    physics[key] = value;
    // dump writes a double with enough digits to read back the same value, so 1e-9 and 1e-45 reach
    // the game as they were given.
    return physics.dump(1);
}

/// `levels` objects each the only child of the one before.
std::string NestedScene(int levels) {
    // Put together as text in plain loops, so the depth costs the test no recursion; dumping a
    // Json of this depth would recurse at every level. Two levels give {"objects": [{"name": "N",
    // "children": [{"name": "N", "children": []}]}]}, and zero gives an empty object list. Each
    // level opens an object and an array, so 50000 levels nest 100000 brackets deep inside the
    // outer two.
    std::string text = R"({"objects": [)";
    for (int i = 0; i < levels; ++i)
        text += R"({"name": "N", "children": [)";
    // As many closings as openings, the array before its object. An unbalanced text would be a
    // syntax error, and the row wants a message that names an object.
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

TEST(BrokenInput, SavedProgressIsRefusedWithAMessage) {
    for (const BrokenInput& c : kProgress)
        ExpectRefused(c);
}

// The rows take things away or spoil them one at a time, so each message can be tied to one cause.
// The two-template row wants the whole chain, beginning and ending with ground_near_end.json, so
// that the loop can be followed. The nested scene's message is matched only up to the first N,
// whatever length of path follows. The physics rows ask for the file and field but not for the
// wording of the limit.
TEST(BrokenInput, AssetsAreRefusedWithAMessage) {
    for (const BrokenInput& c : kAssets)
        ExpectRefused(c);
}

// Script events are counted from 1, so a bad second entry is "event 2". In the unfinished script
// the second line has 17 characters, and column 18 is where the text runs out. "nan" and "inf" are
// words that C's number parsing accepts, and NaN compares false with everything, so a plain test
// for 0 or less would let it through. 2147483647 still fits a 32-bit int, so the cap has to refuse
// it. In the screenshot row "--headless" stands where the file name belongs and must not be taken
// for one.
TEST(BrokenInput, CommandsScriptsAndStrokesAreRefusedWithAMessage) {
    for (const BrokenInput& c : kCommands)
        ExpectRefused(c);
}

}  // namespace
}  // namespace ink::test
