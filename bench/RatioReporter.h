// A reporter that prints what the display reporter prints and keeps the time
// of every step benchmark run, so that raw and engine runs of the same world
// can be set side by side afterwards.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ink::bench {

class RatioReporter : public benchmark::BenchmarkReporter {
public:
    explicit RatioReporter(std::unique_ptr<benchmark::BenchmarkReporter> display);

    bool ReportContext(const Context& context) override;
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

    /// Per chain length and continuous setting: raw and engine microseconds
    /// per step, their ratio and difference (medians over the rounds, the
    /// n-th raw run paired with the n-th engine run); then how the
    /// difference grows against the body count, and the verdict on the goal.
    void PrintTable() const;

    /// A run of any other benchmark, kept for the tables that read them.
    struct Kept {
        std::string name;     ///< the function name, "SwordStart/N:700"
        double microseconds;  ///< per iteration
        double iterations;
        std::map<std::string, double> counters;

        /// A counter's value, or -1 when the run has none of that name.
        double counter(const char* counterName) const;
    };
    const std::vector<Kept>& otherRuns() const { return others_; }
    /// Kept runs named exactly `name`, in the order they ran: the rounds of
    /// one benchmark.
    std::vector<const Kept*> runsNamed(const std::string& name) const;
    /// The first kept run whose name starts with `prefix` and whose counter
    /// "N" is `n`, or null.
    const Kept* find(const std::string& prefix, int n) const;

private:
    struct Runs {
        std::vector<double> raw;     ///< microseconds per step, one per round
        std::vector<double> engine;  ///< microseconds per step, one per round
        double bodies = 0.0;
    };

    std::unique_ptr<benchmark::BenchmarkReporter> display_;
    /// By (continuous, chain length).
    std::map<std::pair<bool, int>, Runs> runs_;
    std::vector<Kept> others_;
};

}  // namespace ink::bench
