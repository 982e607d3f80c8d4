/*
 * Remembers the strength and end time of the last effect it passed on, and checks each request
 * against both before forwarding it to the wrapped device.
 */
#include "platform/engine/StrongerFirstHaptics.h"

#include <chrono>
#include <utility>

namespace ink {

StrongerFirstHaptics::StrongerFirstHaptics(std::unique_ptr<HapticDevice> device,
                                           std::function<HapticFeel(HapticType)> feelOf,
                                           std::function<double()> now)
    : device_(std::move(device)), feelOf_(std::move(feelOf)), now_(std::move(now)) {}

void StrongerFirstHaptics::Play(HapticType type, bool defaultToRegularVibrate,
                                bool alsoRumbleControllers, Component* host, int controllerId) {
    const HapticFeel feel = feelOf_(type);
    const double now = now_();
    // With strength 0.8 running until 10.5, a request of 0.3 at 10.2 is dropped and leaves both
    // fields unchanged; at 10.5 it plays.
    if (now < runningUntil_ && feel.strength < runningStrength_)
        return;
    runningStrength_ = feel.strength;
    runningUntil_ = now + feel.seconds;
    device_->Play(type, defaultToRegularVibrate, alsoRumbleControllers, host, controllerId);
}

double SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace ink
