// A whole headless match with a drawn sword of N joints, from the scene's
// load to its end, beside raw Box2D building the same bodies and welds and
// stepping them for as many physics steps.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "RatioReporter.h"
#include "RawSword.h"
#include "SwordBench.h"
#include "SwordScene.h"
#include "Tables.h"

namespace ink::bench {

namespace {

/// Engine and raw runs alternate this many times; the table takes medians.
constexpr int kMatchRounds = 3;

/// Matches per run, and the game time a match may last at most: the longest
/// sword's start alone takes a second or more.
int MatchIterations(int joints) {
    return joints <= 70 ? 10 : joints <= 700 ? 3 : 1;
}
float MatchCap(int joints) {
    return joints <= 700 ? 30.0f : 5.0f;
}

/// Physics steps of the last engine run at each length: what the raw run
/// after it steps.
std::map<int, long>& StepsPlayed() {
    static std::map<int, long> steps;
    return steps;
}

void WholeMatch(benchmark::State& state, int joints) {
    ReleaseGameScenes();
    long steps = 0;
    double gameSeconds = 0.0;
    int ended = 0;
    for (auto _ : state) {
        const auto started = BenchClock::now();
        {
            SwordScene match(joints, GameAssets());
            match.Start();
            match.BeginMatch();
            while (match.duelRunning() && match.scene().clock().time() < MatchCap(joints))
                match.Frame();
            steps += match.physicsSteps();
            gameSeconds += match.scene().clock().time();
            ended += match.duelRunning() ? 0 : 1;
        }
        state.SetIterationTime(SecondsSince(started));
    }
    const double matches = static_cast<double>(state.iterations());
    StepsPlayed()[joints] = std::lround(static_cast<double>(steps) / matches);
    state.counters["N"] = joints;
    state.counters["steps"] = static_cast<double>(steps) / matches;
    state.counters["gameSeconds"] = gameSeconds / matches;
    state.counters["ended"] = ended;
}

void RawMatch(benchmark::State& state, int joints) {
    const long steps = StepsPlayed()[joints];
    if (steps <= 0) {
        state.SkipWithError("no engine match ran before this one");
        return;
    }
    for (auto _ : state) {
        const auto started = BenchClock::now();
        {
            RawSword world(GamePhysics(), joints, true);
            world.MakeJointsDynamic();
            for (long i = 0; i < steps; ++i)
                world.Step();
        }
        state.SetIterationTime(SecondsSince(started));
    }
    state.counters["N"] = joints;
    state.counters["steps"] = static_cast<double>(steps);
}

}  // namespace

void RegisterMatchBenchmarks() {
    for (int n : kSwordLengths) {
        const std::string suffix = "/N:" + std::to_string(n);
        for (int round = 0; round < kMatchRounds; ++round) {
            benchmark::RegisterBenchmark(("WholeMatch" + suffix).c_str(), WholeMatch, n)
                ->Iterations(MatchIterations(n))
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("RawMatch" + suffix).c_str(), RawMatch, n)
                ->Iterations(MatchIterations(n))
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
}

void PrintMatchTable(const RatioReporter& reporter) {
    std::printf("\nWhole match: scene load, N drawn joints, start, duel to its end (or the cap)\n");
    std::printf("%-5s %7s %8s %11s %11s %10s %12s %12s %10s %10s\n", "N", "steps", "game s",
                "raw ms", "engine ms", "raw/engine", "matches/s", "game s/s", "raw g s/s",
                "us/step");
    std::map<int, double> perStep;
    for (int n : kSwordLengths) {
        const std::string suffix = "/N:" + std::to_string(n);
        const auto engineRuns = reporter.runsNamed("WholeMatch" + suffix);
        const auto rawRuns = reporter.runsNamed("RawMatch" + suffix);
        if (engineRuns.empty() || rawRuns.empty())
            continue;
        std::vector<double> engine, raw, game, steps;
        for (const auto* run : engineRuns) {
            engine.push_back(run->microseconds);
            game.push_back(run->counter("gameSeconds"));
            steps.push_back(run->counter("steps"));
        }
        for (const auto* run : rawRuns)
            raw.push_back(run->microseconds);
        const double engineSeconds = Median(engine) * 1e-6;
        const double rawSeconds = Median(raw) * 1e-6;
        const double gameSeconds = Median(game);
        perStep[n] = Median(engine) / Median(steps);
        std::printf("%-5d %7.0f %8.2f %11.2f %11.2f %10.3f %12.2f %12.1f %10.1f %10.1f\n", n,
                    Median(steps), gameSeconds, rawSeconds * 1e3, engineSeconds * 1e3,
                    MedianRatio(raw, engine), 1.0 / engineSeconds, gameSeconds / engineSeconds,
                    gameSeconds / rawSeconds, perStep[n]);
    }
    std::printf(
        "(one core: the suite is single-threaded; raw/engine is the engine's speed as a\n"
        " share of raw Box2D's, the runs paired in the order they alternated)\n");
    PrintExponents("whole match per step", perStep);
}

}  // namespace ink::bench
