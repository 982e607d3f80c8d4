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

/// Runs a shell command and captures what it prints.
inline RunResult RunCommand(const std::string& command);

/// Runs the built game with `args` (already quoted for the shell). A command
/// ending in " #" is run as it stands.
inline RunResult RunGame(const std::string& args) {
    if (args.size() > 2 && args.ends_with(" #"))
        return RunCommand(args.substr(0, args.size() - 2));
    return RunCommand(std::string(INKBLADE_BINARY) + " " + args);
}

inline RunResult RunCommand(const std::string& shell) {
    RunResult r;
    const std::string command = shell + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return r;
    std::array<char, 4096> buffer;
    while (std::fgets(buffer.data(), buffer.size(), pipe))
        r.output += buffer.data();
    const int status = pclose(pipe);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

}  // namespace ink::test
