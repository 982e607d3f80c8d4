// A broken asset stops the load with one message naming file, object and field.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "support/TempDir.h"
#include "support/TestScene.h"

namespace ink::test {
namespace {

using ::testing::HasSubstr;

struct BrokenAsset {
    const char* name;
    const char* scene;    // scene.json
    const char* helper;   // templates/part.json, when given
    const char* message;  // expected in the error
};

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
};

TEST(AssetErrors, EachBrokenFileGivesItsMessage) {
    for (const BrokenAsset& c : kBroken) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.Write("scene.json", c.scene);
        if (c.helper)
            dir.Write("templates/part.json", c.helper);
        auto scene = MakeScene(dir.path());
        std::string error;
        EXPECT_FALSE(scene->LoadInitial(&error));
        EXPECT_THAT(error, HasSubstr(c.message));
        EXPECT_EQ(scene->objectCount(), 0u) << "a broken load leaves the scene empty";
    }
}

TEST(AssetErrors, MissingSceneFileAndBrokenPhysicsSettings) {
    TempDir dir;
    auto scene = MakeScene(dir.path());
    std::string error;
    EXPECT_FALSE(scene->LoadInitial(&error));
    EXPECT_THAT(error, HasSubstr("scene.json: cannot read the file"));

    TempDir physics;
    physics.Write("physics.json", R"({"subSteps": 0})");
    physics.Write("scene.json", R"({"objects": []})");
    auto second = MakeScene(physics.path());
    EXPECT_FALSE(second->LoadInitial(&error));
    EXPECT_THAT(error, HasSubstr("physics.json: subSteps must be at least 1"));
}

TEST(AssetErrors, GoodFileLoadsEveryKindOfValue) {
    TempDir dir;
    dir.Write("templates/part.json",
              R"({"name": "Part", "tag": "Sword", "children": [{"name": "Tip"}]})");
    dir.Write("scene.json", R"({"objects": [
        {"name": "A", "tag": "Player", "layer": 3, "active": false, "position": [1, 2, 3],
         "rotation": [0, 0, 90], "scale": [2, 2, 1],
         "components": [{"type": "Probe", "label": "a", "counter": 4, "target": "B/C"}]},
        {"name": "B", "children": [{"name": "C", "components": [
          {"type": "Probe", "target": "templates/part.json#Part/Tip"}]}]}]})");
    auto scene = MakeScene(dir.path());
    std::string error;
    ASSERT_TRUE(scene->LoadInitial(&error)) << error;
    GameObject* a = scene->Find("A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->tag(), "Player");
    EXPECT_EQ(a->layer(), 3);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(a->position(), glm::vec3(1, 2, 3));
    EXPECT_NEAR(EulerAngles(a->rotation()).z, 90.0f, 1e-3f);
    auto* probe = a->GetComponent<Probe>();
    EXPECT_EQ(probe->counter, 4);
    EXPECT_EQ(probe->target.get(), scene->Find("B/C")) << "a reference inside the scene";
    GameObject* tip = scene->Find("B/C")->GetComponent<Probe>()->target.get();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->name(), "Tip");
    EXPECT_EQ(tip->scene(), nullptr) << "a template object belongs to no scene";
}

}  // namespace
}  // namespace ink::test
