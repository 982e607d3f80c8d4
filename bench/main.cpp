// The benchmark suite's entry point: runs the benchmarks, then sets the raw
// Box2D and engine figures side by side.
#include <benchmark/benchmark.h>

#include <memory>

#include "PhysicsStepBench.h"
#include "RatioReporter.h"
#include "SwordBench.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const bool worldsAgree = ink::bench::CheckWorldsAgree();
    ink::bench::RegisterPhysicsStepBenchmarks();
    ink::bench::RegisterSwordBenchmarks();
    ink::bench::RegisterWeldQueryBenchmarks();
    ink::bench::RegisterReloadBenchmarks();
    ink::bench::RatioReporter reporter{
        std::unique_ptr<benchmark::BenchmarkReporter>{benchmark::CreateDefaultDisplayReporter()}};
    benchmark::RunSpecifiedBenchmarks(&reporter);
    ink::bench::ReleasePreparedWorlds();
    ink::bench::ReleaseSwordWorlds();
    reporter.PrintTable();
    ink::bench::PrintSwordTables(reporter);
    ink::bench::PrintWeldQueryTable(reporter);
    ink::bench::PrintReloadTable(reporter);
    benchmark::Shutdown();
    return worldsAgree ? 0 : 1;
}
