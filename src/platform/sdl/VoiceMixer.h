// The SDL backend's mixer, kept free of SDL so it can be tried without a sound
// device: a few voices at once, each a mono clip at its own volume and pitch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace ink {

class VoiceMixer {
public:
    using Clip = std::vector<float>;
    struct Voice {
        const Clip* clip;
        double at;    ///< position in the clip, in samples
        double rate;  ///< clip samples per output sample: above 1 is higher and shorter
        float volume;
    };

    /// `maxVoices` sound at once; `seed` starts the mixer's own pitch generator.
    explicit VoiceMixer(std::size_t maxVoices = 4, std::uint32_t seed = 1);

    /// Starts `clip` at `volume` with a rate drawn evenly from [1 - `pitchSpread`,
    /// 1 + `pitchSpread`] (the spread is held to [0, 0.5]). The clip must outlive its
    /// voice. With every voice taken, the quietest one (the oldest of equals) gives way,
    /// unless the new sound is quieter still, in which case it is not started.
    void Start(const Clip& clip, float volume, float pitchSpread);
    /// Writes the next `n` samples: the voices summed, clamped to [-1, 1]. A voice
    /// that reaches the end of its clip is freed.
    void Mix(float* out, std::size_t n);
    /// While held, Mix writes silence and every voice keeps its place, new ones
    /// too; let go, they sound on from there.
    void Hold(bool held) { held_ = held; }
    bool held() const { return held_; }
    /// Frees every voice.
    void StopAll() { voices_.clear(); }

    /// The sounding voices, oldest first.
    const std::vector<Voice>& voices() const { return voices_; }

private:
    std::size_t maxVoices_;
    std::minstd_rand pitchRandom_;
    std::vector<Voice> voices_;
    bool held_ = false;
};

}  // namespace ink
