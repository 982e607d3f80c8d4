#include "platform/Audio.h"

#include "platform/Fields.h"
#include "platform/Scene.h"

namespace ink {

void AudioSource::Play() {
    ++plays_;
    if (!clip.empty())
        scene().audio().Play(clip, volume);
}

void AudioSource::DescribeFields(FieldTable<Component>& t) {
    t.Add("clip", &AudioSource::clip).Add("volume", &AudioSource::volume);
}

}  // namespace ink
