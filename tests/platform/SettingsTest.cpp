// The settings store on disk: values that outlive the store, odd and corrupt
// files, writers that die mid-way and folders that refuse writes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/Settings.h"
#include "support/Files.h"
#include "support/TempDir.h"

namespace ink::test {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;
using Json = nlohmann::json;

Json ReadJson(const std::filesystem::path& file) {
    return Json::parse(ReadFile(file), nullptr, false);
}

TEST(SettingsTest, ValuesReachTheNextStoreOnTheSameFolder) {
    TempDir dir;
    const auto folder = dir.path() / "user" / "data";  // made by the first write
    SettingsStore first(folder);
    first.SetInt("Level", 7);
    first.SetInt("Level", 8);
    first.SetInt("Lowest", INT_MIN);
    first.SetInt("Highest", INT_MAX);
    first.SetString("PlayerName", "Ada \"the Blade\"\n\xc3\x9c");
    first.SetString("Empty", "");
    first.SetInt("Gone", 1);
    first.DeleteKey("Gone");
    first.SetString("Switched", "text");
    first.SetInt("Switched", 5);

    // Read while the first store still lives: every change went through at once.
    SettingsStore second(folder);
    EXPECT_EQ(second.GetInt("Level", 0), 8);
    EXPECT_EQ(second.GetInt("Lowest", 0), INT_MIN);
    EXPECT_EQ(second.GetInt("Highest", 0), INT_MAX);
    EXPECT_EQ(second.GetString("PlayerName", ""), "Ada \"the Blade\"\n\xc3\x9c");
    EXPECT_TRUE(second.HasKey("Empty"));
    EXPECT_EQ(second.GetString("Empty", "absent"), "");
    EXPECT_FALSE(second.HasKey("Gone"));
    EXPECT_EQ(second.GetInt("Switched", 0), 5);
    EXPECT_EQ(second.GetString("Switched", "absent"), "absent");
    EXPECT_EQ(second.file(), folder / "settings.json");
}

TEST(SettingsTest, MissingAndWrongKindKeysReadAsTheGivenDefault) {
    TempDir dir;
    dir.Write("settings.json", R"({"Level": "three", "PlayerName": 5})");
    CaptureStderr();
    SettingsStore store(dir.path());
    // Ints and strings are both kinds the store knows, so nothing is reported.
    EXPECT_THAT(GetCapturedStderr(), IsEmpty());

    EXPECT_EQ(store.GetInt("Level", 1), 1);
    EXPECT_EQ(store.GetString("Level", ""), "three");
    EXPECT_EQ(store.GetString("PlayerName", "Guest"), "Guest");
    EXPECT_EQ(store.GetInt("PlayerName", 0), 5);
    EXPECT_TRUE(store.HasKey("Level"));
    EXPECT_EQ(store.GetInt("Missing", -4), -4);
    EXPECT_EQ(store.GetString("Missing", "none"), "none");
    EXPECT_FALSE(store.HasKey("Missing"));
}

// What a key holds, asked without reading it as a kind: no warning, and a
// quoted number is the number it spells, as GetInt reads it.
TEST(SettingsTest, StoredGivesEachKeyAsTheGameReadsItWithoutAWord) {
    TempDir dir;
    dir.Write("settings.json",
              R"({"Level": 3, "Win": "1", "EnemyName": "Rowan", "PlayerSword": [1, 2]})");
    SettingsStore store(dir.path());
    CaptureStderr();
    EXPECT_EQ(store.Stored("Level"), (std::variant<int, std::string>(3)));
    EXPECT_EQ(store.Stored("Win"), (std::variant<int, std::string>(1)));
    EXPECT_EQ(store.Stored("EnemyName"), (std::variant<int, std::string>("Rowan")));
    EXPECT_EQ(store.Stored("PlayerSword"), std::nullopt);
    EXPECT_EQ(store.Stored("Missing"), std::nullopt);
    EXPECT_THAT(GetCapturedStderr(), IsEmpty());
}

TEST(SettingsTest, OddValuesReadAsAbsentAreNamedOnceAndSurviveRewrites) {
    TempDir dir;
    const std::string hand = R"({
        "Big": 2147483648, "Small": -2147483649, "Huge": 18446744073709551615,
        "Fraction": 2.5, "Exponent": 1e3, "Flag": true, "Nothing": null,
        "List": [1, "a"], "Nested": {"a": {"b": [null]}},
        "Top": 2147483647, "Bottom": -2147483648})";
    const auto file = dir.Write("settings.json", hand);
    CaptureStderr();
    SettingsStore store(dir.path());
    const std::string warnings = GetCapturedStderr();

    const std::vector<std::string> odd = {"Big",  "Small",   "Huge", "Fraction", "Exponent",
                                          "Flag", "Nothing", "List", "Nested"};
    for (const std::string& key : odd) {
        SCOPED_TRACE(key);
        EXPECT_EQ(CountOf(warnings, "\"" + key + "\""), 1);
        EXPECT_EQ(store.GetInt(key, -7), -7);
        EXPECT_EQ(store.GetString(key, "absent"), "absent");
        EXPECT_TRUE(store.HasKey(key));
    }
    EXPECT_EQ(CountOf(warnings, file.string()), static_cast<int>(odd.size())) << warnings;
    EXPECT_EQ(store.GetInt("Top", 0), INT_MAX);
    EXPECT_EQ(store.GetInt("Bottom", 0), INT_MIN);
    EXPECT_THAT(warnings, Not(HasSubstr("\"Top\"")));
    EXPECT_THAT(warnings, Not(HasSubstr("\"Bottom\"")));

    store.SetInt("Level", 4);
    store.SetInt("Flag", 1);
    store.DeleteKey("List");
    Json expected = Json::parse(hand);
    expected["Level"] = 4;
    expected["Flag"] = 1;
    expected.erase("List");
    EXPECT_EQ(ReadJson(file), expected);
}

TEST(SettingsTest, ASwitchHoldingAnythingBut1Or0ReadsAsItsDefaultAndIsNamedOnce) {
    TempDir dir;
    const auto file =
        dir.Write("settings.json", R"({"Sound": "off", "Vibration": 7, "Music": 1, "Shake": 0})");
    SettingsStore store(dir.path());
    CaptureStderr();
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(store.GetSwitch("Sound", true));
        EXPECT_FALSE(store.GetSwitch("Vibration", false));
        EXPECT_TRUE(store.GetSwitch("Music", false));
        EXPECT_FALSE(store.GetSwitch("Shake", true));
        EXPECT_TRUE(store.GetSwitch("Missing", true));
    }
    const std::string warnings = GetCapturedStderr();
    EXPECT_EQ(CountOf(warnings, "\"Sound\""), 1) << warnings;
    EXPECT_EQ(CountOf(warnings, "\"Vibration\""), 1) << warnings;
    EXPECT_EQ(CountOf(warnings, file.string()), 2) << warnings;
    EXPECT_THAT(warnings, HasSubstr("holds \"off\", but it is 1 (on) or 0 (off); it reads as 1"));
    EXPECT_THAT(warnings, HasSubstr("holds 7, but it is 1 (on) or 0 (off); it reads as 0"));
    EXPECT_THAT(warnings, Not(HasSubstr("\"Music\"")));
    EXPECT_THAT(warnings, Not(HasSubstr("\"Shake\"")));
}

struct CorruptFile {
    const char* name;
    std::string bytes;
    const char* reason;  // expected in the warning
};

std::vector<CorruptFile> CorruptFiles() {
    // Deep enough to overflow the stack of a recursive JSON printer.
    const std::string deep =
        "{\"Level\": " + std::string(100'000, '[') + std::string(100'000, ']') + "}";
    return {
        {"truncated object", R"({"Level": 3)", "is not valid JSON"},
        {"binary junk", std::string("\x00\xff\xfe\x01junk\x7f", 9), "is not valid JSON"},
        {"empty file", "", "is not valid JSON"},
        {"text that is not UTF-8", "{\"PlayerName\": \"\xff\xfe\"}", "is not valid JSON"},
        {"JSON array", "[1, 2, 3]", "does not hold a JSON object"},
        {"bare string", R"("Level")", "does not hold a JSON object"},
        {"number past any float", R"({"Level": 3, "Speed": 1e999})",
         "holds JSON the game cannot parse"},
        {"value nested without end", deep, "nests key \"Level\" more than"},
        // Valid, but no settings file is this large: it would be read and
        // rewritten whole on every change.
        {"file past 1 MB", R"({"Level": 3, "Pad": ")" + std::string(1 << 20, 'x') + "\"}",
         "is larger than 1 MB"},
    };
}

TEST(SettingsTest, CorruptFileIsKeptAsideAndPlayStartsFromDefaults) {
    for (const CorruptFile& bad : CorruptFiles()) {
        SCOPED_TRACE(bad.name);
        TempDir dir;
        const auto file = dir.Write("settings.json", bad.bytes);
        CaptureStderr();
        SettingsStore store(dir.path());
        const std::string warning = GetCapturedStderr();

        const auto kept = FilesStartingWith(dir.path(), "settings.json.corrupt-");
        ASSERT_EQ(kept.size(), 1u) << warning;
        // The kept name starts with the original's, so the original is matched
        // with the space that follows it in the message.
        EXPECT_THAT(warning, HasSubstr(file.string() + " " + bad.reason));
        EXPECT_THAT(warning, HasSubstr(kept[0].string()));
        EXPECT_EQ(CountOf(warning, "\n"), 1) << warning;
        EXPECT_EQ(store.GetInt("Level", 1), 1);
        EXPECT_FALSE(store.HasKey("PlayerName"));

        store.SetInt("Level", 2);
        EXPECT_EQ(SettingsStore(dir.path()).GetInt("Level", 0), 2);
        EXPECT_EQ(ReadFile(kept[0]), bad.bytes);
    }
}

std::string CorruptName(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return std::string("settings.json.corrupt-") + stamp;
}

TEST(SettingsTest, AnEarlierCorruptCopyIsNeverReplaced) {
    TempDir dir;
    // Copies already kept under the names this second and the next would get.
    const std::time_t now = std::time(nullptr);
    const auto thisSecond = dir.Write(CorruptName(now), "earlier");
    const auto nextSecond = dir.Write(CorruptName(now + 1), "earlier");
    dir.Write("settings.json", "junk");
    CaptureStderr();
    SettingsStore store(dir.path());
    GetCapturedStderr();

    EXPECT_EQ(ReadFile(thisSecond), "earlier");
    EXPECT_EQ(ReadFile(nextSecond), "earlier");
    const auto kept = FilesStartingWith(dir.path(), "settings.json.corrupt-");
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(std::count_if(kept.begin(), kept.end(),
                            [](const auto& file) { return ReadFile(file) == "junk"; }),
              1);
}

TEST(SettingsTest, AWriteCutOffBeforeItsRenameLeavesTheOldState) {
    TempDir dir;
    dir.Write("settings.json", R"({"Level": 3})");
    const auto temp = dir.Write("settings.json.tmp-" + std::to_string(PidOfAnEndedProcess()),
                                R"({"Level": 4, "PlayerN)");
    CaptureStderr();
    SettingsStore store(dir.path());
    EXPECT_THAT(GetCapturedStderr(), IsEmpty());
    EXPECT_EQ(store.GetInt("Level", 0), 3);
    EXPECT_FALSE(std::filesystem::exists(temp));

    store.SetInt("Level", 5);
    EXPECT_EQ(SettingsStore(dir.path()).GetInt("Level", 0), 5);
}

TEST(SettingsTest, AWriterKilledMidWayLeavesAWholeState) {
    TempDir dir;
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        SettingsStore store(dir.path());
        for (int i = 1; i < 1'000'000; ++i) {
            store.SetInt("Counter", i);
            store.SetString("Echo", std::to_string(i));
        }
        _exit(0);
    }
    // Kill once some writes have landed. The wait is bounded, so a writer
    // that never writes fails the test instead of hanging it.
    bool writing = false;
    for (int tries = 0; tries < 10'000 && !writing; ++tries) {
        const Json doc = ReadJson(dir.path() / "settings.json");
        writing = doc.is_object() && doc.contains("Counter") && doc["Counter"].get<int>() >= 20;
        if (!writing)
            usleep(1000);
    }
    kill(writer, SIGKILL);
    waitpid(writer, nullptr, 0);
    ASSERT_TRUE(writing);

    CaptureStderr();
    SettingsStore store(dir.path());
    EXPECT_THAT(GetCapturedStderr(), IsEmpty());
    const int counter = store.GetInt("Counter", 0);
    EXPECT_GE(counter, 20);
    // Each write holds the whole store: the echo is of this count or the one before.
    const std::string echo = store.GetString("Echo", "");
    EXPECT_TRUE(echo == std::to_string(counter) || echo == std::to_string(counter - 1))
        << "Counter " << counter << ", Echo " << echo;
    EXPECT_THAT(FilesStartingWith(dir.path(), "settings.json.tmp-"), IsEmpty());
}

// Three changes into a folder that takes none: one warning naming the file,
// and the store still answers with the last values.
void ExpectOneWarningAndChangesInMemory(const std::filesystem::path& folder) {
    const auto file = folder / "settings.json";
    const std::string before = ReadFile(file);
    CaptureStderr();
    SettingsStore store(folder);
    store.SetInt("Level", 10);
    store.SetInt("Level", 11);
    store.SetString("PlayerName", "Ada");
    const std::string warnings = GetCapturedStderr();

    EXPECT_EQ(CountOf(warnings, "\n"), 1) << warnings;
    EXPECT_THAT(warnings, HasSubstr("cannot save settings to " + file.string()));
    EXPECT_EQ(store.GetInt("Level", 0), 11);
    EXPECT_EQ(store.GetString("PlayerName", ""), "Ada");
    EXPECT_EQ(ReadFile(file), before);
}

TEST(SettingsTest, AFolderThatCannotBeMadeWarnsOnceAndKeepsChangesInMemory) {
    TempDir dir;
    // Nothing can be made under a regular file, not even by root.
    dir.Write("blocker", "a file, not a folder");
    ExpectOneWarningAndChangesInMemory(dir.path() / "blocker" / "data");
}

TEST(SettingsTest, AReadOnlyFolderKeepsSavedProgressAndChangesInMemory) {
    if (!PermissionsBindUs())
        GTEST_SKIP() << "running as root: a read-only folder takes writes";
    TempDir dir;
    const auto folder = dir.path() / "data";
    dir.Write("data/settings.json", R"({"Level": 9})");
    ASSERT_EQ(chmod(folder.c_str(), 0500), 0);
    EXPECT_EQ(SettingsStore(folder).GetInt("Level", 0), 9);
    ExpectOneWarningAndChangesInMemory(folder);
    chmod(folder.c_str(), 0700);  // so that the folder can be removed
}

TEST(SettingsTest, ACorruptFileThatCannotBeMovedIsNeverWrittenOver) {
    if (!PermissionsBindUs())
        GTEST_SKIP() << "running as root: a read-only folder lets files be moved";
    TempDir dir;
    const auto folder = dir.path() / "data";
    const auto file = dir.Write("data/settings.json", R"({"Level": 3)");
    ASSERT_EQ(chmod(folder.c_str(), 0500), 0);
    CaptureStderr();
    SettingsStore store(folder);
    store.SetInt("Level", 4);
    const std::string warnings = GetCapturedStderr();
    chmod(folder.c_str(), 0700);  // so that a later write could go through, and for clean-up

    EXPECT_THAT(warnings, HasSubstr(file.string() + " is not valid JSON"));
    EXPECT_THAT(warnings, HasSubstr("cannot be moved aside"));
    EXPECT_EQ(CountOf(warnings, "\n"), 1) << warnings;
    EXPECT_EQ(store.GetInt("Level", 0), 4);
    store.SetInt("Level", 5);
    EXPECT_EQ(ReadFile(file), R"({"Level": 3)");
    EXPECT_THAT(FilesStartingWith(folder, "settings.json."), IsEmpty());
}

struct UnusableFile {
    const char* name;
    /// Makes what stands at `file` in place of a settings file.
    void (*make)(const std::filesystem::path& file);
    const char* reason;  // expected in the warning
    bool needsPermissions = false;
};

// What cannot be read is no evidence of corruption: it stays where it is, is
// never written over, and play goes on in memory.
TEST(SettingsTest, AFileThatCannotBeReadIsLeftAloneAndPlayGoesOnInMemory) {
    const UnusableFile cases[] = {
        {"folder in its place",
         [](const std::filesystem::path& file) {
             std::filesystem::create_directories(file / "inside");
         },
         "is a folder, not a regular file"},
        {"file without read permission",
         [](const std::filesystem::path& file) {
             std::ofstream(file) << R"({"Level": 3})";
             chmod(file.c_str(), 0200);
         },
         "cannot be read (Permission denied)", true},
        // Opening a FIFO to read waits for a writer: the start would hang.
        {"FIFO", [](const std::filesystem::path& file) { mkfifo(file.c_str(), 0600); },
         "is a FIFO, not a regular file"},
        {"link to a device",
         [](const std::filesystem::path& file) {
             std::filesystem::create_symlink("/dev/zero", file);
         },
         "is a device, not a regular file"},
    };
    for (const UnusableFile& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsPermissions && !PermissionsBindUs()) {
            std::printf("skipped \"%s\": running as root, which reads any file\n", c.name);
            continue;
        }
        TempDir dir;
        const auto file = dir.path() / "settings.json";
        c.make(file);
        const auto before = std::filesystem::symlink_status(file).type();
        CaptureStderr();
        SettingsStore store(dir.path());
        store.SetInt("Level", 4);
        store.SetString("PlayerName", "Ada");
        const std::string warnings = GetCapturedStderr();

        EXPECT_THAT(warnings, HasSubstr(file.string() + " " + c.reason));
        EXPECT_THAT(warnings, HasSubstr("left as it is"));
        EXPECT_EQ(CountOf(warnings, "\n"), 1) << warnings;
        EXPECT_EQ(store.GetInt("Level", 0), 4);
        EXPECT_THAT(store.saveError(), HasSubstr(c.reason));
        EXPECT_FALSE(store.RetrySave()) << "never written over";
        EXPECT_EQ(std::filesystem::symlink_status(file).type(), before);
        EXPECT_THAT(FilesStartingWith(dir.path(), "settings.json."), IsEmpty());
        chmod(file.c_str(), 0600);
    }
}

TEST(SettingsTest, ALinkedFileIsWrittenThroughToItsTarget) {
    TempDir dir;
    const auto target = dir.Write("synced/progress.json", R"({"Level": 3})");
    const auto folder = dir.path() / "data";
    std::filesystem::create_directories(folder);
    // Relative, as a link made by hand usually is.
    std::filesystem::create_symlink("../synced/progress.json", folder / "settings.json");
    // A dead writer's temporary beside the target, where writes through the link go.
    const auto temp =
        dir.Write("synced/progress.json.tmp-" + std::to_string(PidOfAnEndedProcess()), "{");

    SettingsStore store(folder);
    EXPECT_EQ(store.GetInt("Level", 0), 3);
    EXPECT_FALSE(std::filesystem::exists(temp));
    store.SetInt("Level", 4);
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "settings.json"));
    EXPECT_EQ(ReadJson(target)["Level"], 4);
    EXPECT_THAT(FilesStartingWith(dir.path() / "synced", "progress.json.tmp-"), IsEmpty());

    // A link whose target is still to be made: the first save makes it.
    std::filesystem::remove(target);
    SettingsStore fresh(folder);
    fresh.SetInt("Level", 1);
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "settings.json"));
    EXPECT_EQ(ReadJson(target)["Level"], 1);
}

// Writes fail while a folder stands where the store's temporary goes: the
// same for every user, root included, as a full disk would be.
std::filesystem::path BlockWrites(const std::filesystem::path& folder) {
    auto blocker = folder / ("settings.json.tmp-" + std::to_string(getpid()));
    std::filesystem::create_directories(blocker / "inside");
    return blocker;
}

TEST(SettingsTest, AFailedSaveIsReportedKeptInMemoryAndRetried) {
    TempDir dir;
    dir.Write("settings.json", R"({"Level": 3})");
    SettingsStore store(dir.path());
    EXPECT_TRUE(store.saveError().empty());
    const auto blocker = BlockWrites(dir.path());

    CaptureStderr();
    store.SetInt("Level", 4);
    store.SetInt("Level", 5);
    EXPECT_EQ(CountOf(GetCapturedStderr(), "\n"), 1);
    EXPECT_THAT(store.saveError(), HasSubstr("Is a directory"));
    EXPECT_EQ(store.GetInt("Level", 0), 5);
    EXPECT_FALSE(store.RetrySave());
    EXPECT_EQ(SettingsStore(dir.path()).GetInt("Level", 0), 3) << "the file kept the old state";

    // Once writes go through again, a retry saves what was held in memory.
    std::filesystem::remove_all(blocker);
    CaptureStderr();
    EXPECT_TRUE(store.RetrySave());
    EXPECT_THAT(GetCapturedStderr(), HasSubstr("saved"));
    EXPECT_TRUE(store.saveError().empty());
    EXPECT_EQ(SettingsStore(dir.path()).GetInt("Level", 0), 5);

    // And so does the next change, after a failure that started again.
    BlockWrites(dir.path());
    CaptureStderr();
    store.SetInt("Level", 6);
    std::filesystem::remove_all(blocker);
    store.SetString("PlayerName", "Ada");
    GetCapturedStderr();
    EXPECT_TRUE(store.saveError().empty());
    EXPECT_EQ(SettingsStore(dir.path()).GetInt("Level", 0), 6);
}

TEST(SettingsTest, AStoreWithoutFolderTouchesNoFile) {
    TempDir dir;
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    CaptureStderr();
    SettingsStore store;
    store.SetInt("Level", 2);
    store.SetString("PlayerName", "Ada");
    store.DeleteKey("Missing");
    const std::string warnings = GetCapturedStderr();
    std::filesystem::current_path(previous);

    EXPECT_THAT(warnings, IsEmpty());
    EXPECT_EQ(store.GetInt("Level", 0), 2);
    EXPECT_EQ(store.GetString("PlayerName", ""), "Ada");
    EXPECT_TRUE(store.file().empty());
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
}  // namespace ink::test
