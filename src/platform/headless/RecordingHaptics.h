// A haptic device that keeps every call in memory, for tests and headless runs.
#pragma once

#include <vector>

#include "platform/Haptics.h"

namespace ink {

/// Remembers every call, for tests and headless runs.
class RecordingHaptics : public HapticDevice {
public:
    /// One call of Play, as it was made.
    struct Call {
        HapticType type;
        bool defaultToRegularVibrate;
        bool alsoRumbleControllers;
        Component* host;
        int controllerId;
    };
    /// Adds the call to `calls`.
    void Play(HapticType type, bool defaultToRegularVibrate, bool alsoRumbleControllers,
              Component* host, int controllerId) override {
        calls.push_back({type, defaultToRegularVibrate, alsoRumbleControllers, host, controllerId});
    }
    /// Every call so far, oldest first.
    std::vector<Call> calls;
};

}  // namespace ink
