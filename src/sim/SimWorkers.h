// Plays a sim's batch of matches in worker processes.
#pragma once

#include <string>
#include <vector>

#include "sim/SimReport.h"

namespace ink {

struct SimOptions;
class TypeRegistry;

/// Forks `options.jobs` workers that play every match of the batch and
/// collects one result per match, in match order; false with `error` set
/// when a worker failed or a match is missing.
bool RunWorkers(const SimOptions& options, const TypeRegistry& types,
                std::vector<MatchResult>* results, std::string* error);

}  // namespace ink
