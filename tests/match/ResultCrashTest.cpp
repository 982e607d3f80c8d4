// A result stored whole or not at all: a forked game ends its match with a win
// inside a frame, as a fighter does, and is killed right after one of its
// writes of settings.json, each in turn; a fresh store must then find the
// win flag and the level that win raised together, or neither.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "match/GameManager.h"
#include "support/MatchScene.h"

namespace {

// Renames left before this process kills itself; 0 or less: never. Set only
// in a forked child, so the other tests of this binary rename as always.
int renamesBeforeKill = 0;

}  // namespace

// Every atomic write ends in a rename of its temporary over the file: a kill
// just after it is a kill between two stores.
extern "C" int rename(const char* from, const char* to) {
    using Rename = int (*)(const char*, const char*);
    static const auto real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    const int result = real(from, to);
    if (renamesBeforeKill > 0 && --renamesBeforeKill == 0)
        raise(SIGKILL);
    return result;
}

namespace ink::test {
namespace {

/// Ends the match in its third frame, from inside the frame as a fighter does.
class WinInFrame : public Component {
public:
    void OnFrame() override {
        if (++frames_ == 3)
            GameManager::Instance().GameOver(true);
    }

private:
    int frames_ = 0;
};

class ResultCrash : public MatchScene {
protected:
    /// Plays the match and wins it, killed after `renames` writes; false when
    /// it ran to its end without being killed.
    bool PlayKilledAfter(int renames) {
        std::filesystem::remove_all(data.path());
        std::filesystem::create_directories(data.path());
        const pid_t child = fork();
        if (child == 0) {
            renamesBeforeKill = renames;
            Load();
            scene->CreateObject("Ender").AddComponent<WinInFrame>();
            Run(10);
            std::fflush(nullptr);
            _exit(0);
        }
        int status = 0;
        EXPECT_EQ(waitpid(child, &status, 0), child);
        if (WIFEXITED(status)) {
            EXPECT_EQ(WEXITSTATUS(status), 0) << "the game failed before its kill";
            return false;
        }
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        return true;
    }
};

TEST_F(ResultCrash, AKillAfterAnyWriteLeavesTheWinAndItsLevelTogether) {
    int kills = 0;
    for (int renames = 1; renames < 20 && PlayKilledAfter(renames); ++renames) {
        ++kills;
        const SettingsStore stored(data.path());
        const int win = stored.GetInt("Win", 0);
        const int level = stored.GetInt("Level", 0);
        EXPECT_EQ(level, win) << "killed after write " << renames << ": Win " << win
                              << " with Level " << level;
    }
    EXPECT_GE(kills, 2) << "the match's start and its result are two writes at least";
    ASSERT_FALSE(PlayKilledAfter(0));
    const SettingsStore stored(data.path());
    EXPECT_EQ(stored.GetInt("Win", 0), 1);
    EXPECT_EQ(stored.GetInt("Level", 0), 1);
}

}  // namespace
}  // namespace ink::test
