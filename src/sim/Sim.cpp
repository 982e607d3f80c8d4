// `inkblade sim`: the command, from its words to the files it writes.
#include "sim/Sim.h"

#include <chrono>
#include <cstdio>
#include <fstream>

#include "app/MatchSceneRule.h"
#include "match/GameManager.h"
#include "platform/Scene.h"
#include "platform/Settings.h"
#include "sim/SimWorkers.h"

namespace ink {

namespace {

// Closing before the test flushes the buffered text, so a write that fails late, as on a full
// disk, is caught as well as a failed open.
bool WriteFile(const std::filesystem::path& file, const std::string& text, std::string* error) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out)
        *error = "cannot write " + file.string();
    return static_cast<bool>(out);
}

/// Loads the game once, before any worker starts: broken assets stop the
/// command here with one message, and the level count comes from the scene.
bool ProbeGame(SimOptions& options, const TypeRegistry& types, std::string* error) {
    // Declared before the scene, which is given its address, so that it is destroyed after it.
    SettingsStore settings;
    Scene scene(SceneSetup{.types = &types,
                           .seed = 1,
                           .services = {&settings},
                           .library = MatchAssets(options.assets, types)});
    if (!scene.LoadInitial(error))
        return false;
    auto* gm = scene.FindObjectOfType<GameManager>();
    if (!gm || gm->levels.empty()) {
        *error = "the scene has no game manager with levels";
        return false;
    }
    // Replaces the default count. PlayMatch spreads matches with `index % levelCount + 1`, so with
    // 8 levels match 8 plays level 1 again; refusing an empty list above keeps that from dividing
    // by zero.
    options.levelCount = static_cast<int>(gm->levels.size());
    return true;
}

/// Plays the batch of one policy and style into `results`, its folder made
/// first. Returns the exit code of a failure, 0 when it played.
int PlayBatch(SimOptions& options, const TypeRegistry& types, const std::filesystem::path& out,
              std::vector<MatchResult>* results) {
    std::error_code ec;
    // A folder that already exists is no error, and missing parents are made too. The error code
    // overload reports failure without throwing.
    std::filesystem::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "inkblade sim: cannot use folder %s: %s\n", out.c_str(),
                     ec.message().c_str());
        return 2;
    }
    std::string error;
    if (options.only >= 0) {
        // RunSim adds `matches` to its total, so it must say 1 here, not the size of the batch the
        // match was picked from.
        options.matches = 1;
        results->push_back(PlayMatch(options, types, options.only));
    } else if (!RunWorkers(options, types, results, &error)) {
        std::fprintf(stderr, "inkblade sim: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

/// One batch's tables and chart, in `out`.
bool WriteBatchFiles(const std::filesystem::path& out, const std::vector<LevelRow>& rows,
                     const std::vector<MatchResult>& results, std::string* error) {
    // The first write that fails skips the rest, so `error` names the file that failed.
    return WriteFile(out / "sim.csv", CsvText(rows), error) &&
           WriteFile(out / "sim_matches.csv", MatchCsvText(results), error) &&
           WriteFile(out / "sim.svg", SvgChart(rows), error);
}

}  // namespace

int RunSim(int argc, const char* const* argv, const TypeRegistry& types,
           const std::function<std::filesystem::path()>& defaultAssets) {
    // Skips the program name and "sim". Asked-for usage goes to stdout with code 0; after a
    // mistake it goes to stderr with code 2.
    if (AsksForHelp(argc - 2, argv + 2)) {
        std::fputs(SimUsage(), stdout);
        return 0;
    }
    std::string error;
    auto options = ParseSimOptions(argc - 2, argv + 2, &error);
    if (!options) {
        std::fprintf(stderr, "inkblade sim: %s\n%s", error.c_str(), SimUsage());
        return 2;
    }
    if (options->assets.empty())
        options->assets = defaultAssets();
    if (options->assets.empty())
        return 1;
    if (!ProbeGame(*options, types, &error)) {
        std::fprintf(stderr, "inkblade sim: %s\n", error.c_str());
        return 1;
    }
    // Can only be checked after ProbeGame has read the real count. With 8 levels, 9 is still
    // accepted as the mix and 10 is refused.
    if (options->level > options->levelCount + 1) {
        std::fprintf(stderr,
                     "inkblade sim: --level must be 1 to %d (%d: the mix of the levels beyond "
                     "the list)\n%s",
                     options->levelCount + 1, options->levelCount + 1, SimUsage());
        return 2;
    }
    const bool severalPolicies = options->policies.size() > 1;
    const bool severalStyles = options->strokeStyles.size() > 1;
    std::string policyCsv = PolicyCsvHeader();
    int played = 0;
    long steps = 0;
    std::string failures;
    // The clock starts after the probe, so the rate covers the batches and the writing of their
    // files, not that first load.
    const auto began = std::chrono::steady_clock::now();
    // Batches run one after another on the same options object; `policy` and `strokeStyle` are set
    // before each one because PlayMatch reads them from there.
    for (SimPolicy policy : options->policies)
        for (StrokeStyle style : options->strokeStyles) {
            options->policy = policy;
            options->strokeStyle = style;
            // Each policy and style of a run of several keeps its files apart,
            // in the format of a run of one.
            std::filesystem::path out = options->out;
            // The policy's folder holds the style's: two policies and two styles give four
            // folders, while one of each writes straight into `out`.
            if (severalPolicies)
                out /= PolicyName(policy);
            if (severalStyles)
                out /= StrokeStyleName(style);
            std::vector<MatchResult> results;
            // A failed batch ends the command at once: files of earlier batches stay, but
            // sim_policies.csv is not written and the failures gathered so far are not printed.
            if (const int code = PlayBatch(*options, types, out, &results))
                return code;
            played += options->matches;
            for (const MatchResult& r : results)
                steps += r.steps;
            const std::vector<LevelRow> rows = Summarize(results);
            if (severalPolicies || severalStyles)
                std::printf("policy %s, stroke style %s\n", PolicyName(policy),
                            StrokeStyleName(style));
            std::fputs(TableText(rows).c_str(), stdout);
            std::fputs(TravelText(results).c_str(), stdout);
            std::fputs(EndingsText(PolicyName(policy), rows).c_str(), stdout);
            policyCsv += PolicyCsvLines(PolicyName(policy), StrokeStyleName(style), rows);
            if (!WriteBatchFiles(out, rows, results, &error)) {
                std::fprintf(stderr, "inkblade sim: %s\n", error.c_str());
                return 1;
            }
            failures += FailureText(results);
        }
    // The folder is there by now, since PlayBatch makes each batch's folder together with its
    // parents.
    if (!WriteFile(options->out / "sim_policies.csv", policyCsv, &error)) {
        std::fprintf(stderr, "inkblade sim: %s\n", error.c_str());
        return 1;
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    // Dividing by the jobs as well gives the rate of one worker: 600 matches in 30 s on 4 jobs
    // print 5.00.
    std::printf("%d matches in %.1f s on %d jobs: %.2f matches per second per core\n", played, wall,
                options->jobs, played / wall / options->jobs);
    std::printf("%ld physics steps played, %.1f per match\n", steps,
                played ? static_cast<double>(steps) / played : 0.0);
    std::fflush(stdout);  // the failures come after the tables they sum up
    std::fputs(failures.c_str(), stderr);
    // Failed matches do not stop the run: every table and file is written first, and only the exit
    // code and stderr tell of them.
    return failures.empty() ? 0 : 1;
}

}  // namespace ink
