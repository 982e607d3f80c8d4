// The query a drawn joint makes when it is spawned, to find what it welds to
// (DrawnJoint::Init): the engine's circle overlap in the game scene, beside
// Box2D's broad-phase query and overlap test on the same fixtures.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "RatioReporter.h"
#include "RawSword.h"
#include "SwordBench.h"
#include "SwordScene.h"
#include "Tables.h"
#include "platform/Scene.h"

namespace ink::bench {

namespace {

/// Runs of raw and engine queries alternate this many times.
constexpr int kQueryRounds = 5;
constexpr int kQueriesPerRun = 100000;

/// Where along the drawn sword the query is made: where the stroke's next
/// joint would go, one joint distance past the tip; or on the joint halfway
/// along, as a stroke crossing the sword would.
enum class Spot { End, Middle };
constexpr Spot kSpots[] = {Spot::End, Spot::Middle};

const char* SpotName(Spot spot) {
    return spot == Spot::End ? "end" : "middle";
}
int SpotJoint(Spot spot, int joints) {
    return spot == Spot::End ? joints : joints / 2;
}
std::string RunSuffix(int joints, Spot spot) {
    return "/N:" + std::to_string(joints) + "/" + SpotName(spot);
}

/// The drawn sword before the start: its joints kinematic, where they were drawn.
SwordScene& DrawnSword(int joints) {
    return KeptScene("drawn/" + std::to_string(joints), [joints] {
        return std::make_unique<SwordScene>(joints, GameAssetsWith(Pieces::Compound));
    });
}

const RawSword& RawDrawnSword(int joints) {
    static std::unique_ptr<RawSword> world;
    static int key = -1;
    if (!world || key != joints) {
        world.reset();
        world = std::make_unique<RawSword>(GamePhysics(), joints, true);
        key = joints;
    }
    return *world;
}

std::size_t RawQuery(const RawSword& world, int joints, Spot spot) {
    const b2Vec2 base = world.swordBase();
    const glm::vec2 at = SwordJointPosition({base.x, base.y}, SpotJoint(spot, joints));
    return world.OverlapCircle({at.x, at.y}, kJointDistance, PhysicsWorld::DefaultQueryMask())
        .size();
}

void WeldQuery(benchmark::State& state, int joints, Spot spot) {
    SwordScene& sword = DrawnSword(joints);
    const PhysicsWorld& physics = sword.scene().physics();
    const glm::vec2 at = SwordJointPosition(sword.swordBase(), SpotJoint(spot, joints));
    // The first query adds the bodies and welds made since the last step;
    // Init's query adds only those of the joint just spawned.
    std::size_t found = physics.OverlapCircleAll(at, kJointDistance).size();
    for (auto _ : state) {
        const std::vector<Collider2D*> hits = physics.OverlapCircleAll(at, kJointDistance);
        found = hits.size();
        benchmark::DoNotOptimize(found);
    }
    const std::size_t rawFound = RawQuery(RawDrawnSword(joints), joints, spot);
    if (found != rawFound || found == 0) {
        const std::string error = "the engine's query found " + std::to_string(found) +
                                  " colliders, Box2D's " + std::to_string(rawFound);
        state.SkipWithError(error.c_str());
        return;
    }
    state.counters["N"] = joints;
    state.counters["found"] = static_cast<double>(found);
    state.counters["bodies"] = physics.bodyCount();
}

void RawWeldQuery(benchmark::State& state, int joints, Spot spot) {
    const RawSword& world = RawDrawnSword(joints);
    std::size_t found = 0;
    for (auto _ : state) {
        found = RawQuery(world, joints, spot);
        benchmark::DoNotOptimize(found);
    }
    state.counters["N"] = joints;
    state.counters["found"] = static_cast<double>(found);
}

}  // namespace

void RegisterWeldQueryBenchmarks() {
    for (int n : kSwordLengths)
        for (Spot spot : kSpots)
            for (int round = 0; round < kQueryRounds; ++round) {
                const std::string suffix = RunSuffix(n, spot);
                benchmark::RegisterBenchmark(("RawWeldQuery" + suffix).c_str(), RawWeldQuery, n,
                                             spot)
                    ->Iterations(kQueriesPerRun)
                    ->Unit(benchmark::kMicrosecond);
                benchmark::RegisterBenchmark(("WeldQuery" + suffix).c_str(), WeldQuery, n, spot)
                    ->Iterations(kQueriesPerRun)
                    ->Unit(benchmark::kMicrosecond);
            }
}

void PrintWeldQueryTable(const RatioReporter& reporter) {
    std::printf("\nWelding query: OverlapCircleAll(r = %.1f) with the game's mask, drawn sword\n",
                kJointDistance);
    std::printf("%-5s %-7s %6s %10s %10s %11s %6s\n", "N", "spot", "bodies", "raw us", "engine us",
                "engine/raw", "found");
    std::map<Spot, std::map<int, double>> engineTimes;
    for (int n : kSwordLengths)
        for (Spot spot : kSpots) {
            const auto rawRuns = reporter.runsNamed("RawWeldQuery" + RunSuffix(n, spot));
            const auto engineRuns = reporter.runsNamed("WeldQuery" + RunSuffix(n, spot));
            if (rawRuns.empty() || engineRuns.empty())
                continue;
            std::vector<double> raw, engine;
            for (const auto* run : rawRuns)
                raw.push_back(run->microseconds);
            for (const auto* run : engineRuns)
                engine.push_back(run->microseconds);
            engineTimes[spot][n] = Median(engine);
            std::printf("%-5d %-7s %6.0f %10.3f %10.3f %11.2f %6.0f\n", n, SpotName(spot),
                        engineRuns.back()->counter("bodies"), Median(raw), Median(engine),
                        MedianRatio(engine, raw), engineRuns.back()->counter("found"));
        }
    PrintExponents("engine query at the end   ", engineTimes[Spot::End]);
    PrintExponents("engine query in the middle", engineTimes[Spot::Middle]);
}

}  // namespace ink::bench
