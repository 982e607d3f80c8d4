// Helpers of the tables the suite prints after the benchmarks have run.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace ink::bench {

bool StartsWith(const std::string& text, const std::string& prefix);

/// The median, or 0 for no values.
double Median(std::vector<double> values);

/// The median of the ratios over[i] / under[i], pairing the i-th runs of
/// two benchmarks that alternated.
double MedianRatio(const std::vector<double>& over, const std::vector<double>& under);

/// Prints the exponent k of time ~ N^k between neighbouring lengths, and
/// between the first and the last: `times` maps N to a time.
void PrintExponents(const char* what, const std::map<int, double>& times);

}  // namespace ink::bench
