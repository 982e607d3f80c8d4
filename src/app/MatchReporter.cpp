/*
 * Writes one line when a duel begins and one when the game ends, from what the scene holds at that
 * moment. OnCreate subscribes to both events of the GameManager. The end is reported inside the
 * event itself, while the start only sets a flag that OnFrame picks up.
 */
#include "app/MatchReporter.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "drawing/DrawManager.h"
#include "fighters/EnemyController.h"
#include "fighters/PlayerController.h"
#include "match/GameManager.h"
#include "platform/Fields.h"
#include "platform/Scene.h"

namespace ink {

// Describes no fields, so the match number and the callbacks have to be set from code.
void MatchReporter::DescribeFields(FieldTable<Component>&) {}

void MatchReporter::OnCreate() {
    GameManager::Instance().onGameOver.Subscribe(*this, [this](bool win) { Report(win); });
    GameManager::Instance().onGameStart.Subscribe(*this, [this] { swordPending_ = true; });
}

void MatchReporter::OnFrame() {
    // The flag is cleared as it is read, so one start gives one sword line.
    if (std::exchange(swordPending_, false))
        ReportSword();
}

void MatchReporter::ReportSword() {
    int joints = 0, connected = 0;
    if (auto* draw = scene().FindObjectOfType<DrawManager>()) {
        for (const Ref<DrawnJoint>& j : draw->joints) {
            // A reference whose joint is gone is skipped, as are joints that are not the player's.
            // With seven player joints left and five able to deal damage, the line says joints=7
            // connected=5.
            if (const DrawnJoint* joint = j.get(); joint && joint->isPlayer) {
                ++joints;
                connected += joint->canDealDamage ? 1 : 0;
            }
        }
    }
    const std::string line = "sword " + std::to_string(matchNumber) +
                             " joints=" + std::to_string(joints) +
                             " connected=" + std::to_string(connected);
    if (printSword)
        printSword(line);
    else
        std::puts(line.c_str());
}

void MatchReporter::Report(bool win) {
    auto* player = scene().FindObjectOfType<PlayerController>();
    auto* enemy = scene().FindObjectOfType<EnemyController>();
    char line[256];
    // The level is stored from 0 and shown from 1, so a stored 0 prints level=1; the LL suffix
    // gives the long long that %lld needs. A fighter missing from the scene is reported with 0
    // health.
    std::snprintf(line, sizeof line,
                  "match %d level=%lld result=%s time=%.2f player_hp=%d enemy_hp=%d", matchNumber,
                  GameManager::Instance().level + 1LL, win ? "win" : "loss", scene().clock().time(),
                  // A last hit may take more than was left; no one has less than none.
                  player ? std::max(0, player->currentHealthValue()) : 0,
                  enemy ? std::max(0, enemy->currentHealthValue()) : 0);
    if (print)
        print(line);
    else
        std::puts(line);
}

}  // namespace ink
