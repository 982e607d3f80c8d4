// Runs the game executable and captures what it prints.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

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

/// The lines a run printed that start with `prefix` ("match " for the line
/// per finished match: winner, game time at game over, both fighters' health).
inline std::vector<std::string> LinesStartingWith(const std::string& output,
                                                  const std::string& prefix) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(prefix))
            lines.push_back(line);
    return lines;
}

/// `key=value` out of the one line of `output` that starts with `prefix`;
/// empty when there is no such line, or more than one.
inline std::string Field(const std::string& output, const std::string& prefix,
                         const std::string& key) {
    const auto lines = LinesStartingWith(output, prefix);
    if (lines.size() != 1)
        return "";
    const std::string& line = lines[0];
    const std::size_t at = line.find(" " + key + "=");
    if (at == std::string::npos)
        return "";
    const std::size_t from = at + key.size() + 2;
    return line.substr(from, line.find(' ', from) - from);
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
