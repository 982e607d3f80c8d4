/*
 * Mixes a limited number of mono clips into one float stream. Start adds a voice with its own rate
 * and volume, and Mix moves each voice through its clip, sums them and drops the finished ones.
 * There is no locking here, so a caller using two threads must guard the calls.
 */
#include "platform/sdl/VoiceMixer.h"

#include <algorithm>
#include <cassert>

namespace ink {

VoiceMixer::VoiceMixer(std::size_t maxVoices, std::uint32_t seed)
    : maxVoices_(maxVoices), pitchRandom_(seed) {
    assert(maxVoices_ > 0 && "VoiceMixer: give it room for at least one voice");
    voices_.reserve(maxVoices_);
}

void VoiceMixer::Start(const Clip& clip, float volume, float pitchSpread) {
    // Written as a negation so that a NaN volume is refused too.
    if (clip.empty() || !(volume > 0.0f))
        return;
    // The cap keeps the rate at 0.5 or more, so a voice moves forward and ends.
    const float spread = std::clamp(pitchSpread, 0.0f, 0.5f);
    double rate = 1.0;
    if (spread > 0.0f)
        rate = std::uniform_real_distribution<double>(1.0 - spread, 1.0 + spread)(pitchRandom_);
    if (voices_.size() >= maxVoices_) {
        // min_element keeps the first of equals, and the list is oldest first.
        auto quietest =
            std::min_element(voices_.begin(), voices_.end(),
                             [](const Voice& a, const Voice& b) { return a.volume < b.volume; });
        // With voices at 0.8, 0.3, 0.5 and 0.3, a new 0.3 replaces the first 0.3, while a 0.2 is
        // dropped.
        if (volume < quietest->volume)
            return;
        voices_.erase(quietest);
    }
    voices_.push_back({&clip, 0.0, rate, volume});
}

void VoiceMixer::Mix(float* out, std::size_t n) {
    std::fill(out, out + n, 0.0f);
    // Returning before the loop leaves each position as it was.
    if (held_)
        return;
    for (Voice& v : voices_) {
        const Clip& clip = *v.clip;
        const double end = static_cast<double>(clip.size());
        for (std::size_t i = 0; i < n && v.at < end; ++i, v.at += v.rate) {
            // Linear interpolation between neighbouring samples; past the last one
            // the clip fades to silence.
            const auto k = static_cast<std::size_t>(v.at);
            // At position 2.5, k is 2 and t is 0.5: halfway between samples 2 and 3.
            const float t = static_cast<float>(v.at - static_cast<double>(k));
            const float next = k + 1 < clip.size() ? clip[k + 1] : 0.0f;
            out[i] += (clip[k] + (next - clip[k]) * t) * v.volume;
        }
    }
    std::erase_if(voices_,
                  [](const Voice& v) { return v.at >= static_cast<double>(v.clip->size()); });
    for (std::size_t i = 0; i < n; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace ink
