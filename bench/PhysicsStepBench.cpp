#include "PhysicsStepBench.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "DuelLayout.h"
#include "EngineDuel.h"
#include "RawDuel.h"

namespace ink::bench {

namespace {

/// Steps timed per run: about a fifth of a second each on the machine in
/// README.md (the longest chain costs some eighty times the shortest per
/// step). Fixed counts rather than a minimum time, so that every round of a
/// world covers the same stretch of its simulation for raw and engine.
int TimedSteps(int chainLength) {
    if (chainLength <= 70)
        return 2000;
    if (chainLength <= 700)
        return 300;
    return 30;
}

/// Raw and engine runs of one world alternate this many times, and the table
/// takes the median: on a shared machine a burst of other work then spoils a
/// round or two, not the comparison.
constexpr int kRounds = 11;

/// The world of the benchmark that is running, built and warmed up once and
/// kept for the following rounds.
template <class World>
std::unique_ptr<World>& Kept() {
    static std::unique_ptr<World> world;
    return world;
}

template <class World>
World& Prepared(int chainLength, bool continuous) {
    static std::pair<int, bool> key{-1, false};
    std::unique_ptr<World>& world = Kept<World>();
    if (!world || key != std::pair{chainLength, continuous}) {
        world.reset();
        world = std::make_unique<World>(chainLength, continuous);
        for (int i = 0; i < kWarmUpSteps; ++i)
            world->Step();
        key = {chainLength, continuous};
    }
    return *world;
}

void SetCommonCounters(benchmark::State& state, int chainLength, bool continuous) {
    state.counters["N"] = chainLength;
    state.counters["continuous"] = continuous ? 1 : 0;
}

void RawStep(benchmark::State& state, int chainLength, bool continuous) {
    RawDuel& world = Prepared<RawDuel>(chainLength, continuous);
    for (auto _ : state)
        world.Step();
    SetCommonCounters(state, chainLength, continuous);
    state.counters["bodies"] = static_cast<double>(world.bodies().size());
    state.counters["touching"] = world.touchingContactCount();
}

void EngineStep(benchmark::State& state, int chainLength, bool continuous) {
    EngineDuel& world = Prepared<EngineDuel>(chainLength, continuous);
    const long stepsBefore = world.steps();
    for (auto _ : state)
        world.Step();
    if (world.steps() - stepsBefore != static_cast<long>(state.iterations())) {
        state.SkipWithError("a frame did not run exactly one physics step");
        return;
    }
    SetCommonCounters(state, chainLength, continuous);
    state.counters["bodies"] = world.scene().physics().bodyCount();
    state.counters["joints"] = world.scene().physics().jointCount();
}

}  // namespace

void RegisterPhysicsStepBenchmarks() {
    for (bool continuous : {false, true})
        for (int n : kChainLengths) {
            const std::string suffix =
                "/N:" + std::to_string(n) + (continuous ? "/continuous" : "/discrete");
            for (int round = 0; round < kRounds; ++round) {
                benchmark::RegisterBenchmark(("RawStep" + suffix).c_str(), RawStep, n, continuous)
                    ->Iterations(TimedSteps(n))
                    ->Unit(benchmark::kMicrosecond);
                benchmark::RegisterBenchmark(("EngineStep" + suffix).c_str(), EngineStep, n,
                                             continuous)
                    ->Iterations(TimedSteps(n))
                    ->Unit(benchmark::kMicrosecond);
            }
        }
}

void ReleasePreparedWorlds() {
    // Scenes go before main returns: their objects unregister from a
    // thread-local table that is gone by the time statics are destroyed.
    Kept<EngineDuel>().reset();
    Kept<RawDuel>().reset();
}

bool CheckWorldsAgree() {
    constexpr int kChain = 70;
    RawDuel raw(kChain, true);
    EngineDuel engine(kChain, true);
    float worst = 0.0f;
    for (int step = 0; step < kWarmUpSteps; ++step) {
        raw.Step();
        engine.Step();
    }
    const auto& rawBodies = raw.bodies();
    const auto& engineBodies = engine.bodies();
    if (rawBodies.size() != engineBodies.size()) {
        std::printf("worlds differ: %zu raw bodies, %zu engine bodies\n", rawBodies.size(),
                    engineBodies.size());
        return false;
    }
    for (std::size_t i = 0; i < rawBodies.size(); ++i) {
        const b2Vec2 r = rawBodies[i]->GetPosition();
        const glm::vec2 e = engineBodies[i]->position();
        worst = std::max({worst, std::abs(r.x - e.x), std::abs(r.y - e.y)});
    }
    const bool same =
        raw.world().GetJointCount() == engine.scene().physics().jointCount() && worst == 0.0f;
    std::printf(
        "raw and engine worlds after %d steps (N=%d): %zu bodies, %d joints, largest "
        "position difference %g m%s\n",
        kWarmUpSteps, kChain, rawBodies.size(), raw.world().GetJointCount(), worst,
        same ? " (identical)" : " (NOT identical: the comparison is off)");
    return same;
}

}  // namespace ink::bench
