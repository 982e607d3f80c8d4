// Settings values of the wrong kind: a quoted number is read as that number,
// anything else is named, and the file is kept aside before the game's own
// write goes over such a value.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/Settings.h"
#include "support/Files.h"
#include "support/TempDir.h"

namespace ink::test {
namespace {

using ::testing::HasSubstr;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;
using Json = nlohmann::json;

Json ReadJson(const std::filesystem::path& file) {
    // With exceptions turned off, malformed text gives a discarded value instead of a throw, so
    // the comparison in the calling test fails and the remaining checks still run.
    return Json::parse(ReadFile(file), nullptr, false);
}

TEST(SettingsTest, AQuotedNumberReadsAsThatNumberAndIsNamedOnce) {
    TempDir dir;
    const auto file = dir.Write("settings.json", R"({"Level": "3", "Win": "1", "Sound": "0"})");
    SettingsStore store(dir.path());
    CaptureStderr();
    // The second pass must return the same values without a new warning; the counts of 1 below
    // cover both passes.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(store.GetInt("Level", 0), 3);
        EXPECT_EQ(store.GetInt("Win", 0), 1);
        // The default is the opposite of the stored "0", so falling back to it would fail here, as
        // it would for the two reads above.
        EXPECT_FALSE(store.GetSwitch("Sound", true));
    }
    const std::string warnings = GetCapturedStderr();
    for (const char* key : {"\"Level\"", "\"Win\"", "\"Sound\""})
        EXPECT_EQ(CountOf(warnings, key), 1) << key << " in " << warnings;
    EXPECT_THAT(warnings,
                HasSubstr("key \"Level\" holds the text \"3\"; it is read as the number 3"));

    // Nothing the game could not read is written over: no copy is kept.
    store.SetInt("Level", 4);
    EXPECT_TRUE(FilesStartingWith(dir.path(), "settings.json.corrupt-").empty());
    // Only the key that was set changes its kind: "1" and "0" stay quoted on disk, because reading
    // them as numbers does not convert what is stored.
    EXPECT_EQ(ReadJson(file), Json::parse(R"({"Level": 4, "Win": "1", "Sound": "0"})"));
}

TEST(SettingsTest, AValueOfTheWrongKindIsNamedAndTheFileKeptAsideBeforeItIsWrittenOver) {
    struct Case {
        const char* name;
        const char* file;
        // Both act on the same key: `read` checks that the default comes back, and `change` then
        // replaces the odd value, which is what must trigger the copy.
        std::function<void(SettingsStore&)> read, change;
        const char* warning;
    };
    const Case cases[] = {
        {"a word for a number", R"({"Level": "three", "EnemyName": "Rex"})",
         [](SettingsStore& s) { EXPECT_EQ(s.GetInt("Level", 0), 0); },
         [](SettingsStore& s) { s.SetInt("Level", 1); },
         "key \"Level\" holds \"three\", which is no whole number; it reads as 0"},
        {"a number for a text", R"({"PlayerName": 42, "Level": 2})",
         [](SettingsStore& s) { EXPECT_EQ(s.GetString("PlayerName", "Guest"), "Guest"); },
         [](SettingsStore& s) { s.SetString("PlayerName", "Bob"); },
         "key \"PlayerName\" holds 42, which is no text; it reads as \"Guest\""},
        {"a kind the store does not read", R"({"Win": true, "Level": 2})",
         [](SettingsStore& s) { EXPECT_EQ(s.GetInt("Win", 0), 0); },
         [](SettingsStore& s) { s.SetInt("Win", 1); }, "key \"Win\" holds true or false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case keeps an earlier case's copy out of the count of kept files.
        TempDir dir;
        const auto file = dir.Write("settings.json", c.file);
        // Capture starts before the store is built because the value true is already reported on
        // loading, while "three" and 42 are reported only when read as the wrong kind.
        CaptureStderr();
        SettingsStore store(dir.path());
        c.read(store);
        store.SetString("Other", "x");  // a change elsewhere leaves the odd value be
        EXPECT_TRUE(FilesStartingWith(dir.path(), "settings.json.corrupt-").empty());
        c.change(store);
        const std::string warnings = GetCapturedStderr();
        EXPECT_THAT(warnings, HasSubstr(c.warning));
        EXPECT_THAT(warnings, HasSubstr("the file is kept aside before the game writes over it"));
        const auto kept = FilesStartingWith(dir.path(), "settings.json.corrupt-");
        // This must stop the test on failure, since kept[0] is used below.
        ASSERT_EQ(kept.size(), 1u) << warnings;
        EXPECT_THAT(warnings, HasSubstr("kept it as " + kept[0].string()));
        // The copy is made at `change`, after "Other" was saved, so the first case expects Level
        // "three", EnemyName "Rex" and Other "x", not the bare starting text.
        Json before = Json::parse(c.file);
        before["Other"] = "x";
        EXPECT_EQ(ReadJson(kept[0]), before) << "the copy holds the file as it was";
        // A second store reads from disk, so this shows the rewritten file rather than the first
        // store's memory.
        EXPECT_EQ(SettingsStore(dir.path()).GetString("Other", ""), "x")
            << "and the change went in";
    }
}

}  // namespace
}  // namespace ink::test
