// The drawn sword at the match start and in the duel, in the game's own
// scene, against Box2D doing the same to the same bodies.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace ink::bench {

class RatioReporter;
class SwordScene;

/// Drawn joints in the swords the suite measures.
inline constexpr int kSwordLengths[] = {70, 700, 7000};

/// Registers the start benchmarks (engine and raw, every length) and the duel
/// frame benchmarks (engine with and without weld projection, each beside
/// raw Box2D stepping the same bodies).
void RegisterSwordBenchmarks();

/// Frees the scene and world kept between rounds; call before main returns.
void ReleaseSwordWorlds();

/// The start and duel tables, with ratios and growth exponents.
void PrintSwordTables(const RatioReporter& reporter);

/// The welding query a drawn joint makes when it is spawned, at the end and
/// in the middle of a drawn sword, beside Box2D's own query of the same
/// fixtures; and its table.
void RegisterWeldQueryBenchmarks();
void PrintWeldQueryTable(const RatioReporter& reporter);

/// A scene reload between matches with a played sword of N joints, beside
/// Box2D destroying such a world and building the base world anew; and its
/// table.
void RegisterReloadBenchmarks();
void PrintReloadTable(const RatioReporter& reporter);

/// A whole headless match with a sword of N joints, beside raw Box2D building
/// and stepping the same bodies for as many steps; and its table.
void RegisterMatchBenchmarks();
void PrintMatchTable(const RatioReporter& reporter);

/// The CPU side of drawing a duel frame (the scene geometry for GL) beside
/// the headless frame of the same scene; and its table.
void RegisterDrawBenchmarks();
void PrintDrawTable(const RatioReporter& reporter);

// Shared by the benchmarks that run the game scene.

/// The game scene kept between runs: the one `make` made for `key`, made
/// anew when the key changes. Only one game scene may exist at a time (the
/// game's managers are found through the scene made last), so whatever scene
/// was kept before goes first.
SwordScene& KeptScene(const std::string& key,
                      const std::function<std::unique_ptr<SwordScene>()>& make);
/// Frees every scene the benchmarks keep; call before making one's own.
void ReleaseGameScenes();

/// Iterations of a benchmark that needs a fresh scene of `joints` drawn
/// joints per iteration. Setting up the longest takes seconds (its start
/// grows with the square of the length), so it runs once.
int FreshSceneIterations(int joints);

using BenchClock = std::chrono::steady_clock;
inline double SecondsSince(BenchClock::time_point from) {
    return std::chrono::duration<double>(BenchClock::now() - from).count();
}

}  // namespace ink::bench
