// Haptic pacing on the game clock.
#include <gtest/gtest.h>

#include "match/VibrationManager.h"
#include "support/MatchScene.h"

namespace ink::test {
namespace {

// The pacing state is static and outlives a scene, so it is reset before each test; otherwise the
// last played time of one test could hold back requests in the next.
class VibrationManagerTest : public MatchScene {
protected:
    void SetUp() override {
        VibrationManager::Reset();
        Load();
    }
    // Advances in whole frames. The small tolerance keeps float rounding from costing an extra
    // frame.
    void RunUntil(float seconds) {
        while (scene->clock().time() < seconds - 1e-6f)
            scene->Frame(kFrame);
    }
    std::size_t played() const { return haptics.calls.size(); }
};

TEST_F(VibrationManagerTest, UnpacedRequestsAlwaysPlayWithTheFixedArguments) {
    VibrationManager::Vibrate(HapticType::HeavyImpact, true);
    VibrationManager::Vibrate(HapticType::LightImpact, true);  // twice in one frame
    ASSERT_EQ(played(), 2u);
    // The effect is chosen by the caller; the remaining arguments are the same fixed ones for any
    // request.
    const auto& call = haptics.calls[0];
    EXPECT_EQ(call.type, HapticType::HeavyImpact);
    EXPECT_EQ(static_cast<int>(HapticType::HeavyImpact), 6);
    EXPECT_EQ(static_cast<int>(HapticType::LightImpact), 4);
    EXPECT_FALSE(call.defaultToRegularVibrate);
    EXPECT_TRUE(call.alsoRumbleControllers);
    EXPECT_EQ(call.host, nullptr);
    EXPECT_EQ(call.controllerId, -1);
}

TEST_F(VibrationManagerTest, PacedRequestsWaitTheIntervalAfterAnyPlayedEffect) {
    // Before anything has played the last time is 0: too soon below 0.06 s.
    VibrationManager::Vibrate(HapticType::LightImpact, false);
    EXPECT_EQ(played(), 0u);

    RunUntil(0.5f);
    VibrationManager::Vibrate(HapticType::HeavyImpact, true);
    // Kept so that the dropped request can be shown to leave the time alone, and the wait measured
    // from it.
    const float last = VibrationManager::lastPlayed();
    EXPECT_FLOAT_EQ(last, scene->clock().time());
    scene->Frame(kFrame);  // 0.017 s later
    VibrationManager::Vibrate(HapticType::LightImpact, false);
    EXPECT_EQ(played(), 1u) << "a heavy impact holds back a paced light one";
    EXPECT_FLOAT_EQ(VibrationManager::lastPlayed(), last) << "a dropped request moves nothing";

    RunUntil(last + 0.06f);
    // RunUntil may stop a hair early, so this confirms that the full interval has passed.
    ASSERT_GE(scene->clock().time(), last + 0.06f);
    VibrationManager::Vibrate(HapticType::LightImpact, false);
    EXPECT_EQ(played(), 2u);
}

}  // namespace
}  // namespace ink::test
