/*
 * Measures a duel with a downward ray from each fighter's head. The constructor stores each
 * fighter's standing height as a baseline; AfterFrame then compares the current heights with it
 * and adds up the idle time and the rise. Build it while both fighters stand, before the frames it
 * is to measure.
 */
#include "sim/DuelFeel.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "app/MatchTrace.h"
#include "fighters/EnemyController.h"
#include "fighters/PlayerController.h"
#include "platform/GameObject.h"
#include "platform/Physics2D.h"
#include "platform/Scene.h"

namespace ink {

namespace {

/// How high the fighter's head is over the ground beneath it; nothing when
/// there is no ground below (over a gap, or past the end of the stage).
std::optional<float> HeadOverGround(const PlayerBase& fighter) {
    const GameObject* head = FighterHead(fighter);
    if (!head)
        return std::nullopt;
    const glm::vec3 at = head->position();
    const auto hit =
        fighter.scene().physics().Raycast({at.x, at.y}, {0.0f, -1.0f}, 200.0f, fighter.ground);
    if (!hit)
        return std::nullopt;
    return at.y - hit->point.y;
}

}  // namespace

DuelFeel::DuelFeel(Scene& scene) : scene_(scene) {
    player_.standing = HeadOverGround(PlayerController::Instance()).value_or(0.0f);
    enemy_.standing = HeadOverGround(EnemyController::Instance()).value_or(0.0f);
}

void DuelFeel::AfterFrame(float frameTime) {
    const EnemyController& enemy = EnemyController::Instance();
    const PlayerController& player = PlayerController::Instance();
    const float x = enemy.gameObject().position().x;
    if (enemy.running() && enemy.direction() == 0.0f && std::abs(x) > enemy.stageBorders)
        idle_ += frameTime;
    Watch(player, player_, frameTime);
    Watch(enemy, enemy_, frameTime);
}

void DuelFeel::Watch(const PlayerBase& fighter, Head& head, float frameTime) {
    if (!fighter.running() || fighter.currentHealthValue() <= 0)
        return;
    const std::optional<float> over = HeadOverGround(fighter);
    // With no ground below, the rise counts as 0, which also ends a run above the limit.
    const float rise = over ? *over - head.standing : 0.0f;
    highest_ = std::max(highest_, rise);
    // Only an unbroken run counts: at 1/60 s a frame it takes about 30 frames to reach 0.5 s, and
    // one frame at or below the limit starts again from zero. `rose_` stays set once reached.
    head.above = rise > kRiseLimit ? head.above + frameTime : 0.0;
    rose_ = rose_ || head.above > kRiseSeconds;
}

}  // namespace ink
