// Analytics lines on disk: one whole JSON object per call, in UTC, and a
// failing file that never stops the game.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Analytics.h"
#include "support/Files.h"
#include "support/TempDir.h"

namespace ink::test {
namespace {

using ::testing::DoubleEq;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;
using Json = nlohmann::json;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A time zone far from UTC for the length of a test, so a local timestamp
// cannot pass for a UTC one.
class FarTimeZone {
public:
    FarTimeZone() {
        if (const char* tz = std::getenv("TZ"))
            previous_ = tz;
        setenv("TZ", "FAR-9", 1);
        tzset();
    }
    ~FarTimeZone() {
        if (previous_) {
            setenv("TZ", previous_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    std::optional<std::string> previous_;
};

std::time_t ParseUtc(const std::string& text) {
    std::tm utc{};
    strptime(text.c_str(), "%Y-%m-%dT%H:%M:%S", &utc);
    return timegm(&utc);
}

TEST(AnalyticsTest, EachCallAppendsOneJsonLineWithItsFields) {
    FarTimeZone zone;
    TempDir dir;
    const auto file = dir.path() / "data" / "analytics.jsonl";  // the folder is made on need
    Analytics analytics(file);
    analytics.GameStarted("3 \"quoted\"\n");
    const std::string firstCall = ReadFile(file);
    analytics.GameFinished(true, 12.5f);
    analytics.GameFinished(false, 0.1f);
    analytics.GameStarted("4");

    // An earlier session's lines stay: the file is appended to, never rewritten.
    Analytics nextSession(file);
    nextSession.GameStarted("5");

    EXPECT_EQ(analytics.callCount(), 4);
    ASSERT_FALSE(firstCall.empty());
    EXPECT_EQ(firstCall.back(), '\n');  // the line is out before the next call
    const std::vector<std::string> lines = Lines(ReadFile(file));
    ASSERT_EQ(lines.size(), 5u);
    std::vector<Json> events;
    for (const std::string& line : lines) {
        events.push_back(Json::parse(line, nullptr, false));
        ASSERT_TRUE(events.back().is_object()) << line;
    }

    EXPECT_EQ(events[0], Json({{"event", "game_started"},
                               {"level", "3 \"quoted\"\n"},
                               {"time", events[0]["time"]}}));
    EXPECT_EQ(events[1]["event"], "game_finished");
    EXPECT_EQ(events[1]["levelCompleted"], true);
    EXPECT_THAT(events[1]["score"].get<double>(), DoubleEq(12.5));
    EXPECT_EQ(events[1].size(), 4u);
    EXPECT_EQ(events[2]["levelCompleted"], false);
    EXPECT_THAT(events[2]["score"].get<double>(), DoubleEq(0.1));
    EXPECT_EQ(events[4]["level"], "5");

    const std::time_t now = std::time(nullptr);
    for (const Json& event : events) {
        const std::string time = event["time"].get<std::string>();
        EXPECT_THAT(
            time,
            MatchesRegex(R"([0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3}Z)"));
        EXPECT_LE(std::abs(ParseUtc(time) - now), 300) << time << " is not UTC now";
    }
}

TEST(AnalyticsTest, WithoutAFileCallsAreOnlyCounted) {
    TempDir dir;
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    Analytics analytics;
    analytics.GameStarted("1");
    analytics.GameFinished(true, 3.0f);
    std::filesystem::current_path(previous);

    EXPECT_EQ(analytics.callCount(), 2);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(AnalyticsTest, AFailingFileWarnsOnceAndPlayGoesOn) {
    TempDir dir;
    // Nothing can be made under a regular file, not even by root.
    dir.Write("blocker", "a file, not a folder");
    const auto file = dir.path() / "blocker" / "analytics.jsonl";
    CaptureStderr();
    Analytics analytics(file);
    analytics.GameStarted("1");
    analytics.GameFinished(false, 0.0f);
    analytics.GameStarted("2");
    const std::string warnings = GetCapturedStderr();

    EXPECT_EQ(CountOf(warnings, "\n"), 1) << warnings;
    EXPECT_THAT(warnings, HasSubstr(file.string()));
    EXPECT_EQ(analytics.callCount(), 3);
}

}  // namespace
}  // namespace ink::test
