// The settings store under SIGKILL: a forked writer rewrites the file in a
// loop and is killed at random moments; every time, a fresh store on the
// folder must read a state the writer had completed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "platform/Settings.h"
#include "support/Files.h"
#include "support/TempDir.h"

namespace ink::test {
namespace {

/// The text state n stores under "Proof": large, so that a torn write would
/// show, and different for every n.
std::string Proof(int n) {
    std::string text = "state " + std::to_string(n) + ":";
    for (int i = 0; i < 8192; ++i)
        text += static_cast<char>('a' + (n + i) % 26);
    return text;
}

/// Writes the states after the stored one for ever, three atomic rewrites
/// each: the proof, then the level, then the win flag. It first finishes the
/// state a killed writer may have left without its win flag. Never returns.
[[noreturn]] void WriteForEver(const std::filesystem::path& folder) {
    SettingsStore store(folder);
    const int stored = store.GetInt("Level", 0);
    store.SetInt("Win", stored % 2);
    for (int n = stored + 1;; ++n) {
        store.SetString("Proof", Proof(n));
        store.SetInt("Level", n);
        store.SetInt("Win", n % 2);
    }
}

TEST(SettingsCrash, AWriterKilledAtRandomMomentsLeavesAStateItHadWritten) {
    TempDir dir;
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("random seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> microseconds(200, 20000);

    int last = 0;
    for (int round = 1; round <= 50; ++round) {
        SCOPED_TRACE("kill " + std::to_string(round));
        const pid_t child = fork();
        ASSERT_GE(child, 0) << "fork failed";
        if (child == 0)
            WriteForEver(dir.path());
        std::this_thread::sleep_for(std::chrono::microseconds(microseconds(random)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer stopped on its own";

        // After the proof of state k the file may hold the level and win flag
        // of k - 1, then the level of k, then both of k: nothing else.
        SettingsStore store(dir.path());
        const int level = store.GetInt("Level", 0);
        const int win = store.GetInt("Win", 0);
        const std::string proof = store.GetString("Proof", "");
        if (proof.empty()) {
            EXPECT_EQ(last, 0) << "a state once written was lost";
            EXPECT_EQ(level, 0);
            continue;
        }
        const int k = std::stoi(proof.substr(6));
        ASSERT_EQ(proof, Proof(k)) << "a torn or mixed proof";
        const bool complete = (level == k - 1 && win == (k - 1) % 2) ||
                              (level == k && win == (k - 1) % 2) || (level == k && win == k % 2);
        EXPECT_TRUE(complete) << "proof " << k << " with level " << level << " and win " << win;
        EXPECT_GE(k, last) << "an older state came back";
        last = k;
        EXPECT_TRUE(FilesStartingWith(dir.path(), "settings.json.corrupt").empty())
            << "the file was corrupt";
        EXPECT_TRUE(FilesStartingWith(dir.path(), "settings.json.tmp-").empty())
            << "the killed writer's temporary outlived the next start";
    }
    EXPECT_GT(last, 0)
        << "the writer never finished a state: the kills came too early to test anything";
}

}  // namespace
}  // namespace ink::test
