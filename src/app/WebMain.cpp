// The browser build's entry point: the page's query string is the command
// line (web/index.html turns `?seed=8&stats` into `--seed 8 --stats`).
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/CommandLine.h"
#include "app/GameTypes.h"
#include "frontends/WebRun.h"

int main(int argc, char** argv) {
    std::string error;
    auto cl = ink::ParseCommandLine(argc, argv, &error);
    if (!cl) {
        std::fprintf(stderr, "inkblade: %s\n", error.c_str());
        return 2;
    }
    if (cl->assets.empty())
        cl->assets = "/assets";
    // A folder of the page's memory, such as a test's, which no reload keeps.
    std::error_code ec;
    if (!cl->dataDir.empty())
        std::filesystem::create_directories(cl->dataDir, ec);
    static const ink::TypeRegistry& types = ink::GameTypes();
    return ink::RunWeb(*cl, types);
}
