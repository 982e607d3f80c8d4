/*
 * Puts the state of both fighters into one line of text, which RunHeadless prints at each trace
 * interval.
 */
#include "app/MatchTrace.h"

#include <cstdio>

#include "fighters/EnemyController.h"
#include "fighters/PlayerController.h"
#include "platform/Scene.h"

namespace ink {

const GameObject* FighterHead(const PlayerBase& fighter) {
    return fighter.gameObject().FindChild("Ragdoll/Pelvis/Spine/Chest/Head");
}

namespace {

// A fighter without a head at that path gives 0, which in the trace looks the same as a head at
// height 0.
float HeadHeight(const PlayerBase& fighter) {
    const GameObject* head = FighterHead(fighter);
    return head ? head->position().y : 0.0f;
}

}  // namespace

// Returns an empty line unless both fighters are found; RunHeadless takes that as nothing to
// print.
std::string TraceLine(Scene& scene) {
    auto* player = scene.FindObjectOfType<PlayerController>();
    auto* enemy = scene.FindObjectOfType<EnemyController>();
    if (!player || !enemy)
        return {};
    char line[256];
    // The temporary string made from the state's name lives until the end of this whole statement,
    // so its c_str() stays valid while snprintf reads it.
    std::snprintf(
        line, sizeof line,
        "trace t=%.2f player x=%.2f dir=%.2f hp=%d head=%.2f | enemy x=%.2f dir=%.0f hp=%d "
        "head=%.2f state=%s | distance=%.2f touching=%d",
        scene.clock().time(), player->gameObject().position().x, player->direction(),
        player->currentHealthValue(), HeadHeight(*player), enemy->gameObject().position().x,
        enemy->direction(), enemy->currentHealthValue(), HeadHeight(*enemy),
        std::string(StateName(enemy->state)).c_str(),
        glm::distance(player->gameObject().position(), enemy->gameObject().position()),
        enemy->touchingOpponent() ? 1 : 0);
    return line;
}

}  // namespace ink
