// Controller haptics where no controller can be plugged in: every call must
// come to nothing, and SDL must be started only when asked for and let go after.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "platform/Haptics.h"

namespace ink::test {
namespace {

const HapticType kEveryType[] = {
    HapticType::Selection,       HapticType::Success,     HapticType::Warning,
    HapticType::Failure,         HapticType::LightImpact, HapticType::MediumImpact,
    HapticType::HeavyImpact,     HapticType::RigidImpact, HapticType::SoftImpact,
    static_cast<HapticType>(42),  // a pattern number from newer data
};

// Compared with the state before, in case another part of the game runs SDL.
TEST(HapticsTest, WithoutRumbleRequestedSdlIsNeverStarted) {
    const Uint32 before = SDL_WasInit(SDL_INIT_GAMECONTROLLER);
    auto haptics = MakeControllerHaptics();
    for (HapticType type : kEveryType)
        haptics->Play(type, true, false, nullptr, -1);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), before);
}

TEST(HapticsTest, RumbleWithoutControllersDoesNothingAndLetsSdlGo) {
    const Uint32 before = SDL_WasInit(SDL_INIT_GAMECONTROLLER);
    for (int round = 0; round < 2; ++round) {  // the second round starts SDL afresh
        SCOPED_TRACE(round);
        auto haptics = MakeControllerHaptics();
        for (HapticType type : kEveryType) {
            for (int controllerId : {-1, 0, 3})
                haptics->Play(type, false, true, nullptr, controllerId);
        }
        EXPECT_NE(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
        haptics.reset();
        EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), before);
    }
}

}  // namespace
}  // namespace ink::test
