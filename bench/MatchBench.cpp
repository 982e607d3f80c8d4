// A whole headless match with a drawn sword of N joints, from the scene's
// load to its end, beside raw Box2D building the same bodies and stepping
// them for as many physics steps. The match runs on the game's physics.json
// (welded pieces as compound bodies), and again with welds. Each is paired
// with the raw world of its kind: every joint a welded body of its own for
// the welds match, each sword one compound body on a walking fighter for
// the compound match, each stepped as often as its match stepped.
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

/// Physics steps of the last match of each kind at each length: what the
/// raw run of that kind after it steps.
std::map<std::pair<Pieces, int>, long>& StepsPlayed() {
    static std::map<std::pair<Pieces, int>, long> steps;
    return steps;
}

RawSword::Kind RawKindOf(Pieces pieces) {
    return pieces == Pieces::Compound ? RawSword::Kind::Compound : RawSword::Kind::Welds;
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
    StepsPlayed()[{pieces, joints}] = std::lround(static_cast<double>(steps) / matches);
    state.counters["N"] = joints;
    state.counters["steps"] = static_cast<double>(steps) / matches;
    state.counters["gameSeconds"] = gameSeconds / matches;
    state.counters["ended"] = ended;
}

void RawMatch(benchmark::State& state, int joints, Pieces pieces) {
    const long steps = StepsPlayed()[{pieces, joints}];
    if (steps <= 0) {
        state.SkipWithError("no engine match ran before this one");
        return;
    }
    for (auto _ : state) {
        const auto started = BenchClock::now();
        {
            RawSword world(GamePhysics(), joints, true, RawKindOf(pieces));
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
        for (int round = 0; round < kMatchRounds; ++round)
            for (Pieces pieces : {Pieces::Welds, Pieces::Compound}) {
                const std::string kind = std::string(PiecesName(pieces)) + suffix;
                benchmark::RegisterBenchmark(("WholeMatch/" + kind).c_str(), WholeMatch, n, pieces)
                    ->Iterations(MatchIterations(n))
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond);
                benchmark::RegisterBenchmark(("RawMatch/" + kind).c_str(), RawMatch, n, pieces)
                    ->Iterations(MatchIterations(n))
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond);
            }
    }
}

namespace {

/// Microseconds per physics step of each run named `name`, in run order.
std::vector<double> PerStep(const RatioReporter& reporter, const std::string& name) {
    std::vector<double> perStep;
    for (const auto* run : reporter.runsNamed(name))
        perStep.push_back(run->microseconds / run->counter("steps"));
    return perStep;
}

}  // namespace

void PrintMatchTable(const RatioReporter& reporter) {
    std::printf(
        "\nWhole match: scene load, N drawn joints, start, duel to its end (or the cap); one "
        "core\n");
    std::printf("%-5s %-8s %6s %7s %9s %9s %10s %8s %8s %10s %9s %9s %9s\n", "N", "pieces", "steps",
                "game s", "rawW ms", "rawC ms", "engine ms", "rawW/eng", "rawC/eng", "matches/s",
                "game s/s", "rawC g/s", "us/step");
    std::map<Pieces, std::map<int, double>> perStep;
    for (int n : kSwordLengths)
        for (Pieces pieces : {Pieces::Welds, Pieces::Compound}) {
            const std::string suffix = "/N:" + std::to_string(n);
            const auto engineRuns =
                reporter.runsNamed(std::string("WholeMatch/") + PiecesName(pieces) + suffix);
            const auto welded = PerStep(reporter, "RawMatch/welds" + suffix);
            const auto compound = PerStep(reporter, "RawMatch/compound" + suffix);
            if (engineRuns.empty() || welded.empty() || compound.empty())
                continue;
            // Per physics step, so that matches that lasted another number
            // of steps compare with either raw run.
            std::vector<double> engine, enginePerStep, game, steps;
            for (const auto* run : engineRuns) {
                engine.push_back(run->microseconds);
                enginePerStep.push_back(run->microseconds / run->counter("steps"));
                game.push_back(run->counter("gameSeconds"));
                steps.push_back(run->counter("steps"));
            }
            const double engineSeconds = Median(engine) * 1e-6;
            const double gameSeconds = Median(game);
            const double weldedMs = Median(welded) * Median(steps) * 1e-3;
            const double compoundMs = Median(compound) * Median(steps) * 1e-3;
            perStep[pieces][n] = Median(enginePerStep);
            std::printf(
                "%-5d %-8s %6.0f %7.2f %9.2f %9.2f %10.2f %8.3f %8.3f %10.2f %9.1f %9.1f %9.1f\n",
                n, PiecesName(pieces), Median(steps), gameSeconds, weldedMs, compoundMs,
                engineSeconds * 1e3, MedianRatio(welded, enginePerStep),
                MedianRatio(compound, enginePerStep), 1.0 / engineSeconds,
                gameSeconds / engineSeconds, gameSeconds / (compoundMs * 1e-3),
                Median(enginePerStep));
        }
    std::printf(
        "(rawW/eng, rawC/eng: the engine's speed as a share of raw Box2D's, per physics step,\n"
        " the runs paired in the order they alternated. rawW: every joint a body of its own,\n"
        " welded, on standing fighters; rawC: each sword one compound body welded to a\n"
        " walking fighter's root; each stepped as often as its match of that kind)\n");
    PrintExponents("whole match per step, welds   ", perStep[Pieces::Welds]);
    PrintExponents("whole match per step, compound", perStep[Pieces::Compound]);
}

}  // namespace ink::bench
