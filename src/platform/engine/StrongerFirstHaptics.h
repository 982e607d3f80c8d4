// A haptic device in front of another that lets no weaker effect cut a
// stronger one short, for the backends whose motor plays one effect at a time.
#pragma once

#include <functional>
#include <memory>

#include "platform/Haptics.h"

namespace ink {

/// How a pattern feels on one device: how strong, and for how long it runs.
struct HapticFeel {
    float strength = 0.0f;
    double seconds = 0.0;
};

/// Plays on a device where each effect replaces the one running (a phone's
/// motor, a controller's rumble), without letting a weaker effect cut a
/// stronger one short: a request weaker than the effect still running is
/// dropped, one at least as strong replaces it. `now` is a steady clock in
/// seconds; requests in one frame come at one time.
class StrongerFirstHaptics : public HapticDevice {
public:
    StrongerFirstHaptics(std::unique_ptr<HapticDevice> device,
                         std::function<HapticFeel(HapticType)> feelOf, std::function<double()> now);
    void Play(HapticType type, bool defaultToRegularVibrate, bool alsoRumbleControllers,
              Component* host, int controllerId) override;

private:
    std::unique_ptr<HapticDevice> device_;
    std::function<HapticFeel(HapticType)> feelOf_;
    std::function<double()> now_;
    float runningStrength_ = 0.0f;
    double runningUntil_ = -1.0;
};

/// Seconds on the machine's steady clock.
double SteadySeconds();

}  // namespace ink
