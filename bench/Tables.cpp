/*
 * Reduces benchmark timings to the figures the tables print. MedianRatio passes its paired ratios
 * to Median, and PrintExponents relies on the map's order by N, so neighbours in the map are
 * neighbouring lengths.
 */
#include "Tables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace ink::bench {

namespace {

// The slope between two points on log-log axes: times 2 and 8 at N = 10 and 20 give log 4 / log 2
// = 2. The two lengths must differ.
double Exponent(double n0, double t0, double n1, double t1) {
    return std::log(t1 / t0) / std::log(n1 / n0);
}

}  // namespace

bool StartsWith(const std::string& text, const std::string& prefix) {
    // Starting at 0, rfind can match only at the front, so the rest of the text is not searched.
    return text.rfind(prefix, 0) == 0;
}

double Median(std::vector<double> values) {
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    // An even count averages the middle two: 1, 3, 4, 10 gives 3.5.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) * 0.5;
}

double MedianRatio(const std::vector<double>& over, const std::vector<double>& under) {
    std::vector<double> ratios;
    // Runs without a partner are dropped.
    for (std::size_t i = 0; i < std::min(over.size(), under.size()); ++i)
        ratios.push_back(over[i] / under[i]);
    return Median(ratios);
}

void PrintExponents(const char* what, const std::map<int, double>& times) {
    if (times.size() < 2)
        return;
    std::printf("%s grows as N^k:", what);
    auto previous = times.begin();
    for (auto it = std::next(times.begin()); it != times.end(); ++it, ++previous)
        std::printf(" k=%.2f (%d->%d)",
                    Exponent(previous->first, previous->second, it->first, it->second),
                    previous->first, it->first);
    const auto first = times.begin();
    const auto last = std::prev(times.end());
    // With two entries this would repeat the one pair already printed.
    if (times.size() > 2)
        std::printf(", k=%.2f (%d->%d)",
                    Exponent(first->first, first->second, last->first, last->second), first->first,
                    last->first);
    std::printf("\n");
}

}  // namespace ink::bench
