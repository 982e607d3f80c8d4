// The single path by which the game plays haptic feedback, with pacing.
#pragma once

#include "platform/Haptics.h"

namespace ink {

/// The settings switch that turns haptic feedback on (1, the default) or off (0).
inline constexpr const char* kVibrationSetting = "Vibration";

/// A static service: its pacing state lives for the process and outlives
/// scene reloads. A paced request (ignoreTimer false) that comes less than
/// `interval` seconds of game time after the last played effect is dropped.
/// While the player has turned vibration off (`kVibrationSetting`) every
/// request is dropped and the pacing stays as it was.
class VibrationManager {
public:
    static void Vibrate(HapticType type, bool ignoreTimer);

    /// Back to the state of a fresh process, for tests.
    static void Reset();
    static float lastPlayed() { return lastTime; }

private:
    static float interval;
    static float lastTime;
};

}  // namespace ink
