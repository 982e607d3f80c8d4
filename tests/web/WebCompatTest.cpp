// The browser build's stand-ins for what its C++ library lacks, and its
// vibration patterns. Built and run only in the browser build, under node.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <system_error>

#include "platform/Settings.h"
#include "platform/web/WebHaptics.h"
#include "support/TempDir.h"

namespace ink {
namespace {

// Checks number text conversion in both directions, then a settings store opened over unparsable
// JSON, then the shape of vibration patterns. The numeric tests pin the error code and the end
// pointer as well as the value, because callers use that pointer to find where a number stops.
// Each test builds its own data, so they can run in any order.
TEST(WebCompat, FloatsWriteShortestAndReadBackBitForBit) {
    // The list covers rounding and range edges: 16777217 is 2^24 + 1, which a float cannot hold,
    // so it is stored as 16777216, and 1e-38 is subnormal.
    const float floats[] = {0.1f, 1.0f / 3.0f, -2.5f, 1e-38f, 3.4028235e38f, 16777217.0f, 0.0f};
    for (float f : floats) {
        char text[32];
        const auto written = std::to_chars(text, text + sizeof text, f);
        ASSERT_EQ(written.ec, std::errc()) << f;
        float back = 0;
        // to_chars adds no terminating zero, so written.ptr bounds the parse.
        const auto read = std::from_chars(text, written.ptr, back);
        EXPECT_EQ(read.ec, std::errc()) << text;
        EXPECT_EQ(read.ptr, written.ptr) << text;
        EXPECT_EQ(back, f) << text;
    }
    char text[32];
    EXPECT_EQ(std::string(text, std::to_chars(text, text + sizeof text, 0.1f).ptr), "0.1");
    // This sum is not the double nearest 0.3; it needs 17 significant digits, so shorter output
    // would read back as another value.
    const double d = 0.1 + 0.2;
    double back = 0;
    const auto written = std::to_chars(text, text + sizeof text, d);
    std::from_chars(text, written.ptr, back);
    EXPECT_EQ(back, d);
    // Too small a buffer says so and writes nothing past it.
    EXPECT_EQ(std::to_chars(text, text + 2, 1.0f / 3.0f).ec, std::errc::value_too_large);
}

TEST(WebCompat, ParsingTakesWhatFromCharsTakes) {
    struct Case {
        const char* text;
        std::errc ec;
        // An out-of-range number is still consumed whole, so "1e999" takes 5, while an invalid one
        // takes 0.
        std::size_t used;  // characters taken
        double value;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"2.5", std::errc(), 3, 2.5},
        {"-0.75s", std::errc(), 5, -0.75},
        {"1e3", std::errc(), 3, 1000.0},
        {"inf", std::errc(), 3, inf},
        {" 1", std::errc::invalid_argument, 0, 0},
        {"+1", std::errc::invalid_argument, 0, 0},
        {"", std::errc::invalid_argument, 0, 0},
        {"x", std::errc::invalid_argument, 0, 0},
        {"0x10", std::errc(), 1, 0.0},  // no hexadecimal: the 0 alone
        {"1e999", std::errc::result_out_of_range, 5, 0},
        {"1e-999", std::errc::result_out_of_range, 6, 0},
        {"4e-320", std::errc(), 6, 4e-320},  // subnormal, yet in range
    };
    for (const Case& c : cases) {
        const std::string text = c.text;
        double value = 0;
        const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
        EXPECT_EQ(r.ec, c.ec) << text;
        EXPECT_EQ(static_cast<std::size_t>(r.ptr - text.data()), c.used) << text;
        // Error rows hold a placeholder 0, so the value is compared only after success.
        if (r.ec == std::errc()) {
            EXPECT_EQ(value, c.value) << text;
        }
    }
    // The parse ends at the range's end, not at the string's.
    const char digits[] = "12345";
    float value = 0;
    EXPECT_EQ(std::from_chars(digits, digits + 2, value).ptr, digits + 2);
    EXPECT_EQ(value, 12.0f);
}

TEST(WebCompat, ACorruptSettingsFileIsKeptAsideWithoutRenameat2) {
    test::TempDir dir;
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the store opens it.
    std::ofstream(dir.path() / "settings.json") << "{ not json";
    SettingsStore store(dir.path());  // warns on standard error
    store.SetInt("Level", 3);
    int kept = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        kept += entry.path().filename().string().starts_with("settings.json.corrupt-");
    EXPECT_EQ(kept, 1);
    // The fallback 0 differs from the stored 3, so a lost write cannot pass.
    EXPECT_EQ(SettingsStore(dir.path()).GetInt("Level", 0), 3);
}

TEST(WebHaptics, HeavyOutlastsLightAndNewsPulses) {
    // Patterns alternate vibration and pause in milliseconds, so only even indices count: {10, 20,
    // 30} would total 40.
    auto total = [](HapticType t) {
        int ms = 0;
        const std::vector<int> p = VibrationPattern(t);
        for (std::size_t i = 0; i < p.size(); i += 2)
            ms += p[i];
        return ms;
    };
    EXPECT_GT(total(HapticType::HeavyImpact), total(HapticType::MediumImpact));
    EXPECT_GT(total(HapticType::MediumImpact), total(HapticType::LightImpact));
    // Three entries mean pulse, pause, pulse.
    for (HapticType t : {HapticType::Success, HapticType::Warning, HapticType::Failure})
        EXPECT_EQ(VibrationPattern(t).size(), 3u);
    // Node has no navigator.vibrate: playing is quietly nothing.
    MakeWebHaptics()->Play(HapticType::HeavyImpact, true, false, nullptr, -1);
}

}  // namespace
}  // namespace ink
