// The interface manager: shows and hides the menu, the start button, the
// play panel and the result panel, and holds the three bars.
#pragma once

#include "platform/Component.h"
#include "platform/Ui.h"
#include "presentation/FillBar.h"

namespace ink {

class UIManager : public Component {
public:
    Ref<GameObject> menuPanel;
    Ref<GameObject> startButton;
    Ref<GameObject> playPanel;
    Ref<GameObject> gameOverPanel;
    Ref<UiText> gameOverMessage;
    Ref<UiText> gameOverButtonText;
    Ref<FillBar> inkCounter;
    Ref<FillBar> playerHealth;
    Ref<FillBar> enemyHealth;

    static UIManager& Instance();

    /// The start button: menu away, play panel up, then the match starts.
    void StartGame();
    void ShowStartButton();
    /// The result panel's second button: the same level again.
    void Restart();
    /// The result panel's button: the next match.
    void LoadLevel();

    static void DescribeFields(FieldTable<Component>& t);

protected:
    void OnCreate() override;

private:
    void OnGameOver(bool win);
};

}  // namespace ink
