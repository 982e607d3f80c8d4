// The benchmark suite's entry point: runs the benchmarks, then sets the raw
// Box2D and engine figures side by side. The suite also starts itself to
// measure peak memory (PeakMemory.cpp).
#include <benchmark/benchmark.h>

#include <memory>

#include "PeakMemory.h"
#include "PhysicsStepBench.h"
#include "RatioReporter.h"
#include "SwordBench.h"

int main(int argc, char** argv) {
    if (const auto status = ink::bench::RunMemoryChild(argc, argv))
        return *status;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const bool worldsAgree = ink::bench::CheckWorldsAgree();
    ink::bench::RegisterPhysicsStepBenchmarks();
    ink::bench::RegisterSwordBenchmarks();
    ink::bench::RegisterDrawBenchmarks();
    ink::bench::RegisterMatchBenchmarks();
    ink::bench::RegisterWeldQueryBenchmarks();
    ink::bench::RegisterReloadBenchmarks();
    ink::bench::RegisterPeakMemoryBenchmarks();
    ink::bench::RatioReporter reporter{
        std::unique_ptr<benchmark::BenchmarkReporter>{benchmark::CreateDefaultDisplayReporter()}};
    benchmark::RunSpecifiedBenchmarks(&reporter);
    ink::bench::ReleasePreparedWorlds();
    ink::bench::ReleaseSwordWorlds();
    reporter.PrintTable();
    ink::bench::PrintSwordTables(reporter);
    ink::bench::PrintDrawTable(reporter);
    ink::bench::PrintMatchTable(reporter);
    ink::bench::PrintWeldQueryTable(reporter);
    ink::bench::PrintReloadTable(reporter);
    ink::bench::PrintPeakMemoryTable(reporter);
    benchmark::Shutdown();
    return worldsAgree ? 0 : 1;
}
