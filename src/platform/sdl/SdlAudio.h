// Sound through SDL audio: WAV clips from the assets, mixed in SDL's callback.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Audio.h"
#include "platform/sdl/VoiceMixer.h"

namespace ink {

class SdlAudio : public AudioDevice {
public:
    explicit SdlAudio(std::filesystem::path assetRoot);
    ~SdlAudio() override;
    /// False (with a warning, once) when there is no sound device: play is then silent.
    bool ready() const { return device_ != 0; }
    void Play(const std::string& clip, float volume, float pitchSpread) override;
    void Hold(bool held) override;
    void StopAll() override;

    /// Sounds at once: a flurry of hits drops the quietest rather than clipping.
    static constexpr std::size_t kMaxVoices = 4;

private:
    static void Callback(void* self, unsigned char* stream, int length);
    const std::vector<float>* Load(const std::string& clip);

    std::filesystem::path root_;
    unsigned device_ = 0;
    int rate_ = 44100;
    std::mutex mutex_;  // the mixer runs on SDL's audio thread
    std::map<std::string, std::unique_ptr<std::vector<float>>> clips_;
    VoiceMixer mixer_;
};

}  // namespace ink
