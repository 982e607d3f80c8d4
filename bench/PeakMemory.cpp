#include "PeakMemory.h"

// A child forked from the suite would not give a clean figure: fork copies
// the parent's anonymous memory into the child's resident set, and Linux
// keeps that peak across exec, and the suite is large by the time these run.
// So every figure comes from a launcher: the suite starts itself anew as
// `--peak-rss-of PROGRAM ARGS`, and that small, fresh process starts the
// program and prints the ru_maxrss that wait4 gives for it. The launcher's
// own anonymous memory is the floor of every figure; the table shows it as
// the figure of /bin/true.
//
// The measured programs are the suite itself as `--memory-workload bare`,
// `match N`, `raw N STEPS` or `raw-compound N STEPS`, and the game. The raw
// workloads also serve as the baseline of a sim run or of a profile: `sim`
// prints the physics steps it played, and `raw-compound 70 STEPS` steps the
// swords as the game's compound pieces, on walking fighters, for as many. A workload prints "key
// value" lines (steps, bodies) that the launcher passes on.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "RatioReporter.h"
#include "RawSword.h"
#include "SwordBench.h"
#include "SwordScene.h"
#include "platform/Physics2D.h"

namespace ink::bench {

namespace {

/// Duel frames of the measured match after its start and warm-up: 3 s, the
/// player running in and back once.
constexpr int kDuelFrames = 180;

constexpr const char* kLauncherFlag = "--peak-rss-of";
constexpr const char* kWorkloadFlag = "--memory-workload";

const char* const kGameScript = "scripts/stroke_and_duel.json";

int RunMatch(int joints) {
    bool running = false;
    {
        SwordScene match(joints, GameAssetsWith(Pieces::Compound));
        match.Start();
        match.BeginDuel();
        for (int i = 0; i < kDuelFrames; ++i)
            match.Frame();
        std::printf("steps %ld\nbodies %d\n", match.physicsSteps(),
                    match.scene().physics().bodyCount());
        running = match.duelRunning();
    }
    RemoveGeneratedAssets();
    return running ? 0 : 1;
}

int RunRaw(int joints, long steps, RawSword::Kind kind) {
    RawSword world(GamePhysics(), joints, false, kind);
    const auto started = BenchClock::now();
    for (long i = 0; i < steps; ++i)
        world.Step();
    const double seconds = SecondsSince(started);
    std::printf("steps %ld\nbodies %d\nstepSeconds %.6f\n", steps, world.bodyCount(), seconds);
    return 0;
}

int RunWorkload(int argc, char** argv) {
    const std::string what = argc > 0 ? argv[0] : "";
    if (what == "bare")
        return 0;
    if (what == "match" && argc == 2)
        return RunMatch(std::atoi(argv[1]));
    if (what == "raw" && argc == 3)
        return RunRaw(std::atoi(argv[1]), std::atol(argv[2]), RawSword::Kind::Welds);
    if (what == "raw-compound" && argc == 3)
        return RunRaw(std::atoi(argv[1]), std::atol(argv[2]), RawSword::Kind::Compound);
    std::fprintf(stderr, "%s: bare | match N | raw N STEPS | raw-compound N STEPS\n",
                 kWorkloadFlag);
    return 2;
}

int LaunchAndReport(char** command) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0)
        return 1;
    if (child == 0) {
        execv(command[0], command);
        std::perror(command[0]);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child)
        return 1;
    std::printf("peakKiB %ld\n", usage.ru_maxrss);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

/// What a launcher printed: every "key value" line and "key=value" word.
struct Report {
    std::map<std::string, double> values;
    bool ok = false;

    double operator[](const std::string& key) const {
        const auto it = values.find(key);
        return it == values.end() ? -1.0 : it->second;
    }
};

void Parse(const std::string& text, Report& report) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string key;
        double value = 0.0;
        if (words >> key >> value && words.eof())
            report.values[key] = value;
        std::istringstream again(line);
        for (std::string word; again >> word;)
            if (const auto eq = word.find('='); eq != std::string::npos)
                report.values[word.substr(0, eq)] = std::atof(word.c_str() + eq + 1);
    }
}

const std::string& Self() {
    static const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    return self;
}

/// Runs `command` under a fresh launcher and reads what it printed.
Report Measure(const std::vector<std::string>& command) {
    std::vector<std::string> args = {Self(), kLauncherFlag};
    args.insert(args.end(), command.begin(), command.end());
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    Report report;
    int out[2];
    if (pipe(out) != 0)
        return report;
    std::fflush(stdout);
    const pid_t launcher = fork();
    if (launcher < 0)
        return report;
    if (launcher == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execv(Self().c_str(), argv.data());
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(launcher, &status, 0);
    Parse(text, report);
    report.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && report["peakKiB"] > 0;
    return report;
}

bool Record(benchmark::State& state, const Report& report, const char* as) {
    if (!report.ok) {
        state.SkipWithError("a measured process failed");
        return false;
    }
    state.counters[as] = report["peakKiB"];
    return true;
}

/// Figures of one process each, with what the table calls them.
struct Single {
    const char* name;
    std::string what;
    std::vector<std::string> command;
};

const std::vector<Single>& Singles() {
    static const std::vector<Single> singles = {
        {"floor", "/bin/true (the launcher's floor)", {"/bin/true"}},
        {"bare", "the suite, exiting at once", {Self(), kWorkloadFlag, "bare"}},
        {"game_bare", "inkblade --help", {INKBLADE_GAME, "--help"}},
        {"game_command",
         std::string("inkblade --headless --script ") + kGameScript,
         {INKBLADE_GAME, "--headless", "--script", (GameAssets() / kGameScript).string()}},
    };
    return singles;
}

void SinglePeak(benchmark::State& state, const Single& single) {
    // The game keeps its settings and progress in a folder of its own.
    const auto data = std::filesystem::temp_directory_path() /
                      ("inkblade_bench_data_" + std::to_string(getpid()));
    std::vector<std::string> command = single.command;
    if (command.front() == INKBLADE_GAME)
        command.insert(command.end(), {"--data-dir", data.string()});
    for (auto _ : state) {
        std::filesystem::create_directories(data);
        const Report report = Measure(command);
        std::filesystem::remove_all(data);
        if (Record(state, report, "peakKiB") && report["bodies"] > 0) {
            state.counters["bodies"] = report["bodies"];
            state.counters["frames"] = report["frames"];
        }
    }
}

void MatchPeak(benchmark::State& state, int joints) {
    for (auto _ : state) {
        const std::string n = std::to_string(joints);
        const Report match = Measure({Self(), kWorkloadFlag, "match", n});
        if (!Record(state, match, "engineKiB"))
            return;
        const long steps = static_cast<long>(match["steps"]);
        const Report raw = Measure({Self(), kWorkloadFlag, "raw", n, std::to_string(steps)});
        if (!Record(state, raw, "rawKiB"))
            return;
        if (raw["bodies"] != match["bodies"]) {
            state.SkipWithError("the raw world has other bodies than the match");
            return;
        }
        state.counters["N"] = joints;
        state.counters["steps"] = static_cast<double>(steps);
        state.counters["bodies"] = match["bodies"];
    }
}

}  // namespace

std::optional<int> RunMemoryChild(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], kLauncherFlag) == 0)
        return LaunchAndReport(argv + 2);
    if (argc >= 2 && std::strcmp(argv[1], kWorkloadFlag) == 0)
        return RunWorkload(argc - 2, argv + 2);
    return std::nullopt;
}

void RegisterPeakMemoryBenchmarks() {
    for (const Single& single : Singles())
        benchmark::RegisterBenchmark((std::string("PeakMemory/") + single.name).c_str(), SinglePeak,
                                     single)
            ->Iterations(1);
    for (int n : kSwordLengths)
        benchmark::RegisterBenchmark(("PeakMemory/N:" + std::to_string(n)).c_str(), MatchPeak, n)
            ->Iterations(1);
}

void PrintPeakMemoryTable(const RatioReporter& reporter) {
    const auto mib = [](double kib) { return kib / 1024.0; };
    std::printf("\nPeak resident memory (ru_maxrss, a process of its own each), MiB\n");
    double bare = 0.0;
    for (const Single& single : Singles()) {
        const auto runs = reporter.runsNamed(std::string("PeakMemory/") + single.name);
        if (runs.empty())
            continue;
        const double peak = runs.front()->counter("peakKiB");
        if (std::string(single.name) == "bare")
            bare = peak;
        std::printf("%-58s %6.1f", single.what.c_str(), mib(peak));
        if (const double bodies = runs.front()->counter("bodies"); bodies > 0)
            std::printf("  (%.0f frames, %.0f bodies)", runs.front()->counter("frames"), bodies);
        std::printf("\n");
    }
    std::printf("%-5s %6s %6s %9s %11s %11s %13s %11s\n", "N", "steps", "bodies", "raw MiB",
                "engine MiB", "raw-bare", "engine-bare", "engine/raw");
    std::map<int, std::pair<double, double>> above;  // N: (raw, engine) KiB above bare
    for (int n : kSwordLengths) {
        const auto* run = reporter.find("PeakMemory/N:", n);
        if (!run)
            continue;
        const double raw = run->counter("rawKiB") - bare;
        const double engine = run->counter("engineKiB") - bare;
        above[n] = {raw, engine};
        std::printf("%-5d %6.0f %6.0f %9.1f %11.1f %11.1f %13.1f %11.2f\n", n,
                    run->counter("steps"), run->counter("bodies"), mib(run->counter("rawKiB")),
                    mib(run->counter("engineKiB")), mib(raw), mib(engine), engine / raw);
    }
    for (auto it = above.begin(); it != above.end() && std::next(it) != above.end(); ++it) {
        const auto& [n0, m0] = *it;
        const auto& [n1, m1] = *std::next(it);
        std::printf("per drawn joint %d->%d: raw %.0f bytes, engine %.0f bytes\n", n0, n1,
                    (m1.first - m0.first) * 1024.0 / (n1 - n0),
                    (m1.second - m0.second) * 1024.0 / (n1 - n0));
    }
}

}  // namespace ink::bench
