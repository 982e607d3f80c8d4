// Events, routines and the clock.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/Event.h"
#include "support/TestScene.h"

namespace ink::test {
namespace {

using ::testing::ElementsAre;

/// Waits in game time and logs each wake-up with the clock's time.
class Waiter : public Component {
public:
    std::vector<float> wakes;
    bool finished = false;
    // `wait` is in seconds of game time and `times` is how many waits run one after another; the
    // routine belongs to this component.
    void Begin(float wait, int times) { StartRoutine(Wait(wait, times)); }
    static void DescribeFields(FieldTable<Component>&) {}

private:
    // Each pass suspends once and logs on resuming, so `wakes` grows by one per completed wait.
    // `finished` is set in the same resume as the last wake, and stays false if the routine is
    // stopped midway.
    Routine Wait(float wait, int times) {
        for (int i = 0; i < times; ++i) {
            co_await WaitSeconds{wait};
            wakes.push_back(scene().clock().time());
        }
        finished = true;
    }
};

std::unique_ptr<Scene> NewScene() {
    // Static because the scene setup takes its address: the registry is built on the first call
    // and outlives each scene made here.
    static const TypeRegistry types = [] {
        TypeRegistry t;
        RegisterEngineTypes(t);
        t.Add<Probe>("Probe").Add<Waiter>("Waiter");
        return t;
    }();
    return std::make_unique<Scene>(SceneSetup{TestData(), &types, 1});
}

TEST(Events, CallInOrderAndSkipListenersWhoseOwnerIsDestroyed) {
    auto scene = NewScene();
    Event<int> event;
    std::vector<std::string> calls;
    auto& a = scene->CreateObjectWith<Probe>("a");
    auto& b = scene->CreateObjectWith<Probe>("b");
    auto& c = scene->CreateObjectWith<Probe>("c");
    event.Subscribe(a, [&](int v) { calls.push_back("a" + std::to_string(v)); });
    event.Subscribe(b, [&](int v) { calls.push_back("b" + std::to_string(v)); });
    event.Subscribe(c, [&](int v) { calls.push_back("c" + std::to_string(v)); });
    b.gameObject().SetActive(false);  // inactive owners still listen

    event.Fire(1);
    scene->Destroy(a.gameObject());
    event.Fire(2);  // destruction takes effect at the end of the frame
    scene->Frame(kFrame);
    event.Fire(3);
    EXPECT_THAT(calls, ElementsAre("a1", "b1", "c1", "a2", "b2", "c2", "b3", "c3"));
}

TEST(Events, ListenerAddedWhileFiringWaitsForTheNextFire) {
    auto scene = NewScene();
    Event<> event;
    int late = 0;
    auto& owner = scene->CreateObjectWith<Probe>("owner");
    // Each fire adds one more inner listener. The second fire runs the one added by the first and
    // adds another that has to wait, so `late` ends at 1, not 2.
    event.Subscribe(owner, [&] { event.Subscribe(owner, [&] { ++late; }); });
    event.Fire();
    EXPECT_EQ(late, 0);
    event.Fire();
    EXPECT_EQ(late, 1);
}

TEST(Routines, WaitGameTimeAndResumeAfterTheFrameCallbacks) {
    auto scene = NewScene();
    auto& waiter = scene->CreateObjectWith<Waiter>("waiter");
    waiter.Begin(0.04f, 2);
    for (int i = 0; i < 6; ++i)
        scene->Frame(kFrame);
    // Frames end at 1/60, 2/60, ...: the first wake is the first frame at or past 0.04.
    ASSERT_EQ(waiter.wakes.size(), 2u);
    EXPECT_NEAR(waiter.wakes[0], 3.0f / 60.0f, 1e-6f);
    // The second wait counts from the actual wake at 3/60 = 0.05, not from the ideal 0.04. It is
    // due at 0.09, which falls after frame 5 (0.083) and so wakes on frame 6 (0.1); counted from
    // 0.04 it would wake on frame 5.
    EXPECT_NEAR(waiter.wakes[1], 6.0f / 60.0f, 1e-6f);
    EXPECT_TRUE(waiter.finished);
}

TEST(Routines, EndWithTheirOwner) {
    struct Case {
        const char* name;
        void (*end)(Scene&, GameObject&);
    };
    const Case cases[] = {
        {"destroyed", [](Scene& s, GameObject& o) { s.Destroy(o); }},
        {"deactivated", [](Scene&, GameObject& o) { o.SetActive(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto scene = NewScene();
        auto& waiter = scene->CreateObjectWith<Waiter>("waiter");
        waiter.Begin(0.05f, 1);
        // `waiter` is a plain reference and dangles once its object is destroyed, so the code
        // below goes through `ref` to learn whether it may still be used.
        Ref<Waiter> ref = &waiter;
        c.end(*scene, waiter.gameObject());
        // Ten frames are about 0.167 s, well past the 0.05 s wait, so a routine still running
        // would have logged a wake.
        for (int i = 0; i < 10; ++i)
            scene->Frame(kFrame);
        if (ref) {
            EXPECT_TRUE(ref->wakes.empty());
            // Reactivating the owner must not revive the old wait, even after another ten frames.
            waiter.gameObject().SetActive(true);
            for (int i = 0; i < 10; ++i)
                scene->Frame(kFrame);
            EXPECT_TRUE(ref->wakes.empty()) << "a stopped routine never resumes";
        }
    }
}

TEST(Clock, TimeStandsStillWithinAFrameAndWithinAStep) {
    auto scene = NewScene();
    scene->Frame(kFrame);
    const float frameTime = scene->clock().time();
    EXPECT_FLOAT_EQ(frameTime, kFrame);
    EXPECT_FLOAT_EQ(scene->clock().deltaTime(), kFrame);
    EXPECT_FLOAT_EQ(scene->clock().fixedDeltaTime(), 0.02f);
    // With the frame above this makes 60, or one second: 50 fixed steps of 0.02 s.
    for (int i = 0; i < 59; ++i)
        scene->Frame(kFrame);
    EXPECT_NEAR(scene->clock().time(), 1.0f, 1e-5f);
    EXPECT_NEAR(scene->clock().fixedTime(), 1.0f, 1e-5f) << "50 steps in 60 frames";
}

TEST(RandomSource, RangesAndSeeds) {
    Random a(7), b(7);
    bool sawLow = false;
    for (int i = 0; i < 2000; ++i) {
        const int n = a.Range(0, 3);
        ASSERT_EQ(n, b.Range(0, 3)) << "equal seeds give equal sequences";
        ASSERT_GE(n, 0);
        ASSERT_LT(n, 3) << "the upper bound is exclusive";
        sawLow |= n == 0;
        const float f = a.Range(0.2f, 0.4f);
        // The result is dropped, but `b` must draw whenever `a` does, or the two sequences drift
        // apart and the comparison above fails.
        b.Range(0.2f, 0.4f);
        ASSERT_GE(f, 0.2f);
        ASSERT_LE(f, 0.4f);
        const float v = a.Value();
        b.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
    }
    // The lower bound is inclusive: 0 has to turn up among the 2000 draws.
    EXPECT_TRUE(sawLow);
    // An empty integer range gives back its bound.
    EXPECT_EQ(a.Range(5, 5), 5);
}

}  // namespace
}  // namespace ink::test
