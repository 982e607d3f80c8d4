// What a fresh drawn joint welds to: the joints, attachments and sword base
// its circle overlaps, with the lists on both sides of every weld.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "attachments/Spike.h"
#include "support/InkScene.h"

namespace ink::test {
namespace {

// Checks the bookkeeping left behind when a joint is created over something it can weld to. Joints
// come either from a simulated stroke (Press, then MoveTo) or from placing one directly, where
// fields are set before Init. The weld component sits on the newer joint's object, while the older
// joint refers to it through `joints`, and `connections` names the partner on both sides. The
// static helpers read welds, list entries and bodies so that each test can compare the two ends.
class WeldTest : public InkScene {
protected:
    // Returns just the welds held by this joint's own object; those a newer joint made to it are
    // found through `joints` instead.
    static std::vector<FixedJoint2D*> Welds(const DrawnJoint& j) {
        return j.gameObject().GetComponents<FixedJoint2D>();
    }
    // Matches by address, so a different joint at the same position does not count.
    static bool Lists(const std::vector<Ref<DrawnJoint>>& list, const DrawnJoint& j) {
        return std::any_of(list.begin(), list.end(),
                           [&](const Ref<DrawnJoint>& r) { return r.get() == &j; });
    }
    static Rigidbody2D* BodyOf(const Component& c) {
        return c.gameObject().GetComponent<Rigidbody2D>();
    }
};

TEST_F(WeldTest, AJointWeldsToTheJointsItsCircleOverlapsButNeverToItself) {
    Press(kAir);
    DrawnJoint& first = *draw().joints[0];
    EXPECT_TRUE(Welds(first).empty()) << "its own collider is inside its circle";
    EXPECT_TRUE(first.connections.empty());
    EXPECT_TRUE(first.joints.empty());
    EXPECT_FALSE(first.connectedToBase);

    // The stroke of 0.65 at a spacing of 0.2 leaves joints at x offsets 0, 0.2, 0.4 and 0.6.
    MoveTo(kAir + glm::vec3(0.65f, 0, 0));
    ASSERT_EQ(draw().joints.size(), 4u);
    // At a spacing of 0.2 the template's circle reaches the two joints before.
    DrawnJoint& third = *draw().joints[2];
    DrawnJoint& second = *draw().joints[1];
    ASSERT_EQ(third.connections.size(), 3u) << "two before it, one after it";
    EXPECT_TRUE(Lists(third.connections, first) && Lists(third.connections, second));
    EXPECT_TRUE(Lists(third.connections, *draw().joints[3]));
    EXPECT_TRUE(Lists(first.connections, third) && Lists(second.connections, third));
    // Its two welds go to the joints at 0 and 0.2. The third connection comes from the joint at
    // 0.6, which holds that weld itself.
    ASSERT_EQ(Welds(third).size(), 2u) << "a new joint carries the welds to older ones";
    // One weld comes from the second joint and one from the third; the fourth, 0.6 away, adds
    // none.
    ASSERT_EQ(first.joints.size(), 2u) << "and the older one lists them";
    for (const auto& weld : first.joints) {
        ASSERT_TRUE(weld);
        EXPECT_EQ(weld->connectedBody.get(), BodyOf(first));
        EXPECT_NE(&weld->gameObject(), &first.gameObject());
        EXPECT_TRUE(weld->exists());
    }
}

TEST_F(WeldTest, TwoCollidersOfOneNeighbourGiveTwoWeldsAndTwoEntriesOnEachSide) {
    GameObject& twin = scene->CreateObject("Twin Joint");
    twin.SetTag("Joint");
    twin.SetLayer(Layer("PlayerSword"));
    twin.SetPosition(kAir);
    auto& body = twin.AddComponent<Rigidbody2D>();
    body.SetKinematic(true);
    body.SetGravityScale(0.0f);
    for (float x : {-0.1f, 0.1f}) {
        auto& c = twin.AddComponent<CircleCollider2D>();
        c.radius = 0.1f;
        c.offset = {x, 0.0f};
    }
    DrawnJoint& neighbour = twin.AddComponent<DrawnJoint>();

    // Each collider's centre is sqrt(0.1² + 0.2²), about 0.224, from the new joint, and its radius
    // is 0.1, so a circle wider than about 0.124 in radius touches both.
    DrawnJoint& fresh = PlaceJoint(kAir + glm::vec3(0, 0.2f, 0), 0.2f);
    // Entries are counted per collider hit, not per distinct neighbour, so the same joint appears
    // twice.
    ASSERT_EQ(fresh.connections.size(), 2u);
    EXPECT_EQ(fresh.connections[0].get(), &neighbour);
    EXPECT_EQ(fresh.connections[1].get(), &neighbour);
    ASSERT_EQ(neighbour.connections.size(), 2u);
    EXPECT_EQ(neighbour.connections[0].get(), &fresh);
    EXPECT_EQ(neighbour.connections[1].get(), &fresh);
    EXPECT_EQ(neighbour.joints.size(), 2u);
    EXPECT_EQ(Welds(fresh).size(), 2u);
}

TEST_F(WeldTest, AWeldedAttachmentMovesToTheJointsAttachmentLayer) {
    LoadLevel(LevelWith("sword_player_twin_spikes"));
    std::vector<Spike*> spikes;
    for (Spike* s : scene->FindObjectsOfType<Spike>())
        if (s->isPlayers)
            spikes.push_back(s);
    ASSERT_EQ(spikes.size(), 2u);
    // The layer comes from the joint, whichever it is.
    const int layers[] = {Layer("PlayerAttachment"), Layer("EnemyAttachment")};
    for (int i = 0; i < 2; ++i) {
        Spike& spike = *spikes[i];
        ASSERT_EQ(spike.gameObject().layer(), 0);
        DrawnJoint& j =
            scene->Instantiate(*draw().joint, spike.gameObject().position(), glm::quat(1, 0, 0, 0));
        // Must be set before Init, which makes the weld and hands this layer to the spike.
        j.attachmentLayer = layers[i];
        j.Init(0.2f);
        EXPECT_EQ(spike.gameObject().layer(), layers[i]);
        ASSERT_EQ(spike.connections.size(), 1u);
        EXPECT_EQ(spike.connections[0].get(), &j);
        ASSERT_EQ(j.attachments.size(), 1u);
        EXPECT_EQ(j.attachments[0].get(), &spike);
        ASSERT_EQ(Welds(j).size(), 1u);
        EXPECT_EQ(Welds(j)[0]->connectedBody.get(), BodyOf(spike));
        // Spikes go into `attachments` alone, and the second joint does not reach the one placed
        // on the first spike.
        EXPECT_TRUE(j.connections.empty());
    }
}

TEST_F(WeldTest, TheSwordBaseWeldShowsThePlayersCheckMarkOnce) {
    GameObject& mark = *player().swordGuard()->checkMark;
    ASSERT_FALSE(mark.activeSelf());
    Press(OnBase({0, 0, 0}));
    EXPECT_TRUE(draw().joints[0]->connectedToBase);
    EXPECT_TRUE(mark.activeSelf());
    EXPECT_EQ(Haptics(HapticType::HeavyImpact), 1);
    MoveTo(OnBase({0.65f, 0, 0}));
    ASSERT_EQ(draw().joints.size(), 4u);
    for (const auto& j : draw().joints)
        EXPECT_TRUE(j->connectedToBase) << "all four reach the base";
    EXPECT_EQ(Haptics(HapticType::HeavyImpact), 1) << "the later welds to the base play nothing";

    // A joint of the other side welds to the base but shows the player nothing.
    mark.SetActive(false);
    // With the mark hidden and the recorded calls emptied, anything the next weld shows or plays
    // would be noticed.
    haptics.calls.clear();
    DrawnJoint& other =
        scene->Instantiate(*draw().joint, OnBase({0, -0.3f, 0}), glm::quat(1, 0, 0, 0));
    // Set before Init, since the weld made there depends on the side.
    other.isPlayer = false;
    other.Init(0.2f);
    EXPECT_TRUE(other.connectedToBase);
    EXPECT_FALSE(mark.activeSelf());
    EXPECT_EQ(Haptics(HapticType::HeavyImpact), 0);
}

}  // namespace
}  // namespace ink::test
