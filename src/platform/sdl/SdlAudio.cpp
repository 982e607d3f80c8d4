/*
 * Plays WAV clips by mixing them in a callback that SDL runs on its audio thread. Play fetches a
 * clip through Load, which reads and converts it once and keeps it, then starts a voice in the
 * mixer; the callback turns the voices into samples. Both threads use the mixer, so each call to
 * it is made under the lock. Without a device Play does nothing.
 */
#include "platform/sdl/SdlAudio.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/engine/FileRead.h"

namespace ink {

// The mixer draws its pitches from a generator of its own, seeded by the system,
// so a window's sound never touches the scene's seeded random source.
SdlAudio::SdlAudio(std::filesystem::path assetRoot)
    : root_(std::move(assetRoot)), mixer_(kMaxVoices, std::random_device{}()) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "inkblade: no sound: %s\n", SDL_GetError());
        return;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = &SdlAudio::Callback;
    want.userdata = this;
    // Allowing no changes makes SDL convert for the hardware, so Callback can count on mono
    // floats.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
        std::fprintf(stderr, "inkblade: no sound device: %s\n", SDL_GetError());
        return;
    }
    rate_ = have.freq;
    // SDL opens a device paused. The callback may run from here on, so what it uses is set up
    // before.
    SDL_PauseAudioDevice(device_, 0);
}

SdlAudio::~SdlAudio() {
    // Closing ends the callback before the mixer and clips it reads are destroyed.
    if (device_)
        SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

const std::vector<float>* SdlAudio::Load(const std::string& clip) {
    if (auto it = clips_.find(clip); it != clips_.end())
        return it->second.get();
    auto samples = std::make_unique<std::vector<float>>();
    SDL_AudioSpec wav;
    Uint8* data = nullptr;
    Uint32 length = 0;
    const std::string path = (root_ / clip).string();
    // Read by our own reader, which refuses a FIFO or a device, not by SDL's.
    const FileRead read = ReadWholeFile(path, file_limits::kSound);
    if (!read.ok()) {
        std::fprintf(stderr, "inkblade: cannot play %s: it %s\n", path.c_str(),
                     read.reason.c_str());
    } else if (!SDL_LoadWAV_RW(
                   SDL_RWFromConstMem(read.bytes.data(), static_cast<int>(read.bytes.size())), 1,
                   &wav, &data, &length)) {
        std::fprintf(stderr, "inkblade: cannot play %s: %s\n", path.c_str(), SDL_GetError());
    } else {
        SDL_AudioCVT cvt;
        SDL_BuildAudioCVT(&cvt, wav.format, wav.channels, wav.freq, AUDIO_F32SYS, 1, rate_);
        // SDL converts in place, so the buffer needs room for the largest stage: 1000 bytes of
        // 16-bit mono at the device's rate hold 500 samples and grow to 2000 bytes of floats.
        std::vector<Uint8> buffer(static_cast<std::size_t>(length) * std::max(cvt.len_mult, 1));
        std::memcpy(buffer.data(), data, length);
        cvt.buf = buffer.data();
        cvt.len = static_cast<int>(length);
        if (cvt.needed)
            SDL_ConvertAudio(&cvt);
        const std::size_t bytes = cvt.needed ? static_cast<std::size_t>(cvt.len_cvt) : length;
        samples->resize(bytes / sizeof(float));
        std::memcpy(samples->data(), buffer.data(), samples->size() * sizeof(float));
        SDL_FreeWAV(data);
    }
    // A clip that failed is kept too, as an empty one: the warning comes once and Play skips it.
    // Clips are not erased, so the pointers voices hold stay good.
    return (clips_[clip] = std::move(samples)).get();
}

void SdlAudio::Play(const std::string& clip, float volume, float pitchSpread) {
    if (!device_)
        return;
    const std::vector<float>* samples = Load(clip);
    if (samples->empty())
        return;
    // Loading is done before the lock, so a file read can't stall the audio thread.
    std::lock_guard lock(mutex_);
    mixer_.Start(*samples, volume, pitchSpread);
}

void SdlAudio::Hold(bool held) {
    std::lock_guard lock(mutex_);
    mixer_.Hold(held);
}

void SdlAudio::StopAll() {
    std::lock_guard lock(mutex_);
    mixer_.StopAll();
}

void SdlAudio::Callback(void* self, unsigned char* stream, int length) {
    auto& audio = *static_cast<SdlAudio*>(self);
    std::lock_guard lock(audio.mutex_);
    audio.mixer_.Mix(reinterpret_cast<float*>(stream),
                     static_cast<std::size_t>(length) / sizeof(float));
}

}  // namespace ink
