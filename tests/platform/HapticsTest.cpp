// Controller haptics where no controller can be plugged in: every call must
// come to nothing, and SDL must be started only when asked for and let go
// after. And the rule every real device keeps: a weaker effect never cuts a
// stronger one short.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/StrongerFirstHaptics.h"
#include "platform/headless/RecordingHaptics.h"
#include "platform/sdl/ControllerHaptics.h"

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

// Heavy and light as a phone's motor takes them: 60 and 12 ms.
HapticFeel TestFeel(HapticType type) {
    return type == HapticType::HeavyImpact ? HapticFeel{60.0f, 0.060} : HapticFeel{12.0f, 0.012};
}

TEST(HapticsTest, AWeakerEffectNeverCutsAStrongerOneShort) {
    constexpr HapticType kHeavy = HapticType::HeavyImpact, kLight = HapticType::LightImpact;
    struct Case {
        const char* what;
        HapticType first, second;
        double later;  // seconds after the first
        bool secondPlays;
    } const cases[] = {
        {"light in the same frame as heavy", kHeavy, kLight, 0.0, false},
        {"light while heavy still runs", kHeavy, kLight, 0.059, false},
        {"light once heavy has run out", kHeavy, kLight, 0.060, true},
        {"heavy over a running light", kLight, kHeavy, 0.0, true},
        {"heavy again over a running heavy", kHeavy, kHeavy, 0.03, true},
        {"light after light", kLight, kLight, 0.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double now = 100.0;
        auto recording = std::make_unique<RecordingHaptics>();
        RecordingHaptics& played = *recording;
        StrongerFirstHaptics haptics(std::move(recording), TestFeel, [&] { return now; });
        haptics.Play(c.first, false, true, nullptr, -1);
        now += c.later;
        haptics.Play(c.second, false, true, nullptr, -1);
        ASSERT_EQ(played.calls.size(), c.secondPlays ? 2u : 1u);
        EXPECT_EQ(played.calls.back().type, c.secondPlays ? c.second : c.first);
    }
}

TEST(HapticsTest, ADroppedRequestLeavesTheRunningEffectsEndAsItWas) {
    double now = 0.0;
    auto recording = std::make_unique<RecordingHaptics>();
    RecordingHaptics& played = *recording;
    StrongerFirstHaptics haptics(std::move(recording), TestFeel, [&] { return now; });
    haptics.Play(HapticType::HeavyImpact, false, true, nullptr, -1);
    for (now = 0.01; now < 0.06; now += 0.01)
        haptics.Play(HapticType::LightImpact, false, true, nullptr, -1);
    EXPECT_EQ(played.calls.size(), 1u) << "lights all through the heavy one";
    now = 0.0601;
    haptics.Play(HapticType::LightImpact, false, true, nullptr, -1);
    EXPECT_EQ(played.calls.size(), 2u) << "the heavy one ended when it would have";
}

}  // namespace
}  // namespace ink::test
