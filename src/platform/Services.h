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
    SettingsStore* settings = nullptr;
    Analytics* analytics = nullptr;
    HapticDevice* haptics = nullptr;
    AudioDevice* audio = nullptr;
};

}  // namespace ink
