// Welded bodies simulated as one Box2D body: each body's motion, forces,
// contacts and queries stay its own, and a cut rebuilds what is left with the
// motion it had.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "support/TestScene.h"

namespace ink::test {
namespace {

constexpr float kSpacing = 0.2f;

class CompoundBodies : public ::testing::Test {
protected:
    void SetUp() override { scene = MakeScene(TestData() / "compound"); }

    Rigidbody2D& Ball(const char* name, glm::vec2 at, float mass, float gravityScale = 0.0f) {
        GameObject& o = scene->CreateObject(name);
        o.SetPosition({at, 0});
        auto& rb = o.AddComponent<Rigidbody2D>();
        rb.mass = mass;
        rb.gravityScale = gravityScale;
        rb.angularDamping = 0.0f;
        o.AddComponent<CircleCollider2D>().radius = 0.11f;
        return rb;
    }
    /// Circles along x from `from`, each welded to the one before; masses in turn from `masses`.
    std::vector<Rigidbody2D*> Chain(int n, glm::vec2 from, std::vector<float> masses = {0.04f},
                                    float gravityScale = 0.0f) {
        std::vector<Rigidbody2D*> chain;
        for (int i = 0; i < n; ++i) {
            Rigidbody2D& rb =
                Ball("link", from + glm::vec2(kSpacing * static_cast<float>(i), 0),
                     masses[static_cast<std::size_t>(i) % masses.size()], gravityScale);
            if (i > 0)
                rb.gameObject().AddComponent<FixedJoint2D>().SetConnectedBody(chain.back());
            chain.push_back(&rb);
        }
        return chain;
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i)
            scene->Frame(kFrame);
    }
    /// How far the links are from a straight chain spaced as drawn.
    static float WorstStretch(const std::vector<Rigidbody2D*>& chain) {
        float worst = 0.0f;
        for (std::size_t i = 1; i < chain.size(); ++i)
            worst = std::max(
                worst,
                std::abs(glm::distance(chain[i]->position(), chain[i - 1]->position()) - kSpacing));
        for (std::size_t i = 2; i < chain.size(); ++i)
            worst = std::max(
                worst, std::abs(glm::distance(chain[i]->position(), chain[i - 2]->position()) -
                                2 * kSpacing));
        return worst;
    }
    static glm::vec2 Cross(float w, glm::vec2 r) { return {-w * r.y, w * r.x}; }

    std::unique_ptr<Scene> scene;
};

TEST_F(CompoundBodies, EachBodyReadsAndDrivesItsOwnMotionAtItsPlaceInThePiece) {
    const std::vector<Rigidbody2D*> chain = Chain(5, {0, 0}, {0.04f, 0.2f});
    Run(3);  // a physics step makes the piece
    // A spin given through one end; that end's own velocity stays as set.
    chain[0]->SetVelocity({1.0f, 0.0f});
    chain[0]->SetAngularVelocity(90.0f);
    EXPECT_NEAR(chain[0]->velocity().x, 1.0f, 1e-5f);
    EXPECT_NEAR(chain[0]->velocity().y, 0.0f, 1e-5f);
    const float w = glm::radians(90.0f);
    for (Rigidbody2D* rb : chain) {
        EXPECT_NEAR(rb->angularVelocity(), 90.0f, 1e-3f) << "one spin for the whole piece";
        const glm::vec2 expected =
            chain[0]->velocity() + Cross(w, rb->centerOfMass() - chain[0]->centerOfMass());
        EXPECT_NEAR(rb->velocity().x, expected.x, 1e-4f);
        EXPECT_NEAR(rb->velocity().y, expected.y, 1e-4f);
    }
    Run(30);
    EXPECT_LT(WorstStretch(chain), 1e-5f) << "rigid by construction";
    for (Rigidbody2D* rb : chain) {
        EXPECT_EQ(glm::vec2(rb->gameObject().position()), rb->position()) << "poses written back";
        EXPECT_TRUE(rb->simulated());
    }
    // A force at one body pushes the piece and turns it about its centre of mass.
    glm::vec2 momentum(0.0f);
    for (Rigidbody2D* rb : chain)
        momentum += rb->GetMass() * rb->velocity();
    const float spin = chain[2]->angularVelocity();
    chain.back()->AddForce({0.0f, 3.0f});
    Run(2);  // one physics step of 0.02 s in two frames of 1/60 s
    glm::vec2 after(0.0f);
    for (Rigidbody2D* rb : chain)
        after += rb->GetMass() * rb->velocity();
    EXPECT_NEAR(after.y - momentum.y, 3.0f * 0.02f, 1e-3f);
    EXPECT_NE(chain[2]->angularVelocity(), spin);
    EXPECT_EQ(scene->physics().WeldedTo(*chain[2]).size(), chain.size());
    EXPECT_EQ(scene->physics().jointCount(), 4) << "the game's welds, nothing of the backend's";
}

TEST_F(CompoundBodies, BodiesOfOtherGravityScalesFallAndTurnAsTheirWeightsSay) {
    // Two welded balls, one weightless: the piece falls at half of g and the
    // weighted end swings down, as two bodies on a stiff weld would.
    Rigidbody2D& heavy = Ball("heavy", {0, 0}, 1.0f, 1.0f);
    Rigidbody2D& light = Ball("light", {1, 0}, 1.0f, 0.0f);
    light.gameObject().AddComponent<FixedJoint2D>().SetConnectedBody(&heavy);
    Run(2);
    const float vy = 0.5f * (heavy.velocity().y + light.velocity().y);
    EXPECT_NEAR(vy, -0.5f * 9.81f * 0.02f, 1e-3f);
    EXPECT_GT(light.angularVelocity(), 0.0f) << "counter-clockwise: the left end goes down";
    // Made weightless too, it stops gaining speed.
    heavy.SetGravityScale(0.0f);
    const float before = 0.5f * (heavy.velocity().y + light.velocity().y);
    Run(6);
    EXPECT_NEAR(0.5f * (heavy.velocity().y + light.velocity().y), before, 1e-4f);
}

TEST_F(CompoundBodies, ACutRebuildsEachSideWithTheMotionItHad) {
    const std::vector<Rigidbody2D*> chain = Chain(6, {0, 0});
    Run(3);
    chain[0]->SetVelocity({0.0f, 1.0f});
    chain[0]->SetAngularVelocity(60.0f);
    Run(12);
    std::vector<glm::vec2> before;
    before.reserve(chain.size());
    for (Rigidbody2D* rb : chain)
        before.push_back(rb->velocity());
    // The weld between links 2 and 3 goes, as a kill's do.
    FixedJoint2D& cut = *chain[3]->gameObject().GetComponent<FixedJoint2D>();
    cut.SetEnabled(false);
    for (std::size_t i = 0; i < chain.size(); ++i) {
        EXPECT_NEAR(chain[i]->velocity().x, before[i].x, 1e-4f) << i;
        EXPECT_NEAR(chain[i]->velocity().y, before[i].y, 1e-4f) << i;
    }
    EXPECT_EQ(scene->physics().WeldedTo(*chain[0]).size(), 3u);
    Run(60);
    const std::vector<Rigidbody2D*> left(chain.begin(), chain.begin() + 3);
    const std::vector<Rigidbody2D*> right(chain.begin() + 3, chain.end());
    EXPECT_LT(WorstStretch(left), 1e-5f);
    EXPECT_LT(WorstStretch(right), 1e-5f);
    EXPECT_GT(glm::distance(chain[2]->position(), chain[3]->position()), kSpacing + 0.1f)
        << "the two halves fly apart, each turning on its own";
    // A body of a piece leaving it (deactivated) leaves the rest whole.
    chain[5]->gameObject().SetActive(false);
    EXPECT_FALSE(chain[5]->simulated());
    Run(10);
    EXPECT_LT(WorstStretch({chain[3], chain[4]}), 1e-5f);
    EXPECT_TRUE(chain[4]->simulated());
}

TEST_F(CompoundBodies, ContactsAndQueriesNameEachBodysOwnColliderAndARegroupIsNoNewHit) {
    GameObject& ground = scene->CreateObject("ground");
    ground.SetPosition({0, -0.5f, 0});
    ground.AddComponent<BoxCollider2D>().size = {20, 1};
    ground.AddComponent<Probe>().label = "ground";
    std::vector<Rigidbody2D*> chain = Chain(4, {0, 0.3f}, {0.04f}, 1.0f);
    for (std::size_t i = 0; i < chain.size(); ++i) {
        chain[i]->gameObject().SetName("link" + std::to_string(i));
        chain[i]->gameObject().AddComponent<Probe>().label = "link" + std::to_string(i);
    }
    Run(60);
    auto& log = Probe::Log();
    for (int i = 0; i < 4; ++i) {
        const std::string link = "link" + std::to_string(i);
        EXPECT_EQ(std::count(log.begin(), log.end(), link + ":collision:ground:Untagged"), 1)
            << link << " lands once, its own collider reported";
        EXPECT_EQ(std::count(log.begin(), log.end(), "ground:collision:" + link + ":Untagged"), 1);
    }
    const std::vector<Collider2D*> found =
        scene->physics().OverlapCircleAll(chain[2]->position(), 0.05f);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(&found[0]->gameObject(), &chain[2]->gameObject());
    // A cut while resting on the ground rebuilds both sides: nothing lifted,
    // nothing landed again (the two links cut apart now touch each other).
    log.clear();
    chain[2]->gameObject().GetComponent<FixedJoint2D>()->SetEnabled(false);
    Run(30);
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& e) {
                                return e.find(":collision:") != std::string::npos &&
                                       e.find("ground") != std::string::npos;
                            }),
              0);
    // Lifted off, each link's contact ends: it lands again when dropped.
    for (Rigidbody2D* rb : chain)
        rb->gameObject().SetPosition(rb->gameObject().position() + glm::vec3(0, 2, 0));
    Run(90);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(std::count(log.begin(), log.end(),
                             "link" + std::to_string(i) + ":collision:ground:Untagged"),
                  1);
}

TEST_F(CompoundBodies, AWeldToAKinematicOrHingedBodyStaysARealJoint) {
    // The sword base on a fighter's hand: the hand is kinematic here, and the
    // piece welded to it follows it.
    Rigidbody2D& hand = Ball("hand", {-kSpacing, 0}, 1.0f);
    hand.SetKinematic(true);
    std::vector<Rigidbody2D*> chain = Chain(4, {0, 0});
    chain[0]->gameObject().AddComponent<FixedJoint2D>().SetConnectedBody(&hand);
    Run(1);
    hand.SetVelocity({0.0f, 1.0f});
    Run(30);
    for (Rigidbody2D* rb : chain)
        EXPECT_NEAR(rb->velocity().y, 1.0f, 0.05f);
    EXPECT_NEAR(chain[0]->position().y, hand.position().y, 0.01f);
    EXPECT_LT(WorstStretch(chain), 1e-5f);
    EXPECT_EQ(scene->physics().jointCount(), 4);
    // A hinge keeps a body out of the piece: it still turns about its pin.
    Rigidbody2D& flap = Ball("flap", {4 * kSpacing, 0}, 0.04f);
    auto& hinge = flap.gameObject().AddComponent<HingeJoint2D>();
    hinge.SetConnectedBody(chain.back());
    flap.SetAngularVelocity(180.0f);
    Run(6);
    EXPECT_GT(std::abs(flap.angularVelocity() - chain.back()->angularVelocity()), 1.0f);
}

}  // namespace
}  // namespace ink::test
