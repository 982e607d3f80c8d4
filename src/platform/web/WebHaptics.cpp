#include "platform/web/WebHaptics.h"

#include <emscripten/emscripten.h>

#include "platform/engine/StrongerFirstHaptics.h"

namespace ink {

namespace {

// False where the browser has no vibration, or refuses it (no tap yet).
EM_JS(int, Vibrate, (const int* pattern, int count), {
    if (typeof navigator == "undefined" || typeof navigator.vibrate != "function")
        return 0;
    const times = Array.from(HEAP32.subarray(pattern >> 2, (pattern >> 2) + count));
    try {
        return navigator.vibrate(times) ? 1 : 0;
    } catch (e) {
        return 0;
    }
});

class WebHaptics : public HapticDevice {
public:
    void Play(HapticType type, bool, bool, Component*, int) override {
        const std::vector<int> pattern = VibrationPattern(type);
        Vibrate(pattern.data(), static_cast<int>(pattern.size()));
    }
};

}  // namespace

// As on a controller, light and heavy impacts bound the range of lengths.
std::vector<int> VibrationPattern(HapticType type) {
    switch (type) {
        case HapticType::HeavyImpact:
            return {60};
        case HapticType::RigidImpact:
            return {35};
        case HapticType::MediumImpact:
            return {30};
        case HapticType::SoftImpact:
            return {25};
        case HapticType::Selection:
            return {15};
        case HapticType::LightImpact:
            return {12};
        case HapticType::Success:
            return {20, 60, 30};
        case HapticType::Warning:
            return {30, 60, 30};
        case HapticType::Failure:
            return {45, 70, 45};
    }
    return {30};  // a pattern number this build does not know
}

// A call of navigator.vibrate ends the buzz before it: a motor that has only
// time buzzes as strongly as it buzzes long.
std::unique_ptr<HapticDevice> MakeWebHaptics() {
    auto feelOf = [](HapticType type) {
        int on = 0, all = 0;
        const std::vector<int> pattern = VibrationPattern(type);
        for (std::size_t i = 0; i < pattern.size(); ++i) {
            all += pattern[i];
            if (i % 2 == 0)
                on += pattern[i];
        }
        return HapticFeel{static_cast<float>(on), all / 1000.0};
    };
    auto now = [] { return emscripten_get_now() / 1000.0; };
    return std::make_unique<StrongerFirstHaptics>(std::make_unique<WebHaptics>(), feelOf, now);
}

}  // namespace ink
