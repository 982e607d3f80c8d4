/*
 * Plays a source's clip through the scene's audio device when the sound switch allows it, and
 * lists the source's fields with their load-time rule.
 */
#include "platform/Audio.h"

#include "platform/Fields.h"
#include "platform/Scene.h"
#include "platform/Settings.h"

namespace ink {

void AudioSource::Play(float volumeScale) {
    // Counted before the checks, so a muted play still shows in playCount.
    ++plays_;
    if (!clip.empty() && scene().settings().GetSwitch(kSoundSetting, true))
        scene().audio().Play(clip, volume * volumeScale, pitchSpread);
}

void AudioSource::DescribeFields(FieldTable<Component>& t) {
    t.Add("clip", &AudioSource::clip)
        .Add("volume", &AudioSource::volume)
        .Add("pitchSpread", &AudioSource::pitchSpread);
    t.Check<AudioSource>([](const AudioSource& s, LoadContext& ctx) {
        // The negated test refuses NaN as well.
        if (!(s.pitchSpread >= 0.0f && s.pitchSpread <= 0.5f))
            ctx.Fail("field \"pitchSpread\": must lie in [0, 0.5]");
    });
}

}  // namespace ink
