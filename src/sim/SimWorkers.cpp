// The sim's worker processes: forked, handed matches one at a time through
// a counter in shared memory, their results read back through a pipe.
#include "sim/SimWorkers.h"

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "sim/Sim.h"

namespace ink {

namespace {

bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

/// A worker: takes the next match nobody has taken until none is left, and
/// writes a line for each. Matches differ in length by ten times and more (a
/// stall runs to the cap, some levels take a minute of game time), and the
/// levels go round in match order, so fixed shares would leave one worker
/// with the long levels; since a match depends only on its seed, who plays
/// it does not change its result.
[[noreturn]] void RunWorker(const SimOptions& options, const TypeRegistry& types,
                            std::atomic<int>& next, int fd) {
    for (int i = next.fetch_add(1); i < options.matches; i = next.fetch_add(1))
        if (!WriteAll(fd, EncodeResult(PlayMatch(options, types, i))))
            std::_Exit(1);
    close(fd);
    std::fflush(nullptr);
    std::_Exit(0);
}

}  // namespace

// The workers write a line per match, which is read back into its place.
bool RunWorkers(const SimOptions& options, const TypeRegistry& types,
                std::vector<MatchResult>* results, std::string* error) {
    // The next match to hand out, in memory the workers share.
    void* shared = mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
        *error = "cannot share memory with the workers";
        return false;
    }
    auto* next = new (shared) std::atomic<int>(0);
    static_assert(std::atomic<int>::is_always_lock_free, "the counter is shared between processes");

    int fds[2];
    if (pipe(fds) != 0) {
        munmap(shared, sizeof(std::atomic<int>));
        *error = "cannot make a pipe";
        return false;
    }
    std::fflush(nullptr);
    std::vector<pid_t> workers;
    for (int k = 0; k < options.jobs; ++k) {
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            RunWorker(options, types, *next, fds[1]);
        }
        if (pid < 0) {
            *error = "cannot start a worker process";
            break;
        }
        workers.push_back(pid);
    }
    close(fds[1]);

    // Grown as results come in (about in match order), so that a batch that
    // fails early has not taken memory for all of its matches.
    std::vector<std::optional<MatchResult>> byIndex;
    FILE* in = fdopen(fds[0], "r");
    char* line = nullptr;
    std::size_t capacity = 0;
    while (in && getline(&line, &capacity, in) > 0) {
        MatchResult r;
        if (DecodeResult(line, &r) && r.index >= 0 && r.index < options.matches) {
            const auto at = static_cast<std::size_t>(r.index);
            if (at >= byIndex.size())
                byIndex.resize(at + 1);
            byIndex[at] = r;
        } else if (error->empty()) {
            *error = std::string("a worker sent a line that is not a result: ") + line;
        }
    }
    std::free(line);
    if (in)
        std::fclose(in);

    for (pid_t pid : workers) {
        int status = 0;
        waitpid(pid, &status, 0);
        if ((!WIFEXITED(status) || WEXITSTATUS(status) != 0) && error->empty())
            *error = "a worker process failed";
    }
    munmap(shared, sizeof(std::atomic<int>));
    for (std::size_t i = 0; i < static_cast<std::size_t>(options.matches) && error->empty(); ++i)
        if (i >= byIndex.size() || !byIndex[i])
            *error = "match " + std::to_string(i) + " sent no result";
    if (!error->empty())
        return false;
    for (const auto& r : byIndex)
        results->push_back(*r);
    return true;
}

}  // namespace ink
