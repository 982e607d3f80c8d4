// The platform services that outlive scene loads: settings, analytics,
// haptics and audio. The executable (or a test) owns them.
#pragma once

namespace ink {

class SettingsStore;
class Analytics;
class HapticDevice;
class AudioDevice;

/// Any member left empty is replaced by the scene with a stand-in that keeps
/// to memory: a settings store without a file, analytics that only count,
/// recording haptics, and silence.
struct Services {
    SettingsStore* settings = nullptr;  ///< the player's saved settings and progress
    Analytics* analytics = nullptr;     ///< where game starts and ends are logged
    HapticDevice* haptics = nullptr;    ///< where haptic patterns are played
    AudioDevice* audio = nullptr;       ///< where sounds are played
};

}  // namespace ink
