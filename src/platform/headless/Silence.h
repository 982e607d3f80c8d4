// The audio device of a run without sound: the scene's stand-in when it is
// given none.
#pragma once

#include <string>

#include "platform/Audio.h"

namespace ink {

/// Plays nothing and keeps nothing.
class Silence : public AudioDevice {
public:
    /// Does nothing.
    void Play(const std::string&, float, float) override {}
    /// Does nothing.
    void Hold(bool) override {}
    /// Does nothing.
    void StopAll() override {}
};

}  // namespace ink
