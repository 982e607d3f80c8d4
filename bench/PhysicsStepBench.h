// One physics step of the duel world, on raw Box2D and through the engine.
#pragma once

namespace ink::bench {

/// Chain lengths the suite measures.
inline constexpr int kChainLengths[] = {70, 700, 7000};

/// Registers raw and engine step benchmarks for every chain length, with
/// continuous collision on and off; raw and engine runs of one world
/// alternate, a few rounds each.
void RegisterPhysicsStepBenchmarks();

/// Frees the worlds kept between repetitions; call before main returns.
void ReleasePreparedWorlds();

/// Builds both worlds with a short chain, warms them up and prints whether
/// they stayed identical: the proof that the two measure the same world.
/// Returns false when they drifted apart.
bool CheckWorldsAgree();

}  // namespace ink::bench
