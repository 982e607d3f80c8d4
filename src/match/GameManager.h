// The spine of a match: progress from the settings store, the level's
// configuration and opponent, the two match events, and the reload.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "match/BoolEvent.h"
#include "match/LevelConfig.h"
#include "match/Stage.h"
#include "platform/Camera.h"
#include "platform/Component.h"
#include "platform/Renderer.h"

namespace ink {

class GameManager : public Component {
public:
    /// Entry i configures level i (0-based).
    std::vector<std::shared_ptr<LevelConfig>> levels;
    /// The scene's ground: hidden on creation, shown by StartGame.
    Ref<MeshRenderer> groundRend;
    /// The main camera; Init fills it when missing.
    Ref<Camera> cam;
    /// The current level, 0-based.
    int level = 0;
    /// The configuration of this scene load.
    std::shared_ptr<LevelConfig> activeLevel;
    SceneEvent<> onGameStart;
    BoolEvent onGameOver;

    /// The opponents' names, built once per process.
    static const std::vector<std::string> NAME_LIST;

    static GameManager& Instance();

    /// Reports the start, shows the ground, fires onGameStart, then activates
    /// the level's ground clone.
    void StartGame();
    /// Reports the finish, fires onGameOver, then stores the result and, on a
    /// win, the next level, and plays the win sound.
    void GameOver(bool win);
    /// The Stage on this match's ground, or null when the ground has none.
    Stage* stage() const;
    /// Loads the scene anew: the next match.
    void LoadLevel();
    /// Clears the stored win flag, then reloads.
    void Reload();

    static void DescribeFields(FieldTable<Component>& t);

protected:
    void OnCreate() override;

private:
    void Init();
    void AssignLevel();
    /// A stored index into `levels`; one out of range reads as 0.
    int StoredIndex(const char* key) const;

    Ref<GameObject> ground;
};

}  // namespace ink
