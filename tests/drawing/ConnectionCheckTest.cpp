// The connection check on drawn networks: which joints still reach the sword
// base when the match starts and after one of them breaks.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <utility>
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

TEST_F(ConnectionCheckTest, TheInkShowsWhatCountsAndWhatHoldsOnToTheOtherSword) {
    struct Case {
        const char* name;
        glm::vec3 at;
        InkMark whileDrawing, afterTheStart;
    };
    const Case cases[] = {
        {"on its own base", OnBase({0, 0, 0}), InkMark::None, InkMark::None},
        {"loose in the air", kAir, InkMark::None, InkMark::Detached},
        {"on the other side's base", enemy().swordGuard()->gameObject().position(),
         InkMark::Warning, InkMark::None},
    };
    for (const Case& c : cases) {
        Press(c.at);
        Release();
    }
    ASSERT_EQ(draw().joints.size(), std::size(cases));
    auto mark = [](const DrawnJoint& j) {
        return j.gameObject().GetComponent<MeshRenderer>()->inkMark();
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(mark(*draw().joints[i]), cases[i].whileDrawing) << cases[i].name;
    StartMatch();
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(mark(*draw().joints[i]), cases[i].afterTheStart) << cases[i].name;
}

TEST_F(ConnectionCheckTest, EveryJointOfAStrokeWeldedToTheHiltStaysWhicheverWayItWasDrawn) {
    // Points along the blade from the hilt's centre: 0 on the base, 4.05 past
    // the tip; a stroke begun from the middle is pressed beyond the hilt's reach.
    struct Case {
        const char* name;
        std::vector<std::pair<float, float>> strokes;
    };
    const Case cases[] = {
        {"outward from the hilt", {{0.0f, 4.05f}}},
        {"toward the hilt", {{4.05f, 0.0f}}},
        {"from the middle, out and then in", {{2.3f, 4.05f}, {2.1f, 0.0f}}},
        {"from the middle, in and then out", {{2.3f, 0.0f}, {2.5f, 4.05f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadLevel(1);
        for (auto [from, to] : c.strokes)
            DrawStroke(*scene, OnBase({from, 0, 0}), OnBase({to, 0, 0}), 10);
        const auto joints = DrawnJoints();
        ASSERT_GE(joints.size(), 15u);
        ASSERT_LT(std::count_if(joints.begin(), joints.end(),
                                [](const DrawnJoint* j) { return j->connectedToBase; }),
                  6)
            << "only the joints at the hilt are welded to it";
        StartMatch();
        EXPECT_EQ(Pattern(joints), std::string(joints.size(), 'o'));
        for (const DrawnJoint* j : joints)
            ExpectDetachedState(*j, false);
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

TEST_F(ConnectionCheckTest, BreakingOneJointOfADrawnSwordCutsNothingOff) {
    // A real stroke, its welds in the order the overlap query gave them: every
    // joint is welded to the two before it, and the four nearest the hilt to
    // the base as well, so every joint keeps a route around a single break.
    for (std::size_t broken : {2u, 5u, 10u, 15u}) {
        SCOPED_TRACE(broken);
        LoadLevel(1);
        DrawStroke(*scene, OnBase({0, 0, 0}), OnBase({3.05f, 0, 0}), 10);
        const auto joints = DrawnJoints();
        ASSERT_EQ(joints.size(), 16u);
        for (std::size_t i = 0; i < joints.size(); ++i)
            ASSERT_EQ(joints[i]->connectedToBase, i < 4) << i;
        StartMatch();
        ASSERT_EQ(Pattern(joints), std::string(16, 'o'));
        joints[broken]->Kill();
        std::string after(16, 'o');
        after[broken] = '-';
        EXPECT_EQ(Pattern(joints), after);
    }
}

/// A hand-placed network: joint positions in the sword base's frame, the
/// welding radius, and the welds and base welds those positions must give.
struct Network {
    const char* name;
    std::vector<glm::vec2> at;
    float reach;
    std::vector<std::pair<int, int>> welds;  // older joint first
    std::vector<int> onBase;
};

/// `count` joints along the base's x axis, `spacing` apart, each welded to the
/// `back` joints before it, the first `onBase` of them to the base.
Network Line(const char* name, int count, float spacing, float reach, int back, int onBase) {
    Network n{name, {}, reach, {}, {}};
    for (int i = 0; i < count; ++i) {
        n.at.push_back({0.5f + spacing * static_cast<float>(i), 0.0f});
        for (int b = std::max(0, i - back); b < i; ++b)
            n.welds.push_back({b, i});
        if (i < onBase)
            n.onBase.push_back(i);
    }
    return n;
}

/// Grid points 0.35 apart: neighbours along a row or column weld at a radius
/// of 0.2 (0.35 < 0.2 + 0.22), diagonal ones do not (0.49).
glm::vec2 Cell(int column, int row) {
    return {0.5f + 0.35f * static_cast<float>(column), 0.35f * static_cast<float>(row)};
}

/// The welds between joints, older joint first, and the joints on the base.
using Welds = std::pair<std::vector<std::pair<int, int>>, std::vector<int>>;

Welds PlacedWelds(const std::vector<DrawnJoint*>& joints) {
    auto index = [&](const DrawnJoint* j) {
        return static_cast<int>(std::find(joints.begin(), joints.end(), j) - joints.begin());
    };
    Welds w;
    for (int i = 0; i < static_cast<int>(joints.size()); ++i) {
        if (joints[i]->connectedToBase)
            w.second.push_back(i);
        for (const auto& c : joints[i]->connections)
            if (index(c.get()) > i)
                w.first.push_back({i, index(c.get())});
    }
    std::sort(w.first.begin(), w.first.end());
    return w;
}

Welds ListedWelds(const Network& n) {
    Welds w{n.welds, n.onBase};
    std::sort(w.first.begin(), w.first.end());
    std::sort(w.second.begin(), w.second.end());
    return w;
}

/// Which joints a route of welds through joints connected before the break
/// leads to a base weld, without the broken joint (none if negative): o
/// connected, x detached.
std::string HeldAfterBreaking(const Network& n, const std::string& before, int broken) {
    std::string after(before.size(), 'x');
    std::vector<int> reached;
    auto reach = [&](int j) {
        if (j != broken && before[j] == 'o' && after[j] != 'o') {
            after[j] = 'o';
            reached.push_back(j);
        }
    };
    for (int j : n.onBase)
        reach(j);
    for (std::size_t i = 0; i < reached.size(); ++i)
        for (auto [a, b] : n.welds) {
            if (a == reached[i])
                reach(b);
            if (b == reached[i])
                reach(a);
        }
    if (broken >= 0)
        after[broken] = '-';
    return after;
}

/// The networks both the start and a break are tried on.
std::vector<Network> Networks() {
    return {
        Line("a chain", 8, 0.25f, 0.2f, 1, 1),
        // The circle reaches two joints back (0.5 < 0.4 + 0.22 < 0.75), and
        // the first two joints reach the base.
        Line("each joint welded to the two before it", 16, 0.25f, 0.4f, 2, 2),
        {"a ladder with branches",
         {Cell(0, 0), Cell(1, 0), Cell(2, 0), Cell(3, 0), Cell(4, 0), Cell(5, 0), Cell(6, 0),
          Cell(1, 1), Cell(2, 1), Cell(3, 1), Cell(4, 1), Cell(3, -1), Cell(3, -2), Cell(6, -1)},
         0.2f,
         {{0, 1},
          {1, 2},
          {2, 3},
          {3, 4},
          {4, 5},
          {5, 6},
          {1, 7},
          {2, 8},
          {7, 8},
          {3, 9},
          {8, 9},
          {4, 10},
          {9, 10},
          {3, 11},
          {11, 12},
          {6, 13}},
         {0}},
        // Both arms of a U lie on the base; a tail leaves from the bend.
        {"a loop on the base at both ends",
         {Cell(0, 1), Cell(1, 1), Cell(2, 1), Cell(3, 1), Cell(3, 0), Cell(3, -1), Cell(2, -1),
          Cell(1, -1), Cell(0, -1), Cell(4, 0), Cell(5, 0)},
         0.2f,
         {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}, {4, 9}, {9, 10}},
         {0, 8}},
    };
}

TEST_F(ConnectionCheckTest, ABreakDetachesExactlyTheJointsWithNoRouteLeftToTheBase) {
    const std::vector<Network> networks = Networks();
    // How the overlap query listed each joint's welded neighbours, and
    // shuffles of that.
    const int kAsWelded = -2;
    const int kReversed = -1;
    const int orders[] = {kAsWelded, kReversed, 1, 2, 3};

    for (const Network& n : networks) {
        const int count = static_cast<int>(n.at.size());
        for (int broken = 0; broken < count; ++broken) {
            for (int order : orders) {
                SCOPED_TRACE(std::string(n.name) + ", breaking " + std::to_string(broken) +
                             ", order " + std::to_string(order));
                std::vector<DrawnJoint*> joints;
                for (glm::vec2 p : n.at)
                    joints.push_back(&PlaceJoint(OnBase({p, 0.0f}), n.reach));
                ASSERT_EQ(PlacedWelds(joints), ListedWelds(n)) << "the network as placed";

                // The match start, as the draw manager runs it.
                for (DrawnJoint* j : joints)
                    j->StartGame();
                const std::string before = Pattern(joints);
                ASSERT_EQ(before, std::string(joints.size(), 'o'));

                std::mt19937 shuffle(static_cast<std::mt19937::result_type>(order));
                for (DrawnJoint* j : joints) {
                    if (order == kReversed)
                        std::reverse(j->connections.begin(), j->connections.end());
                    else if (order != kAsWelded)
                        std::shuffle(j->connections.begin(), j->connections.end(), shuffle);
                }
                joints[broken]->Kill();
                EXPECT_EQ(Pattern(joints), HeldAfterBreaking(n, before, broken));
                for (DrawnJoint* j : joints)
                    if (j->gameObject().activeSelf())
                        ExpectDetachedState(*j, Detached(*j));

                for (DrawnJoint* j : joints)
                    scene->Destroy(j->gameObject());
                scene->Frame(0.0f);  // the destructions take effect; no physics step
            }
        }
    }
}

TEST_F(ConnectionCheckTest, AtTheStartAJointStaysExactlyWhenARouteOfWeldsLeadsToTheBase) {
    std::vector<Network> networks = Networks();
    // A piece welded to nothing that leads to the base falls off.
    networks.push_back({"a chain and a piece beside it",
                        {Cell(0, 0), Cell(1, 0), Cell(2, 0), Cell(6, 2), Cell(7, 2), Cell(7, 3)},
                        0.2f,
                        {{0, 1}, {1, 2}, {3, 4}, {4, 5}},
                        {0}});
    // The order the joints were drawn in (as listed, from the far end back to
    // the base, from the middle out and then in), and the order of each
    // joint's neighbours as the overlap query gave them, reversed or shuffled.
    enum class Drawn { kAsListed, kTowardTheBase, kFromTheMiddle };
    const int kAsWelded = -2;
    const int kReversed = -1;
    const int weldOrders[] = {kAsWelded, kReversed, 1, 2};
    for (const Network& n : networks) {
        const int count = static_cast<int>(n.at.size());
        for (Drawn drawn : {Drawn::kAsListed, Drawn::kTowardTheBase, Drawn::kFromTheMiddle}) {
            std::vector<int> order(count);
            std::iota(order.begin(), order.end(), 0);
            if (drawn == Drawn::kTowardTheBase)
                std::reverse(order.begin(), order.end());
            if (drawn == Drawn::kFromTheMiddle)
                std::reverse(order.begin(), order.begin() + count / 2);
            for (int weldOrder : weldOrders) {
                SCOPED_TRACE(std::string(n.name) + ", drawn " +
                             std::to_string(static_cast<int>(drawn)) + ", weld order " +
                             std::to_string(weldOrder));
                // Indexed by place in the network; placed in the order drawn.
                std::vector<DrawnJoint*> joints(count);
                for (int i : order)
                    joints[i] = &PlaceJoint(OnBase({n.at[i], 0.0f}), n.reach);
                ASSERT_EQ(PlacedWelds(joints), ListedWelds(n)) << "the network as placed";
                std::mt19937 shuffle(static_cast<std::mt19937::result_type>(weldOrder));
                for (DrawnJoint* j : joints) {
                    if (weldOrder == kReversed)
                        std::reverse(j->connections.begin(), j->connections.end());
                    else if (weldOrder != kAsWelded)
                        std::shuffle(j->connections.begin(), j->connections.end(), shuffle);
                }
                // The draw manager starts its joints in the order they were drawn.
                std::vector<Ref<DrawnJoint>> started;
                started.reserve(order.size());
                for (int i : order)
                    started.push_back(joints[i]);
                DrawnJoint::StartAll(started);
                EXPECT_EQ(Pattern(joints), HeldAfterBreaking(n, std::string(count, 'o'), -1));
                for (DrawnJoint* j : joints)
                    ExpectDetachedState(*j, Detached(*j));

                for (DrawnJoint* j : joints)
                    scene->Destroy(j->gameObject());
                scene->Frame(0.0f);
            }
        }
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
