/*
 * Listens for the game manager's game-over event and turns each one into a line of text, sent to
 * print when that is set and to standard output when it is not.
 */
#include "app/MatchReporter.h"

#include <cstdio>

#include "fighters/EnemyController.h"
#include "fighters/PlayerController.h"
#include "match/GameManager.h"
#include "platform/Fields.h"
#include "platform/Scene.h"

namespace ink {

void MatchReporter::DescribeFields(FieldTable<Component>&) {}

void MatchReporter::OnCreate() {
    GameManager::Instance().onGameOver.Subscribe(*this, [this](bool win) { Report(win); });
}

void MatchReporter::Report(bool win) {
    auto* player = scene().FindObjectOfType<PlayerController>();
    auto* enemy = scene().FindObjectOfType<EnemyController>();
    char line[256];
    // A stored level of 0 is shown as 1, and adding 1LL widens the sum so that the largest int
    // does not overflow. A fighter that is not found counts as 0 health.
    std::snprintf(line, sizeof line,
                  "match %d level=%lld result=%s time=%.2f player_hp=%d enemy_hp=%d", matchNumber,
                  GameManager::Instance().level + 1LL, win ? "win" : "loss", scene().clock().time(),
                  player ? player->currentHealthValue() : 0,
                  enemy ? enemy->currentHealthValue() : 0);
    if (print)
        print(line);
    else
        std::puts(line);
}

}  // namespace ink
