// The cannon above the hilt of level 4: it fires while welded into the sword and the match
// is on, on its own schedule, with momentum and recoil.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "attachments/Canon.h"
#include "support/InkScene.h"

namespace ink::test {
namespace {

class CannonTest : public InkScene {
protected:
    void SetUp() override { LoadCannonLevel(); }
    void LoadCannonLevel() {
        LoadLevel(CannonLevel());
        canon_ = &UnloadEnemyCannons();
        // The enemy holds its ground, so the duel stays out of the cannon's way.
        enemy().acceleration = 0.0f;
    }
    Canon& canon() { return *canon_; }
    Canon* canon_ = nullptr;
    Rigidbody2D& canonBody() { return *canon().gameObject().GetComponent<Rigidbody2D>(); }
    /// Draws from the hilt into the cannon.
    void WeldToHilt() {
        DrawStroke(*scene, OnBase({0, 0, 0}), OnBase(kCannonAt), 10);
        ASSERT_FALSE(canon().connections.empty());
    }
    /// Balls made since the last call, in the order found.
    std::vector<Cannonball*> NewBalls() {
        std::vector<Cannonball*> fresh;
        for (Cannonball* b : scene->FindObjectsOfType<Cannonball>())
            if (seen_.insert(b->gameObject().id().packed()).second)
                fresh.push_back(b);
        return fresh;
    }
    /// Runs frames of `dt` until a new ball appears or `seconds` pass.
    Cannonball* RunUntilShot(float seconds, float dt) {
        const float until = scene->clock().time() + seconds;
        while (scene->clock().time() < until) {
            scene->Frame(dt);
            if (auto fresh = NewBalls(); !fresh.empty())
                return fresh.front();
        }
        return nullptr;
    }

private:
    std::set<std::uint64_t> seen_;
};

TEST_F(CannonTest, ItFiresAfterItsFirstDelayThenAtItsIntervalWhileWelded) {
    struct Case {
        const char* name;
        bool isPlayers;
        int breakAfter;  // shots after which its welds are broken; 0 never
        int shots;
    };
    const Case cases[] = {
        {"welded all along", true, 0, 4},
        {"its welds broken after two shots", false, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadCannonLevel();
        WeldToHilt();
        canon().isPlayers = c.isPlayers;
        StartMatch();
        const float start = scene->clock().time();
        std::vector<float> times;
        Ref<GameObject> first;
        float firstGone = -1.0f;
        while (scene->clock().time() < start + 2.45f) {
            scene->Frame(kFrame);
            const float now = scene->clock().time() - start;
            if (!times.empty() && !first && firstGone < 0.0f)
                firstGone = now;
            for (Cannonball* ball : NewBalls()) {
                if (times.empty())
                    first = &ball->gameObject();
                times.push_back(now);
                EXPECT_LT(
                    glm::distance(ball->gameObject().position(), canon().gameObject().position()),
                    1e-3f);
                EXPECT_EQ(ball->gameObject().layer(), canon().gameObject().layer());
                EXPECT_EQ(ball->isPlayers, c.isPlayers);
            }
            if (c.breakAfter && static_cast<int>(times.size()) == c.breakAfter) {
                const auto welds = canon().connections;
                for (const auto& j : welds)
                    if (j)
                        j->Kill();
            }
        }
        ASSERT_EQ(static_cast<int>(times.size()), c.shots);
        const float frame = kFrame + 1e-4f;
        EXPECT_GE(times[0], 0.3f - 1e-4f);
        EXPECT_LT(times[0], 0.3f + frame);
        for (std::size_t i = 1; i < times.size(); ++i) {
            EXPECT_GE(times[i] - times[i - 1], 0.6f - 1e-4f) << "shot " << i;
            EXPECT_LT(times[i] - times[i - 1], 0.6f + frame) << "shot " << i;
        }
        // A ball lasts its destroy time.
        EXPECT_GE(firstGone - times[0], 2.0f - 1e-4f);
        EXPECT_LT(firstGone - times[0], 2.0f + frame);
    }
}

TEST_F(CannonTest, ItNeverFiresWithoutAWeldThatHoldsAtTheStart) {
    struct Case {
        const char* name;
        bool draw;
    };
    const Case cases[] = {
        {"never welded", false},
        {"welded only to joints that detach", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadCannonLevel();
        if (c.draw) {
            // Into the cannon from the side away from the hilt.
            DrawStroke(*scene, OnBase(kCannonAt), OnBase(kCannonAt + glm::vec3(1.5f, 0, 0)), 5);
            ASSERT_FALSE(canon().connections.empty());
        }
        StartMatch();
        EXPECT_TRUE(canon().connections.empty());
        EXPECT_EQ(RunUntilShot(1.5f, kFrame), nullptr);
    }
}

TEST_F(CannonTest, ABallStartsWithTheCannonsVelocityWhenMomentumIsOn) {
    for (bool momentum : {true, false}) {
        SCOPED_TRACE(momentum ? "momentum on" : "momentum off");
        LoadCannonLevel();
        WeldToHilt();
        canon().applyMomentum = momentum;
        StartMatch();
        // Run the player in, so the cannon is moving when it fires.
        scene->input().Press({640.0f, 300.0f});
        scene->Frame(kFrame);
        scene->input().Move({1000.0f, 300.0f});
        Cannonball* ball = RunUntilShot(0.5f, kFrame);
        ASSERT_NE(ball, nullptr);
        const glm::vec2 cannon = canonBody().velocity();
        ASSERT_GT(glm::length(cannon), 1.0f);
        const glm::vec2 v = ball->gameObject().GetComponent<Rigidbody2D>()->velocity();
        EXPECT_LT(glm::distance(v, momentum ? cannon : glm::vec2(0.0f)), 1e-3f);
    }
}

TEST_F(CannonTest, EveryShotPushesTheCannonBackAlongItsAxis) {
    float pushes[2];
    const float forces[] = {760.0f, 0.0f};
    for (int i = 0; i < 2; ++i) {
        LoadCannonLevel();
        WeldToHilt();
        canon().backFireForce = forces[i];
        StartMatch();
        ASSERT_NE(RunUntilShot(0.5f, kStep), nullptr);
        const glm::vec2 right = glm::vec2(canon().gameObject().right());
        const glm::vec2 before = canonBody().velocity();
        Step();  // the step the recoil acts in
        pushes[i] = glm::dot(canonBody().velocity() - before, right);
    }
    // The cannon is welded into the sword and the sword to its fighter, so the
    // kick of 760 N for 0.02 s moves all of them: about 0.15 m/s on some 100 kg,
    // less what the ground's grip under the fighter's whole weight takes.
    EXPECT_LT(pushes[0], -0.05f) << "the recoil drives it back";
    EXPECT_LT(pushes[0], pushes[1] - 0.05f) << "and it is the recoil that does";
}

}  // namespace
}  // namespace ink::test
