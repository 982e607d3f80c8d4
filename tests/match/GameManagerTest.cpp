// Progress, level choice, the opponent's name, and the order inside GameOver.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <fstream>

#include "fighters/EnemyController.h"
#include "match/GameManager.h"
#include "platform/Audio.h"
#include "platform/Ui.h"
#include "presentation/UIManager.h"
#include "support/MatchScene.h"

namespace ink::test {
namespace {

using ::testing::ElementsAre;

/// The names a fresh scene with this seed draws, in order.
std::vector<std::string> Draws(std::uint64_t seed, int count) {
    // A private generator replays the scene's stream, so the same seed gives the same names as
    // long as the game makes its draws in the same order. The upper bound of Range is exclusive
    // here: indices run from 0 to 577.
    Random r(seed);
    std::vector<std::string> names;
    names.reserve(count);
    for (int i = 0; i < count; ++i)
        names.push_back(GameManager::NAME_LIST[r.Range(0, 578)]);
    return names;
}

// gm() looks the manager up at each call, because a load replaces the scene and a reference kept
// across it would point to a destroyed object.
class GameManagerTest : public MatchScene {
protected:
    GameManager& gm() { return GameManager::Instance(); }
    // Names the ground template a configuration uses; a null configuration or ground gives "none",
    // so a wrong level fails a comparison instead of crashing the test.
    std::string LevelTemplate(const std::shared_ptr<LevelConfig>& config) {
        return config && config->ground ? config->ground->name() : "none";
    }
};

TEST_F(GameManagerTest, FirstStartTakesLevelZeroAndStoresTheDrawnName) {
    Load();
    EXPECT_EQ(gm().level, 0);
    EXPECT_EQ(gm().activeLevel, gm().levels[0]) << "the configured asset itself";
    // The scene's seed is 1 as well, and the opponent's name is the first value drawn from it.
    const std::string name = Draws(1, 1)[0];
    EXPECT_EQ(EnemyController::Instance().playerName, name);
    EXPECT_EQ(store->GetString("EnemyName", ""), name);
    // HasKey is asked rather than GetInt, whose default would hide a stored zero: a first start
    // may store the name but no progress.
    for (const char* key : {"PlayerSword", "EnemySword", "Ground", "Level", "Win"})
        EXPECT_FALSE(store->HasKey(key)) << key;
    EXPECT_FALSE(gm().groundRend->enabled) << "the ground is hidden until the start";
    EXPECT_NE(gm().cam.get(), nullptr);
    EXPECT_EQ(scene->targetFrameRate, 60);
}

TEST_F(GameManagerTest, StartShowsTheGroundFiresTheEventThenActivatesTheClone) {
    Load();
    GameObject* clone = scene->Find("Ground Flat");
    ASSERT_NE(clone, nullptr);
    EXPECT_FALSE(clone->activeSelf());
    // Starts as true so that the test also fails when the event never calls its listener.
    bool cloneActiveDuringEvent = true;
    gm().onGameStart.Subscribe(gm(), [&] { cloneActiveDuringEvent = clone->activeSelf(); });
    gm().StartGame();
    EXPECT_FALSE(cloneActiveDuringEvent);
    EXPECT_TRUE(clone->activeSelf());
    EXPECT_TRUE(gm().groundRend->enabled);
    // Read from disk, because the line must be written by the time StartGame returns.
    std::ifstream lines(data.path() / "analytics.jsonl");
    std::string first;
    std::getline(lines, first);
    EXPECT_THAT(first, ::testing::HasSubstr("\"level\":\"0\"")) << "the stored 0-based level";
}

// GameOver raises the level, while the next load draws a new opponent only if it still finds the
// win flag. So a win followed by Reload gives level 1 with the old opponent: the flag is gone but
// the level was already stored.
TEST_F(GameManagerTest, ProgressionByStoredResult) {
    struct Step {
        const char* name;
        bool win;
        bool reload;  // Reload (clears the win flag) instead of LoadLevel
        int level;
        bool sameOpponent;
    };
    // Each case starts from a first start and plays one match.
    const Step steps[] = {
        {"win then load", true, false, 1, false},
        {"loss then load", false, false, 0, true},
        {"loss then reload", false, true, 0, true},
        {"win then reload", true, true, 1, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // Emptying the settings before Load keeps one case's level, name and win flag out of the
        // next.
        data.Write("settings.json", "{}");
        Load();
        const std::string first = EnemyController::Instance().playerName;
        gm().GameOver(s.win);
        if (s.reload)
            gm().Reload();
        else
            gm().LoadLevel();
        // The new scene is looked at only after a frame has run, since the load is requested from
        // inside the old one.
        scene->Frame(kFrame);
        EXPECT_EQ(gm().level, s.level);
        const std::string next = EnemyController::Instance().playerName;
        // Loading doesn't restart the random stream, so a new opponent is the second draw of seed
        // 1, not the first again.
        const std::string secondDraw = Draws(1, 2)[1];
        EXPECT_EQ(next, s.sameOpponent ? first : secondDraw);
        EXPECT_EQ(store->GetString("EnemyName", ""), next);
    }
}

TEST_F(GameManagerTest, BeyondTheListAWinDrawsAndStoresAMixThatALossReadsBack) {
    data.Write("settings.json", R"({"Level": 1, "Win": 0})");
    Load();
    gm().GameOver(true);  // level 2 is beyond the two configured levels
    gm().LoadLevel();
    scene->Frame(kFrame);
    EXPECT_EQ(gm().level, 2);
    ASSERT_TRUE(store->HasKey("PlayerSword") && store->HasKey("EnemySword") &&
                store->HasKey("Ground"));
    Random r(1);
    r.Range(0, 578);  // first load's name
    r.Range(0, 578);  // second load's name
    // The order must match the game's: player sword, enemy sword, ground, after both names.
    // Separate declarators are evaluated left to right, which function arguments would not
    // guarantee.
    const int iP = r.Range(0, 2), iE = r.Range(0, 2), iG = r.Range(0, 2);
    // The default of -1 can't be mistaken for a drawn index, which is 0 or 1.
    EXPECT_EQ(store->GetInt("PlayerSword", -1), iP);
    EXPECT_EQ(store->GetInt("EnemySword", -1), iE);
    EXPECT_EQ(store->GetInt("Ground", -1), iG);
    EXPECT_NE(gm().activeLevel, gm().levels[0]) << "a new configuration in memory";
    EXPECT_EQ(gm().activeLevel->ground.get(), gm().levels[iG]->ground.get());

    // A lost retry reads the same mix back and stores nothing new.
    store->SetInt("Ground", 1);
    // Ground was set to 1 by hand above, so the checks below show that the stored index is used,
    // whatever iG was.
    gm().GameOver(false);
    gm().LoadLevel();
    scene->Frame(kFrame);
    EXPECT_EQ(gm().activeLevel->ground.get(), gm().levels[1]->ground.get());
    EXPECT_EQ(gm().activeLevel->playerSword.get(), gm().levels[iP]->playerSword.get());
    EXPECT_EQ(LevelTemplate(gm().activeLevel), "Ground Gap");
}

// With two configured levels, level 1 is the last asset and level 2 already needs a mix. No win
// flag is stored here, so nothing is drawn and the missing indices count as 0.
TEST_F(GameManagerTest, LevelEqualToTheListLengthIsBeyondItAndOneLessIsTheLast) {
    data.Write("settings.json", R"({"Level": 1})");
    Load();
    EXPECT_EQ(gm().activeLevel, gm().levels[1]);
    data.Write("settings.json", R"({"Level": 2})");
    Load();
    EXPECT_NE(gm().activeLevel, gm().levels[1]);
    EXPECT_EQ(LevelTemplate(gm().activeLevel), "Ground Flat") << "no stored mix: index 0";
}

TEST_F(GameManagerTest, OddStoredValuesReadAsZero) {
    // Values the game never writes itself: a negative level, indices out of range.
    data.Write("settings.json",
               R"({"Level": -3, "PlayerSword": 9, "EnemySword": -1, "Ground": 2, "Win": 0})");
    Load();
    EXPECT_EQ(gm().level, 0);
    // Level 5 lies beyond the list, so the stored indices matter: 9 is far out, -1 is negative and
    // 2 is just one past the last of two levels.
    data.Write("settings.json", R"({"Level": 5, "PlayerSword": 9, "EnemySword": -1, "Ground": 2})");
    Load();
    EXPECT_EQ(gm().activeLevel->playerSword.get(), gm().levels[0]->playerSword.get());
    EXPECT_EQ(gm().activeLevel->ground.get(), gm().levels[0]->ground.get());
}

TEST_F(GameManagerTest, AQuotedLevelIsPlayedAndAWinRaisesIt) {
    // A hand edit or an older tool: the win must not write Level 1 over it.
    data.Write("settings.json", R"({"Level": "3", "Win": "1"})");
    Load();
    EXPECT_EQ(gm().level, 3);
    gm().GameOver(true);
    // A second store opened on the same folder reads the file itself, not values the first one
    // holds in memory.
    EXPECT_EQ(SettingsStore(data.path()).GetInt("Level", 0), 4);
}

TEST_F(GameManagerTest, GameOverListenersSeeTheOldLevelAndASecondCallRepeatsEverything) {
    Load();
    std::vector<int> seen;
    // The listener records the level at the moment of the event: 0 in the first call and 1 in the
    // second, so the event comes before the raise.
    gm().onGameOver.Subscribe(gm(), [&](bool) { seen.push_back(gm().level); });
    auto* sound = gm().gameObject().GetComponent<AudioSource>();
    gm().GameOver(true);
    EXPECT_EQ(gm().level, 1);
    EXPECT_EQ(store->GetInt("Level", 0), 1);
    gm().GameOver(true);
    EXPECT_THAT(seen, ElementsAre(0, 1));
    EXPECT_EQ(store->GetInt("Level", 0), 2);
    EXPECT_EQ(sound->playCount(), 2);
    // One analytics call for each GameOver; StartGame was never called, so it adds none.
    EXPECT_EQ(analytics->callCount(), 2);
    gm().GameOver(false);
    EXPECT_EQ(store->GetInt("Win", -1), 0);
    EXPECT_EQ(sound->playCount(), 2) << "no win sound on a loss";
}

TEST_F(GameManagerTest, TheHighestLevelStaysTheHighest) {
    data.Write("settings.json", R"({"Level": 2147483647})");
    Load();
    Run(1);
    // The label shows level + 1, here 2147483647 + 1, which has to be computed in a type wider
    // than int.
    EXPECT_EQ(scene->Find("Canvas/Menu/LevelLabel")->GetComponent<UiText>()->text,
              "LEVEL 2147483648")
        << "shown from one, past the stored range";
    // Adding one to INT_MAX would overflow a signed int, which is undefined behaviour, so the
    // level has to stop there. The second win checks that it stays.
    gm().GameOver(true);
    gm().GameOver(true);
    EXPECT_EQ(gm().level, INT_MAX);
    EXPECT_EQ(store->GetInt("Level", 0), INT_MAX);
}

TEST_F(GameManagerTest, SingletonsAreMadeWhenMissingAndFoundAnewAfterAReload) {
    Load();
    UIManager& ui = UIManager::Instance();
    EnemyController& enemy = EnemyController::Instance();
    EXPECT_EQ(ui.gameObject().name(), "UIManager") << "the scene's own";
    // Copied as values before the reload, since ui and enemy refer to objects that don't outlive
    // it.
    const ObjectId uiId = ui.gameObject().id(), enemyId = enemy.gameObject().id();
    Reload();
    // Ids, not addresses: the allocator may well hand the freed blocks out again.
    EXPECT_NE(UIManager::Instance().gameObject().id(), uiId);
    EXPECT_NE(EnemyController::Instance().gameObject().id(), enemyId);
    EXPECT_EQ(UIManager::Instance().gameObject().scene(), scene.get());

    // A scene without a game manager gets one on a new object of that name.
    data.Write("scene_without_manager.json", R"({"objects": [{"name": "Camera", "tag": "MainCamera",
        "components": [{"type": "Camera"}]}]})");
    // The new scene is built before the assignment destroys the old one, so for a moment both
    // exist; Instance() must then answer for the new one.
    scene = std::make_unique<Scene>(SceneSetup{data.path(), &GameTypes(), 1, {store.get()}});
    std::string error;
    ASSERT_TRUE(scene->LoadFile(data.path() / "scene_without_manager.json", &error)) << error;
    // The file has no manager, so this first lookup creates it and runs its set-up.
    GameManager& made = GameManager::Instance();
    EXPECT_EQ(made.gameObject().name(), "GameManager");
    EXPECT_NE(made.cam.get(), nullptr) << "Init found the main camera";
    EXPECT_EQ(EnemyController::Instance().gameObject().name(), "EnemyController");
    EXPECT_FALSE(EnemyController::Instance().playerName.empty()) << "the name was written there";
}

TEST_F(GameManagerTest, AManagerWithoutLevelsIsABrokenScene) {
    // Everything else in this scene is valid, so the empty list alone must stop the load, with a
    // message that names the object, the component and the field.
    data.Write("scene.json", R"({"objects": [{"name": "GM", "components": [
        {"type": "GameManager", "levels": []}, {"type": "AudioSource"}]}]})");
    scene = std::make_unique<Scene>(SceneSetup{data.path(), &GameTypes(), 1});
    std::string error;
    EXPECT_FALSE(scene->LoadInitial(&error));
    EXPECT_THAT(error,
                ::testing::HasSubstr(
                    "object \"GM\": component GameManager: field \"levels\": at least one level"));
}

}  // namespace
}  // namespace ink::test
