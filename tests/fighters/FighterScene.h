// A fixture for the fighter tests: the real game scene with both fighters,
// their rigs and the interface, on real physics, plus helpers to reach them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "fighters/EnemyController.h"
#include "fighters/PlayerController.h"
#include "fighters/RagdolController.h"
#include "match/GameManager.h"
#include "match/VibrationManager.h"
#include "platform/Physics2D.h"
#include "presentation/UIManager.h"
#include "support/MatchScene.h"

namespace ink::test {

/// Runs a callback in every physics step after the fighters' own: made after
/// the scene load, it comes later in creation order, so it sees what they
/// wrote before the physics engine steps.
class StepProbe : public Component {
public:
    std::function<void()> onStep;
    int steps = 0;

protected:
    void OnPhysicsStep() override {
        ++steps;
        if (onStep)
            onStep();
    }
};

class FighterScene : public MatchScene {
protected:
    /// One physics step per frame.
    static constexpr float kStep = 0.02f;

    void SetUp() override {
        VibrationManager::Reset();
        haptics.calls.clear();
        audio.calls.clear();
        LoadGame();
    }
    void LoadGame(std::uint64_t seed = 1) { Load("scene.json", seed); }

    PlayerController& player() { return PlayerController::Instance(); }
    EnemyController& enemy() { return EnemyController::Instance(); }
    PlayerBase& fighter(bool isPlayer) {
        return isPlayer ? static_cast<PlayerBase&>(player()) : static_cast<PlayerBase&>(enemy());
    }
    RagdolController& rig(bool isPlayer) {
        return *fighter(isPlayer)
                    .gameObject()
                    .FindChild("Ragdoll")
                    ->GetComponent<RagdolController>();
    }
    Puppet& puppet(bool isPlayer) {
        return *fighter(isPlayer).gameObject().FindChild("Ragdoll")->GetComponent<Puppet>();
    }
    Animator& animator(bool isPlayer) {
        return *fighter(isPlayer).gameObject().FindChild("Rig")->GetComponent<Animator>();
    }
    /// The registered limb collider of a bone, by muscle index.
    Collider2D* limb(bool isPlayer, int index) { return rig(isPlayer).limbs.at(index).get(); }
    FillBar& healthBar(bool isPlayer) {
        return isPlayer ? *UIManager::Instance().playerHealth : *UIManager::Instance().enemyHealth;
    }

    /// Before-first-frame callbacks (sword clones, rig subscriptions) need
    /// one frame before the match can start.
    void StartMatch() {
        Run(1);
        UIManager::Instance().StartGame();
    }
    void RunUntil(float seconds) {
        while (scene->clock().time() < seconds)
            scene->Frame(kFrame);
    }
    void Step() { scene->Frame(kStep); }

    /// Think is the only writer of the enemy's direction: in the near band
    /// Retreat walks away (+1), Attack walks in (-1) and RetreatStop stands.
    void SetEnemyDir(float dir) {
        EnemyController& e = enemy();
        const auto [state, t] = std::pair(e.state, e.t);
        e.state = dir > 0   ? EnemyController::State::Retreat
                  : dir < 0 ? EnemyController::State::Attack
                            : EnemyController::State::RetreatStop;
        e.t = 1.0f;
        e.Think(1.0f, 0.0f, 0.0f);
        // Held by a touch, a retreat strikes out: the sweet spot's draws
        // give any direction.
        for (int draw = 0; draw < 64 && e.direction() != dir; ++draw) {
            e.state = EnemyController::State::SweetSpot;
            e.t = 0.0f;
            e.Think(25.0f, 0.0f, 0.0f);
        }
        e.state = state;
        e.t = t;
        ASSERT_EQ(e.direction(), dir);
    }

    int Layer(const char* name) { return scene->physics().settings().LayerNamed(name); }
    /// A static box on a layer with a tag, to stand in for the other side's limbs.
    GameObject& Box(const std::string& tag, const char* layer, glm::vec3 at,
                    glm::vec2 size = {0.4f, 0.4f}) {
        GameObject& o = scene->CreateObject("Box " + tag);
        o.SetTag(tag);
        o.SetLayer(Layer(layer));
        o.SetPosition(at);
        o.AddComponent<BoxCollider2D>().size = size;
        return o;
    }
    /// A point inside the fighter's reach trigger, in front of its knees where
    /// no limb of its own is.
    glm::vec3 ReachSpot(bool isPlayer) {
        return fighter(isPlayer).gameObject().position() +
               glm::vec3(isPlayer ? 1.5f : -1.5f, 1.5f, 0.0f);
    }

    int HeavyHaptics() const {
        return static_cast<int>(
            std::count_if(haptics.calls.begin(), haptics.calls.end(),
                          [](const auto& c) { return c.type == HapticType::HeavyImpact; }));
    }
    bool MatchOver() { return UIManager::Instance().gameOverPanel->activeSelf(); }
    std::string ResultMessage() { return UIManager::Instance().gameOverMessage->text; }
    std::string ResultReason() { return UIManager::Instance().gameOverReason->text; }
};

}  // namespace ink::test
