// The interface manager: shows and hides the menu, the start button, the
// play panel and the result panel, and holds the three bars.
#pragma once

#include <string>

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
    /// Under the result message: why the match ended. Optional.
    Ref<UiText> gameOverReason;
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
    /// Why the match ended, from the loser's side: empty when no fighter lost
    /// it (a game over called from outside the fight).
    static std::string ReasonText(bool win);
};

}  // namespace ink
