/*
 * Sets up a match on creation and records its outcome for the next one. Creation reads the stored
 * progress, picks the opponent's name and the level's templates, and clones the ground inactive;
 * StartGame then reveals it. GameOver stores the result, and a later scene load reads it back in
 * AssignLevel. The stored win flag steers that load: set, it draws a new opponent; clear, it
 * repeats the stored one.
 */
#include "match/GameManager.h"

#include <algorithm>
#include <limits>

#include "fighters/EnemyController.h"
#include "match/NameTable.h"
#include "match/ProgressKeys.h"
#include "platform/Analytics.h"
#include "platform/Audio.h"
#include "platform/Fields.h"
#include "platform/Scene.h"
#include "platform/SceneSingleton.h"
#include "platform/Settings.h"

namespace ink {

const std::vector<std::string> GameManager::NAME_LIST = [] {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < kNameTableSize; ++i)
        names.emplace_back(kNameTable[i]);
    return names;
}();

void GameManager::DescribeFields(FieldTable<Component>& t) {
    t.Add("levels", &GameManager::levels)
        .Add("groundRend", &GameManager::groundRend)
        .Add("cam", &GameManager::cam)
        .Add("level", &GameManager::level)
        .Add("onGameStart", &GameManager::onGameStart)
        .Add("onGameOver", &GameManager::onGameOver)
        .Operation("StartGame", &GameManager::StartGame)
        .Operation("GameOver", &GameManager::GameOver)
        .Operation("LoadLevel", &GameManager::LoadLevel)
        .Operation("Reload", &GameManager::Reload)
        .Check<GameManager>([](const GameManager& g, LoadContext& ctx) {
            if (g.levels.empty())
                ctx.Fail("field \"levels\": at least one level is needed");
            // AssignLevel dereferences the entries without a null test, so an empty one must be
            // refused here.
            for (const auto& l : g.levels)
                if (!l)
                    ctx.Fail("field \"levels\": an entry is empty");
            if (!g.groundRend)
                ctx.Fail("field \"groundRend\": the scene's ground renderer is needed");
            if (!g.gameObject().GetComponent<AudioSource>())
                ctx.Fail("needs an AudioSource (the win sound) on its object");
        });
}

GameManager& GameManager::Instance() {
    return SceneSingleton<GameManager>::Get("GameManager", [](GameManager& g) {
        if (!g.cam)
            g.Init();
    });
}

void GameManager::Init() {
    cam = Camera::Main(scene());
    scene().targetFrameRate = 60;
}

void GameManager::OnCreate() {
    if (!cam)
        Init();
    // Repeated from Init, which is skipped when the scene data already supplies the camera.
    scene().targetFrameRate = 60;
    AssignLevel();
    if (groundRend)
        groundRend->SetEnabled(false);
}

// With 5 levels a stored 7 or -1 reads as 0. With no levels the result is still 0, which is no
// valid index, so callers must first know that the list is not empty.
int GameManager::StoredIndex(const char* key) const {
    const int index = scene().settings().GetInt(key, 0);
    return index >= 0 && index < static_cast<int>(levels.size()) ? index : 0;
}

void GameManager::AssignLevel() {
    SettingsStore& store = scene().settings();
    Random& random = scene().random();
    // A negative stored level becomes 0, which keeps the indexing below in bounds.
    level = std::max(store.GetInt(keys::kLevel, 0), 0);
    const bool afterWin = store.GetInt(keys::kWin, 0) >= 1;

    // The draw happens on every load, also when its name is not used.
    const std::string& drawn = NAME_LIST[random.Range(0, static_cast<int>(NAME_LIST.size()))];
    // Without a win the stored name stays, so a retry meets the same opponent; the drawn one
    // serves only when none is stored.
    const std::string name = afterWin ? drawn : store.GetString(keys::kEnemyName, drawn);
    store.SetString(keys::kEnemyName, name);
    EnemyController::Instance().playerName = name;

    const int n = static_cast<int>(levels.size());
    if (level < n) {
        activeLevel = levels[level];
    } else {
        // A fresh object, because the assignments below would otherwise alter a shared entry of
        // `levels`.
        activeLevel = std::make_shared<LevelConfig>();
        if (n == 0) {
            // A manager made in code has no levels: the match has no templates.
        } else if (afterWin) {
            // With 3 levels, draws of 2, 0, 1 give level 2's player sword, level 0's enemy sword
            // and level 1's ground. The order of the draws matters: changing it changes the match
            // that a given seed produces.
            const int iP = random.Range(0, n);
            activeLevel->playerSword = levels[iP]->playerSword;
            const int iE = random.Range(0, n);
            activeLevel->enemySword = levels[iE]->enemySword;
            const int iG = random.Range(0, n);
            activeLevel->ground = levels[iG]->ground;
            // Stored so that a load after a loss rebuilds the same mix in the branch below.
            store.SetInt(keys::kPlayerSword, iP);
            store.SetInt(keys::kEnemySword, iE);
            store.SetInt(keys::kGround, iG);
        } else {
            activeLevel->playerSword = levels[StoredIndex(keys::kPlayerSword)]->playerSword;
            activeLevel->enemySword = levels[StoredIndex(keys::kEnemySword)]->enemySword;
            activeLevel->ground = levels[StoredIndex(keys::kGround)]->ground;
        }
    }

    // A level may lack a ground template; `ground` then stays empty and stage() returns null.
    if (GameObject* groundTemplate = activeLevel->ground.get()) {
        GameObject& clone = scene().Instantiate(*groundTemplate);
        ground = &clone;
        clone.SetActive(false);
    }
}

Stage* GameManager::stage() const {
    return ground ? ground->GetComponent<Stage>() : nullptr;
}

void GameManager::StartGame() {
    scene().analytics().GameStarted(std::to_string(level));
    if (groundRend)
        groundRend->SetEnabled(true);
    // Listeners run while the ground clone is still inactive.
    onGameStart.Fire();
    if (ground)
        ground->SetActive(true);
}

void GameManager::GameOver(bool win) {
    scene().analytics().GameFinished(win, 0.0f);
    // Listeners run before anything is stored, so they see the finished match's level and the
    // previous win flag.
    onGameOver.Fire(win);
    SettingsStore& store = scene().settings();
    store.SetInt(keys::kWin, win ? 1 : 0);
    if (win) {
        // The stored level is an int: past the last one the player stays there.
        if (level < std::numeric_limits<int>::max())
            ++level;
        // Winning level 2 of a list of 3 stores 3, which sends the next load to the mixed levels.
        // A loss leaves the stored level alone.
        store.SetInt(keys::kLevel, level);
        if (auto* sound = gameObject().GetComponent<AudioSource>())
            sound->Play();
    }
}

void GameManager::LoadLevel() {
    scene().LoadScene(0);
}

void GameManager::Reload() {
    // With the flag cleared, the load keeps the stored name and mix instead of drawing new ones.
    scene().settings().SetInt(keys::kWin, 0);
    LoadLevel();
}

}  // namespace ink
