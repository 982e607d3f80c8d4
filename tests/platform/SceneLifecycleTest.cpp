// Callback order, destruction, references, singletons and reloads.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "platform/SceneSingleton.h"
#include "support/TestScene.h"

namespace ink::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The plain `auto` makes a copy, so clearing the probe's log afterwards leaves the returned lines
// intact. Each call thus yields what was logged since the last one, and the tests also call it
// just to drop lines they don't check.
std::vector<std::string> Take() {
    auto log = Probe::Log();
    Probe::Log().clear();
    return log;
}

/// Clones `original` from its frame callback, once.
class Spawner : public Component {
public:
    Ref<GameObject> original;
    // Also marks the work as done: OnFrame returns early while it refers to an object.
    Ref<GameObject> spawned;
    static void DescribeFields(FieldTable<Component>& t) { t.Add("original", &Spawner::original); }

protected:
    void OnFrame() override {
        if (spawned || !original)
            return;
        spawned = &scene().Instantiate(*original, {0, 0, 0}, glm::quat(1, 0, 0, 0));
        // Logged after the cloning, so any callback the clone ran inside Instantiate would stand
        // before this line.
        Probe::Log().push_back("spawned");
    }
};

/// Makes one probe object from the callback named by `during`.
class Maker : public Component {
public:
    // Must equal "start", "step" or "frame"; with any other text nothing is made.
    std::string during;
    static void DescribeFields(FieldTable<Component>&) {}

protected:
    void OnStart() override { MakeIn("start"); }
    void OnPhysicsStep() override { MakeIn("step"); }
    void OnFrame() override { MakeIn("frame"); }

private:
    void MakeIn(std::string_view callback) {
        if (callback != during || made_)
            return;
        made_ = true;
        scene().CreateObjectWith<Probe>("made");
    }
    // Keeps the callbacks that recur in later frames from making a second object.
    bool made_ = false;
};

// Scenes are given a pointer to this registry, so it is a function static: built on the first call
// and still there when the scenes that use it go.
const TypeRegistry& Types() {
    static const TypeRegistry types = [] {
        TypeRegistry t;
        RegisterEngineTypes(t);
        t.Add<Probe>("Probe").Add<Spawner>("Spawner");
        return t;
    }();
    return types;
}

// Empties the shared log first, so that lines left by an earlier test or table row don't show up
// in the new scene's checks.
std::unique_ptr<Scene> NewScene() {
    Probe::Log().clear();
    return std::make_unique<Scene>(SceneSetup{TestData(), &Types(), 1});
}

// The object is made inactive before the probe is added, so the probe's create callback can't run
// before its label is set. Clones of it start out inactive too, until a test activates them.
GameObject& Template(Scene& scene, const std::string& label) {
    GameObject& t = scene.CreateObject(label);
    t.SetActive(false);  // a stand-in template: inactive objects get no callbacks
    t.AddComponent<Probe>().label = label;
    return t;
}

TEST(SceneLifecycle, CreationRunsInsideCloneAndStartBeforeFirstStepOrFrame) {
    auto scene = NewScene();
    GameObject& original = Template(*scene, "clone");
    GameObject& copy = scene->Instantiate(original, {1, 2, 0}, glm::quat(1, 0, 0, 0));
    EXPECT_THAT(Take(), IsEmpty()) << "an inactive clone is created on activation";
    copy.SetActive(true);
    EXPECT_THAT(Take(), ElementsAre("clone:create"));

    // 1/60 s frames and 0.02 s steps: frame 1 has no step, frame 2 has one.
    scene->Frame(kFrame);
    EXPECT_THAT(Take(), ElementsAre("clone:start", "clone:frame"));
    scene->Frame(kFrame);
    EXPECT_THAT(Take(), ElementsAre("clone:step", "clone:frame"));
}

// Here the original has already been created and started when it is cloned. The clone must still
// get its own create and start, not take over the original's progress.
TEST(SceneLifecycle, ObjectClonedMidFrameStartsBeforeItsFirstStep) {
    auto scene = NewScene();
    GameObject& original = Template(*scene, "late");
    original.SetActive(true);  // an active original is a live object, cloned the same way
    scene->Frame(kFrame);
    Take();
    // Makes the coming clone inactive and keeps the original's own callbacks out of the log, so
    // the lines checked below can only be the clone's.
    original.SetActive(false);
    auto& spawner = scene->CreateObjectWith<Spawner>("spawner");
    spawner.original = &original;

    scene->Frame(kFrame);  // starts the spawner, which clones in its frame callback
    EXPECT_THAT(Take(), ElementsAre("spawned"));
    // Activated between frames: create runs at once, while start waits for the next frame.
    spawner.spawned->SetActive(true);
    EXPECT_THAT(Take(), ElementsAre("late:create"));
    // Three frames make 0.05 s, which holds two steps of 0.02 s; the first fell in frame 2, the
    // second falls here.
    scene->Frame(kFrame);  // this frame has a physics step: start comes before it
    EXPECT_THAT(Take(), ElementsAre("late:start", "late:step", "late:frame"));
}

// An object made during a pass of callbacks gets no more of that pass; it starts
// at the next start point, which may come within the same frame.
TEST(SceneLifecycle, ObjectMadeDuringAPassStartsAtTheNextStartPoint) {
    struct Case {
        const char* during;
        std::vector<std::string> frame1, frame2;  // frame 1 has no physics step, frame 2 one
    };
    // Traced for "step": frame 1 has no step, so nothing is made. In frame 2 the probe is made
    // during the step pass and misses that step, but the start point before the frame callbacks
    // still catches it. Made in "frame", it misses frame 1's pass and starts in frame 2, ahead of
    // the step.
    const Case cases[] = {
        {"start", {"probe:create", "probe:start", "probe:frame"}, {"probe:step", "probe:frame"}},
        {"step", {}, {"probe:create", "probe:start", "probe:frame"}},
        {"frame", {"probe:create"}, {"probe:start", "probe:step", "probe:frame"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.during);
        auto scene = NewScene();
        // `during` is set after the maker exists but before the first Frame, where its start
        // callback already compares it.
        scene->CreateObjectWith<Maker>("maker").during = c.during;
        scene->Frame(kFrame);
        EXPECT_EQ(Take(), c.frame1);
        scene->Frame(kFrame);
        EXPECT_EQ(Take(), c.frame2);
    }
}

// One reference points into the cloned tree and one out of it. The first must lead to the copy's
// own child, since otherwise the copy would act on the original's; the second has no copy to lead
// to and stays as it is.
TEST(SceneLifecycle, CloneCopiesFieldsAndRemapsReferencesInsideTheTree) {
    auto scene = NewScene();
    GameObject& root = scene->CreateObject("root");
    root.SetActive(false);
    GameObject& child = scene->CreateObject("child");
    child.SetParent(&root);
    GameObject& outside = scene->CreateObject("outside");
    auto& inner = root.AddComponent<Probe>();
    inner.target = &child;
    inner.counter = 7;
    auto& outer = child.AddComponent<Probe>();
    outer.target = &outside;

    GameObject& copy = scene->Instantiate(root, {5, 0, 0}, Euler(0, 0, 90));
    auto* copiedInner = copy.GetComponent<Probe>();
    ASSERT_NE(copiedInner, nullptr);
    EXPECT_EQ(copiedInner->counter, 7);
    EXPECT_EQ(copiedInner->target.get(), copy.FindChild("child")) << "inside the tree: remapped";
    EXPECT_EQ(copy.FindChild("child")->GetComponent<Probe>()->target.get(), &outside)
        << "outside the tree: kept";
    EXPECT_FLOAT_EQ(copy.position().x, 5.0f);
}

// The destroyed probe was added before the kept one, so a copy looked up by an outdated position
// among the components would be the wrong one or missing.
TEST(SceneLifecycle, CloneLeavesOutComponentsDestroyedOnTheirOwn) {
    auto scene = NewScene();
    GameObject& original = scene->CreateObject("original");
    auto& gone = original.AddComponent<Probe>();
    auto& kept = original.AddComponent<Probe>();
    kept.label = "kept";
    scene->Destroy(gone);
    // Destruction waits for the end of a frame, so one has to pass before the clone is made.
    scene->Frame(kFrame);
    Take();

    // Given a component, Instantiate clones the whole object that holds it and returns the
    // matching component of the copy.
    Probe& copy = scene->Instantiate(kept, {0, 0, 0}, glm::quat(1, 0, 0, 0));
    EXPECT_EQ(copy.label, "kept") << "the copy of the component asked for";
    EXPECT_EQ(copy.gameObject().components().size(), 1u);
    EXPECT_THAT(Take(), ElementsAre("kept:create"));
}

TEST(SceneLifecycle, DestroyTakesEffectAtEndOfFrameOrAfterDelay) {
    auto scene = NewScene();
    GameObject& now = scene->CreateObject("now");
    GameObject& child = scene->CreateObject("child");
    child.SetParent(&now);
    GameObject& later = scene->CreateObject("later");
    // The C++ references dangle once the objects are destroyed; a Ref can still be tested and
    // turns false.
    Ref<GameObject> nowRef = &now, childRef = &child, laterRef = &later;

    scene->Destroy(now);
    scene->Destroy(now);  // twice does nothing more
    scene->Destroy(later, 0.1f);
    EXPECT_TRUE(nowRef) << "alive until the end of the frame";
    scene->Frame(kFrame);
    EXPECT_FALSE(nowRef);
    EXPECT_FALSE(childRef) << "children go with their parent";
    EXPECT_TRUE(laterRef);
    // With the frame above this makes five, 5/60 s, just short of the 0.1 s delay; the sixth frame
    // reaches it.
    for (int i = 0; i < 4; ++i)
        scene->Frame(kFrame);  // t = 0.083
    EXPECT_TRUE(laterRef);
    scene->Frame(kFrame);  // t = 0.1
    EXPECT_FALSE(laterRef);
    EXPECT_EQ(scene->objectCount(), 0u);
}

TEST(SceneLifecycle, FindsComponentsUpAndDownTheTree) {
    auto scene = NewScene();
    GameObject& top = scene->CreateObject("top");
    GameObject& middle = scene->CreateObject("middle");
    GameObject& bottom = scene->CreateObject("bottom");
    middle.SetParent(&top);
    bottom.SetParent(&middle);
    auto& probe = middle.AddComponent<Probe>();

    EXPECT_EQ(top.GetComponentInChildren<Probe>(), &probe);
    EXPECT_EQ(bottom.GetComponentInParent<Probe>(), &probe);
    // GetComponent looks at the object itself only, and the probe sits one level below.
    EXPECT_EQ(top.GetComponent<Probe>(), nullptr);
    EXPECT_EQ(scene->FindObjectOfType<Probe>(), &probe);
    middle.SetActive(false);
    EXPECT_EQ(top.GetComponentInChildren<Probe>(), nullptr);
    EXPECT_EQ(top.GetComponentInChildren<Probe>(true), &probe);
    EXPECT_EQ(scene->FindObjectOfType<Probe>(), nullptr) << "inactive objects are not found";
    // The middle object is still inactive here, so a lookup by path also passes through inactive
    // objects, unlike the search by type.
    EXPECT_EQ(scene->Find("top/middle/bottom"), &bottom);
}

// Under a parent at (3, 1, 0), turned by 90 degrees and doubled in size, the world position (4, 5,
// 6) becomes the local (2, -0.5, 3), with a local turn of -60 degrees and a local scale of 0.5.
// Both attaching and detaching must work out such local values.
TEST(SceneLifecycle, ReparentingKeepsTheWorldPose) {
    auto scene = NewScene();
    GameObject& parent = scene->CreateObject("parent");
    parent.SetPosition({3, 1, 0});
    parent.SetRotation(Euler(0, 0, 90));
    parent.SetLocalScale({2, 2, 2});
    GameObject& o = scene->CreateObject("o");
    o.SetPosition({4, 5, 6});
    o.SetRotation(Euler(0, 0, 30));

    o.SetParent(&parent);
    EXPECT_NEAR(glm::distance(o.position(), glm::vec3(4, 5, 6)), 0.0f, 1e-5f);
    EXPECT_NEAR(EulerAngles(o.rotation()).z, 30.0f, 1e-3f);
    EXPECT_NEAR(o.lossyScale().x, 1.0f, 1e-6f);
    o.SetParent(nullptr);
    EXPECT_NEAR(glm::distance(o.position(), glm::vec3(4, 5, 6)), 0.0f, 1e-5f);
}

TEST(SceneLifecycle, AKeptWorldPoseFollowsEveryMoveAboveIt) {
    // The bottom's world pose is read (and kept) before every change; each
    // change anywhere above it must show at once.
    auto scene = NewScene();
    GameObject& top = scene->CreateObject("top");
    GameObject& middle = scene->CreateObject("middle");
    GameObject& bottom = scene->CreateObject("bottom");
    GameObject& other = scene->CreateObject("other");
    other.SetPosition({100, 0, 0});
    middle.SetParent(&top);
    bottom.SetParent(&middle);
    bottom.SetLocalPosition({1, 0, 0});
    // The changes add up, so the order of the rows matters. After the top moves to (0, 2, 0),
    // turning the middle swings the bottom's offset from (1, 0, 0) to (0, 1, 0), giving (0, 3, 0);
    // doubling the top's scale then gives (0, 4, 0).
    const struct {
        const char* change;
        std::function<void()> make;
        glm::vec3 bottomAt;
    } cases[] = {
        {"the top moved",
         [&] {
             top.SetPosition({0, 2, 0});
         },
         {1, 2, 0}},
        {"the middle turned", [&] { middle.SetLocalRotation(Euler(0, 0, 90)); }, {0, 3, 0}},
        {"the top scaled",
         [&] {
             top.SetLocalScale({2, 2, 2});
         },
         {0, 4, 0}},
        {"the top put by the physics",
         [&] {
             // Sets position and rotation but not scale: the doubled offset (0, 2, 0) remains, now
             // from (5, 0, 0).
             PhysicsAccess::WritePose(top, {5, 0, 0}, glm::quat(1, 0, 0, 0));
         },
         {5, 2, 0}},
        {"the middle moved under another", [&] { middle.SetParent(&other, false); }, {100, 1, 0}},
        {"the middle taken out of the tree", [&] { middle.SetParent(nullptr, false); }, {0, 1, 0}},
    };
    for (const auto& c : cases) {
        (void)bottom.position();
        c.make();
        EXPECT_NEAR(glm::distance(bottom.position(), c.bottomAt), 0.0f, 1e-5f) << c.change;
        // The pose is checked through both ways of reading it, as either could return an outdated
        // value.
        EXPECT_NEAR(glm::distance(bottom.WorldPose().position, c.bottomAt), 0.0f, 1e-5f)
            << c.change;
    }
}

TEST(SceneLifecycle, SingletonFindsCreatesAndForgetsTheDestroyedCache) {
    auto scene = NewScene();
    // The cache is static and outlives a scene, so it may still hold something from an earlier
    // test.
    SceneSingleton<Probe>::Cache() = nullptr;
    Probe& made = SceneSingleton<Probe>::Get("Probe");
    EXPECT_EQ(made.gameObject().name(), "Probe") << "none in the scene: made on a new object";
    EXPECT_EQ(&SceneSingleton<Probe>::Get("Probe"), &made);

    scene->Destroy(made.gameObject());
    scene->Frame(kFrame);
    // The new probe sits on an object with another name: Get searches by type, and the name given
    // to it serves only for an object it has to make.
    GameObject& holder = scene->CreateObject("holder");
    Probe& found = holder.AddComponent<Probe>();
    EXPECT_EQ(&SceneSingleton<Probe>::Get("Probe"), &found)
        << "a destroyed cache counts as missing";
}

TEST(SceneLifecycle, ReloadMakesNewObjectsWhileStaticsSurvive) {
    auto scene = NewScene();
    std::string error;
    ASSERT_TRUE(scene->LoadFile(TestData() / "probe_scene.json", &error)) << error;
    SceneSingleton<Probe>::Cache() = nullptr;
    Probe& first = SceneSingleton<Probe>::Get("Probe");
    EXPECT_EQ(first.label, "loaded");
    static int survivor = 0;  // a static of the game
    survivor = 42;
    Ref<Probe> firstRef = &first;
    // Copied now because `first` can't be read after the reload. Ids are compared rather than
    // addresses, since a new object may get the memory of an old one.
    const ObjectId firstId = first.gameObject().id();

    // The load is followed by a frame before the checks, which expect the old objects to be gone
    // by then.
    scene->LoadScene(0);
    scene->Frame(kFrame);
    EXPECT_FALSE(firstRef) << "the old scene's objects are gone";
    EXPECT_EQ(scene->loadCount(), 2);
    // The cache is not reset this time: Get has to notice by itself that the cached probe went
    // with the old scene.
    Probe& second = SceneSingleton<Probe>::Get("Probe");
    EXPECT_NE(second.gameObject().id(), firstId) << "a new object, not the old one";
    EXPECT_EQ(second.label, "loaded") << "loaded anew from the file";
    EXPECT_EQ(survivor, 42);
    EXPECT_GT(scene->clock().time(), 0.0f) << "the clock carries over";
}

}  // namespace
}  // namespace ink::test
