// The game in a browser page: the session's frame called once per display
// frame by the browser, the world and interface drawn with WebGL 2, touch as
// the pointer, the phone keyboard, vibration, sound and saves in IndexedDB.
#pragma once

#include "app/CommandLine.h"

namespace ink {

class TypeRegistry;

/// Sets the game up and hands its frames to the browser; returns at once
/// with 0, or with 1 when the game cannot start (the reason on standard error).
int RunWeb(const CommandLine& cl, const TypeRegistry& types);

}  // namespace ink
