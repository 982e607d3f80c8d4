// A whole duel in the real game scene, started from the menu and played with
// a scripted drag: the enemy closes in, keeps its distance and backs off, and
// the player walks off the end of the ground and loses by the ground check.
#include <gtest/gtest.h>

#include <vector>

#include "fighters/FighterScene.h"
#include "platform/Ui.h"

namespace ink::test {
namespace {

using State = EnemyController::State;

struct Sample {
    float time;
    State state;
    float distance, enemyX, enemyDir;
    int enemyHealth;
    bool playerOverGround;
};

class FighterDuelScenarioTest : public FighterScene {
protected:
    /// Which states a frame of the state machine can switch to at a distance,
    /// by the enemy's own bands.
    bool EnteredWithinItsBand(State s, float d) {
        const EnemyController& e = enemy();
        switch (s) {
            case State::SweetSpot:
                return e.innerDistanceBorder.x < d && d < e.innerDistanceBorder.y;
            case State::CatchUp:
                return d > e.outerDistanceBorder.y;
            case State::Attack:
            case State::Retreat:
            case State::RetreatStop:
                return d < e.outerDistanceBorder.x;
            case State::None:
                return false;
        }
        return false;
    }
    /// The drag: a short push toward the enemy after a second, then from 12 s
    /// a full drag to the left that is held.
    void Drag(float t) {
        Input& in = scene->input();
        if (t >= 1.0f && t < 2.0f && !in.GetPointer())
            in.Press({640, 360});
        if (t >= 1.05f && t < 2.0f)
            in.Move({800, 360});
        if (t >= 2.0f && t < 12.0f && in.GetPointer())
            in.Release();
        if (t >= 12.0f && !in.GetPointer())
            in.Press({640, 360});
        if (t >= 12.05f)
            in.Move({100, 360});
    }
};

TEST_F(FighterDuelScenarioTest, TheEnemyKeepsItsBandAndThePlayerLosesOffTheEdge) {
    Run(5);
    UIManager& ui = UIManager::Instance();
    ui.ShowStartButton();
    std::string error;
    ASSERT_TRUE(ClickButton(*scene, ui.startButton->Path(), &error)) << error;
    ASSERT_TRUE(player().running());
    const float start = scene->clock().time();

    std::vector<Sample> samples;
    float lostAt = -1.0f, lostX = 0.0f;
    while (scene->clock().time() < start + 20.0f) {
        Drag(scene->clock().time() - start);
        Run(1);
        const glm::vec3 p = player().gameObject().position();
        const glm::vec3 e = enemy().gameObject().position();
        const bool over =
            scene->physics().Raycast({p.x, p.y + 1}, {0, -1}, 100, player().ground).has_value();
        samples.push_back({scene->clock().time() - start, enemy().state, glm::distance(p, e), e.x,
                           enemy().direction(), enemy().currentHealthValue(), over});
        if (lostAt < 0 && !player().running()) {
            lostAt = samples.back().time;
            lostX = p.x;
        }
    }

    // Every switch of state happens inside the band that leads to it; a hit
    // during a stop may start the retreat anywhere.
    float sweetSpotTime = 0, distanceSum = 0;
    int nearEntries = 0, idleFrames = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        const Sample& s = samples[i];
        const Sample& before = samples[i - 1];
        if (s.time > lostAt && lostAt >= 0)
            break;
        if (s.state != before.state) {
            const bool hit = s.enemyHealth < before.enemyHealth &&
                             before.state == State::RetreatStop && s.state == State::Retreat;
            EXPECT_TRUE(hit || EnteredWithinItsBand(s.state, s.distance))
                << StateName(before.state) << " to " << StateName(s.state) << " at d=" << s.distance
                << ", t=" << s.time;
            nearEntries += s.distance < enemy().outerDistanceBorder.x ? 1 : 0;
        }
        if (s.state == State::SweetSpot)
            sweetSpotTime += kFrame;
        // The frame that picks the retreat still keeps the old direction.
        if (s.state == State::Retreat && before.state == State::Retreat &&
            s.distance < enemy().outerDistanceBorder.x && s.enemyX <= enemy().stageBorders) {
            EXPECT_EQ(s.enemyDir, 1.0f) << "backs off at t=" << s.time;
        }
        if (s.time > 4.0f && s.time < 12.0f) {
            distanceSum += s.distance;
            ++idleFrames;
        }
    }
    EXPECT_LT(samples[30].enemyX, 12.0f - 3.0f) << "the enemy closes in at the start";
    EXPECT_GT(nearEntries, 0) << "it came close and chose to attack or back off";
    EXPECT_GT(sweetSpotTime, 3.0f);
    const float meanDistance = distanceSum / static_cast<float>(idleFrames);
    EXPECT_GT(meanDistance, enemy().innerDistanceBorder.x)
        << "while the player stands, the enemy keeps its band";
    EXPECT_LT(meanDistance, enemy().innerDistanceBorder.y);

    // The loss comes from the ground check, at its next pass after the ground ended.
    ASSERT_GE(lostAt, 0.0f) << "the player never fell";
    float leftGroundAt = -1;
    for (const Sample& s : samples)
        if (!s.playerOverGround) {
            leftGroundAt = s.time;
            break;
        }
    ASSERT_GE(leftGroundAt, 0.0f);
    EXPECT_GE(lostAt, leftGroundAt);
    EXPECT_LE(lostAt - leftGroundAt, player().groundCheckInterval + kFrame + 1e-4f);
    EXPECT_LT(lostX, -40.0f) << "past the stage";
    EXPECT_EQ(player().currentHealthValue(), 0);
    EXPECT_EQ(puppet(true).state, PuppetState::Dead);
    EXPECT_GT(enemy().currentHealthValue(), 0);
    EXPECT_EQ(store->GetInt("Win", -1), 0);
    EXPECT_EQ(ResultMessage(), "YOU LOSE!!!");
}

}  // namespace
}  // namespace ink::test
