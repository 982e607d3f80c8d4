// An attachment's welds: its layer, its check marker and its haptic follow
// the drawn joints that hold it, on the spike ahead of the hilt.
#include <gtest/gtest.h>

#include "attachments/Spike.h"
#include "support/InkScene.h"

namespace ink::test {
namespace {

class AttachmentTest : public InkScene {
protected:
    void SetUp() override { LoadLevel(LevelWith("sword_player_spike_ahead")); }
    /// The spike near the hilt.
    Spike& spike() { return *scene->FindObjectsOfType<Spike>().at(0); }
    glm::vec3 SpikeAt(glm::vec3 offset = {}) { return spike().gameObject().position() + offset; }
    bool MarkerShown() { return spike().checkMarker->activeSelf(); }
    int layer() { return spike().gameObject().layer(); }
};

TEST_F(AttachmentTest, AStrokeAcrossItWeldsItWithOneHapticAndShowsItsMarker) {
    ASSERT_EQ(layer(), 0);
    ASSERT_FALSE(MarkerShown());
    Press(SpikeAt({-1.0f, 0, 0}));
    MoveTo(SpikeAt({1.05f, 0, 0}));
    int welded = 0;
    for (const auto& j : draw().joints)
        welded += j->attachments.empty() ? 0 : 1;
    ASSERT_GE(welded, 2);
    EXPECT_EQ(spike().connections.size(), static_cast<std::size_t>(welded)) << "one entry per weld";
    EXPECT_EQ(layer(), Layer("PlayerAttachment"));
    EXPECT_TRUE(MarkerShown());
    EXPECT_EQ(Haptics(HapticType::HeavyImpact), 1) << "only the first weld plays";
}

TEST_F(AttachmentTest, ItKeepsItsLayerAndMarkerUntilTheLastWeldGoes) {
    // Two joints on the spike's foot, too far apart to weld to each other.
    DrawnJoint& left = PlaceJoint(SpikeAt({-0.3f, -0.2f, 0}), 0.2f);
    DrawnJoint& right = PlaceJoint(SpikeAt({0.3f, -0.2f, 0}), 0.2f);
    ASSERT_TRUE(left.connections.empty());
    ASSERT_EQ(spike().connections.size(), 2u);
    left.Kill();
    Run(1);
    ASSERT_EQ(spike().connections.size(), 1u);
    EXPECT_EQ(spike().connections[0].get(), &right);
    EXPECT_EQ(layer(), Layer("PlayerAttachment"));
    EXPECT_TRUE(MarkerShown());
    right.Kill();
    EXPECT_TRUE(spike().connections.empty());
    EXPECT_EQ(layer(), 0);
    EXPECT_FALSE(MarkerShown());
}

TEST_F(AttachmentTest, JointsThatDetachAtTheStartLetItGo) {
    Press(SpikeAt({-0.6f, 0, 0}));
    MoveTo(SpikeAt({0.45f, 0, 0}));
    Release();
    ASSERT_FALSE(spike().connections.empty());
    StartMatch();
    EXPECT_TRUE(spike().connections.empty()) << "none of them reached the hilt";
    EXPECT_EQ(layer(), 0);
}

TEST_F(AttachmentTest, AtTheStartItGoesFreeWhereItIsAndHidesItsMarker) {
    const glm::vec3 at = SpikeAt();
    DrawStroke(*scene, OnBase({0, 0, 0}), OnBase({4.05f, 1.1f, 0}), 10);
    ASSERT_FALSE(spike().connections.empty());
    ASSERT_TRUE(MarkerShown());
    StartMatch();
    EXPECT_FALSE(MarkerShown());
    EXPECT_EQ(spike().gameObject().parent(), nullptr);
    EXPECT_FALSE(spike().gameObject().GetComponent<Rigidbody2D>()->isKinematic);
    EXPECT_LT(glm::distance(spike().gameObject().position(), at), 1e-4f);
    EXPECT_FALSE(spike().connections.empty()) << "welded through the drawing to the hilt";
    EXPECT_EQ(layer(), Layer("PlayerAttachment"));
}

TEST_F(AttachmentTest, LetGoItFallsEvenWhereTheSwordHeldItWeightless) {
    // The opponent's swords are authored without gravity, held as they are;
    // a cannon cut loose from one drifted on at its speed for ever.
    DrawnJoint& joint = PlaceJoint(SpikeAt({0.0f, -0.2f, 0}), 0.2f);
    auto* body = spike().gameObject().GetComponent<Rigidbody2D>();
    body->SetGravityScale(0.0f);
    StartMatch();
    const float scale = static_cast<float>(joint.detachGravityScale);
    joint.Kill();
    ASSERT_TRUE(spike().connections.empty());
    EXPECT_EQ(body->gravityScale, scale);
    const float y = SpikeAt().y;
    Run(30);
    EXPECT_LT(SpikeAt().y, y - 0.5f);
}

TEST_F(AttachmentTest, ABreakThatCutsOffTheJointsHoldingItLetsItGo) {
    // A chain from the hilt to the spike, each joint welded only to the one
    // before it (0.25 apart, welding radius 0.2).
    const glm::vec3 from{0.5f, 0, 0};
    const glm::vec3 to{4.05f, 1.1f, 0};
    const int count = 16;
    const glm::vec3 step = Base().rotation() * ((to - from) / static_cast<float>(count - 1));
    const auto chain = PlaceChain(OnBase(from), step, count, 0.2f);
    ASSERT_TRUE(chain.front()->connectedToBase);
    ASSERT_FALSE(spike().connections.empty());
    for (DrawnJoint* j : chain)
        j->StartGame();
    ASSERT_FALSE(spike().connections.empty()) << "held through the chain";
    ASSERT_EQ(layer(), Layer("PlayerAttachment"));
    chain[5]->Kill();
    EXPECT_TRUE(spike().connections.empty());
    EXPECT_EQ(layer(), 0);
    EXPECT_TRUE(chain[4]->canDealDamage);
    EXPECT_FALSE(chain.back()->canDealDamage);
}

TEST_F(AttachmentTest, ClearingTheConnectionsEmptiesTheListAndNothingElse) {
    DrawnJoint& j = PlaceJoint(SpikeAt({0, -0.2f, 0}), 0.2f);
    ASSERT_EQ(spike().connections.size(), 1u);
    spike().ClearConnections();
    EXPECT_TRUE(spike().connections.empty());
    EXPECT_EQ(layer(), Layer("PlayerAttachment"));
    EXPECT_TRUE(MarkerShown());
    // A removal that leaves the list empty resets it, even one with nothing to remove.
    j.Kill();
    EXPECT_EQ(layer(), 0);
    EXPECT_FALSE(MarkerShown());
}

}  // namespace
}  // namespace ink::test
