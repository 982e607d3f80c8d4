// A spike hurts the other side's fighter and breaks any drawn joint it
// touches, while a weld holds it and the match is not over.
#include <gtest/gtest.h>

#include "attachments/Spike.h"
#include "support/InkScene.h"

namespace ink::test {
namespace {

class SpikeTest : public InkScene {
protected:
    void SetUp() override { LoadLevel(LevelWith("sword_player_spike_ahead")); }
    Spike& spike() { return *scene->FindObjectsOfType<Spike>().at(0); }
    /// Welds the spike with a joint on its foot, as a stroke across it would.
    void Weld() { PlaceJoint(spike().gameObject().position() + glm::vec3(0, -0.2f, 0), 0.2f); }
    /// Puts the spike with its tip on a fighter's head.
    void OntoHead(bool isPlayer) {
        spike().gameObject().SetPosition(OnHead(isPlayer, 0.5f));
        Step();
    }
};

TEST_F(SpikeTest, ItHurtsTheOtherSideOnlyAndKnocksItBack) {
    struct Case {
        const char* name;
        bool isPlayers;
        bool touchesPlayer;
        bool hurts;
    };
    const Case cases[] = {
        {"the player's spike on the enemy", true, false, true},
        {"the player's spike on the player", true, true, false},
        {"the enemy's spike on the player", false, true, true},
        {"the enemy's spike on the enemy", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadLevel(LevelWith("sword_player_spike_ahead"));
        Weld();
        spike().isPlayers = c.isPlayers;
        // On a layer that meets the touched fighter's limbs, so the contact happens.
        spike().gameObject().SetLayer(
            Layer(c.touchesPlayer ? "EnemyAttachment" : "PlayerAttachment"));
        RunPastHitIntervals();
        OntoHead(c.touchesPlayer);
        const PlayerBase& touched = Fighter(c.touchesPlayer);
        EXPECT_EQ(touched.currentHealthValue(), c.hurts ? touched.health - 25 : touched.health);
        if (c.hurts) {
            EXPECT_GT(touched.lastKickBackTime(), 0.4f) << "a spike knocks back";
        } else {
            EXPECT_EQ(touched.lastKickBackTime(), 0.0f);
        }
        EXPECT_EQ(Health(!c.touchesPlayer), Fighter(!c.touchesPlayer).health);
    }
}

TEST_F(SpikeTest, ItBreaksAnyJointItTouchesWhileWeldedAndTheMatchIsOn) {
    struct Case {
        const char* name;
        bool jointIsPlayers;
        bool welded;
        bool gameOver;
        bool works;
    };
    const Case cases[] = {
        {"a joint of the player's", true, true, false, true},
        {"a joint of the enemy's", false, true, false, true},
        {"not welded", false, false, false, false},
        {"after the game is over", false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadLevel(LevelWith("sword_player_spike_ahead"));
        if (c.welded)
            Weld();
        // Weld or not, on the layer of the player's attachments, so contacts happen.
        spike().gameObject().SetLayer(Layer("PlayerAttachment"));
        RunPastHitIntervals();
        // A free joint on the enemy's sword layer, which meets the spike's.
        DrawnJoint& target = scene->Instantiate(
            *draw().joint, spike().gameObject().position() + glm::vec3(0, 0.4f, 0),
            glm::quat(1, 0, 0, 0));
        target.isPlayer = c.jointIsPlayers;
        target.gameObject().SetLayer(Layer("EnemySword"));
        Float(target.gameObject());
        Ref<DrawnJoint> ref(target);
        if (c.gameOver)
            GameManager::Instance().GameOver(true);
        haptics.calls.clear();
        Step();
        Run(1);
        EXPECT_EQ(!ref, c.works) << "the joint broke";
        EXPECT_EQ(Haptics(HapticType::HeavyImpact), c.works ? 1 : 0);
        OntoHead(false);
        EXPECT_EQ(Health(false), Fighter(false).health - (c.works ? 25 : 0))
            << "and it hurts the enemy";
    }
}

}  // namespace
}  // namespace ink::test
