// The scene reload between matches (the restart button): the game scene with
// a played sword torn down and loaded anew, beside Box2D destroying a world
// of the same bodies and building the base world again. And a match in a new
// scene, as the sim plays each one: its files parsed anew, or cloned from the
// library that parsed them once.
#include <benchmark/benchmark.h>

#include <algorithm>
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
#include "app/GameTypes.h"
#include "app/MatchSceneRule.h"
#include "drawing/DrawManager.h"
#include "fighters/EnemyController.h"
#include "fighters/PlayerController.h"
#include "platform/Assets.h"
#include "platform/Physics2D.h"
#include "platform/Scene.h"
#include "platform/Settings.h"
#include "presentation/UIManager.h"

namespace ink::bench {

namespace {

/// N = 0 is the reload of a match without a drawn sword: what the load alone costs.
constexpr int kReloadLengths[] = {0, 70, 700, 7000};

/// Steps the raw world runs before it goes, as many as the engine's scene
/// has run by its reload (33 frames: two in, the press, 30 of the duel).
constexpr int kPlayedSteps = 27;

/// A new match's load: the rounds of raw, anew and once that alternate, and
/// the matches each one loads.
constexpr int kMatchLoadRounds = 5;
constexpr int kMatchLoadIterations = 20;

std::string RunSuffix(int joints) {
    return "/N:" + std::to_string(joints);
}

/// The new scene is ready: a fresh draw manager, both swords cloned, and the
/// bodies of the base world.
bool Ready(Scene& scene, int loadsBefore, int baseBodies) {
    return scene.loadCount() == loadsBefore + 1 && DrawManager::Instance().joints.empty() &&
           PlayerController::Instance().swordGuard() && EnemyController::Instance().swordGuard() &&
           scene.physics().bodyCount() == baseBodies;
}

void SceneReload(benchmark::State& state, int joints) {
    ReleaseGameScenes();
    const int baseBodies = RawSword(GamePhysics(), 0, false).bodyCount();
    double reloadSeconds = 0.0;
    double firstFrameSeconds = 0.0;
    int bodiesBefore = 0;
    for (auto _ : state) {
        SwordScene sword(joints, GameAssetsWith(Pieces::Compound));
        sword.Start();
        sword.BeginDuel();
        Scene& scene = sword.scene();
        bodiesBefore = scene.physics().bodyCount();
        const int loadsBefore = scene.loadCount();

        // The reload takes effect at the end of the frame that asked for it;
        // a frame of no time runs no physics step, so only the frame's
        // callbacks come with it. The swords are cloned by the new scene's
        // before-first-frame callbacks, in its first frame.
        const auto started = BenchClock::now();
        UIManager::Instance().Restart();
        scene.Frame(0.0f);
        const double reload = SecondsSince(started);
        scene.Frame(kFrameTime);
        state.SetIterationTime(SecondsSince(started));
        reloadSeconds += reload;
        firstFrameSeconds += SecondsSince(started) - reload;

        if (!Ready(scene, loadsBefore, baseBodies)) {
            state.SkipWithError("the reloaded scene is not the game's base scene");
            return;
        }
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["N"] = joints;
    state.counters["reloadUs"] = reloadSeconds * 1e6 / iterations;
    state.counters["firstFrameUs"] = firstFrameSeconds * 1e6 / iterations;
    state.counters["bodies"] = bodiesBefore;
    state.counters["baseBodies"] = baseBodies;
}

void RawWorldReload(benchmark::State& state, int joints) {
    double destroySeconds = 0.0;
    int bodiesBefore = 0;
    for (auto _ : state) {
        auto played = std::make_unique<RawSword>(GamePhysics(), joints, false);
        for (int i = 0; i < kPlayedSteps; ++i)
            played->Step();
        bodiesBefore = played->bodyCount();

        const auto started = BenchClock::now();
        played.reset();
        const double destroy = SecondsSince(started);
        const RawSword base(GamePhysics(), 0, false);
        state.SetIterationTime(SecondsSince(started));
        destroySeconds += destroy;
        benchmark::DoNotOptimize(base.bodyCount());
    }
    state.counters["N"] = joints;
    state.counters["destroyUs"] = destroySeconds * 1e6 / static_cast<double>(state.iterations());
    state.counters["bodies"] = bodiesBefore;
}

/// Where a new match's scene gets its parsed files from.
enum class Parsed { Anew, Kept };

/// A new scene, loaded and one frame in: the match is ready to be drawn.
void MatchLoad(benchmark::State& state, Parsed parsed) {
    ReleaseGameScenes();
    const int baseBodies = RawSword(GamePhysics(), 0, false).bodyCount();
    // The sim's library, already holding every file its first match asked for.
    std::shared_ptr<AssetLibrary> kept = MatchAssets(GameAssetsWith(Pieces::Compound), GameTypes());
    {
        SettingsStore settings;
        Scene first(SceneSetup{.types = &GameTypes(), .services = {&settings}, .library = kept});
        if (!first.LoadInitial(nullptr)) {
            state.SkipWithError("the game scene does not load");
            return;
        }
        first.Frame(kFrameTime);
    }
    for (auto _ : state) {
        SettingsStore settings;
        const auto started = BenchClock::now();
        std::shared_ptr<AssetLibrary> library =
            parsed == Parsed::Kept
                ? kept
                : std::make_shared<AssetLibrary>(GameAssetsWith(Pieces::Compound), GameTypes(),
                                                 CheckMatchScene);
        auto scene = std::make_unique<Scene>(
            SceneSetup{.types = &GameTypes(), .services = {&settings}, .library = library});
        const bool loaded = scene->LoadInitial(nullptr);
        if (loaded)
            scene->Frame(kFrameTime);
        state.SetIterationTime(SecondsSince(started));
        if (!loaded || !Ready(*scene, 0, baseBodies)) {
            state.SkipWithError("the new scene is not the game's base scene");
            return;
        }
    }
    state.counters["bodies"] = baseBodies;
}

/// Box2D building the base world of a new match.
void RawMatchLoad(benchmark::State& state) {
    for (auto _ : state) {
        const auto started = BenchClock::now();
        const RawSword base(GamePhysics(), 0, false);
        state.SetIterationTime(SecondsSince(started));
        benchmark::DoNotOptimize(base.bodyCount());
    }
}

}  // namespace

void RegisterReloadBenchmarks() {
    for (int n : kReloadLengths) {
        benchmark::RegisterBenchmark(("RawWorldReload" + RunSuffix(n)).c_str(), RawWorldReload, n)
            ->Iterations(std::max(5, FreshSceneIterations(n)))
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("SceneReload" + RunSuffix(n)).c_str(), SceneReload, n)
            ->Iterations(FreshSceneIterations(n))
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
    }
    for (int round = 0; round < kMatchLoadRounds; ++round) {
        benchmark::RegisterBenchmark("RawMatchLoad", RawMatchLoad)
            ->Iterations(kMatchLoadIterations)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("MatchLoad/parsed_anew", MatchLoad, Parsed::Anew)
            ->Iterations(kMatchLoadIterations)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("MatchLoad/parsed_once", MatchLoad, Parsed::Kept)
            ->Iterations(kMatchLoadIterations)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
    }
}

void PrintReloadTable(const RatioReporter& reporter) {
    std::printf("\nScene reload: a played sword of N joints torn down, the scene loaded anew\n");
    std::printf("%-5s %6s %11s %10s %12s %11s %12s %11s %11s\n", "N", "bodies", "raw destroy",
                "raw us", "reload frame", "first frame", "engine us", "engine/raw", "engine-raw");
    std::map<int, double> engineTimes;
    for (int n : kReloadLengths) {
        const auto* raw = reporter.find("RawWorldReload/", n);
        const auto* engine = reporter.find("SceneReload/", n);
        if (!raw || !engine)
            continue;
        if (n > 0)
            engineTimes[n] = engine->microseconds;
        std::printf("%-5d %6.0f %11.1f %10.1f %12.1f %11.1f %12.1f %11.1f %11.1f\n", n,
                    engine->counter("bodies"), raw->counter("destroyUs"), raw->microseconds,
                    engine->counter("reloadUs"), engine->counter("firstFrameUs"),
                    engine->microseconds, engine->microseconds / raw->microseconds,
                    engine->microseconds - raw->microseconds);
    }
    PrintExponents("engine reload", engineTimes);

    std::printf(
        "\nA new match in a new scene, as the sim plays each one: loaded and one frame in\n");
    std::printf("%-13s %11s %14s %14s %11s %11s\n", "bodies", "raw us", "parsed anew us",
                "parsed once us", "once/anew", "once/raw");
    std::vector<double> raw, anew, once;
    for (const auto* run : reporter.runsNamed("RawMatchLoad"))
        raw.push_back(run->microseconds);
    for (const auto* run : reporter.runsNamed("MatchLoad/parsed_anew"))
        anew.push_back(run->microseconds);
    for (const auto* run : reporter.runsNamed("MatchLoad/parsed_once"))
        once.push_back(run->microseconds);
    if (raw.empty() || anew.size() != raw.size() || once.size() != raw.size())
        return;
    const auto runs = reporter.runsNamed("MatchLoad/parsed_once");
    std::printf("%-13.0f %11.1f %14.1f %14.1f %11.3f %11.1f\n", runs.back()->counter("bodies"),
                Median(raw), Median(anew), Median(once), MedianRatio(once, anew),
                MedianRatio(once, raw));
}

}  // namespace ink::bench
