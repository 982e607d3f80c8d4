// Sounds: an audio source plays a WAV clip from the assets.
#pragma once

#include <string>

#include "platform/Component.h"
#include "platform/Types.h"

namespace ink {

/// Where sounds go: SDL audio in the window, nowhere headless.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    /// Plays the WAV file `clip` (a path under the asset folder) at `volume`.
    virtual void Play(const std::string& clip, float volume) = 0;
};

class AudioSource : public Component {
public:
    std::string clip;  ///< a WAV file under assets/
    float volume = 1.0f;

    void Play();
    /// How often Play was called, for tests and headless runs.
    int playCount() const { return plays_; }

    static void DescribeFields(FieldTable<Component>& t);

private:
    int plays_ = 0;
};

}  // namespace ink
