// The game executable: the window game, or a headless run that prints its
// result line.
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "app/AssetFolder.h"
#include "app/CommandLine.h"
#include "app/GameTypes.h"
#include "frontends/HeadlessRun.h"
#include "frontends/WindowRun.h"
#include "platform/GameVersion.h"
#include "sim/Sim.h"

namespace {

/// The asset folder installed beside the binary (<prefix>/share/inkblade/assets)
/// or, in a build tree, the source tree's; empty with a message when neither.
std::filesystem::path DefaultAssets(const char* argv0) {
    std::string error;
    // The reason for a failed search comes back in `error`, which is read just when the returned
    // path is empty.
    std::filesystem::path folder = ink::FindAssetFolder(
        ink::ExecutableFolder(argv0), {INKBLADE_ASSETS_INSTALLED, INKBLADE_ASSETS_IN_TREE}, &error);
    // Messages go to stderr, so stdout carries nothing but what was asked for.
    if (folder.empty())
        std::fprintf(stderr, "inkblade: %s\n", error.c_str());
    return folder;
}

}  // namespace

int main(int argc, char** argv) {
    // The `sim` word is tested before ParseCommandLine, which therefore never sees that mode's
    // arguments. The asset lookup is passed as a callable, so its search and its error message
    // happen only if RunSim calls it.
    if (argc > 1 && std::string_view(argv[1]) == "sim")
        return ink::RunSim(argc, argv, ink::GameTypes(), [&] { return DefaultAssets(argv[0]); });
    std::string error;
    auto cl = ink::ParseCommandLine(argc, argv, &error);
    // A command line that does not parse exits with 2; the later failures in this function exit
    // with 1, so a script can tell them apart.
    if (!cl) {
        std::fprintf(stderr, "inkblade: %s\n%s", error.c_str(), ink::Usage());
        return 2;
    }
    // Help and version are answered before the asset lookup, so both work where no asset folder
    // can be found.
    if (cl->help) {
        std::fputs(ink::Usage(), stdout);
        return 0;
    }
    if (cl->version) {
        std::printf("inkblade %s\n", ink::GameVersion());
        return 0;
    }
    // A folder named on the command line wins and is not looked up. The second test needs no
    // message of its own, because DefaultAssets has already printed one.
    if (cl->assets.empty())
        cl->assets = DefaultAssets(argv[0]);
    if (cl->assets.empty())
        return 1;
    if (!cl->dataDir.empty()) {
        std::error_code ec;
        // A folder that already exists is no error here, and the `ec` overload reports a failure
        // instead of throwing it out of main.
        std::filesystem::create_directories(cl->dataDir, ec);
        if (ec) {
            std::fprintf(stderr, "inkblade: cannot use data folder %s: %s\n", cl->dataDir.c_str(),
                         ec.message().c_str());
            return 1;
        }
    }

    if (!cl->headless)
        return ink::RunWindow(*cl, ink::GameTypes());
    const ink::HeadlessResult result = ink::RunHeadless(*cl, ink::GameTypes());
    // `line` has two uses: the error text when `ok` is false, the result line otherwise.
    if (!result.ok) {
        std::fprintf(stderr, "inkblade: %s\n", result.line.c_str());
        return 1;
    }
    std::puts(result.line.c_str());
    if (!result.saveError.empty()) {
        // Stdout may be buffered while stderr is not. Flushing keeps the result ahead of the
        // complaint when both go to one log. A failed save still prints its result but exits with
        // 1.
        std::fflush(stdout);
        std::fprintf(stderr, "inkblade: progress could not be saved: %s\n",
                     result.saveError.c_str());
        return 1;
    }
    return 0;
}
