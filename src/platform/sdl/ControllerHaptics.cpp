// Haptics on SDL game controllers: each pattern becomes one rumble whose
// strength and length follow the pattern's weight. SDL's game controller
// subsystem is started on the first rumble, so a game that never rumbles never
// touches it, and it works without a window.
#include "platform/sdl/ControllerHaptics.h"

#include <SDL.h>

#include <cstdio>
#include <map>

#include "platform/engine/StrongerFirstHaptics.h"

namespace ink {

namespace {

struct Rumble {
    Uint16 lowFrequency;   // the heavy motor
    Uint16 highFrequency;  // the light, buzzing motor
    Uint32 milliseconds;
};

// Light and heavy impacts bound the range; every other pattern lies between
// them in both strength and length, so a hit always feels heavier than a tap.
Rumble RumbleFor(HapticType type) {
    switch (type) {
        case HapticType::HeavyImpact:
            return {0xFFFF, 0xC000, 120};
        case HapticType::RigidImpact:
            return {0xD000, 0xA000, 60};  // hard but short
        case HapticType::Failure:
            return {0xC000, 0x9000, 110};
        case HapticType::Warning:
            return {0xA000, 0x7000, 100};
        case HapticType::MediumImpact:
            return {0x9000, 0x6000, 80};
        case HapticType::Success:
            return {0x7000, 0x5000, 90};
        case HapticType::SoftImpact:
            return {0x5000, 0x2800, 90};  // gentle but drawn out
        case HapticType::Selection:
            return {0x3800, 0x2000, 45};
        case HapticType::LightImpact:
            return {0x3000, 0x1800, 40};
    }
    return {0x9000, 0x6000, 80};  // a pattern number this build does not know
}

class ControllerHaptics : public HapticDevice {
public:
    ControllerHaptics() = default;
    ControllerHaptics(const ControllerHaptics&) = delete;
    ControllerHaptics& operator=(const ControllerHaptics&) = delete;

    ~ControllerHaptics() override {
        if (state_ != State::Ready)
            return;
        // After SDL_Quit the controllers are already closed and freed.
        if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0)
            return;
        for (const auto& [instance, controller] : open_)
            SDL_GameControllerClose(controller);
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }

    // `controllerId` counts the connected game controllers in SDL's device
    // order: 0 is the first. Patterns play at once; a host for timed playback
    // is not needed, since a rumble carries its own length.
    void Play(HapticType type, bool /*defaultToRegularVibrate*/, bool alsoRumbleControllers,
              Component* /*host*/, int controllerId) override {
        if (!alsoRumbleControllers || !Start())
            return;
        SDL_GameControllerUpdate();
        CloseDetached();
        const Rumble rumble = RumbleFor(type);
        int nth = 0;
        for (int device = 0; device < SDL_NumJoysticks(); ++device) {
            if (!SDL_IsGameController(device))
                continue;
            const bool wanted = controllerId < 0 || nth == controllerId;
            ++nth;
            if (!wanted)
                continue;
            if (SDL_GameController* controller = Open(device)) {
                // A controller without motors refuses; there is nothing else to try.
                SDL_GameControllerRumble(controller, rumble.lowFrequency, rumble.highFrequency,
                                         rumble.milliseconds);
            }
        }
    }

private:
    enum class State { Unstarted, Ready, Failed };

    bool Start() {
        if (state_ == State::Unstarted) {
            if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
                state_ = State::Ready;
            } else {
                state_ = State::Failed;
                std::fprintf(stderr, "inkblade: controller rumble is off: %s\n", SDL_GetError());
            }
        }
        return state_ == State::Ready;
    }

    SDL_GameController* Open(int device) {
        const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(device);
        const auto it = open_.find(instance);
        if (it != open_.end())
            return it->second;
        SDL_GameController* controller = SDL_GameControllerOpen(device);
        if (controller)
            open_.emplace(instance, controller);
        return controller;
    }

    void CloseDetached() {
        for (auto it = open_.begin(); it != open_.end();) {
            if (SDL_GameControllerGetAttached(it->second)) {
                ++it;
            } else {
                SDL_GameControllerClose(it->second);
                it = open_.erase(it);
            }
        }
    }

    State state_ = State::Unstarted;
    std::map<SDL_JoystickID, SDL_GameController*> open_;
};

}  // namespace

// A rumble replaces the one running: a tap's short buzz must not end a hit's.
std::unique_ptr<HapticDevice> MakeControllerHaptics() {
    auto feelOf = [](HapticType type) {
        const Rumble r = RumbleFor(type);
        return HapticFeel{static_cast<float>(r.lowFrequency) + static_cast<float>(r.highFrequency),
                          r.milliseconds / 1000.0};
    };
    return std::make_unique<StrongerFirstHaptics>(std::make_unique<ControllerHaptics>(), feelOf,
                                                  SteadySeconds);
}

}  // namespace ink
