#include "SwordBench.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PhysicsStepBench.h"
#include "RatioReporter.h"
#include "RawSword.h"
#include "SwordScene.h"
#include "drawing/DrawManager.h"

namespace ink::bench {

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

/// Starts timed per length. Each needs a scene of its own, and the longest
/// start alone takes seconds (it grows with the square of the length), so it
/// runs once.
int StartIterations(int joints) {
    if (joints <= 70) return 20;
    if (joints <= 700) return 5;
    return 1;
}

/// Duel frames per run: a multiple of 6, so that every run covers whole
/// physics steps (6 frames of 1/60 s are 5 steps of 0.02 s).
int DuelFrames(int joints) {
    if (joints <= 70) return 240;
    if (joints <= 700) return 60;
    return 12;
}
int DuelSteps(int joints) { return DuelFrames(joints) * 5 / 6; }

/// Raw and engine runs of one duel alternate this many times; the table
/// takes the medians.
constexpr int kDuelRounds = 5;
/// Raw steps before the first timed one.
constexpr int kRawWarmUpSteps = 25;

std::unique_ptr<SwordScene>& KeptScene() {
    static std::unique_ptr<SwordScene> scene;
    return scene;
}
std::unique_ptr<RawSword>& KeptRaw() {
    static std::unique_ptr<RawSword> world;
    return world;
}

/// Only one game scene may exist at a time: the game's managers are found
/// through the scene made last.
void ReleaseOtherScenes() {
    ReleasePreparedWorlds();
    KeptScene().reset();
}

void SetLength(benchmark::State& state, int joints) {
    state.counters["N"] = joints;
}

void SwordStart(benchmark::State& state, int joints) {
    ReleaseOtherScenes();
    SwordScene::CheckWork work;
    int detached = 0;
    int bodies = 0, physicsJoints = 0;
    for (auto _ : state) {
        auto scene = std::make_unique<SwordScene>(joints, GameAssets());
        if (work.calls == 0) work = scene->PredictCheckWork();
        const auto started = Clock::now();
        scene->Start();
        state.SetIterationTime(Seconds(started));
        detached = 0;
        for (const auto& j : DrawManager::Instance().joints)
            if (j && !j->canDealDamage) ++detached;
        bodies = scene->scene().physics().bodyCount();
        physicsJoints = scene->scene().physics().jointCount();
    }
    if (detached > 0) {
        state.SkipWithError("the start detached drawn joints: the sword is not one welded piece");
        return;
    }
    SetLength(state, joints);
    state.counters["checkCalls"] = static_cast<double>(work.calls);
    state.counters["deepest"] = work.deepest;
    state.counters["bodies"] = bodies;
    state.counters["joints"] = physicsJoints;
}

void RawSwordStart(benchmark::State& state, int joints) {
    int bodies = 0, physicsJoints = 0;
    for (auto _ : state) {
        RawSword world(GamePhysics(), joints, true);
        const auto started = Clock::now();
        world.MakeJointsDynamic();
        state.SetIterationTime(Seconds(started));
        bodies = world.bodyCount();
        physicsJoints = world.jointCount();
    }
    SetLength(state, joints);
    state.counters["bodies"] = bodies;
    state.counters["joints"] = physicsJoints;
}

SwordScene& PreparedDuel(int joints, bool projection) {
    static std::pair<int, bool> key{-1, false};
    std::unique_ptr<SwordScene>& scene = KeptScene();
    if (!scene || key != std::pair{joints, projection}) {
        ReleaseOtherScenes();
        scene = std::make_unique<SwordScene>(
            joints, projection ? GameAssets() : GameAssetsWithoutWeldProjection());
        scene->Start();
        scene->BeginDuel();
        key = {joints, projection};
    }
    return *scene;
}

RawSword& PreparedRaw(int joints) {
    static int key = -1;
    std::unique_ptr<RawSword>& world = KeptRaw();
    if (!world || key != joints) {
        world.reset();
        world = std::make_unique<RawSword>(GamePhysics(), joints, false);
        for (int i = 0; i < kRawWarmUpSteps; ++i)
            world->Step();
        key = joints;
    }
    return *world;
}

void SwordFrame(benchmark::State& state, int joints, bool projection) {
    SwordScene& duel = PreparedDuel(joints, projection);
    if (duel.scene().physics().settings().weldProjection != projection) {
        state.SkipWithError("the scene's physics.json does not say what the benchmark needs");
        return;
    }
    const long stepsBefore = duel.physicsSteps();
    for (auto _ : state)
        duel.Frame();
    const long steps = duel.physicsSteps() - stepsBefore;
    if (!duel.duelRunning()) {
        state.SkipWithError("the duel ended while it was timed");
        return;
    }
    SetLength(state, joints);
    state.counters["projection"] = projection ? 1 : 0;
    state.counters["steps"] = static_cast<double>(steps);
    state.counters["bodies"] = duel.scene().physics().bodyCount();
    state.counters["joints"] = duel.scene().physics().jointCount();
    state.counters["tipDrift"] = duel.tipDrift();
}

void RawSwordStep(benchmark::State& state, int joints, bool projection) {
    RawSword& world = PreparedRaw(joints);
    for (auto _ : state)
        world.Step();
    SetLength(state, joints);
    state.counters["projection"] = projection ? 1 : 0;
    state.counters["steps"] = static_cast<double>(state.iterations());
    state.counters["bodies"] = world.bodyCount();
    state.counters["joints"] = world.jointCount();
    state.counters["touching"] = world.touchingContactCount();
}

// Reading the results back.

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) * 0.5;
}

double Get(const RatioReporter::Kept& run, const char* counter) {
    const auto it = run.counters.find(counter);
    return it == run.counters.end() ? -1.0 : it->second;
}

/// The exponent k of time ~ N^k between two lengths.
double Exponent(double n0, double t0, double n1, double t1) {
    return std::log(t1 / t0) / std::log(n1 / n0);
}

void PrintExponents(const char* what, const std::map<int, double>& times) {
    if (times.size() < 2) return;
    std::printf("%s grows as N^k:", what);
    auto previous = times.begin();
    for (auto it = std::next(times.begin()); it != times.end(); ++it, ++previous)
        std::printf(" k=%.2f (%d->%d)", Exponent(previous->first, previous->second, it->first, it->second),
                    previous->first, it->first);
    const auto first = times.begin();
    const auto last = std::prev(times.end());
    if (times.size() > 2)
        std::printf(", k=%.2f (%d->%d)", Exponent(first->first, first->second, last->first, last->second),
                    first->first, last->first);
    std::printf("\n");
}

}  // namespace

void RegisterSwordBenchmarks() {
    for (int n : kSwordLengths) {
        const std::string suffix = "/N:" + std::to_string(n);
        benchmark::RegisterBenchmark(("RawSwordStart" + suffix).c_str(), RawSwordStart, n)
            ->Iterations(std::max(5, StartIterations(n)))
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("SwordStart" + suffix).c_str(), SwordStart, n)
            ->Iterations(StartIterations(n))
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
    }
    for (int n : kSwordLengths)
        for (bool projection : {true, false}) {
            const std::string suffix =
                "/N:" + std::to_string(n) + (projection ? "/projection" : "/no_projection");
            for (int round = 0; round < kDuelRounds; ++round) {
                benchmark::RegisterBenchmark(("RawSwordStep" + suffix).c_str(), RawSwordStep, n,
                                             projection)
                    ->Iterations(DuelSteps(n))
                    ->Unit(benchmark::kMicrosecond);
                benchmark::RegisterBenchmark(("SwordFrame" + suffix).c_str(), SwordFrame, n,
                                             projection)
                    ->Iterations(DuelFrames(n))
                    ->Unit(benchmark::kMicrosecond);
            }
        }
}

void ReleaseSwordWorlds() {
    KeptScene().reset();
    KeptRaw().reset();
    RemoveGeneratedAssets();
}

void PrintSwordTables(const RatioReporter& reporter) {
    const auto& runs = reporter.otherRuns();
    const auto find = [&](const std::string& prefix, int n) -> const RatioReporter::Kept* {
        for (const auto& run : runs)
            if (StartsWith(run.name, prefix) && static_cast<int>(Get(run, "N")) == n) return &run;
        return nullptr;
    };

    std::printf("\nMatch start: every drawn joint's StartGame with its connection check\n");
    std::printf("%-5s %6s %8s %14s %16s %12s %13s %8s\n", "N", "bodies", "welds+", "raw us",
                "engine us", "engine/raw", "check calls", "deepest");
    std::map<int, double> engineStart, rawStart;
    for (int n : kSwordLengths) {
        const auto* engine = find("SwordStart/", n);
        const auto* raw = find("RawSwordStart/", n);
        if (!engine || !raw) continue;
        engineStart[n] = engine->microseconds;
        rawStart[n] = raw->microseconds;
        std::printf("%-5d %6.0f %8.0f %14.1f %16.1f %12.0f %13.0f %8.0f\n", n, Get(*engine, "bodies"),
                    Get(*engine, "joints"), raw->microseconds, engine->microseconds,
                    engine->microseconds / raw->microseconds, Get(*engine, "checkCalls"),
                    Get(*engine, "deepest"));
    }
    PrintExponents("engine start", engineStart);
    PrintExponents("raw SetType  ", rawStart);

    std::printf("\nDuel frame (1/60 s; 5 physics steps of 2 sub-steps every 6 frames)\n");
    std::printf("%-5s %-10s %6s %6s %6s %12s %13s %13s %11s %9s\n", "N", "projection", "bodies",
                "joints", "raw", "raw us/step", "engine us/fr", "engine us/st", "engine/raw",
                "tip drift");
    std::map<bool, std::map<int, double>> frameTimes;
    std::map<int, double> rawTimes;
    std::map<int, std::map<bool, double>> perStep;
    for (int n : kSwordLengths)
        for (bool projection : {true, false}) {
            const std::string suffix =
                "/N:" + std::to_string(n) + (projection ? "/projection" : "/no_projection");
            std::vector<double> raw, frame, step, ratio;
            const RatioReporter::Kept* last = nullptr;
            const RatioReporter::Kept* lastRaw = nullptr;
            for (const auto& run : runs) {
                if (run.name == "RawSwordStep" + suffix) {
                    raw.push_back(run.microseconds);
                    lastRaw = &run;
                } else if (run.name == "SwordFrame" + suffix) {
                    frame.push_back(run.microseconds);
                    step.push_back(run.microseconds * run.iterations / Get(run, "steps"));
                    last = &run;
                }
            }
            const std::size_t rounds = std::min(raw.size(), step.size());
            if (rounds == 0 || !last || !lastRaw) continue;
            for (std::size_t i = 0; i < rounds; ++i)
                ratio.push_back(step[i] / raw[i]);
            frameTimes[projection][n] = Median(frame);
            rawTimes[n] = Median(raw);
            perStep[n][projection] = Median(step);
            std::printf("%-5d %-10s %6.0f %6.0f %6.0f %12.1f %13.1f %13.1f %11.3f %9.4f\n", n,
                        projection ? "on" : "off", Get(*last, "bodies"), Get(*last, "joints"),
                        Get(*lastRaw, "joints"), Median(raw), Median(frame), Median(step),
                        Median(ratio), Get(*last, "tipDrift"));
        }
    PrintExponents("duel frame, projection on ", frameTimes[true]);
    PrintExponents("duel frame, projection off", frameTimes[false]);
    PrintExponents("raw Box2D step            ", rawTimes);
    for (const auto& [n, variants] : perStep)
        if (variants.count(true) && variants.count(false))
            std::printf("N=%-5d weld projection costs %.1f us per physics step (%.1f%% of the engine's step)\n",
                        n, variants.at(true) - variants.at(false),
                        100.0 * (variants.at(true) - variants.at(false)) / variants.at(true));
}

}  // namespace ink::bench
