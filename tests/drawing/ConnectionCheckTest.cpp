// The connection check on drawn networks: which joints still reach the sword
// base when the match starts and after one of them breaks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/InkScene.h"

namespace ink::test {
namespace {

class ConnectionCheckTest : public InkScene {
protected:
    /// Spacing of hand-placed chains, and the welding radius that reaches
    /// only the joint before (0.25 < r + 0.22 < 0.5).
    static constexpr float kSpacing = 0.25f;
    static constexpr float kReach = 0.2f;
    /// The first joint of an outward chain: its circle reaches the base, the
    /// next one's does not (the base is 0.9 wide).
    static constexpr float kFirst = 0.5f;

    /// A chain along the base's x axis, each joint welded only to the one
    /// before it; the one nearest the base is its only joint welded to it.
    std::vector<DrawnJoint*> Chain(int count, bool outward) {
        const glm::vec3 step = Base().rotation() * glm::vec3(kSpacing, 0, 0);
        const glm::vec3 near = OnBase({kFirst, 0, 0});
        const float last = static_cast<float>(count - 1);
        return outward ? PlaceChain(near, step, count, kReach)
                       : PlaceChain(near + step * last, -step, count, kReach);
    }
    static std::string Pattern(const std::vector<DrawnJoint*>& joints) {
        std::string s;
        for (const DrawnJoint* j : joints)
            s += !j->gameObject().activeSelf() ? '-' : Detached(*j) ? 'x' : 'o';
        return s;
    }
    std::vector<DrawnJoint*> DrawnJoints() {
        std::vector<DrawnJoint*> out;
        for (const auto& j : draw().joints)
            out.push_back(j.get());
        return out;
    }
    static void ExpectDetachedState(const DrawnJoint& j, bool detached) {
        EXPECT_EQ(j.canDealDamage, !detached);
        EXPECT_FLOAT_EQ(j.gameObject().GetComponent<Rigidbody2D>()->gravityScale,
                        detached ? 2.0f : 0.0f);
    }
};

TEST_F(ConnectionCheckTest, AtTheStartALooseJointDetachesAndOneOnTheBaseStays) {
    Press(kAir);
    Release();
    Press(OnBase({0, 0, 0}));
    Release();
    DrawnJoint& loose = *draw().joints[0];
    DrawnJoint& held = *draw().joints[1];
    ASSERT_TRUE(held.connectedToBase && held.connections.empty());
    StartMatch();
    ExpectDetachedState(loose, true);
    ExpectDetachedState(held, false);
    for (DrawnJoint* j : {&loose, &held}) {
        auto* body = j->gameObject().GetComponent<Rigidbody2D>();
        EXPECT_FALSE(body->isKinematic) << "every joint goes dynamic";
        EXPECT_EQ(j->gameObject().parent(), nullptr);
    }
}

TEST_F(ConnectionCheckTest, AChainKeepsWhatReachesTheBaseThroughTheChecksOfEveryStart) {
    struct Case {
        const char* name;
        bool outward;
        const char* after;  // o connected, x detached, - broken; from the first joint placed
    };
    const Case cases[] = {
        {"drawn outward from the base", true, "oooooooo"},
        // Each start checks the joints drawn before it again; their only route
        // to the base runs through the joint being checked, which is marked.
        {"drawn toward the base", false, "xxxxxxoo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadLevel(1);
        const auto chain = Chain(8, c.outward);
        for (std::size_t i = 0; i < chain.size(); ++i) {
            const std::size_t expected = (i == 0 || i + 1 == chain.size()) ? 1 : 2;
            ASSERT_EQ(chain[i]->connections.size(), expected)
                << "joint " << i << " has one neighbour each side";
            ASSERT_EQ(chain[i]->connectedToBase, c.outward ? i == 0 : i + 1 == chain.size());
        }
        // The draw manager starts the joints it drew, in the order they were drawn.
        for (DrawnJoint* j : chain)
            draw().joints.push_back(j);
        StartMatch();
        EXPECT_EQ(Pattern(chain), c.after);
        for (std::size_t i = 0; i < chain.size(); ++i)
            ExpectDetachedState(*chain[i], c.after[i] == 'x');
    }
}

TEST_F(ConnectionCheckTest, BreakingAJointOfAChainDetachesEveryJointBeyondIt) {
    const auto chain = Chain(8, true);
    for (DrawnJoint* j : chain)
        draw().joints.push_back(j);
    StartMatch();
    ASSERT_EQ(Pattern(chain), "oooooooo");
    chain[3]->Kill();
    EXPECT_EQ(Pattern(chain), "ooo-xxxx");
    for (std::size_t i : {0u, 1u, 2u, 4u, 7u})
        ExpectDetachedState(*chain[i], i > 3);
    EXPECT_EQ(chain[2]->connections.size(), 1u)
        << "the broken joint is dropped from its neighbours";
    EXPECT_EQ(chain[4]->connections.size(), 1u);
}

TEST_F(ConnectionCheckTest, BreakingAJointOfADrawnSwordDetachesWhatLiesBeyondIt) {
    // A real stroke: every joint is welded to the two before it, and the four
    // nearest the hilt to the base as well.
    struct Case {
        std::size_t broken;
        const char* after;  // . where the outcome hangs on the order of the welds
    };
    const Case cases[] = {
        {5, "ooooo-xxxxxxxxxx"},
        // The marks of one neighbour's check stay for the next, so further out
        // a joint before the break can find every route to the base marked
        // already and detach too. Only the joints on the base are certain.
        {11, "oooo.......-xxxx"},
        {15, "oooo...........-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.broken);
        LoadLevel(1);
        DrawStroke(*scene, OnBase({0, 0, 0}), OnBase({3.05f, 0, 0}), 10);
        const auto joints = DrawnJoints();
        ASSERT_EQ(joints.size(), 16u);
        for (std::size_t i = 0; i < joints.size(); ++i)
            ASSERT_EQ(joints[i]->connectedToBase, i < 4) << i;
        StartMatch();
        ASSERT_EQ(Pattern(joints), std::string(16, 'o'));
        joints[c.broken]->Kill();
        std::string after = Pattern(joints);
        for (std::size_t i = 0; i < after.size(); ++i)
            after[i] = c.after[i] == '.' ? '.' : after[i];
        // Every joint beyond detaches, even the one just beyond the break that
        // is still welded to the one before it.
        EXPECT_EQ(after, c.after) << "in full " << Pattern(joints);
    }
}

TEST_F(ConnectionCheckTest, AJointBrokenBeforeTheStartStaysListedAndTheRestStart) {
    DrawStroke(*scene, OnBase({0, 0, 0}), OnBase({1.05f, 0, 0}), 5);
    ASSERT_EQ(draw().joints.size(), 6u);
    draw().joints[5]->Kill();
    Run(1);
    ASSERT_EQ(draw().joints.size(), 6u);
    EXPECT_FALSE(draw().joints[5]);
    StartMatch();
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_FALSE(draw().joints[i]->gameObject().GetComponent<Rigidbody2D>()->isKinematic) << i;
        EXPECT_TRUE(draw().joints[i]->canDealDamage) << i;
    }
}

}  // namespace
}  // namespace ink::test
