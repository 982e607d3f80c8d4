// Callback order, destruction, references and reloads.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/TestScene.h"

namespace ink::test {
namespace {

using ::testing::ElementsAre;

std::vector<std::string> Take() {
    auto log = Probe::Log();
    Probe::Log().clear();
    return log;
}

TEST(SceneLifecycle, CreationRunsInsideCloneAndStartBeforeFirstStepOrFrame) {
    auto scene = MakeScene();
    GameObject& original = scene->CreateObject("original");
    original.SetActive(false);
    original.AddComponent<Probe>().label = "clone";
    Take();

    GameObject& copy = scene->Instantiate(original, {1, 2, 0}, glm::quat(1, 0, 0, 0));
    copy.SetActive(true);
    EXPECT_THAT(Take(), ElementsAre("clone:create"));

    // 1/60 s frames and 0.02 s steps: frame 1 has no step, frame 2 has one.
    scene->Frame(kFrame);
    EXPECT_THAT(Take(), ElementsAre("clone:start", "clone:frame"));
    scene->Frame(kFrame);
    EXPECT_THAT(Take(), ElementsAre("clone:step", "clone:frame"));
}

}  // namespace
}  // namespace ink::test
