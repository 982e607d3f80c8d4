// An audio device that keeps every call in memory, for tests.
#pragma once

#include <string>
#include <vector>

#include "platform/Audio.h"

namespace ink {

/// Remembers every call, for tests.
class RecordingAudio : public AudioDevice {
public:
    /// One call of Play, as it was made.
    struct Call {
        std::string clip;
        float volume;
        float pitchSpread;
    };
    /// Adds the call to `calls`.
    void Play(const std::string& clip, float volume, float pitchSpread) override {
        calls.push_back({clip, volume, pitchSpread});
    }
    /// Sets `held`.
    void Hold(bool h) override { held = h; }
    /// Counts the call in `stops`.
    void StopAll() override { ++stops; }
    /// Every Play so far, oldest first.
    std::vector<Call> calls;
    /// The last Hold given.
    bool held = false;
    /// StopAll calls so far.
    int stops = 0;
};

}  // namespace ink
