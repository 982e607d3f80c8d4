// The connection check away from the scene: a route longer than the stack
// has calls for, and random networks whose start must detach exactly the
// joints with no route of welds to a base, however they are started.
#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/GameTypes.h"
#include "attachments/Attachment.h"
#include "drawing/DrawnJoint.h"
#include "platform/Scene.h"

namespace ink::test {
namespace {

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
            // A joint not yet created, as under an inactive parent.
            o.SetActive(i != kCount - 1);
            DrawnJoint& j = o.AddComponent<DrawnJoint>();
            j.isPlayer = chance(85);
            j.connectedToBase = chance(stroke ? 5 : 10) || (stroke && i == kCount - 2);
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
    /// o connected, x detached; then how many welds each joint still holds on
    /// the attachment (one is given up per detaching).
    std::string State() const {
        std::string s;
        for (const DrawnJoint* j : joints) {
            s += j->canDealDamage ? 'o' : 'x';
            s += std::to_string(
                std::count_if(attachment->connections.begin(), attachment->connections.end(),
                              [&](const Ref<DrawnJoint>& c) { return c.get() == j; }));
            s += ' ';
        }
        return s;
    }
};

/// What the start must leave: o where a route of welds leads from the joint
/// to a base, or where no started player-side joint is welded to it, x
/// elsewhere; each detached joint gives up one weld on the attachment.
std::string ExpectedAfterTheStart(const RandomNetwork& n) {
    auto reached = [&](std::vector<const DrawnJoint*> from) {
        std::set<const DrawnJoint*> seen(from.begin(), from.end());
        for (std::size_t i = 0; i < from.size(); ++i)
            for (const auto& c : from[i]->connections)
                if (seen.insert(c.get()).second)
                    from.push_back(c.get());
        return seen;
    };
    std::vector<const DrawnJoint*> checked, onBase;
    for (const auto& j : n.started)
        if (j->isPlayer)
            checked.push_back(j.get());
    for (const DrawnJoint* j : n.joints)
        if (j->connectedToBase)
            onBase.push_back(j);
    const auto near = reached(checked);
    const auto routed = reached(onBase);
    std::string s;
    for (const DrawnJoint* j : n.joints) {
        const int welds = static_cast<int>(
            std::count_if(n.attachment->connections.begin(), n.attachment->connections.end(),
                          [&](const Ref<DrawnJoint>& c) { return c.get() == j; }));
        const bool detaches = near.contains(j) && !routed.contains(j);
        s += detaches ? 'x' : 'o';
        s += std::to_string(welds - (detaches ? 1 : 0));
        s += ' ';
    }
    return s;
}

TEST(MatchStartTest, AJointDetachesExactlyWhenNoRouteOfWeldsLeadsFromItToABase) {
    Scene scene(SceneSetup{INKBLADE_ASSETS, &GameTypes(), 1});
    int detachedSomewhere = 0;
    int keptSomewhere = 0;
    for (unsigned seed = 1; seed <= 80; ++seed) {
        const bool stroke = seed > 40;
        SCOPED_TRACE("seed " + std::to_string(seed) + (stroke ? ", a stroke" : ""));
        RandomNetwork atOnce(scene, seed, stroke);
        RandomNetwork oneByOne(scene, seed, stroke);
        const std::string expected = ExpectedAfterTheStart(atOnce);
        DrawnJoint::StartAll(atOnce.started);
        EXPECT_EQ(atOnce.State(), expected);
        // A joint started alone is checked by the same rule.
        for (const Ref<DrawnJoint>& j : oneByOne.started)
            j->StartGame();
        EXPECT_EQ(oneByOne.State(), expected);
        detachedSomewhere += expected.find('x') != std::string::npos;
        keptSomewhere += expected.find("o1") != std::string::npos;
    }
    EXPECT_GT(detachedSomewhere, 20) << "the networks exercise detaching, too";
    EXPECT_GT(keptSomewhere, 20);
}

}  // namespace
}  // namespace ink::test
