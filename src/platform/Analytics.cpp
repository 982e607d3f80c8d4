// The analytics stand-in: each call becomes one JSON line in analytics.jsonl.
// The file is opened per line, so a file moved or deleted meanwhile just
// starts afresh, and nothing stays open if the game is killed.
#include "platform/Analytics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <nlohmann/json.hpp>
#include <string_view>
#include <system_error>
#include <utility>

namespace ink {

namespace {

using Json = nlohmann::json;

std::string UtcNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[40];
    const size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    std::snprintf(text + length, sizeof text - length, ".%03dZ", static_cast<int>(millis));
    return text;
}

// The float's shortest decimal form, so 0.1f is logged as 0.1 and not as the
// double 0.10000000149011612.
double AsWrittenFloat(float value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    *result.ptr = '\0';
    return std::strtod(text, nullptr);
}

// Empty on success, else what went wrong. A line that could only be written
// in part is cut off again, so that every line in the file stays whole JSON.
std::string AppendLine(const std::filesystem::path& file, std::string_view line) {
    std::error_code ec;
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), ec);
    if (ec)
        return "cannot create the folder (" + ec.message() + ")";
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return std::generic_category().message(errno);
    struct stat before {};
    const bool sized = fstat(fd, &before) == 0;
    int error = 0;
    while (!line.empty()) {
        const ssize_t n = write(fd, line.data(), line.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            break;
        }
        line.remove_prefix(static_cast<size_t>(n));
    }
    if (error && sized) {
        // Best effort: should the cut fail too, the warning already says the file is in trouble.
        [[maybe_unused]] const int cut = ftruncate(fd, before.st_size);
    }
    if (close(fd) != 0 && !error)
        error = errno;
    return error ? std::generic_category().message(error) : std::string();
}

}  // namespace

Analytics::Analytics(std::filesystem::path file) : file_(std::move(file)) {}

void Analytics::GameStarted(const std::string& level) {
    const Json line = {{"event", "game_started"}, {"level", level}, {"time", UtcNow()}};
    Append(line.dump(-1, ' ', false, Json::error_handler_t::replace));
}

void Analytics::GameFinished(bool levelCompleted, float score) {
    const Json line = {{"event", "game_finished"},
                       {"levelCompleted", levelCompleted},
                       {"score", AsWrittenFloat(score)},
                       {"time", UtcNow()}};
    Append(line.dump(-1, ' ', false, Json::error_handler_t::replace));
}

void Analytics::Append(const std::string& line) {
    ++calls_;
    if (file_.empty())
        return;
    const std::string error = AppendLine(file_, line + "\n");
    if (error.empty() || warned_)
        return;
    warned_ = true;
    std::fprintf(stderr, "inkblade: cannot write analytics to %s: %s; play goes on without them\n",
                 file_.c_str(), error.c_str());
}

}  // namespace ink
