// The physics facade on real Box2D: forces, welds, queries, contacts, layers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "support/TestScene.h"

namespace ink::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

/// Pushes its body once, from its first physics-step callback.
class Pusher : public Component {
public:
    // The defaults push along x only, so a test can tell the push from gravity, which acts along
    // y.
    glm::vec2 force{10.0f, 0.0f};
    // Starts at a value that a body at rest never has, so a test that reads zero here also knows
    // that the callback ran.
    glm::vec2 velocityBefore{-1.0f};
    static void DescribeFields(FieldTable<Component>&) {}

protected:
    void OnPhysicsStep() override {
        // The force goes in once and no more, so speed gained in later steps could only come from
        // a force that outlived its step.
        if (pushed_)
            return;
        pushed_ = true;
        auto* rb = gameObject().GetComponent<Rigidbody2D>();
        velocityBefore = rb->velocity();
        rb->AddForce(force);
    }

private:
    bool pushed_ = false;
};

/// Deactivates the other object on its first collision, and logs it.
class Deactivator : public Component {
public:
    static void DescribeFields(FieldTable<Component>&) {}

protected:
    void OnCollisionBegin(const Collision2D& c) override {
        // The entry is written before the other object is switched off, so the length of the log
        // equals the number of callbacks delivered.
        Probe::Log().push_back(gameObject().name() + ":hit");
        // This runs while the same contact is still being told to both sides, so the other side's
        // callback may still be due.
        c.gameObject->SetActive(false);
    }
};

// Builds the registry on first use and shares it between the tests: the engine's own types first,
// then the three components defined for tests. Being static, it outlives each scene that is given
// its address.
const TypeRegistry& Types() {
    static const TypeRegistry types = [] {
        TypeRegistry t;
        RegisterEngineTypes(t);
        t.Add<Probe>("Probe").Add<Pusher>("Pusher").Add<Deactivator>("Deactivator");
        return t;
    }();
    return types;
}

class PhysicsTest : public ::testing::Test {
protected:
    // The log is static and would otherwise carry entries over from the test before. One test also
    // calls this by hand to swap in a fresh scene halfway through.
    void SetUp() override {
        Probe::Log().clear();
        scene = std::make_unique<Scene>(SceneSetup{TestData(), &Types(), 1});
    }
    // Makes a falling ball. Layer and position are set before the body and collider are added, so
    // both start out in the right place. The reference stays good for as long as the scene keeps
    // the object.
    GameObject& Body(const std::string& name, glm::vec2 at, float radius = 0.25f, int layer = 0) {
        GameObject& o = scene->CreateObject(name);
        o.SetLayer(layer);
        o.SetPosition({at, 0});
        o.AddComponent<Rigidbody2D>();
        o.AddComponent<CircleCollider2D>().radius = radius;
        return o;
    }
    // Makes a slab without a rigid body, so nothing moves it. It is 1 high and centred on the
    // origin, which puts its top at y = 0.5; a default ball of radius 0.25 comes to rest with its
    // centre near 0.75.
    GameObject& Ground(const std::string& name = "ground", int layer = 0) {
        GameObject& g = scene->CreateObject(name);
        g.SetTag("Ground");
        g.SetLayer(layer);
        g.AddComponent<BoxCollider2D>().size = {20, 1};
        return g;
    }
    // Counts frames, not physics steps. A frame lasts 1/60 s and a step 0.02 s, so 30 frames are
    // half a second and hold about 25 steps.
    void Run(int frames) {
        for (int i = 0; i < frames; ++i)
            scene->Frame(kFrame);
    }
    std::unique_ptr<Scene> scene;
};

TEST_F(PhysicsTest, ForceAddedInAStepCallbackActsInThatStepOnly) {
    GameObject& o = Body("ball", {0, 5});
    auto* rb = o.GetComponent<Rigidbody2D>();
    rb->gravityScale = 0;
    rb->SetGravityScale(0);
    // A mass other than 1 makes the division show: 10 / 2 * 0.02 gives 0.1, where a force taken as
    // plain acceleration would give 0.2.
    rb->SetMass(2.0f);
    auto& pusher = o.AddComponent<Pusher>();

    Run(2);  // the first physics step runs in frame 2
    EXPECT_EQ(pusher.velocityBefore, glm::vec2(0.0f));
    EXPECT_NEAR(rb->velocity().x, 10.0f / 2.0f * 0.02f, 1e-5f) << "F / m * dt";
    // Three more frames bring three more steps. A force that stayed on would have raised the speed
    // to 0.4 by then.
    Run(3);
    EXPECT_NEAR(rb->velocity().x, 0.1f, 1e-5f) << "cleared after its step";
}

TEST_F(PhysicsTest, WeldHoldsTheRelativePoseOfItsMaking) {
    GameObject& a = Body("a", {0, 3});
    GameObject& b = Body("b", {1, 3.5f});
    b.SetRotation(Euler(0, 0, 30));
    auto& weld = b.AddComponent<FixedJoint2D>();
    // The bodies are joined only after b has been placed and turned, so this is the relative pose
    // the weld has to keep.
    weld.SetConnectedBody(a.GetComponent<Rigidbody2D>());
    Ground();
    // Only a is pushed, so the two would drift apart if the weld did not carry the push over to b.
    a.AddComponent<Pusher>().force = {0, 40};

    // Measured in a's own frame: the pair may fall and tumble as one without changing this offset,
    // while a plain difference of positions would turn with them.
    const glm::vec3 offset = glm::inverse(a.rotation()) * (b.position() - a.position());
    Run(120);
    EXPECT_TRUE(weld.exists());
    const glm::vec3 now = glm::inverse(a.rotation()) * (b.position() - a.position());
    EXPECT_NEAR(glm::distance(now, offset), 0.0f, 0.02f);
    EXPECT_LT(a.position().y, 3.0f) << "they fell together";
}

TEST_F(PhysicsTest, DisabledWeldLetsGoAndComesBackInTheOriginalPose) {
    GameObject& a = Body("a", {0, 3});
    // The centres are 0.6 apart and the radii add up to 0.5, so the balls do not touch and b
    // cannot be resting on a.
    GameObject& b = Body("b", {0.6f, 3});
    // A kinematic body does not fall, so a is a fixed anchor and b stays at height 3 only if the
    // weld holds it.
    a.GetComponent<Rigidbody2D>()->SetKinematic(true);
    auto& weld = b.AddComponent<FixedJoint2D>();
    weld.SetConnectedBody(a.GetComponent<Rigidbody2D>());
    Run(30);
    EXPECT_NEAR(b.position().y, 3.0f, 0.01f);
    weld.SetEnabled(false);
    Run(30);
    EXPECT_LT(b.position().y, 2.5f) << "a disabled weld holds nothing";
}

// The query circle reaches 0.2 from the origin. The near ball spans x from 0.15 to 0.35 and the
// ignored one mirrors it, so both overlap by 0.05; the far ball starts at 2.9. No frame is run
// first, so the query has to see newly made colliders by itself.
TEST_F(PhysicsTest, OverlapIncludesOwnColliderAndSkipsTheIgnoredLayer) {
    GameObject& self = Body("self", {0, 0}, 0.1f);
    GameObject& near = Body("near", {0.25f, 0}, 0.1f);
    GameObject& ignored = Body("ignored", {-0.25f, 0}, 0.1f, kIgnoreQueryLayer);
    Body("far", {3, 0}, 0.1f);
    const auto found = scene->physics().OverlapCircleAll({0, 0}, 0.2f);
    std::vector<GameObject*> objects;
    objects.reserve(found.size());
    for (Collider2D* c : found)
        objects.push_back(&c->gameObject());
    EXPECT_THAT(objects, Contains(&self));
    EXPECT_THAT(objects, Contains(&near));
    EXPECT_THAT(objects, Not(Contains(&ignored)));
    // The exact count also rules out the far ball and any object listed twice.
    EXPECT_EQ(objects.size(), 2u);
    EXPECT_EQ(
        scene->physics().OverlapCircleAll({0, 0}, 0.2f, LayerMask::Of(kIgnoreQueryLayer)).size(),
        1u)
        << "a mask that names layer 2 finds it";
}

TEST_F(PhysicsTest, RaycastHitsTheNearestColliderInItsMask) {
    GameObject& upper = Ground("upper", 5);
    upper.SetPosition({0, 0, 0});
    GameObject& lower = Ground("lower", 8);
    lower.SetPosition({0, -3, 0});
    const auto any = scene->physics().Raycast({0, 2}, {0, -1}, 100, LayerMask::All());
    ASSERT_TRUE(any);
    EXPECT_EQ(&any->collider->gameObject(), &upper);
    EXPECT_NEAR(any->distance, 1.5f, 1e-4f);
    const auto masked = scene->physics().Raycast({0, 2}, {0, -1}, 100, LayerMask::Of(8));
    ASSERT_TRUE(masked);
    EXPECT_EQ(&masked->collider->gameObject(), &lower);
    // An empty mask names no layer, so it hits nothing; it does not mean "all layers".
    EXPECT_FALSE(scene->physics().Raycast({0, 2}, {0, -1}, 100, LayerMask{}));
    EXPECT_FALSE(scene->physics().Raycast({0, 2}, {0, -1}, 1.0f, LayerMask::All())) << "too short";
}

TEST_F(PhysicsTest, EveryMoveByCodeIsFollowedBeforeTheNextQueryOrStep) {
    // A moved object is reported once until the world catches up; each case
    // moves its object three times, so a report that is not re-armed shows.
    enum class Kind { Dynamic, Kinematic, StaticCollider };
    for (const Kind kind : {Kind::Dynamic, Kind::Kinematic, Kind::StaticCollider}) {
        SCOPED_TRACE(static_cast<int>(kind));
        // The framework calls this once per test, so the loop calls it again to give each kind a
        // world of its own.
        SetUp();
        GameObject& holder = scene->CreateObject("holder");
        GameObject& o = scene->CreateObject("moved");
        o.SetParent(&holder);
        o.AddComponent<CircleCollider2D>().radius = 0.1f;
        if (kind != Kind::StaticCollider) {
            auto& rb = o.AddComponent<Rigidbody2D>();
            // Without gravity only the code below moves the object, and the dynamic body stays
            // where it was put.
            rb.gravityScale = 0.0f;
            rb.isKinematic = kind == Kind::Kinematic;
        }
        // Asks the physics world where the object is, not the object itself. With radii of 0.05
        // and 0.1 it answers yes up to 0.15 from the centre.
        auto foundAt = [&](glm::vec2 at) {
            const auto found = scene->physics().OverlapCircleAll(at, 0.05f);
            return std::any_of(found.begin(), found.end(),
                               [&](Collider2D* c) { return &c->gameObject() == &o; });
        };
        ASSERT_TRUE(foundAt({0, 0}));

        o.SetPosition({5, 0, 0});
        EXPECT_TRUE(foundAt({5, 0}));
        EXPECT_FALSE(foundAt({0, 0}));

        o.SetPosition({-5, 2, 0});
        Run(2);  // the step catches up as a query does
        EXPECT_TRUE(foundAt({-5, 2}));

        // The holder stood at the origin, so the child's local position is still (-5, 2), and
        // adding (1, 1) puts it at (-4, 3).
        holder.SetPosition({1, 1, 0});  // moving the parent moves the child
        EXPECT_TRUE(foundAt({-4, 3}));
        EXPECT_FALSE(foundAt({-5, 2}));
    }
}

TEST_F(PhysicsTest, PosesWrittenBackAfterAStepAreNoMoveByCode) {
    GameObject& ball = Body("ball", {0, 5});
    // Lets the first step happen before the version is read, so that placing the ball is not
    // counted against the steps that follow.
    Run(2);
    const std::uint64_t version = ball.poseVersion();
    const float y = ball.position().y;
    Run(10);
    EXPECT_LT(ball.position().y, y);
    EXPECT_EQ(ball.poseVersion(), version)
        << "a write-back that counts as a move would keep every body awake";
}

TEST_F(PhysicsTest, CollisionIsReportedAfterTheStepWithTheOtherBodysObjectAndTag) {
    // The ball's lowest point is at 0.55, just 0.05 above the ground, so it lands early in the run
    // and then stays in touch.
    GameObject& ball = Body("ball", {0, 0.8f});
    ball.AddComponent<Probe>().label = "ball";
    Ground().AddComponent<Probe>().label = "ground";
    Run(30);
    auto& log = Probe::Log();
    const auto hit = std::find(log.begin(), log.end(), "ball:collision:ground:Ground");
    ASSERT_NE(hit, log.end()) << "the ball sees the ground's object and tag";
    EXPECT_NE(std::find(log.begin(), log.end(), "ground:collision:ball:Untagged"), log.end());
    // The step callbacks of the step that found the contact came before it.
    EXPECT_EQ(*std::prev(std::find(log.begin(), hit, "ground:collision:ball:Untagged") == hit
                             ? hit
                             : std::find(log.begin(), hit, "ground:collision:ball:Untagged")),
              "ground:step");
    // The contact lasts for many of the 30 frames, so a begin sent once a step would be counted
    // many times.
    EXPECT_EQ(std::count(log.begin(), log.end(), "ball:collision:ground:Ground"), 1)
        << "one begin while they keep touching";
}

TEST_F(PhysicsTest, ObjectDeactivatedEarlierInTheDispatchGetsNoCallback) {
    // Whichever side is told first deactivates the other, which is then told nothing.
    GameObject& ball = Body("ball", {0, 0.8f});
    ball.AddComponent<Deactivator>();
    Ground().AddComponent<Deactivator>();
    Run(30);
    // Each delivered callback adds one entry, so two would mean that the side already switched off
    // was still told.
    EXPECT_EQ(Probe::Log().size(), 1u);
}

TEST_F(PhysicsTest, DeactivatingTakesBodiesOutAtOnce) {
    GameObject& ball = Body("ball", {0, 5});
    Run(10);
    ball.SetActive(false);
    // No frame runs between the deactivation and these checks, so the change cannot be waiting for
    // the next step.
    EXPECT_FALSE(ball.GetComponent<Rigidbody2D>()->simulated());
    EXPECT_TRUE(scene->physics().OverlapCircleAll(glm::vec2(ball.position()), 0.3f).empty());
    const float y = ball.position().y;
    Run(10);
    // Exact equality is meant: a body out of the simulation is not moved at all, not even by
    // rounding.
    EXPECT_EQ(ball.position().y, y);
    ball.SetActive(true);
    Run(10);
    EXPECT_LT(ball.position().y, y);
}

TEST_F(PhysicsTest, TriggersReportEnterAndLeave) {
    GameObject& area = scene->CreateObject("area");
    area.AddComponent<BoxCollider2D>().isTrigger = true;
    area.AddComponent<Probe>().label = "area";
    GameObject& ball = Body("ball", {0, 2});
    // One second is enough for the ball to drop into the area and out below it, since a trigger
    // does not stop it.
    Run(60);
    auto& log = Probe::Log();
    EXPECT_NE(std::find(log.begin(), log.end(), "area:enter:ball"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "area:exit:ball"), log.end());
    (void)ball;
}

TEST_F(PhysicsTest, TouchingLayersIsSolidContactOnALayerOfTheMask) {
    Ground("ground", 8);
    GameObject& area = scene->CreateObject("area");
    area.SetLayer(5);
    area.SetPosition({0, 1, 0});
    area.AddComponent<BoxCollider2D>().isTrigger = true;
    const Rigidbody2D& ball = *Body("ball", {0, 3}).GetComponent<Rigidbody2D>();
    // Joins the bits of two layers into one mask; a contact on either of them is enough for a yes.
    const LayerMask both{LayerMask::Of(5).bits | LayerMask::Of(8).bits};
    // Two frames bring the first step, so the answer comes from a world that has been stepped, not
    // one just set up.
    Run(2);
    EXPECT_FALSE(ball.IsTouchingLayers(both)) << "in the air";
    Run(90);
    // The rest of the test depends on this: were the ball outside the area, the "no" for layer 5
    // would prove nothing about triggers.
    ASSERT_LT(ball.position().y, 1.0f) << "it lies on the ground, inside the trigger area";
    EXPECT_TRUE(ball.IsTouchingLayers(LayerMask::Of(8)));
    EXPECT_TRUE(ball.IsTouchingLayers(both));
    EXPECT_FALSE(ball.IsTouchingLayers(LayerMask::Of(5))) << "a trigger is no contact";
    EXPECT_FALSE(ball.IsTouchingLayers(LayerMask{}));
}

// Runs without the fixture because it needs another data folder, whose settings hold the layer
// matrix. It therefore clears the shared log itself.
TEST(PhysicsLayers, MatrixFromPhysicsJsonDecidesWhatCollides) {
    Probe::Log().clear();
    Scene scene(SceneSetup{TestData() / "layers", &Types(), 1});
    std::string error;
    ASSERT_TRUE(scene.LoadInitial(&error)) << error;
    for (int i = 0; i < 60; ++i)
        scene.Frame(kFrame);
    // The ghost's layer ignores the floor's: it falls through; the crate lands.
    EXPECT_LT(scene.Find("Ghost")->position().y, -1.0f);
    EXPECT_GT(scene.Find("Crate")->position().y, 0.0f);
}

}  // namespace
}  // namespace ink::test
