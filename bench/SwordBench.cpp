/*
 * Times the start, the first physics step and the running duel of a drawn sword in the game's
 * scene, each beside a bare Box2D world, and prints the pairs as tables. Start and first-step runs
 * build a fresh world per iteration and time one call by hand, while duel runs share a kept scene
 * and a kept raw world across rounds. The tables find runs by the name strings used at
 * registration, so both have to change together. A new scene may be made only after
 * ReleaseGameScenes has dropped the kept one.
 */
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
#include "Tables.h"
#include "drawing/DrawManager.h"
#include "platform/engine/PhysicsEngine.h"

namespace ink::bench {

namespace {

/// Duel frames per run: a multiple of 6, so that every run covers whole
/// physics steps (6 frames of 1/60 s are 5 steps of 0.02 s).
int DuelFrames(int joints) {
    if (joints <= 70)
        return 240;
    if (joints <= 700)
        return 60;
    return 12;
}
// The integer division is exact only because every DuelFrames value divides by 6: 240 frames give
// 200 steps, 60 give 50 and 12 give 10.
int DuelSteps(int joints) {
    return DuelFrames(joints) * 5 / 6;
}

/// Raw and engine runs of one duel alternate this many times; the table
/// takes the medians.
constexpr int kDuelRounds = 5;
/// The duel frame's variants, the game's first.
constexpr Pieces kDuelPieces[] = {Pieces::Compound, Pieces::Welds, Pieces::WeldsUnprojected};
/// Raw steps before the first timed one.
constexpr int kRawWarmUpSteps = 25;

// A scene together with the key it was made for. The key is left as it was when the scene is
// released, so it means something only while `scene` is set.
struct KeptGameScene {
    std::string key;
    std::unique_ptr<SwordScene> scene;
};
KeptGameScene& Kept() {
    static KeptGameScene kept;
    return kept;
}
std::unique_ptr<RawSword>& KeptRaw() {
    static std::unique_ptr<RawSword> world;
    return world;
}

void SetLength(benchmark::State& state, int joints) {
    state.counters["N"] = joints;
}

// Times SwordScene::Start alone. Building the scene, predicting the check's work and tearing down
// fall outside the two clock reads; the library counts only what SetIterationTime is given,
// because the benchmark is registered with UseManualTime.
void SwordStart(benchmark::State& state, int joints) {
    ReleaseGameScenes();
    SwordScene::CheckWork work;
    int detached = 0;
    int bodies = 0, physicsJoints = 0;
    for (auto _ : state) {
        // Local to the loop body, so each scene is destroyed before the next one is made.
        auto scene = std::make_unique<SwordScene>(joints, GameAssetsWith(Pieces::Compound));
        // Taken before Start, on the graph as drawn, and not repeated once it has reached
        // something, since every iteration builds the same sword.
        if (work.reached == 0)
            work = scene->PredictCheckWork();
        const auto started = BenchClock::now();
        scene->Start();
        state.SetIterationTime(SecondsSince(started));
        detached = 0;
        for (const auto& j : DrawManager::Instance().joints)
            if (j && !j->canDealDamage)
                ++detached;
        bodies = scene->scene().physics().bodyCount();
        physicsJoints = scene->scene().physics().jointCount();
    }
    // A start that drops joints has not done the work of a whole sword, so the run is marked as
    // failed and returns before setting a counter.
    if (detached > 0) {
        state.SkipWithError("the start detached drawn joints: the sword is not one welded piece");
        return;
    }
    SetLength(state, joints);
    state.counters["reached"] = static_cast<double>(work.reached);
    state.counters["followed"] = static_cast<double>(work.followed);
    state.counters["bodies"] = bodies;
    state.counters["joints"] = physicsJoints;
}

void RawSwordStart(benchmark::State& state, int joints) {
    int bodies = 0, physicsJoints = 0;
    for (auto _ : state) {
        RawSword world(GamePhysics(), joints, true);
        const auto started = BenchClock::now();
        world.MakeJointsDynamic();
        state.SetIterationTime(SecondsSince(started));
        bodies = world.bodyCount();
        physicsJoints = world.jointCount();
    }
    SetLength(state, joints);
    state.counters["bodies"] = bodies;
    state.counters["joints"] = physicsJoints;
}

/// The first physics step after the start, where the sword's welded joints
/// become one compound body, timed alone.
void SwordFirstStep(benchmark::State& state, int joints) {
    ReleaseGameScenes();
    const float dt = GamePhysics().fixedDeltaTime;
    int bodies = 0;
    for (auto _ : state) {
        auto scene = std::make_unique<SwordScene>(joints, GameAssetsWith(Pieces::Compound));
        scene->Start();
        // Stepping the engine directly instead of through Scene::Frame makes the time cover one
        // step of `dt` and none of the rest of a frame. The cast is unchecked and holds only while
        // the scene's physics is a PhysicsEngine.
        auto& physics = static_cast<PhysicsEngine&>(scene->scene().physics());
        const auto started = BenchClock::now();
        physics.Step(dt);
        state.SetIterationTime(SecondsSince(started));
        bodies = physics.bodyCount();
    }
    SetLength(state, joints);
    state.counters["bodies"] = bodies;
}

/// Box2D's first step of the same bodies after they were made dynamic.
void RawSwordFirstStep(benchmark::State& state, int joints) {
    for (auto _ : state) {
        RawSword world(GamePhysics(), joints, true);
        world.MakeJointsDynamic();
        const auto started = BenchClock::now();
        world.Step();
        state.SetIterationTime(SecondsSince(started));
    }
    SetLength(state, joints);
}

// Returns a duel that is already warmed up. The key carries both length and variant, for example
// duel/700/welds, so all rounds of one variant continue the same duel and a change of either
// builds a new scene.
SwordScene& PreparedDuel(int joints, Pieces pieces) {
    const std::string key = "duel/" + std::to_string(joints) + "/" + PiecesName(pieces);
    return KeptScene(key, [&] {
        auto scene = std::make_unique<SwordScene>(joints, GameAssetsWith(pieces));
        scene->Start();
        scene->BeginDuel();
        return scene;
    });
}

// The raw world depends on the length only, so the three variants of one length step the same
// world one after the other.
RawSword& PreparedRaw(int joints) {
    static int key = -1;
    std::unique_ptr<RawSword>& world = KeptRaw();
    // The null test catches a world freed by ReleaseSwordWorlds, after which the static key still
    // holds the old length.
    if (!world || key != joints) {
        world.reset();
        world = std::make_unique<RawSword>(GamePhysics(), joints, false);
        // 25 steps of 0.02 s are half a second, the same span as the 30 warm-up frames of 1/60 s
        // that BeginDuel runs.
        for (int i = 0; i < kRawWarmUpSteps; ++i)
            world->Step();
        key = joints;
    }
    return *world;
}

// Times whole game frames with the library's own clock, as no iteration needs set-up. The physics
// steps are counted as well, because an iteration here is a frame while the raw benchmark's
// iteration is a step.
void SwordFrame(benchmark::State& state, int joints, Pieces pieces) {
    SwordScene& duel = PreparedDuel(joints, pieces);
    const PhysicsSettings& settings = duel.scene().physics().settings();
    // Each variant must find its two settings as named: compound needs both on, welds needs
    // compoundBodies off and weldProjection on, and the unprojected one needs both off. A mismatch
    // would time one variant under another's name.
    if (settings.compoundBodies != (pieces == Pieces::Compound) ||
        settings.weldProjection != (pieces != Pieces::WeldsUnprojected)) {
        state.SkipWithError("the scene's physics.json does not say what the benchmark needs");
        return;
    }
    const long stepsBefore = duel.physicsSteps();
    for (auto _ : state)
        duel.Frame();
    const long steps = duel.physicsSteps() - stepsBefore;
    // Frames run after a fighter has stopped are not duel frames, so such a run yields an error
    // instead of counters.
    if (!duel.duelRunning()) {
        state.SkipWithError("the duel ended while it was timed");
        return;
    }
    SetLength(state, joints);
    state.counters["steps"] = static_cast<double>(steps);
    state.counters["bodies"] = duel.scene().physics().bodyCount();
    state.counters["joints"] = duel.scene().physics().jointCount();
    state.counters["tipDrift"] = duel.tipDrift();
    state.counters["stretch"] = duel.neighbourStretch();
}

// One iteration is one Box2D step, so the step count equals the iterations. DuelSteps sets them so
// that the run covers the same simulated time as DuelFrames frames of the engine.
void RawSwordStep(benchmark::State& state, int joints) {
    RawSword& world = PreparedRaw(joints);
    for (auto _ : state)
        world.Step();
    SetLength(state, joints);
    state.counters["steps"] = static_cast<double>(state.iterations());
    state.counters["bodies"] = world.bodyCount();
    state.counters["joints"] = world.jointCount();
    state.counters["touching"] = world.touchingContactCount();
}

/// Calls `row` for each sword length that has both an engine run and a raw
/// run of these names, then prints how each of the two times grows with the
/// length.
template <typename Row>
void PrintPairedRows(const RatioReporter& reporter, const char* engineName, const char* rawName,
                     const char* engineLabel, const char* rawLabel, Row row) {
    // Both maps are filled only with complete pairs, so the two growth exponents are worked out
    // over the same lengths.
    std::map<int, double> engineTimes, rawTimes;
    for (int n : kSwordLengths) {
        const auto* engine = reporter.find(engineName, n);
        const auto* raw = reporter.find(rawName, n);
        if (!engine || !raw)
            continue;
        engineTimes[n] = engine->microseconds;
        rawTimes[n] = raw->microseconds;
        row(n, *engine, *raw);
    }
    PrintExponents(engineLabel, engineTimes);
    PrintExponents(rawLabel, rawTimes);
}

void PrintStartTable(const RatioReporter& reporter) {
    std::printf(
        "\nMatch start: every drawn joint started, the sword's connection check (joints\n"
        "reached and welds followed by its two searches, from the weld graph)\n");
    std::printf("%-5s %6s %8s %14s %16s %12s %10s %10s\n", "N", "bodies", "welds+", "raw us",
                "engine us", "engine/raw", "reached", "followed");
    PrintPairedRows(reporter, "SwordStart/", "RawSwordStart/", "engine start", "raw SetType  ",
                    [](int n, const RatioReporter::Kept& engine, const RatioReporter::Kept& raw) {
                        std::printf("%-5d %6.0f %8.0f %14.1f %16.1f %12.0f %10.0f %10.0f\n", n,
                                    engine.counter("bodies"), engine.counter("joints"),
                                    raw.microseconds, engine.microseconds,
                                    engine.microseconds / raw.microseconds,
                                    engine.counter("reached"), engine.counter("followed"));
                    });
}

void PrintFirstStepTable(const RatioReporter& reporter) {
    std::printf("\nFirst physics step after the start (the engine forms the compounds in it)\n");
    std::printf("%-5s %6s %14s %16s %12s\n", "N", "bodies", "raw us", "engine us", "engine/raw");
    PrintPairedRows(reporter, "SwordFirstStep/", "RawSwordFirstStep/", "engine first step",
                    "raw first step   ",
                    [](int n, const RatioReporter::Kept& engine, const RatioReporter::Kept& raw) {
                        std::printf("%-5d %6.0f %14.1f %16.1f %12.2f\n", n,
                                    engine.counter("bodies"), raw.microseconds, engine.microseconds,
                                    engine.microseconds / raw.microseconds);
                    });
}

void PrintDuelTable(const RatioReporter& reporter) {
    std::printf(
        "\nDuel frame (1/60 s; 5 physics steps every 6 frames; raw: the same bodies and welds,\n"
        "as many sub-steps)\n");
    std::printf("%-5s %-9s %6s %6s %6s %12s %13s %13s %11s %9s %8s\n", "N", "pieces", "bodies",
                "joints", "raw", "raw us/step", "engine us/fr", "engine us/st", "engine/raw",
                "tip drift", "stretch");
    std::map<Pieces, std::map<int, double>> frameTimes;
    std::map<int, double> rawTimes;
    std::map<int, std::map<Pieces, double>> perStep;
    for (int n : kSwordLengths)
        for (Pieces pieces : kDuelPieces) {
            const std::string suffix = "/N:" + std::to_string(n) + "/" + PiecesName(pieces);
            const auto rawRuns = reporter.runsNamed("RawSwordStep" + suffix);
            const auto engineRuns = reporter.runsNamed("SwordFrame" + suffix);
            if (rawRuns.empty() || engineRuns.empty())
                continue;
            const RatioReporter::Kept* last = engineRuns.back();
            const RatioReporter::Kept* lastRaw = rawRuns.back();
            std::vector<double> raw, frame, step;
            for (const auto* run : rawRuns)
                raw.push_back(run->microseconds);
            for (const auto* run : engineRuns) {
                frame.push_back(run->microseconds);
                // Turns time per frame into time per physics step: total time over steps made. At
                // 100 us a frame, 240 frames with 200 steps give 120 us a step, which can be set
                // against a raw iteration.
                step.push_back(run->microseconds * run->iterations / run->counter("steps"));
            }
            frameTimes[pieces][n] = Median(frame);
            rawTimes[n] = Median(raw);
            perStep[n][pieces] = Median(step);
            std::printf("%-5d %-9s %6.0f %6.0f %6.0f %12.1f %13.1f %13.1f %11.3f %9.4f %8.4f\n", n,
                        PiecesName(pieces), last->counter("bodies"), last->counter("joints"),
                        lastRaw->counter("joints"), Median(raw), Median(frame), Median(step),
                        MedianRatio(step, raw), last->counter("tipDrift"),
                        last->counter("stretch"));
        }
    for (Pieces pieces : kDuelPieces)
        PrintExponents((std::string("duel frame, ") + PiecesName(pieces)).c_str(),
                       frameTimes[pieces]);
    PrintExponents("raw Box2D step", rawTimes);
    // The two weld variants differ only in weldProjection, so their difference is its price:
    // medians of 120 and 90 us print 30 us and 25%. A length lacking either variant is passed
    // over.
    for (const auto& [n, variants] : perStep)
        if (variants.count(Pieces::Welds) && variants.count(Pieces::WeldsUnprojected))
            std::printf(
                "N=%-5d weld projection costs %.1f us per physics step (%.1f%% of the welds' "
                "step)\n",
                n, variants.at(Pieces::Welds) - variants.at(Pieces::WeldsUnprojected),
                100.0 * (variants.at(Pieces::Welds) - variants.at(Pieces::WeldsUnprojected)) /
                    variants.at(Pieces::Welds));
}

}  // namespace

SwordScene& KeptScene(const std::string& key,
                      const std::function<std::unique_ptr<SwordScene>()>& make) {
    KeptGameScene& kept = Kept();
    if (!kept.scene || kept.key != key) {
        // Has to precede make(): an assignment alone would build the new scene while the old one
        // still existed.
        ReleaseGameScenes();
        kept.scene = make();
        // Stored only after make() has returned. If it throws, `scene` stays empty and the next
        // call builds again whatever the key says.
        kept.key = key;
    }
    return *kept.scene;
}

void ReleaseGameScenes() {
    ReleasePreparedWorlds();
    Kept().scene.reset();
}

int FreshSceneIterations(int joints) {
    if (joints <= 70)
        return 20;
    if (joints <= 700)
        return 5;
    return 1;
}

void RegisterSwordBenchmarks() {
    for (int n : kSwordLengths) {
        const std::string suffix = "/N:" + std::to_string(n);
        benchmark::RegisterBenchmark(("RawSwordStart" + suffix).c_str(), RawSwordStart, n)
            ->Iterations(std::max(5, FreshSceneIterations(n)))
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("SwordStart" + suffix).c_str(), SwordStart, n)
            ->Iterations(FreshSceneIterations(n))
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("RawSwordFirstStep" + suffix).c_str(), RawSwordFirstStep, n)
            ->Iterations(std::max(5, FreshSceneIterations(n)))
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("SwordFirstStep" + suffix).c_str(), SwordFirstStep, n)
            ->Iterations(std::max(3, FreshSceneIterations(n)))
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
    }
    for (int n : kSwordLengths)
        for (Pieces pieces : kDuelPieces) {
            const std::string suffix = "/N:" + std::to_string(n) + "/" + PiecesName(pieces);
            // The same names are registered again in every round, raw then engine, so a slow drift
            // of the machine falls on both sides and runsNamed later finds the repeated runs
            // together.
            for (int round = 0; round < kDuelRounds; ++round) {
                benchmark::RegisterBenchmark(("RawSwordStep" + suffix).c_str(), RawSwordStep, n)
                    ->Iterations(DuelSteps(n))
                    ->Unit(benchmark::kMicrosecond);
                benchmark::RegisterBenchmark(("SwordFrame" + suffix).c_str(), SwordFrame, n, pieces)
                    ->Iterations(DuelFrames(n))
                    ->Unit(benchmark::kMicrosecond);
            }
        }
}

// The scene goes before the generated folders it was loaded from. Calling PreparedDuel or
// PreparedRaw afterwards would build everything anew.
void ReleaseSwordWorlds() {
    Kept().scene.reset();
    KeptRaw().reset();
    RemoveGeneratedAssets();
}

void PrintSwordTables(const RatioReporter& reporter) {
    PrintStartTable(reporter);
    PrintFirstStepTable(reporter);
    PrintDuelTable(reporter);
}

}  // namespace ink::bench
