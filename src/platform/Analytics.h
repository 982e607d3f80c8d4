// The analytics stand-in: two calls, each appended as one JSON line.
#pragma once

#include <filesystem>
#include <string>

namespace ink {

/// Appends {"event", the call's values, "time"} lines to `analytics.jsonl`.
/// A write failure is reported once on standard error and never stops the
/// game. With an empty path the calls are only counted.
class Analytics {
public:
    /// Writes to `file`, or only counts with an empty path.
    explicit Analytics(std::filesystem::path file = {});

    /// The game started on `level` (the level number as text).
    void GameStarted(const std::string& level);
    /// The game finished; `levelCompleted` is the win flag.
    void GameFinished(bool levelCompleted, float score);

    /// Calls so far, written or not.
    int callCount() const { return calls_; }
    /// The file the lines go to; empty when they are only counted.
    const std::filesystem::path& file() const { return file_; }

private:
    void Append(const std::string& line);
    std::filesystem::path file_;
    int calls_ = 0;
    bool warned_ = false;
};

}  // namespace ink
