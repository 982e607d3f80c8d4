// `inkblade sim`: plays many headless matches with made-up strokes and a
// simulated player, and sums them up per level.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sim/SimReport.h"
#include "sim/StrokeGenerator.h"

namespace ink {

class TypeRegistry;

/// The fixed frame time every simulated match is played at.
inline constexpr float kSimFrameTime = 1.0f / 60.0f;

/// How the simulated player fights once the duel starts.
enum class SimPolicy {
    /// Draws a straight stroke from the hilt and never steers: a first try.
    Idle,
    /// Walks in, slows when close and backs off for a moment after each hit taken.
    Scripted,
    /// Walks at the opponent and never backs off.
    Eager,
    /// Keeps its distance and lunges only when the opponent retreats.
    Cautious,
    /// Holds the drag forward from the start to the end, whatever happens.
    Hold,
};

const char* PolicyName(SimPolicy policy);

struct SimOptions {
    int matches = 0;
    std::uint64_t seed = 1;
    /// 1-based; 0 spreads the matches over every level; one past the last
    /// plays the mix of authored swords and grounds that the game makes up
    /// for the levels beyond its list.
    int level = 0;
    /// How many levels the game has; RunSim reads it from the scene.
    int levelCount = 8;
    /// Strokes used in turn; empty: a random stroke per match.
    std::vector<StrokePoints> strokes;
    /// What the made-up strokes look like, when no file gives them: each
    /// style in turn with each policy, on the same match seeds.
    std::vector<StrokeStyle> strokeStyles{StrokeStyle::Bent};
    /// The one being played.
    StrokeStyle strokeStyle = StrokeStyle::Bent;
    /// The policies to play the batch with, each on the same match seeds.
    std::vector<SimPolicy> policies{SimPolicy::Scripted};
    /// The one being played.
    SimPolicy policy = SimPolicy::Scripted;
    int jobs = 1;
    /// Plays only this match of the batch (to look into one line of
    /// sim_matches.csv); -1 plays them all.
    int only = -1;
    /// With `only`: game seconds between lines of the duel's state; 0 none.
    double trace = 0.0;
    std::filesystem::path out = ".";
    std::filesystem::path assets;
};

/// The command's usage text.
const char* SimUsage();

/// Whether the words after "sim" ask for the usage (--help or -h anywhere).
bool AsksForHelp(int argc, const char* const* argv);

/// Parses the words after "sim"; on a mistake returns nothing and sets `error`.
std::optional<SimOptions> ParseSimOptions(int argc, const char* const* argv, std::string* error);

/// The seed of match `index`: it alone decides how the match goes.
std::uint64_t MatchSeed(std::uint64_t seed, int index);

/// Plays match `index` in a fresh scene and says how it went.
MatchResult PlayMatch(const SimOptions& options, const TypeRegistry& types, int index);

/// The whole command: argv[1] is "sim". Returns the exit code (2 for bad
/// arguments). `defaultAssets` is asked for the asset folder when --assets
/// gives none; it returns an empty path once it has said why it has none.
int RunSim(int argc, const char* const* argv, const TypeRegistry& types,
           const std::function<std::filesystem::path()>& defaultAssets);

}  // namespace ink
