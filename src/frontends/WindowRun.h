// The game in a window: SDL events, the frame loop at the target frame rate,
// the world and interface drawn with OpenGL and ImGui, sound, screenshots.
#pragma once

#include "app/CommandLine.h"

namespace ink {

class TypeRegistry;

/// Runs until the player quits; returns the process exit code.
int RunWindow(const CommandLine& cl, const TypeRegistry& types);

}  // namespace ink
