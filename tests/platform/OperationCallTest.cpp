// A named operation reaches the same component whoever calls it: a button,
// a listener in scene data or a session's script all take the first that
// answers, in the order the engine searches.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/SceneEvent.h"
#include "platform/Ui.h"
#include "support/TestScene.h"

namespace ink::test {
namespace {

using ::testing::ElementsAre;

/// Logs its label with the argument it was called with.
class Answerer : public Component {
public:
    std::string label;
    static std::vector<std::string>& Log() {
        static std::vector<std::string> log;
        return log;
    }
    void Answer(bool arg) { Log().push_back(label + (arg ? ":true" : ":false")); }
    static void DescribeFields(FieldTable<Component>& t) {
        t.Add("label", &Answerer::label).Operation("Answer", &Answerer::Answer);
    }
};

/// Fires a scene-data event, as a component's own event would be fired.
struct Notifier : public Component {
    SceneEvent<bool> onNotify;
    static void DescribeFields(FieldTable<Component>&) {}
};

const TypeRegistry& Types() {
    static const TypeRegistry types = [] {
        TypeRegistry t;
        RegisterEngineTypes(t);
        t.Add<Answerer>("Answerer").Add<Notifier>("Notifier");
        return t;
    }();
    return types;
}

/// The ways an operation is called on `target`, or anywhere when it is null.
struct Caller {
    const char* name;
    std::function<void(Scene&, const OperationRef&, GameObject* target)> call;
};

const Caller kCallers[] = {
    {"a button",
     [](Scene& scene, const OperationRef& op, GameObject* target) {
         auto& button = scene.CreateObjectWith<UiButton>("Button");
         button.operation = op;
         button.target = target;
         EXPECT_TRUE(button.Click());
     }},
    {"the dispatcher, as a session calls it",
     [](Scene& scene, const OperationRef& op, GameObject* target) {
         EXPECT_TRUE(CallOperation(op, false, target, target ? nullptr : &scene));
     }},
};

TEST(OperationCall, TheFirstComponentThatAnswersIsCalledByEveryCaller) {
    std::string error;
    const OperationRef op = OperationRef::Find(Types(), "Answerer.Answer", &error);
    ASSERT_TRUE(op) << error;
    for (const Caller& caller : kCallers) {
        SCOPED_TRACE(caller.name);
        Scene scene(SceneSetup{TestData(), &Types(), 1});
        auto& hidden = scene.CreateObjectWith<Answerer>("Hidden");
        hidden.label = "hidden";
        hidden.gameObject().SetActive(false);
        GameObject& two = scene.CreateObject("Two");
        two.AddComponent<Answerer>().label = "first";
        two.AddComponent<Answerer>().label = "second";
        scene.CreateObjectWith<Answerer>("Later").label = "later";

        Answerer::Log().clear();
        caller.call(scene, op, &two);
        caller.call(scene, op, nullptr);
        EXPECT_THAT(Answerer::Log(), ElementsAre("first:false", "first:false"))
            << "on a target its first; in the scene the first on an active object";
    }
}

TEST(OperationCall, ASceneDataListenerCallsTheFirstOnItsTargetWithTheEventsValue) {
    std::string error;
    const OperationRef op = OperationRef::Find(Types(), "Answerer.Answer", &error);
    ASSERT_TRUE(op) << error;
    Scene scene(SceneSetup{TestData(), &Types(), 1});
    GameObject& two = scene.CreateObject("Two");
    two.AddComponent<Answerer>().label = "first";
    two.AddComponent<Answerer>().label = "second";
    auto& notifier = scene.CreateObjectWith<Notifier>("Notifier");
    notifier.onNotify.calls.push_back({&two, op});
    GameObject& gone = scene.CreateObject("Gone");
    gone.AddComponent<Answerer>().label = "gone";
    notifier.onNotify.calls.push_back({&gone, op});
    scene.Destroy(gone);
    scene.Frame(kFrame);

    Answerer::Log().clear();
    notifier.onNotify.Fire(true);
    EXPECT_THAT(Answerer::Log(), ElementsAre("first:true")) << "a destroyed target is skipped";
}

}  // namespace
}  // namespace ink::test
