#include "sim/SimPilot.h"

#include <cmath>
#include <glm/geometric.hpp>

#include "fighters/EnemyController.h"
#include "fighters/PlayerController.h"
#include "platform/Input.h"
#include "platform/Scene.h"

namespace ink {

namespace {

/// Farther apart than this, the scripted player walks at full speed.
constexpr float kCloseDistance = 12.0f;
/// How long the scripted player backs off after losing health.
constexpr double kBackOffSeconds = 0.6;
/// The band of distances the cautious player keeps to: out of reach of most
/// enemy blades, near enough to close in on one that turns away.
constexpr float kKeepNear = 8.0f;
constexpr float kKeepFar = 11.0f;
/// An opponent moving away faster than this (units per second) retreats,
/// and the cautious player lunges at it for this long.
constexpr float kRetreatSpeed = 1.5f;
constexpr double kLungeSeconds = 0.8;
/// Neither fighter moving this far (units) in this long is a standstill: a
/// clinch, or a blade resting on an enemy held at its stage border. Damage
/// comes only when a contact begins, so a resting one never ends the duel.
constexpr float kStandstillTravel = 0.5f;
constexpr double kStandstillSeconds = 1.5;
/// How a steering player breaks a standstill: a step back when in contact,
/// so the next touch is a new hit; otherwise a push in, and a step back the
/// next time if pushing in changed nothing.
constexpr double kStepBackSeconds = 0.4;
constexpr double kPushInSeconds = 0.8;
}  // namespace

void Pilot::BeforeFrame() {
    if (policy_ == SimPolicy::Idle)
        return;
    if (policy_ == SimPolicy::Hold) {
        Drag(1.0f);
        return;
    }
    PlayerController& player = PlayerController::Instance();
    EnemyController& enemy = EnemyController::Instance();
    const double now = scene_.clock().time();
    const int health = player.currentHealthValue();
    if (pressed_ && health < lastHealth_)
        backOffUntil_ = now + kBackOffSeconds;
    lastHealth_ = health;

    const glm::vec3 me = player.gameObject().position(), them = enemy.gameObject().position();
    const float toward = them.x >= me.x ? 1.0f : -1.0f;
    float dir = 0.0f;
    if (const auto unstick = BreakStandstill(now, me.x, them.x, player.touchingOpponent()))
        dir = *unstick * toward;
    else if (policy_ == SimPolicy::Eager)
        dir = toward;
    else if (policy_ == SimPolicy::Cautious)
        dir = Cautious(now, me, them, toward);
    else
        dir = Scripted(now, me, them, toward);
    Drag(dir);
}

void Pilot::Drag(float dir) {
    const Input& input = scene_.input();
    const glm::vec2 anchor(0.5f * input.screenWidth(), 0.5f * input.screenHeight());
    const glm::vec2 at =
        anchor + glm::vec2(dir * PlayerController::Instance().joystickWidthPixels(), 0.0f);
    if (!pressed_) {
        // The press frame fixes the drag's origin; deflection starts with the next.
        scene_.input().Press(anchor);
        pressed_ = true;
    } else {
        scene_.input().Move(at);
    }
}

std::optional<float> Pilot::BreakStandstill(double now, float me, float them, bool touching) {
    if (stillSince_ < 0.0 || std::abs(me - stillMe_) > kStandstillTravel ||
        std::abs(them - stillThem_) > kStandstillTravel) {
        stillSince_ = now;
        stillMe_ = me;
        stillThem_ = them;
        pushedIn_ = false;
    } else if (now - stillSince_ >= kStandstillSeconds) {
        const bool back = touching || pushedIn_;
        unstickDir_ = back ? -1.0f : 1.0f;
        unstickUntil_ = now + (back ? kStepBackSeconds : kPushInSeconds);
        pushedIn_ = !back;
        stillSince_ = now;
    }
    if (now < unstickUntil_)
        return unstickDir_;
    return std::nullopt;
}

float Pilot::Scripted(double now, glm::vec3 me, glm::vec3 them, float toward) const {
    if (now < backOffUntil_)
        return -0.7f * toward;
    return glm::distance(me, them) > kCloseDistance ? toward : 0.5f * toward;
}

float Pilot::Closing(glm::vec3 them, float toward) {
    const float closing = seenThem_ ? (lastThemX_ - them.x) * toward / kSimFrameTime : 0.0f;
    lastThemX_ = them.x;
    seenThem_ = true;
    return closing;
}

float Pilot::Cautious(double now, glm::vec3 me, glm::vec3 them, float toward) {
    if (Closing(them, toward) < -kRetreatSpeed)
        lungeUntil_ = now + kLungeSeconds;
    const float gap = std::abs(them.x - me.x);
    if (now < lungeUntil_)
        return toward;
    if (gap < kKeepNear)
        return -toward;
    return gap > kKeepFar ? 0.5f * toward : 0.0f;
}

}  // namespace ink
