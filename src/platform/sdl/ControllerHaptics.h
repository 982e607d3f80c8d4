// Haptics on SDL game controllers.
#pragma once

#include <memory>

#include "platform/Haptics.h"

namespace ink {

/// Rumbles connected SDL game controllers: heavy and light impacts differ in
/// strength and length. Does nothing without a controller.
std::unique_ptr<HapticDevice> MakeControllerHaptics();

}  // namespace ink
