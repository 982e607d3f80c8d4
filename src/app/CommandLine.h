// The command line of the game executable.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ink {

struct CommandLine {
    bool headless = false;
    std::filesystem::path assets;   ///< the asset folder
    std::filesystem::path scene;    ///< a scene file instead of assets/scene.json
    std::filesystem::path script;   ///< scripted pointer input
    std::filesystem::path dataDir;  ///< where settings and progress live
    std::filesystem::path replay;   ///< a replay to play back instead of live input
    std::filesystem::path record;   ///< where to record the session's replay
    /// The random source's seed. Headless runs take 1 when none is given;
    /// the window draws one at launch, so each session meets its own
    /// opponents and choices (its replay keeps the seed).
    std::optional<std::uint64_t> seed;
    long frames = 600;
    /// Print the fighters' state every this many seconds of game time (0: never).
    double trace = 0.0;
    bool help = false;
    bool version = false;  ///< print the game's version and exit
    /// Window: PNG screenshots at these seconds of game time.
    std::vector<std::pair<double, std::filesystem::path>> screenshots;
    /// Window: quit after this many seconds of game time (0: never).
    double quitAfter = 0.0;
    /// Window: print frame time figures every few seconds.
    bool stats = false;
    /// Window: samples per pixel for multisampling (0 turns it off).
    int msaa = 4;
    /// Window: its size at start, when `sizeGiven`; otherwise the size for
    /// the display (SdlWindow::DefaultSize of this).
    int width = 1280;
    int height = 720;
    bool sizeGiven = false;
};

/// Parses argv; on a mistake returns nothing and sets `error`. An option
/// that does nothing in the mode chosen (--size with --headless) is a mistake.
std::optional<CommandLine> ParseCommandLine(int argc, const char* const* argv, std::string* error);

/// The usage text.
const char* Usage();

}  // namespace ink
