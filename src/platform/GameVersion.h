// The game's version, as the build was given it.
#pragma once

namespace ink {

/// The version of this build ("0.9.0"), for --version, the first screen and replays.
const char* GameVersion();

}  // namespace ink
