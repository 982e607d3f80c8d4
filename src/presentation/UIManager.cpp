/*
 * Switches the menu, play and result panels and writes the result texts. StartGame, Restart and
 * LoadLevel pass the player's choice on to GameManager; its onGameOver event comes back through
 * the subscription made in OnCreate. OnGameOver then shows the result and has ReasonText ask the
 * losing fighter how he was beaten. The drawing hint stands apart from this and is driven by its
 * caller through ShowDrawingHint.
 */
#include "presentation/UIManager.h"

#include <string>
#include <utility>

#include "fighters/EnemyController.h"
#include "fighters/PlayerController.h"
#include "match/GameManager.h"
#include "platform/Fields.h"
#include "platform/GameObject.h"
#include "platform/SceneSingleton.h"

namespace ink {

void UIManager::DescribeFields(FieldTable<Component>& t) {
    t.Add("menuPanel", &UIManager::menuPanel)
        .Add("startButton", &UIManager::startButton)
        .Add("playPanel", &UIManager::playPanel)
        .Add("gameOverPanel", &UIManager::gameOverPanel)
        .Add("gameOverMessage", &UIManager::gameOverMessage)
        .Add("gameOverButtonText", &UIManager::gameOverButtonText)
        .Add("gameOverReason", &UIManager::gameOverReason)
        .Add("hint", &UIManager::hint)
        .Add("inkCounter", &UIManager::inkCounter)
        .Add("playerHealth", &UIManager::playerHealth)
        .Add("enemyHealth", &UIManager::enemyHealth)
        .Operation("StartGame", &UIManager::StartGame)
        .Operation("ShowStartButton", &UIManager::ShowStartButton)
        .Operation("Restart", &UIManager::Restart)
        .Operation("LoadLevel", &UIManager::LoadLevel);
    // The panels, the start button and the result texts are used without a test;
    // the three bars are tested before use.
    t.Check<UIManager>([](const UIManager& u, LoadContext& ctx) {
        // gameOverReason and hint are left out because the code tests them before use. A new
        // reference that is used untested belongs in this list.
        const std::pair<const char*, bool> needed[] = {
            {"menuPanel", static_cast<bool>(u.menuPanel)},
            {"startButton", static_cast<bool>(u.startButton)},
            {"playPanel", static_cast<bool>(u.playPanel)},
            {"gameOverPanel", static_cast<bool>(u.gameOverPanel)},
            {"gameOverMessage", static_cast<bool>(u.gameOverMessage)},
            {"gameOverButtonText", static_cast<bool>(u.gameOverButtonText)}};
        for (const auto& [field, set] : needed)
            if (!set)
                ctx.Fail("field \"" + std::string(field) + "\": the interface manager needs it");
    });
}

UIManager& UIManager::Instance() {
    return SceneSingleton<UIManager>::Get("UIManager");
}

void UIManager::OnCreate() {
    GameManager::Instance().onGameOver.Subscribe(*this, [this](bool win) { OnGameOver(win); });
}

void UIManager::StartGame() {
    menuPanel->SetActive(false);
    playPanel->SetActive(true);
    // Comes last, so that whatever the start sets off finds the play panel already active.
    GameManager::Instance().StartGame();
}

void UIManager::ShowStartButton() {
    startButton->SetActive(true);
}

void UIManager::ShowDrawingHint(bool drawn, bool connected) {
    UiText* line = hint.get();
    if (!line)
        return;
    // The scene's own wording stands until something has been drawn.
    if (firstHint_.empty())
        firstHint_ = line->text;
    // Hidden only when something is drawn and it is connected. The text is still set then, but not
    // seen. With nothing drawn, `connected` makes no difference.
    line->gameObject().SetActive(!drawn || !connected);
    line->text = !drawn ? firstHint_ : "Start your stroke on the hilt";
}

void UIManager::OnGameOver(bool win) {
    gameOverPanel->SetActive(true);
    gameOverMessage->text = win ? "YOU WIN!!!" : "YOU LOSE!!!";
    gameOverButtonText->text = win ? "CONTINUE" : "TRY AGAIN";
    // Written even when the reason is empty, which clears any text the scene left there.
    if (UiText* reason = gameOverReason.get())
        reason->text = ReasonText(win);
}

// `win` is from the player's side, so the loser is the opponent on a win and the player otherwise.
// A win with FellOff gives "Opponent fell off the edge", a loss "Fell off the edge".
std::string UIManager::ReasonText(bool win) {
    const PlayerBase& loser = win ? static_cast<PlayerBase&>(EnemyController::Instance())
                                  : static_cast<PlayerBase&>(PlayerController::Instance());
    switch (loser.defeat()) {
        case Defeat::CutDown:
            return win ? "Opponent cut down" : "Cut down";
        case Defeat::ShotDown:
            return win ? "Opponent shot down" : "Shot down";
        case Defeat::FellOff:
            return win ? "Opponent fell off the edge" : "Fell off the edge";
        // Leaves the switch for the empty string below. A new Defeat value needs its own case, or
        // it ends up there as well.
        case Defeat::None:
            break;
    }
    return {};
}

// PauseMenu::Restart comes through here too, so a change affects both the result panel and the
// pause menu.
void UIManager::Restart() {
    GameManager::Instance().Reload();
}

void UIManager::LoadLevel() {
    GameManager::Instance().LoadLevel();
}

}  // namespace ink
