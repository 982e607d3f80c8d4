// Haptics in a browser: the phone's vibration motor through navigator.vibrate.
// A motor there has no strength, only time: a heavy impact buzzes longer than
// a light one, and the patterns that tell news (success, warning, failure)
// pulse. Where the browser has no vibration (iOS, desktops) nothing happens.
#pragma once

#include <memory>
#include <vector>

#include "platform/Haptics.h"

namespace ink {

/// Milliseconds on, off, on... for `type`, as navigator.vibrate takes them.
std::vector<int> VibrationPattern(HapticType type);

/// Plays every pattern on the page's navigator.vibrate, when there is one.
std::unique_ptr<HapticDevice> MakeWebHaptics();

}  // namespace ink
