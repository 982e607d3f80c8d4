#include "presentation/UIManager.h"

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
        .Add("inkCounter", &UIManager::inkCounter)
        .Add("playerHealth", &UIManager::playerHealth)
        .Add("enemyHealth", &UIManager::enemyHealth)
        .Operation("StartGame", &UIManager::StartGame)
        .Operation("ShowStartButton", &UIManager::ShowStartButton)
        .Operation("Restart", &UIManager::Restart)
        .Operation("LoadLevel", &UIManager::LoadLevel);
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
    GameManager::Instance().StartGame();
}

void UIManager::ShowStartButton() {
    startButton->SetActive(true);
}

void UIManager::OnGameOver(bool win) {
    gameOverPanel->SetActive(true);
    gameOverMessage->text = win ? "YOU WIN!!!" : "YOU LOSE!!!";
    gameOverButtonText->text = win ? "CONTINUE" : "TRY AGAIN";
}

void UIManager::Restart() {
    GameManager::Instance().Reload();
}

void UIManager::LoadLevel() {
    GameManager::Instance().LoadLevel();
}

}  // namespace ink
