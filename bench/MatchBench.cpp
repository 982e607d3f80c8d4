// A whole headless match with a drawn sword of N joints, from the scene's
// load to its end, beside raw Box2D building the same bodies and welds and
// stepping them for as many physics steps. The match runs on the game's
// physics.json (welded pieces as compound bodies), and again with welds.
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

/// Physics steps of the last welds match at each length: what the raw run
/// after it steps (the same bodies and welds).
std::map<int, long>& StepsPlayed() {
    static std::map<int, long> steps;
    return steps;
}

void WholeMatch(benchmark::State& state, int joints, Pieces pieces) {
    ReleaseGameScenes();
    long steps = 0;
    double gameSeconds = 0.0;
    int ended = 0;
    for (auto _ : state) {
        const auto started = BenchClock::now();
        {
            SwordScene match(joints, GameAssetsWith(pieces));
            match.Start();
            match.BeginMatch();
            while (match.duelRunning() && match.scene().clock().time() < MatchCap(joints))
                match.MatchFrame();
            steps += match.physicsSteps();
            gameSeconds += match.scene().clock().time();
            ended += match.duelRunning() ? 0 : 1;
        }
        state.SetIterationTime(SecondsSince(started));
    }
    const double matches = static_cast<double>(state.iterations());
    if (pieces == Pieces::Welds)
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
            for (Pieces pieces : {Pieces::Welds, Pieces::Compound})
                benchmark::RegisterBenchmark(
                    (std::string("WholeMatch/") + PiecesName(pieces) + suffix).c_str(), WholeMatch,
                    n, pieces)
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
    std::printf(
        "\nWhole match: scene load, N drawn joints, start, duel to its end (or the cap); one "
        "core\n");
    std::printf("%-5s %-8s %6s %7s %10s %10s %10s %10s %10s %10s %9s\n", "N", "pieces", "steps",
                "game s", "raw ms", "engine ms", "raw/eng", "matches/s", "game s/s", "raw g s/s",
                "us/step");
    std::map<Pieces, std::map<int, double>> perStep;
    for (int n : kSwordLengths)
        for (Pieces pieces : {Pieces::Welds, Pieces::Compound}) {
            const std::string suffix = "/N:" + std::to_string(n);
            const auto engineRuns =
                reporter.runsNamed(std::string("WholeMatch/") + PiecesName(pieces) + suffix);
            const auto rawRuns = reporter.runsNamed("RawMatch" + suffix);
            if (engineRuns.empty() || rawRuns.empty())
                continue;
            // Per physics step, so that a compound match that lasted another
            // number of steps compares with the raw run too.
            std::vector<double> engine, enginePerStep, rawPerStep, game, steps;
            for (const auto* run : engineRuns) {
                engine.push_back(run->microseconds);
                enginePerStep.push_back(run->microseconds / run->counter("steps"));
                game.push_back(run->counter("gameSeconds"));
                steps.push_back(run->counter("steps"));
            }
            for (const auto* run : rawRuns)
                rawPerStep.push_back(run->microseconds / run->counter("steps"));
            const double engineSeconds = Median(engine) * 1e-6;
            const double gameSeconds = Median(game);
            const double rawSeconds = Median(rawPerStep) * Median(steps) * 1e-6;
            perStep[pieces][n] = Median(enginePerStep);
            std::printf("%-5d %-8s %6.0f %7.2f %10.2f %10.2f %10.3f %10.2f %10.1f %10.1f %9.1f\n",
                        n, PiecesName(pieces), Median(steps), gameSeconds, rawSeconds * 1e3,
                        engineSeconds * 1e3, MedianRatio(rawPerStep, enginePerStep),
                        1.0 / engineSeconds, gameSeconds / engineSeconds, gameSeconds / rawSeconds,
                        Median(enginePerStep));
        }
    std::printf(
        "(raw/eng: the engine's speed as a share of raw Box2D's stepping the same bodies\n"
        " and welds, per physics step, the runs paired in the order they alternated)\n");
    PrintExponents("whole match per step, welds   ", perStep[Pieces::Welds]);
    PrintExponents("whole match per step, compound", perStep[Pieces::Compound]);
}

}  // namespace ink::bench
