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
    /// The drawing phase's line of advice. Optional.
    Ref<UiText> hint;
    Ref<FillBar> inkCounter;
    Ref<FillBar> playerHealth;
    Ref<FillBar> enemyHealth;

    static UIManager& Instance();

    /// The start button: menu away, play panel up, then the match starts.
    void StartGame();
    void ShowStartButton();
    /// The hint for what has been drawn: how to begin while nothing is,
    /// where to begin while no ink is on the hilt, and nothing once it is.
    void ShowDrawingHint(bool drawn, bool connected);
    /// The result panel's second button: the same level again.
    void Restart();
    /// The result panel's button: the next match.
    void LoadLevel();

    static void DescribeFields(FieldTable<Component>& t);

protected:
    void OnCreate() override;

private:
    void OnGameOver(bool win);
    /// The hint the scene gave, for while nothing has been drawn.
    std::string firstHint_;
    /// Why the match ended, from the loser's side: empty when no fighter lost
    /// it (a game over called from outside the fight).
    static std::string ReasonText(bool win);
};

}  // namespace ink
