// The drawn sword at the match start and in the duel, in the game's own
// scene, against Box2D doing the same to the same bodies.
#pragma once

namespace ink::bench {

class RatioReporter;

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

}  // namespace ink::bench
