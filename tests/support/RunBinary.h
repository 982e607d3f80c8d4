// Runs the game executable and captures what it prints.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace ink::test {

struct RunResult {
    int exitCode = -1;
    std::string output;  ///< standard output and standard error together
};

/// Runs the built game with `args` (already quoted for the shell).
inline RunResult RunGame(const std::string& args) {
    RunResult r;
    const std::string command = std::string(INKBLADE_BINARY) + " " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    std::array<char, 4096> buffer;
    while (std::fgets(buffer.data(), buffer.size(), pipe)) r.output += buffer.data();
    const int status = pclose(pipe);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

}  // namespace ink::test
