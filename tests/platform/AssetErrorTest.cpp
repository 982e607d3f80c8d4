// A broken asset stops the load with one message naming file, object and field.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/Assets.h"
#include "support/TempDir.h"
#include "support/TestScene.h"

namespace ink::test {
namespace {

using ::testing::HasSubstr;

// One row of the table below: the files to write and the text the failed load must report. The
// scene is a std::string because some rows build it with the helpers below, and the last member
// has a default so that rows without more files can stop at the message.
struct BrokenAsset {
    // Shown by SCOPED_TRACE when the row fails, so it should tell the rows apart.
    const char* name;
    std::string scene;    // scene.json
    const char* helper;   // templates/part.json, when given
    // Matched as a substring, so a row may leave out the file and object and give only the part it
    // is about.
    const char* message;  // expected in the error
    /// More files, by name under the asset folder.
    std::vector<std::pair<std::string, std::string>> files = {};
};

/// `levels` objects each the only child of the one before, the last holding `leaf`.
std::string Nested(int levels, const std::string& leaf = R"("name": "Leaf")") {
    // Plain text is built in loops, without recursion, so even 50000 levels cost no stack here.
    // Nested(1) gives {"name": "N", "children": [{"name": "Leaf"}]}, and Nested(0) gives the leaf
    // alone.
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += R"({"name": "N", "children": [)";
    // The leaf is passed without its braces, so a caller can give it further keys, such as a
    // template.
    text += "{" + leaf + "}";
    // Each opening above left one array and one object open, so the same count of "]}" closes them
    // all and keeps the JSON valid. The load must then fail for its depth and not for its syntax.
    for (int i = 0; i < levels; ++i)
        text += "]}";
    // The limit of 256 counts across files: a scene chain of 100 whose leaf instances a template
    // chain of 200 is too deep at about 300, although each file alone would pass.
    return text;
}

// The text goes in unchanged, so the object must be valid JSON by itself.
std::string SceneOf(const std::string& object) {
    return R"({"objects": [)" + object + "]}";
}

// The object is named "A", which is the name the expected messages contain when they give an
// object.
std::string WithComponent(const std::string& component) {
    return SceneOf(R"({"name": "A", "components": [)" + component + "]}");
}

// Several numbers sit at the edge of a type. 1e999 is past a double, so parsing itself fails;
// 1e300 fits a double but not a float; 3e38 fits a float and is left to the range check. Layer
// 4294967297 is 2^32 + 1, which would turn into the valid layer 1 if cut to 32 bits, and the
// counter 4294967296 would turn into 0. Both must be checked before they are narrowed.
const BrokenAsset kBroken[] = {
    {"bad JSON", R"({"objects": [)", nullptr, "scene.json: not valid JSON"},
    {"number past what JSON parsing holds",
     R"({"objects": [{"name": "A", "position": [1e999, 0, 0]}]})", nullptr,
     "scene.json: not valid JSON"},
    {"not a scene", R"([1, 2])", nullptr, "scene.json: a scene file holds {\"objects\": [...]}"},
    {"unknown key", R"({"objects": [{"name": "A", "colour": 1}]})", nullptr,
     "scene.json: object \"A\": unknown key \"colour\""},
    {"unknown component",
     R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Nope"}]}]}]})",
     nullptr, "scene.json: object \"A/B\": unknown component type \"Nope\""},
    {"unknown field",
     R"({"objects": [{"name": "A", "components": [{"type": "Rigidbody2D", "mas": 1}]}]})", nullptr,
     "scene.json: object \"A\": component Rigidbody2D: field \"mas\": unknown field"},
    {"wrong value type",
     R"({"objects": [{"name": "A", "components": [{"type": "Rigidbody2D", "mass": "heavy"}]}]})",
     nullptr, "scene.json: object \"A\": component Rigidbody2D: field \"mass\": expected a number"},
    {"wrong vector", R"({"objects": [{"name": "A", "position": [1, 2]}]})", nullptr,
     "scene.json: object \"A\": field \"position\": expected an array of 3 numbers"},
    {"unresolved reference",
     R"({"objects": [{"name": "A", "components": [{"type": "Rigidbody2D"},
        {"type": "FixedJoint2D", "connectedBody": "A/Missing"}]}]})",
     nullptr,
     "scene.json: object \"A\": component FixedJoint2D: field \"connectedBody\": no object at path "
     "\"A/Missing\" in this file"},
    {"reference without the needed component",
     R"({"objects": [{"name": "A", "components": [{"type": "Rigidbody2D"},
        {"type": "FixedJoint2D", "connectedBody": "B"}]}, {"name": "B"}]})",
     nullptr, "field \"connectedBody\": \"B\" has no component of the needed type"},
    {"missing template file",
     R"({"objects": [{"name": "A", "components": [{"type": "Probe", "target": "templates/gone.json"}]}]})",
     nullptr, "templates/gone.json: cannot read the file"},
    {"broken template",
     R"({"objects": [{"name": "A", "components": [{"type": "Probe", "target": "templates/part.json"}]}]})",
     R"({"name": "Part", "components": [{"type": "Probe", "counter": 1.5}]})",
     "templates/part.json: object \"Part\": component Probe: field \"counter\": expected an "
     "integer"},
    {"unknown layer", R"({"objects": [{"name": "A", "layer": "Lava"}]})", nullptr,
     "scene.json: object \"A\": field \"layer\": no layer named \"Lava\" in physics.json"},
    {"layer out of range", R"({"objects": [{"name": "A", "layer": 40}]})", nullptr,
     "field \"layer\": layer 40 is not in 0-31"},
    {"layer past what an int holds", R"({"objects": [{"name": "A", "layer": 4294967297}]})",
     nullptr, "field \"layer\": layer 4294967297 is not in 0-31"},
    {"integer past what the field holds",
     R"({"objects": [{"name": "A", "components": [{"type": "Probe", "counter": 4294967296}]}]})",
     nullptr, "field \"counter\": the integer 4294967296 is out of range"},
    {"number past what a float holds", R"({"objects": [{"name": "A", "position": [1e300, 0, 0]}]})",
     nullptr, "field \"position\": the number 1e+300 is out of range"},
    {"unknown enum value",
     R"({"objects": [{"name": "A", "components": [{"type": "CapsuleCollider2D", "direction": "Up"}]}]})",
     nullptr, "field \"direction\": expected one of Vertical, Horizontal"},
    {"pitch spread past half the clip's pitch",
     R"({"objects": [{"name": "A", "components": [{"type": "AudioSource", "pitchSpread": 0.6}]}]})",
     nullptr, "component AudioSource: field \"pitchSpread\": must lie in [0, 0.5]"},

    {"template that instances itself",
     R"({"objects": [{"name": "A", "template": "templates/part.json"}]})",
     R"({"name": "Part", "children": [{"name": "Again", "template": "templates/part.json"}]})",
     "templates/part.json: object \"Part/Again\": field \"template\": the file refers to itself "
     "while it loads: templates/part.json -> templates/part.json"},
    {"scene that instances itself", R"({"objects": [{"name": "A", "template": "scene.json"}]})",
     nullptr,
     "scene.json: object \"A\": field \"template\": the file refers to itself while it loads: "
     "scene.json -> scene.json"},
    {"two templates that instance each other",
     R"({"objects": [{"name": "A", "template": "templates/part.json"}]})",
     R"({"name": "Part", "template": "templates/other.json"})",
     "templates/other.json: object \"Other\": field \"template\": the file refers to itself while "
     "it loads: templates/part.json -> templates/other.json -> templates/part.json",
     {{"templates/other.json", R"({"name": "Other", "template": "templates/part.json"})"}}},
    {"three templates in a cycle, one through a reference",
     R"({"objects": [{"name": "A", "template": "templates/part.json"}]})",
     R"({"name": "Part", "children": [{"name": "B", "template": "templates/b.json"}]})",
     "templates/c.json: object \"C\": component Probe: field \"target\": the file refers to itself "
     "while it loads: templates/part.json -> templates/b.json -> templates/c.json -> "
     "templates/part.json",
     {{"templates/b.json", R"({"name": "B", "template": "templates/c.json"})"},
      {"templates/c.json",
       R"({"name": "C", "components": [{"type": "Probe", "target": "templates/part.json"}]})"}}},
    {"children nested past the depth limit", SceneOf(Nested(50000)), nullptr,
     "children nest deeper than 256 levels"},
    {"a template nesting past the depth limit where it is instanced",
     SceneOf(Nested(100, R"("name": "Leaf", "template": "templates/part.json")")),
     nullptr,
     "children nest deeper than 256 levels",
     {{"templates/part.json", Nested(200)}}},

    {"position past any level", R"({"objects": [{"name": "A", "position": [0, 3e38, 0]}]})",
     nullptr, "object \"A\": field \"position\": each axis must lie in [-1e+06, 1e+06], not 3e+38"},
    {"negative mass", WithComponent(R"({"type": "Rigidbody2D", "mass": -1})"), nullptr,
     "component Rigidbody2D: field \"mass\": must lie in [0, 1e+06] (0 takes it from the "
     "colliders), "
     "not -1"},
    {"negative damping", WithComponent(R"({"type": "Rigidbody2D", "linearDamping": -0.5})"),
     nullptr, "component Rigidbody2D: field \"linearDamping\": must lie in [0, 1000]"},
    {"gravity scale past what a step can take",
     WithComponent(R"({"type": "Rigidbody2D", "gravityScale": 1e30})"), nullptr,
     "component Rigidbody2D: field \"gravityScale\": must lie in [0, 100]"},
    {"negative radius", WithComponent(R"({"type": "CircleCollider2D", "radius": -0.5})"), nullptr,
     "component CircleCollider2D: field \"radius\": must lie in (0, 10000], not -0.5"},
    {"negative box size", WithComponent(R"({"type": "BoxCollider2D", "size": [1, -2]})"), nullptr,
     "component BoxCollider2D: field \"size\": each side must lie in (0, 10000], not -2"},
    {"negative density", WithComponent(R"({"type": "CircleCollider2D", "density": -1})"), nullptr,
     "component CircleCollider2D: field \"density\": must lie in [0, 1e+06]"},
    {"colour past 1", WithComponent(R"({"type": "MeshRenderer", "color": [2, 0, 0, 1]})"), nullptr,
     "component MeshRenderer: field \"color\": colour components are numbers in [0, 1]"},
    {"negative colour", WithComponent(R"({"type": "Camera", "background": [0, -0.1, 0]})"), nullptr,
     "component Camera: field \"background\": colour components are numbers in [0, 1]"},
    {"camera without a field of view", WithComponent(R"({"type": "Camera", "fieldOfView": 0})"),
     nullptr, "component Camera: field \"fieldOfView\": must lie in [1, 179] degrees, not 0"},
    {"camera with a straight angle of view",
     WithComponent(R"({"type": "Camera", "fieldOfView": 180})"), nullptr,
     "component Camera: field \"fieldOfView\": must lie in [1, 179] degrees, not 180"},
    {"camera clipping at its eye", WithComponent(R"({"type": "Camera", "nearClip": 0})"), nullptr,
     "component Camera: field \"nearClip\": must lie in [0.001, 1000]"},
    {"camera clipping far before near",
     WithComponent(R"({"type": "Camera", "nearClip": 5, "farClip": 2})"), nullptr,
     "component Camera: field \"farClip\": must lie above nearClip (5) and at most 1e+06"},
    {"camera aspect past any screen", WithComponent(R"({"type": "Camera", "referenceAspect": -1})"),
     nullptr, "component Camera: field \"referenceAspect\": must lie in [0, 100]"},

    {"gravity past what a step can take",
     SceneOf(R"({"name": "A"})"),
     nullptr,
     "physics.json: field \"gravity\": each axis must lie in [-1000, 1000], not 3e+38",
     {{"physics.json", R"({"gravity": [0, 3e38]})"}}},
    {"physics step of a nanosecond",
     SceneOf(R"({"name": "A"})"),
     nullptr,
     "physics.json: field \"fixedDeltaTime\": must lie in [0.001, 0.1] seconds, not 1e-09",
     {{"physics.json", R"({"fixedDeltaTime": 1e-9})"}}},
    {"physics step below the smallest float",
     SceneOf(R"({"name": "A"})"),
     nullptr,
     "physics.json: field \"fixedDeltaTime\": must lie in [0.001, 0.1] seconds",
     {{"physics.json", R"({"fixedDeltaTime": 1e-45})"}}},
    {"a billion sub-steps",
     SceneOf(R"({"name": "A"})"),
     nullptr,
     "physics.json: field \"subSteps\": must lie in [1, 16], not 1000000000",
     {{"physics.json", R"({"subSteps": 1000000000})"}}},
    {"two billion velocity iterations",
     SceneOf(R"({"name": "A"})"),
     nullptr,
     "physics.json: field \"velocityIterations\": must lie in [1, 100], not 2000000000",
     {{"physics.json", R"({"velocityIterations": 2000000000})"}}},
    {"negative position iterations",
     SceneOf(R"({"name": "A"})"),
     nullptr,
     "physics.json: field \"positionIterations\": must lie in [0, 100], not -1",
     {{"physics.json", R"({"positionIterations": -1})"}}},
    {"physics setting of the wrong type",
     SceneOf(R"({"name": "A"})"),
     nullptr,
     "physics.json: field \"subSteps\": expected an integer",
     {{"physics.json", R"({"subSteps": "two"})"}}},
    {"unknown physics key",
     SceneOf(R"({"name": "A"})"),
     nullptr,
     "physics.json: unknown key \"gravityy\"",
     {{"physics.json", R"({"gravityy": [0, -9]})"}}},
    {"layer number that is not a number",
     SceneOf(R"({"name": "A"})"),
     nullptr,
     "physics.json: field \"layers\": layer \"eight\" is not a number in 0-31",
     {{"physics.json", R"({"layers": {"eight": "Floor"}})"}}},
    {"layer list that is not a list",
     SceneOf(R"({"name": "A"})"),
     nullptr,
     "physics.json: field \"collidesOnlyWith\": \"collidesOnlyWith\": a list of layers for Floor",
     {{"physics.json", R"({"layers": {"8": "Floor"}, "collidesOnlyWith": {"Floor": 8}})"}}},
    {"ignored pair naming an unknown layer",
     SceneOf(R"({"name": "A"})"),
     nullptr,
     "physics.json: field \"ignore\": unknown layer \"Nowhere\"",
     {{"physics.json", R"({"ignore": [[0, "Nowhere"]]})"}}},
    {"ignored layers in threes",
     SceneOf(R"({"name": "A"})"),
     nullptr,
     "physics.json: field \"ignore\": \"ignore\" is a list of layer pairs",
     {{"physics.json", R"({"ignore": [[0, 1, 2]]})"}}},
};

// Runs the rows one by one. The checks are EXPECTs, so one wrong message doesn't hide the results
// of the rows after it.
TEST(AssetErrors, EachBrokenFileGivesItsMessage) {
    for (const BrokenAsset& c : kBroken) {
        SCOPED_TRACE(c.name);
        // A new folder for each row, so a part.json or physics.json from an earlier row can't
        // change this one's error.
        TempDir dir;
        dir.Write("scene.json", c.scene);
        // Null means that no part.json exists, which differs from an empty file: that would be a
        // JSON error of its own.
        if (c.helper)
            dir.Write("templates/part.json", c.helper);
        // Names are paths under the asset folder. The cycle rows add further templates this way
        // and the physics rows add physics.json, whose error must come out although their scene is
        // valid.
        for (const auto& [name, text] : c.files)
            dir.Write(name, text);
        // Made only after all files are in place, so it doesn't matter whether a file is read now
        // or during the load.
        auto scene = MakeScene(dir.path());
        std::string error;
        EXPECT_FALSE(scene->LoadInitial(&error));
        // In the cycle rows the chain starts at the file that comes round again, not at the scene:
        // part.json -> other.json -> part.json, although scene.json began the load.
        EXPECT_THAT(error, HasSubstr(c.message));
        // Objects that come before the broken part, or were already built when a reference failed
        // to resolve, must not stay behind.
        EXPECT_EQ(scene->objectCount(), 0u) << "a broken load leaves the scene empty";
    }
}

// The folder starts out empty, so the scene file itself is what can't be read.
TEST(AssetErrors, MissingSceneFileAndBrokenPhysicsSettings) {
    TempDir dir;
    auto scene = MakeScene(dir.path());
    std::string error;
    EXPECT_FALSE(scene->LoadInitial(&error));
    EXPECT_THAT(error, HasSubstr("scene.json: cannot read the file"));

    // The scene here is valid and has no objects, so the error can only come from the physics
    // settings. Zero is just below the lowest allowed sub-step count.
    TempDir physics;
    physics.Write("physics.json", R"({"subSteps": 0})");
    physics.Write("scene.json", R"({"objects": []})");
    auto second = MakeScene(physics.path());
    // The error string still holds the first scene's message; the check below passes only if this
    // load replaces it.
    EXPECT_FALSE(second->LoadInitial(&error));
    EXPECT_THAT(error, HasSubstr("physics.json: field \"subSteps\": must lie in [1, 16], not 0"));

    // Parsed once for several scenes, the broken file fails each of them.
    auto shared = std::make_shared<AssetLibrary>(physics.path(), TestTypes());
    // The first round meets the broken file while it is being parsed, the second when the library
    // has already seen it. Both must fail with the same message, and the second must not go on
    // with default settings.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // Takes the shared library instead of a folder of its own, so both scenes depend on the
        // same parsed settings.
        Scene sharing(SceneSetup{.types = &TestTypes(), .library = shared});
        // Without this the second round could pass on the message left by the first.
        error.clear();
        EXPECT_FALSE(sharing.LoadInitial(&error));
        EXPECT_THAT(error, HasSubstr("physics.json: field \"subSteps\""));
    }
}

// The counterpart to the broken files: valid values must arrive unchanged, and both kinds of
// reference must resolve.
TEST(AssetErrors, GoodFileLoadsEveryKindOfValue) {
    TempDir dir;
    // Tip exists so that a reference can point at an object inside the template and not only at
    // its root.
    dir.Write("templates/part.json",
              R"({"name": "Part", "tag": "Sword", "children": [{"name": "Tip"}]})");
    // A refers to B/C, which comes later in the file, so references can be resolved only once all
    // objects exist. C's target has the form file#path, and the path starts with the name of the
    // template's root.
    dir.Write("scene.json", R"({"objects": [
        {"name": "A", "tag": "Player", "layer": 3, "active": false, "position": [1, 2, 3],
         "rotation": [0, 0, 90], "scale": [2, 2, 1],
         "components": [{"type": "Probe", "label": "a", "counter": 4, "target": "B/C"}]},
        {"name": "B", "children": [{"name": "C", "components": [
          {"type": "Probe", "target": "templates/part.json#Part/Tip"}]}]}]})");
    auto scene = MakeScene(dir.path());
    std::string error;
    // ASSERT stops here, since the lookups below would otherwise work on an empty scene; the
    // load's own message is printed.
    ASSERT_TRUE(scene->LoadInitial(&error)) << error;
    // A is stored inactive, so this also shows that Find returns inactive objects.
    GameObject* a = scene->Find("A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->tag(), "Player");
    EXPECT_EQ(a->layer(), 3);
    EXPECT_FALSE(a->activeSelf());
    // Compared exactly: small whole numbers have exact float values, and A has no parent to
    // transform them.
    EXPECT_EQ(a->position(), glm::vec3(1, 2, 3));
    // Degrees from the file pass through a quaternion and back, which rounds, hence the tolerance.
    EXPECT_NEAR(EulerAngles(a->rotation()).z, 90.0f, 1e-3f);
    auto* probe = a->GetComponent<Probe>();
    EXPECT_EQ(probe->counter, 4);
    EXPECT_EQ(probe->target.get(), scene->Find("B/C")) << "a reference inside the scene";
    // A reference into a template file gives the template's own object and makes no copy in the
    // scene.
    GameObject* tip = scene->Find("B/C")->GetComponent<Probe>()->target.get();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->name(), "Tip");
    EXPECT_EQ(tip->scene(), nullptr) << "a template object belongs to no scene";
}

TEST(AssetErrors, LayerMatrixKeepsOnlyTheListedPairsAndLeavesOutTheIgnored) {
    TempDir dir;
    // Reach lists Floor alone, so it meets nothing else; the ignored pair takes one single meeting
    // away from Floor and Ghosts. Layers without a list collide with others by default.
    dir.Write("physics.json", R"({"layers": {"8": "Floor", "9": "Ghosts", "10": "Reach"},
        "collidesOnlyWith": {"Reach": ["Floor"]}, "ignore": [["Floor", "Ghosts"]]})");
    // The library is used without a scene, since the layer matrix depends on physics.json alone.
    AssetLibrary library(dir.path(), TestTypes());
    // A reference into the library, which therefore has to outlive it.
    const PhysicsSettings& physics = library.Physics();
    struct Pair {
        int a, b;
        bool collide;
    };
    // 10 with 10 is false because Reach doesn't list itself, and 10 with 0 because a list shuts
    // out unnamed layers too. 0 with 8 stays true: being named in Reach's list doesn't restrict
    // Floor. 9 with 9 stays true because only the pair of Floor and Ghosts is ignored.
    const Pair pairs[] = {{10, 8, true}, {10, 10, false}, {10, 0, false}, {8, 9, false},
                          {0, 8, true},  {9, 9, true},    {0, 0, true}};
    for (const Pair& p : pairs) {
        SCOPED_TRACE(std::to_string(p.a) + " with " + std::to_string(p.b));
        EXPECT_EQ(physics.Collide(p.a, p.b), p.collide);
        // Reach lists Floor but Floor has no list, so asking the other way round shows that one
        // side's entry counts for both.
        EXPECT_EQ(physics.Collide(p.b, p.a), p.collide) << "the matrix is symmetric";
    }
}

// Each instance of a template, also one nested in another template, gets its
// own copy of the tree, and a reference inside the template points into it.
TEST(AssetErrors, TemplateInstancesReferToTheirOwnCopies) {
    TempDir dir;
    // The target path uses the template's own root name, Part, although the instances are called
    // Left, Right and Inner. It must therefore be resolved inside the template, not looked up by
    // name in the scene.
    dir.Write("templates/part.json", R"({"name": "Part", "tag": "Sword",
        "components": [{"type": "Probe", "counter": 2, "target": "Part/Tip"}],
        "children": [{"name": "Tip", "rotation": [0, 0, 30]}]})");
    // Inner is an instance inside another template, so making Nest copies a tree that already
    // contains a copy.
    dir.Write("templates/outer.json",
              R"({"name": "Outer", "children": [{"name": "Inner", "template": "templates/part.json",
                  "position": [0, 1, 0]}]})");
    // Left gives only a position and Right also a tag, so the two show an inherited value and an
    // overridden one.
    dir.Write("scene.json", R"({"objects": [
        {"name": "Left", "template": "templates/part.json", "position": [-1, 0, 0]},
        {"name": "Right", "template": "templates/part.json", "tag": "Shield"},
        {"name": "Nest", "template": "templates/outer.json"}]})");
    auto scene = MakeScene(dir.path());
    std::string error;
    ASSERT_TRUE(scene->LoadInitial(&error)) << error;
    // Two direct instances of the same file and one nested in another template.
    for (const char* path : {"Left", "Right", "Nest/Inner"}) {
        SCOPED_TRACE(path);
        GameObject* instance = scene->Find(path);
        ASSERT_NE(instance, nullptr);
        auto* probe = instance->GetComponent<Probe>();
        // Stops before the pointer is used, in case the copy lost its component.
        ASSERT_NE(probe, nullptr);
        EXPECT_EQ(probe->counter, 2);
        // Compares addresses: a target still pointing at the template's Tip, or at another
        // instance's, would fail even though the names are equal.
        EXPECT_EQ(probe->target.get(), instance->FindChild("Tip"));
        // The local rotation is read, so the value is the one written in the template whatever the
        // parents add. The tolerance allows for the way through a quaternion.
        EXPECT_NEAR(EulerAngles(instance->FindChild("Tip")->localRotation()).z, 30.0f, 1e-3f);
    }
    // Left sets no tag of its own and so keeps the template's.
    EXPECT_EQ(scene->Find("Left")->tag(), "Sword");
    EXPECT_EQ(scene->Find("Right")->tag(), "Shield") << "the instance's own values win";
    // The position comes from the entry in outer.json that instances the part, so values given
    // there must survive the second copy as well.
    EXPECT_EQ(scene->Find("Nest/Inner")->localPosition(), glm::vec3(0, 1, 0));
}

}  // namespace
}  // namespace ink::test
