// The command line of the game executable.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace ink {

struct CommandLine {
    bool headless = false;
    std::filesystem::path assets;     ///< the asset folder
    std::filesystem::path scene;      ///< a scene file instead of assets/scene.json
    std::filesystem::path script;     ///< scripted pointer input
    std::filesystem::path dataDir;    ///< where settings and progress live
    std::uint64_t seed = 1;
    long frames = 600;
    /// Print the fighters' state every this many seconds of game time (0: never).
    double trace = 0.0;
    bool help = false;
};

/// Parses argv; on a mistake returns nothing and sets `error`.
std::optional<CommandLine> ParseCommandLine(int argc, const char* const* argv, std::string* error);

/// The usage text.
const char* Usage();

}  // namespace ink
