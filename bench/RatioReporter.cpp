/*
 * Collects benchmark results while another reporter prints them, then sets raw and engine timings
 * of the same world against each other. Each batch passes through ReportRuns, which forwards it
 * first and then sorts its runs: those carrying both an "N" and a "continuous" counter go to
 * runs_, the rest to others_. PrintTable reads only runs_, so it belongs after the benchmarks have
 * run; runsNamed and find search others_ for other tables.
 */
#include "RatioReporter.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "Tables.h"

namespace ink::bench {

namespace {

// The multiplier is units per second, so a run in milliseconds gives 1e6 / 1e3 = 1000 and an
// adjusted time of 2.5 becomes 2500 us. The adjusted time is already per iteration.
double Microseconds(const benchmark::BenchmarkReporter::Run& run) {
    const double perUnit = 1e6 / benchmark::GetTimeUnitMultiplier(run.time_unit);
    return run.GetAdjustedRealTime() * perUnit;
}

// Returns -1 for a missing counter; ReportRuns tells the step benchmarks from the rest by that
// sign.
double Counter(const benchmark::BenchmarkReporter::Run& run, const char* name) {
    const auto it = run.counters.find(name);
    return it == run.counters.end() ? -1.0 : it->second.value;
}

}  // namespace

RatioReporter::RatioReporter(std::unique_ptr<benchmark::BenchmarkReporter> display)
    : display_(std::move(display)) {}

bool RatioReporter::ReportContext(const Context& context) {
    return display_->ReportContext(context);
}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    display_->ReportRuns(runs);
    for (const Run& run : runs) {
        if (run.error_occurred || run.run_type == Run::RT_Aggregate)
            continue;
        const double n = Counter(run, "N");
        const double continuous = Counter(run, "continuous");
        if (n < 0 || continuous < 0) {
            Kept kept{run.run_name.function_name,
                      Microseconds(run),
                      static_cast<double>(run.iterations),
                      {}};
            for (const auto& [name, counter] : run.counters)
                kept.counters[name] = counter.value;
            others_.push_back(std::move(kept));
            continue;
        }
        Runs& r = runs_[{continuous != 0.0, static_cast<int>(n)}];
        const std::string& name = run.run_name.function_name;
        if (StartsWith(name, "RawStep")) {
            r.raw.push_back(Microseconds(run));
        } else if (StartsWith(name, "EngineStep")) {
            r.engine.push_back(Microseconds(run));
            r.bodies = Counter(run, "bodies");
        }
    }
}

double RatioReporter::Kept::counter(const char* counterName) const {
    const auto it = counters.find(counterName);
    return it == counters.end() ? -1.0 : it->second;
}

// The pointers lead into others_, so a later ReportRuns that appends to it can invalidate them.
std::vector<const RatioReporter::Kept*> RatioReporter::runsNamed(const std::string& name) const {
    std::vector<const Kept*> out;
    for (const Kept& run : others_)
        if (run.name == name)
            out.push_back(&run);
    return out;
}

const RatioReporter::Kept* RatioReporter::find(const std::string& prefix, int n) const {
    for (const Kept& run : others_)
        if (StartsWith(run.name, prefix) && static_cast<int>(run.counter("N")) == n)
            return &run;
    return nullptr;
}

void RatioReporter::Finalize() {
    display_->Finalize();
}

void RatioReporter::PrintTable() const {
    std::printf("\n%-5s %-10s %6s %12s %15s %11s %13s %14s %12s\n", "N", "continuous", "bodies",
                "raw us/step", "engine us/step", "engine/raw", "(min-max)", "engine-raw us",
                "per body ns");
    bool goalMet = true;
    bool anyGoal = false;
    std::map<bool, std::vector<std::pair<double, double>>> growth;  // (bodies, difference)
    for (const auto& [key, r] : runs_) {
        const auto [continuous, n] = key;
        // Pairing by index needs a partner for each round, so surplus rounds of the longer side
        // stay out of the ratios, though the two time columns still take their medians over all
        // rounds.
        const std::size_t rounds = std::min(r.raw.size(), r.engine.size());
        if (rounds == 0)
            continue;
        // Ratios are taken per round and then reduced, so the ratio column can differ from the
        // quotient of the time columns: raw 100, 200, 100 and engine 120, 210, 130 give ratios
        // 1.2, 1.05, 1.3 with median 1.2, while the medians give 130 / 100 = 1.3.
        std::vector<double> ratios, diffs;
        for (std::size_t i = 0; i < rounds; ++i) {
            ratios.push_back(r.engine[i] / r.raw[i]);
            diffs.push_back(r.engine[i] - r.raw[i]);
        }
        const double ratio = Median(ratios);
        const double difference = Median(diffs);
        const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
        char range[32];
        std::snprintf(range, sizeof range, "(%.3f-%.3f)", *low, *high);
        std::printf("%-5d %-10s %6.0f %12.1f %15.1f %11.3f %13s %14.1f %12.1f\n", n,
                    continuous ? "on" : "off", r.bodies, Median(r.raw), Median(r.engine), ratio,
                    range, difference, r.bodies > 0 ? difference * 1e3 / r.bodies : 0.0);
        // runs_ is ordered by setting and then length, so each list fills from the shortest chain
        // up, which the growth lines below rely on.
        growth[continuous].push_back({r.bodies, difference});
        if (n <= 700) {
            anyGoal = true;
            goalMet = goalMet && ratio <= 1.25;
        }
    }
    // The engine's own work per step should grow as the world does: the
    // difference should grow by about the factor the body count grows by.
    for (const auto& [continuous, points] : growth) {
        std::printf("continuous %-3s: engine-raw difference", continuous ? "on" : "off");
        // Starts at 1 since growth needs a predecessor: differences of 20 and 210 us at 100 and
        // 1000 bodies print x10.5 for x10.0.
        for (std::size_t i = 1; i < points.size(); ++i) {
            const auto [bodiesBefore, differenceBefore] = points[i - 1];
            const auto [bodies, difference] = points[i];
            std::printf("%s x%.1f for x%.1f bodies", i > 1 ? "," : "",
                        difference / differenceBefore, bodies / bodiesBefore);
        }
        std::printf("\n");
    }
    if (anyGoal)
        std::printf("engine step at most 1.25x the raw Box2D step at N<=700: %s\n",
                    goalMet ? "yes" : "NO");
}

}  // namespace ink::bench
