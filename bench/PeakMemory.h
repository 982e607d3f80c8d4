// Peak resident memory of a headless match, of Box2D alone with the same
// bodies, of a bare process and of the game's own headless command; every
// figure from a process of its own.
#pragma once

#include <optional>

namespace ink::bench {

class RatioReporter;

/// When the suite was started as one of its own measuring processes (see
/// PeakMemory.cpp), runs that and gives its exit status; otherwise nothing.
/// Call first thing in main.
std::optional<int> RunMemoryChild(int argc, char** argv);

/// One benchmark per figure; each runs its processes once.
void RegisterPeakMemoryBenchmarks();

/// The peak memory table.
void PrintPeakMemoryTable(const RatioReporter& reporter);

}  // namespace ink::bench
