// What drawing a duel frame costs the CPU, beside the headless frame itself:
// the game scene with a drawn sword of N joints in its duel, each frame's
// scene geometry made as the window and the browser make it before they
// hand it to GL (instances of shapes made once, and the ink's tubes), and as
// one mesh of every triangle built on the CPU, as they once did. No GL is
// needed: the geometry is what the CPU does.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "RatioReporter.h"
#include "SwordBench.h"
#include "SwordScene.h"
#include "Tables.h"
#include "platform/render/SceneMesh.h"

namespace ink::bench {

namespace {

/// Frames per run, and the rounds the mesh and the frame alternate.
int DrawFrames(int joints) {
    return joints <= 70 ? 240 : joints <= 700 ? 60 : 12;
}
constexpr int kDrawRounds = 5;

SwordScene& DrawnDuel(int joints) {
    return KeptScene("draw " + std::to_string(joints), [joints] {
        auto duel = std::make_unique<SwordScene>(joints, GameAssetsWith(Pieces::Compound));
        duel->Start();
        duel->BeginDuel();
        return duel;
    });
}

/// A duel frame played, untimed, then its scene geometry made, timed.
void MeshBuild(benchmark::State& state, int joints) {
    SwordScene& duel = DrawnDuel(joints);
    SceneMesh mesh;
    for (auto _ : state) {
        duel.Frame();
        const auto started = BenchClock::now();
        BuildSceneMesh(duel.scene(), mesh);
        state.SetIterationTime(SecondsSince(started));
    }
    if (!duel.duelRunning()) {
        state.SkipWithError("the duel ended while it was timed");
        return;
    }
    state.counters["N"] = joints;
    state.counters["vertices"] = static_cast<double>(mesh.vertices.size());
    state.counters["triangles"] = static_cast<double>(mesh.indices.size()) / 3.0;
}

/// The same, the frame as the renderer now builds it: instances of the
/// library's shapes, the tubes, particles and translucent solids as a mesh.
void FrameBuild(benchmark::State& state, int joints) {
    SwordScene& duel = DrawnDuel(joints);
    ShapeLibrary library;
    SceneFrame frame;
    BuildSceneFrame(duel.scene(), library, frame);  // the shapes made, once
    for (auto _ : state) {
        duel.Frame();
        const auto started = BenchClock::now();
        BuildSceneFrame(duel.scene(), library, frame);
        state.SetIterationTime(SecondsSince(started));
    }
    if (!duel.duelRunning()) {
        state.SkipWithError("the duel ended while it was timed");
        return;
    }
    state.counters["N"] = joints;
    state.counters["vertices"] = static_cast<double>(frame.mesh.vertices.size());
    state.counters["instances"] = static_cast<double>(frame.instances.size());
    state.counters["draws"] = static_cast<double>(frame.draws.size());
}

/// The headless duel frame of the same scene: logic and physics, no drawing.
void HeadlessFrame(benchmark::State& state, int joints) {
    SwordScene& duel = DrawnDuel(joints);
    for (auto _ : state) {
        const auto started = BenchClock::now();
        duel.Frame();
        state.SetIterationTime(SecondsSince(started));
    }
    state.counters["N"] = joints;
}

std::vector<double> Times(const RatioReporter& reporter, const std::string& name) {
    std::vector<double> us;
    for (const auto* run : reporter.runsNamed(name))
        us.push_back(run->microseconds);
    return us;
}

}  // namespace

void RegisterDrawBenchmarks() {
    for (int n : kSwordLengths) {
        const std::string suffix = "/N:" + std::to_string(n);
        for (int round = 0; round < kDrawRounds; ++round) {
            benchmark::RegisterBenchmark(("HeadlessFrame" + suffix).c_str(), HeadlessFrame, n)
                ->Iterations(DrawFrames(n))
                ->UseManualTime()
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark(("MeshBuild" + suffix).c_str(), MeshBuild, n)
                ->Iterations(DrawFrames(n))
                ->UseManualTime()
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark(("FrameBuild" + suffix).c_str(), FrameBuild, n)
                ->Iterations(DrawFrames(n))
                ->UseManualTime()
                ->Unit(benchmark::kMicrosecond);
        }
    }
}

void PrintDrawTable(const RatioReporter& reporter) {
    std::printf(
        "\nDrawing a duel frame on the CPU, beside the headless frame (logic and physics) of\n"
        "the same scene: mesh = every triangle built on the CPU; build = the renderer's frame\n"
        "(shapes made once and placed by the GPU, the ink's tubes and what fades on the CPU)\n");
    std::printf("%-5s %10s %10s %10s %10s %11s %9s %9s %9s %6s\n", "N", "frame us", "mesh us",
                "build us", "mesh/frame", "build/frame", "mesh vtx", "build vtx", "instances",
                "draws");
    std::map<int, double> meshUs, buildUs;
    for (int n : kSwordLengths) {
        const std::string suffix = "/N:" + std::to_string(n);
        const auto frame = Times(reporter, "HeadlessFrame" + suffix);
        const auto mesh = Times(reporter, "MeshBuild" + suffix);
        const auto build = Times(reporter, "FrameBuild" + suffix);
        const auto meshRuns = reporter.runsNamed("MeshBuild" + suffix);
        const auto buildRuns = reporter.runsNamed("FrameBuild" + suffix);
        if (frame.empty() || mesh.empty() || build.empty())
            continue;
        meshUs[n] = Median(mesh);
        buildUs[n] = Median(build);
        std::printf("%-5d %10.1f %10.1f %10.1f %10.3f %11.3f %9.0f %9.0f %9.0f %6.0f\n", n,
                    Median(frame), Median(mesh), Median(build), MedianRatio(mesh, frame),
                    MedianRatio(build, frame), meshRuns.back()->counter("vertices"),
                    buildRuns.back()->counter("vertices"), buildRuns.back()->counter("instances"),
                    buildRuns.back()->counter("draws"));
    }
    PrintExponents("mesh build ", meshUs);
    PrintExponents("frame build", buildUs);
}

}  // namespace ink::bench
