// Welded pieces held rigid by projection: a piece keeps its shape and moves
// with the momentum its bodies had together, as one solid body would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "support/TestScene.h"

namespace ink::test {
namespace {

constexpr float kSpacing = 0.2f;
constexpr float kJointMass = 0.04f;

/// Projected as separate bodies, or as one compound body per piece: the
/// same behaviour either way.
class WeldedPieces : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { scene = MakeScene(TestData() / GetParam()); }

    Rigidbody2D& Ball(glm::vec2 at, float radius, float mass, float gravityScale) {
        GameObject& o = scene->CreateObject("ball");
        o.SetPosition({at, 0});
        auto& rb = o.AddComponent<Rigidbody2D>();
        rb.mass = mass;
        rb.gravityScale = gravityScale;
        o.AddComponent<CircleCollider2D>().radius = radius;
        return rb;
    }
    /// A straight chain of light circles from `from`, each welded to the one before.
    std::vector<Rigidbody2D*> Chain(int n, glm::vec2 from, float degrees, float gravityScale) {
        const float a = glm::radians(degrees);
        const glm::vec2 step = kSpacing * glm::vec2(std::cos(a), std::sin(a));
        std::vector<Rigidbody2D*> chain;
        for (int i = 0; i < n; ++i) {
            Rigidbody2D& rb =
                Ball(from + static_cast<float>(i) * step, 0.11f, kJointMass, gravityScale);
            if (i > 0)
                rb.gameObject().AddComponent<FixedJoint2D>().SetConnectedBody(chain.back());
            chain.push_back(&rb);
        }
        return chain;
    }
    /// The worst stretch of the chain, in metres, over neighbour distances.
    static float WorstStretch(const std::vector<Rigidbody2D*>& chain) {
        float worst = 0.0f;
        for (std::size_t i = 1; i < chain.size(); ++i)
            worst = std::max(
                worst,
                std::abs(glm::distance(chain[i]->position(), chain[i - 1]->position()) - kSpacing));
        return worst;
    }
    std::unique_ptr<Scene> scene;
};

TEST_P(WeldedPieces, AHitOnOneEndMovesTheWholePieceWithTheMomentumItBrought) {
    std::vector<Rigidbody2D*> bodies = Chain(20, {0, 0}, 0.0f, 0.0f);
    const float tipX = 19 * kSpacing;
    Rigidbody2D& ball = Ball({tipX, -1.0f}, 0.2f, 0.5f, 0.0f);
    scene->Frame(kFrame);
    ball.SetVelocity({0, 10});
    bodies.push_back(&ball);
    // Linear momentum, and angular momentum about the origin (spin of a
    // circle's own is small and left out on both sides).
    auto momentum = [&] {
        glm::vec3 p(0.0f);
        for (const Rigidbody2D* b : bodies) {
            const glm::vec2 v = b->GetMass() * b->velocity();
            p += glm::vec3(v, b->position().x * v.y - b->position().y * v.x);
        }
        return p;
    };
    const glm::vec3 before = momentum();
    for (int f = 0; f < 60; ++f)
        scene->Frame(kFrame);
    const glm::vec3 after = momentum();
    bodies.pop_back();
    glm::vec2 chainVelocity(0.0f);
    for (const Rigidbody2D* b : bodies)
        chainVelocity += b->velocity() / static_cast<float>(bodies.size());
    EXPECT_GT(chainVelocity.y, 1.0f) << "the chain was hit and moves";
    EXPECT_NEAR(after.x, before.x, 0.05f);
    EXPECT_NEAR(after.y, before.y, 0.05f * before.y) << "no momentum lost or made";
    EXPECT_NEAR(after.z, before.z, 0.1f * std::abs(before.z)) << "nor turn";
    EXPECT_LT(WorstStretch(bodies), 1e-3f) << "and the chain kept its shape";
}

TEST_P(WeldedPieces, ALongPieceDroppedOnTheGroundNeverOutrunsItsFall) {
    GameObject& ground = scene->CreateObject("ground");
    ground.SetPosition({0, -0.5f, 0});
    ground.AddComponent<BoxCollider2D>().size = {60, 1};
    const std::vector<Rigidbody2D*> chain = Chain(70, {-5, 2}, 30.0f, 2.0f);

    // The highest joint starts 9 m up; at twice gravity it lands at 18.8 m/s.
    const float fallSpeed = std::sqrt(2.0f * 2.0f * 9.81f * 9.0f);
    float fastest = 0.0f;
    for (int f = 0; f < 240; ++f) {
        scene->Frame(kFrame);
        for (const Rigidbody2D* b : chain)
            fastest = std::max(fastest, glm::length(b->velocity()));
    }
    EXPECT_LT(fastest, 1.5f * fallSpeed);
    EXPECT_LT(WorstStretch(chain), 1e-3f);
    for (const Rigidbody2D* b : chain)
        EXPECT_LT(glm::length(b->velocity()), 1.0f) << "it has come to rest";
    EXPECT_GT(chain.back()->position().y, -0.1f) << "on the ground, not through it";
}

TEST_P(WeldedPieces, ASpinningPieceKeepsItsDriftAndSlowsOnlyAsItsBodiesDampingsSay) {
    // A piece cut loose turning end over end: each body moves as one rigid
    // thing would, drifting at `drift` while it turns about its centre.
    std::vector<Rigidbody2D*> chain = Chain(20, {0, 4}, 0.0f, 0.0f);
    const float damping = 0.5f;  // the drawn joints' own
    for (Rigidbody2D* rb : chain)
        rb->angularDamping = damping;
    const glm::vec2 drift{2.0f, 1.0f};
    const float spin = 3.0f;  // radians per second
    const glm::vec2 center = 0.5f * (chain.front()->position() + chain.back()->position());
    float ownInertia = 0.0f, inertia = 0.0f;
    for (Rigidbody2D* rb : chain) {
        const glm::vec2 r = rb->position() - center;
        rb->SetVelocity(drift + spin * glm::vec2(-r.y, r.x));
        rb->SetAngularVelocity(glm::degrees(spin));
        ownInertia += rb->inertia();
        inertia += rb->inertia() + kJointMass * glm::dot(r, r);
    }
    const float seconds = 1.0f;
    const int steps = static_cast<int>(std::lround(seconds / scene->clock().fixedDeltaTime()));
    for (int i = 0; i < steps; ++i)
        scene->Frame(scene->clock().fixedDeltaTime());

    glm::vec2 velocity(0.0f);
    for (const Rigidbody2D* rb : chain)
        velocity += rb->velocity() / static_cast<float>(chain.size());
    EXPECT_NEAR(velocity.x, drift.x, 0.02f) << "the centre drifts as it did";
    EXPECT_NEAR(velocity.y, drift.y, 0.02f);
    // Each body damps only its own spin, a small part of the piece's turn
    // (welds held by projection gain a little on the way: 2 % in this second).
    const float rate = damping * ownInertia / inertia;
    const float expected = spin * std::exp(-rate * seconds);
    EXPECT_NEAR(glm::radians(chain[10]->angularVelocity()), expected, 0.05f * spin);
    EXPECT_LT(WorstStretch(chain), 1e-3f);
}

TEST_P(WeldedPieces, AForceAddedAroundACutActsInTheNextStepAllTheSame) {
    // A force added for the next step, and before it the welds change: a
    // piece is cut in two, or a loose body is welded on. Either way the step
    // pushes what the force was added to by the force's impulse, no less.
    struct Case {
        const char* what;
        bool weldOn;  // else the piece is cut
    };
    for (const Case c : {Case{"a cut", false}, Case{"a weld", true}}) {
        SCOPED_TRACE(c.what);
        SetUp();
        std::vector<Rigidbody2D*> chain = Chain(10, {0, 0}, 0.0f, 0.0f);
        Rigidbody2D& loose = Ball({10 * kSpacing, 0}, 0.11f, kJointMass, 0.0f);
        const float step = scene->clock().fixedDeltaTime();
        scene->Frame(step);  // the piece is made
        const glm::vec2 force{0.0f, 3.0f};
        Rigidbody2D& pushed = c.weldOn ? loose : *chain[7];
        pushed.AddForce(force);
        if (c.weldOn)
            loose.gameObject().AddComponent<FixedJoint2D>().SetConnectedBody(chain.back());
        else
            chain[5]->gameObject().GetComponent<FixedJoint2D>()->SetEnabled(false);
        // What the force acts on after the change: the far half, or the whole piece.
        std::vector<Rigidbody2D*> part(chain.begin() + (c.weldOn ? 0 : 5), chain.end());
        if (c.weldOn)
            part.push_back(&loose);
        auto momentum = [&] {
            glm::vec2 p(0.0f);
            for (const Rigidbody2D* rb : part)
                p += rb->GetMass() * rb->velocity();
            return p;
        };
        const glm::vec2 before = momentum();
        scene->Frame(step);
        const glm::vec2 gained = momentum() - before;
        EXPECT_NEAR(gained.y, force.y * step, 0.02f * force.y * step);
        EXPECT_NEAR(gained.x, 0.0f, 1e-4f);
    }
}

INSTANTIATE_TEST_SUITE_P(Bodies, WeldedPieces, ::testing::Values("welded", "welded_compound"));

}  // namespace
}  // namespace ink::test
