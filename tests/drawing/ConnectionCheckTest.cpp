// The connection check on drawn networks: which joints still reach the sword
// base when the match starts and after one of them breaks.
#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/GameTypes.h"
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

/// Which joints a route of welds through joints connected before the break
/// leads to a base weld, without the broken joint: o connected, x detached.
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
    after[broken] = '-';
    return after;
}

TEST_F(ConnectionCheckTest, ABreakDetachesExactlyTheJointsWithNoRouteLeftToTheBase) {
    const Network networks[] = {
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
                auto index = [&](const DrawnJoint* j) {
                    return static_cast<int>(std::find(joints.begin(), joints.end(), j) -
                                            joints.begin());
                };
                std::vector<std::pair<int, int>> welds;
                for (int i = 0; i < count; ++i) {
                    ASSERT_EQ(joints[i]->connectedToBase,
                              std::count(n.onBase.begin(), n.onBase.end(), i) == 1)
                        << "joint " << i;
                    for (const auto& c : joints[i]->connections)
                        if (index(c.get()) > i)
                            welds.push_back({i, index(c.get())});
                }
                std::sort(welds.begin(), welds.end());
                auto expected = n.welds;
                std::sort(expected.begin(), expected.end());
                ASSERT_EQ(welds, expected) << "the network as placed";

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

/// Runs `body` on a thread of its own whose stack holds `bytes`, and waits for it.
void OnStackOf(std::size_t bytes, std::function<void()> body) {
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, bytes), 0);
    pthread_t thread;
    auto run = [](void* f) -> void* {
        (*static_cast<std::function<void()>*>(f))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, run, &body), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

TEST(LongSwordCheckTest, ARouteThroughMoreJointsThanTheStackHasCallsForIsFollowedToTheEnd) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the browser build has no threads to give a stack of a chosen size";
#endif
    // A search that took a call per joint needs at least 48 bytes a joint, a
    // megabyte for this chain: four times the thread's stack.
    constexpr std::size_t kStack = std::size_t{256} * 1024;
    constexpr int kJoints = 20000;
    for (bool onBase : {true, false}) {
        SCOPED_TRACE(onBase ? "the first joint on the base" : "no joint on the base");
        bool reached = !onBase;
        int detached = -1;
        OnStackOf(kStack, [&] {
            Scene scene(SceneSetup{INKBLADE_ASSETS, &GameTypes(), 1});
            std::vector<DrawnJoint*> chain;
            for (int i = 0; i < kJoints; ++i) {
                DrawnJoint& j = scene.CreateObjectWith<DrawnJoint>("Joint");
                if (!chain.empty()) {
                    j.connections.push_back(chain.back());
                    chain.back()->connections.push_back(&j);
                }
                chain.push_back(&j);
            }
            chain.front()->connectedToBase = onBase;
            DrawnJoint::startCheck().Fire();
            reached = chain.back()->CheckConnection(nullptr);
            detached = static_cast<int>(std::count_if(
                chain.begin(), chain.end(), [](const DrawnJoint* j) { return !j->canDealDamage; }));
        });
        EXPECT_EQ(reached, onBase);
        EXPECT_EQ(detached, onBase ? 0 : kJoints) << "cut off from the base, every joint detaches";
    }
}

/// A random network of hand-made joints (no bodies), with an attachment welded
/// to every joint, built the same way for the same seed.
struct RandomNetwork {
    std::vector<DrawnJoint*> joints;
    /// In the draw manager's order: most of the joints, one of them twice.
    std::vector<Ref<DrawnJoint>> started;
    Attachment* attachment = nullptr;

    /// `stroke`: welded as a line drawn; otherwise at random.
    RandomNetwork(Scene& scene, unsigned seed, bool stroke) {
        std::mt19937 random(seed);
        auto chance = [&](int percent) {
            return std::uniform_int_distribution<int>(0, 99)(random) < percent;
        };
        constexpr int kCount = 24;
        attachment = &scene.CreateObjectWith<Attachment>("Attachment");
        for (int i = 0; i < kCount; ++i) {
            GameObject& o = scene.CreateObject("Joint");
            // A joint not yet created, as under an inactive parent: no
            // clearing reaches its mark until it is.
            const bool created = i != kCount - 1;
            o.SetActive(created);
            DrawnJoint& j = o.AddComponent<DrawnJoint>();
            j.isPlayer = chance(85);
            j.connectedToBase = chance(stroke ? 5 : 10) || (stroke && i == kCount - 2);
            j.connectionTested = !created && chance(50);
            j.attachments.push_back(attachment);
            attachment->connections.push_back(&j);
            joints.push_back(&j);
        }
        auto weld = [](DrawnJoint* a, DrawnJoint* b) {
            a->connections.push_back(b);
            b->connections.push_back(a);
        };
        if (stroke) {
            // As a stroke welds: each joint to the one or two drawn before it,
            // started in the order drawn, the base somewhere along it.
            for (int i = 1; i + 1 < kCount; ++i) {
                weld(joints[i], joints[i - 1]);
                if (i > 1 && chance(30))
                    weld(joints[i], joints[i - 2]);
            }
        } else {
            std::uniform_int_distribution<int> pick(0, kCount - 1);
            for (int w = 0; w < kCount * 3 / 2; ++w) {
                DrawnJoint* a = joints[pick(random)];
                DrawnJoint* b = joints[pick(random)];
                if (a != b)
                    weld(a, b);
            }
            for (DrawnJoint* j : joints)
                std::shuffle(j->connections.begin(), j->connections.end(), random);
        }
        for (int i = 0; i + 1 < kCount; ++i)
            if (stroke || chance(85))
                started.push_back(joints[i]);
        if (!stroke)
            std::shuffle(started.begin(), started.end(), random);
        if (!started.empty())
            started.push_back(started.front());
    }
    /// o connected, x detached; * marked; then how many welds each joint
    /// still holds on the attachment (one is given up per detaching).
    std::string State() const {
        std::string s;
        for (const DrawnJoint* j : joints) {
            s += j->canDealDamage ? 'o' : 'x';
            s += j->connectionTested ? "*" : "";
            s += std::to_string(
                std::count_if(attachment->connections.begin(), attachment->connections.end(),
                              [&](const Ref<DrawnJoint>& c) { return c.get() == j; }));
            s += ' ';
        }
        return s;
    }
};

TEST(MatchStartTest, StartingEveryJointAtOnceEndsAsStartingThemOneByOne) {
    Scene scene(SceneSetup{INKBLADE_ASSETS, &GameTypes(), 1});
    int detachedSomewhere = 0;
    for (unsigned seed = 1; seed <= 80; ++seed) {
        const bool stroke = seed > 40;
        SCOPED_TRACE("seed " + std::to_string(seed) + (stroke ? ", a stroke" : ""));
        RandomNetwork oneByOne(scene, seed, stroke);
        RandomNetwork atOnce(scene, seed, stroke);
        ASSERT_EQ(oneByOne.State(), atOnce.State());
        // Each start clears every joint's mark, the other network's too: each
        // is read right after its own start.
        for (const Ref<DrawnJoint>& j : oneByOne.started)
            j->StartGame();
        const std::string expected = oneByOne.State();
        DrawnJoint::StartAll(atOnce.started);
        EXPECT_EQ(atOnce.State(), expected);
        detachedSomewhere += expected.find('x') != std::string::npos;
        // Marks set by the start hold until the next clearing, on both.
        DrawnJoint::startCheck().Fire();
        EXPECT_EQ(atOnce.State(), oneByOne.State());
    }
    EXPECT_GT(detachedSomewhere, 20) << "the networks exercise detaching, too";
}

}  // namespace
}  // namespace ink::test
