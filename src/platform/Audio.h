// Sounds: an audio source plays a WAV clip from the assets.
#pragma once

#include <string>

#include "platform/Component.h"
#include "platform/Types.h"

namespace ink {

/// The settings switch that turns every sound of the game on (1, the default) or off (0).
inline constexpr const char* kSoundSetting = "Sound";

/// Where sounds go: SDL audio in the window, nowhere headless.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    /// Plays the WAV file `clip` (a path under the asset folder) at `volume`, at a
    /// playback rate the device picks in [1 - `pitchSpread`, 1 + `pitchSpread`]. The
    /// device draws that rate from its own generator, never from the scene's random
    /// source, so sound cannot change how a seeded match plays.
    virtual void Play(const std::string& clip, float volume, float pitchSpread) = 0;
    /// Holds every sound where it is (`held`), or lets them play on from there.
    /// Sounds started while held wait with them. The scene holds them while it
    /// is paused.
    virtual void Hold(bool held) = 0;
    /// Ends every sound at once, held ones too.
    virtual void StopAll() = 0;
};

/// Plays one clip of the assets through the scene's audio device.
class AudioSource : public Component {
public:
    std::string clip;     ///< a WAV file under assets/
    float volume = 1.0f;  ///< 0 to 1, before the scale Play is given
    /// How far each play's pitch may stray either way, as a fraction of the clip's own
    /// (0.05: between 0.95 and 1.05 times); at most 0.5.
    float pitchSpread = 0.0f;

    /// Plays the clip at `volume` times `volumeScale`, unless the player has
    /// turned sound off (`kSoundSetting`).
    void Play(float volumeScale = 1.0f);
    /// How often Play was called, heard or not, for tests and headless runs.
    int playCount() const { return plays_; }

    /// The fields a scene or template file may set, for the type registry.
    static void DescribeFields(FieldTable<Component>& t);

private:
    int plays_ = 0;
};

}  // namespace ink
