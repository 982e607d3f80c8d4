// A fixture for the drawing and attachment tests: the real game scene of a
// chosen level, with helpers to draw, to place drawn joints by hand and to
// reach the fighters' limbs.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "attachments/Attachment.h"
#include "attachments/Canon.h"
#include "drawing/DrawManager.h"
#include "drawing/DrawnJoint.h"
#include "fighters/EnemyController.h"
#include "fighters/PlayerController.h"
#include "fighters/RagdolController.h"
#include "match/GameManager.h"
#include "match/VibrationManager.h"
#include "platform/Physics2D.h"
#include "presentation/UIManager.h"
#include "support/Files.h"
#include "support/MatchScene.h"
#include "support/Stroke.h"

namespace ink::test {

class InkScene : public MatchScene {
protected:
    /// One physics step per frame.
    static constexpr float kStep = 0.02f;
    /// Open air above the stage, out of reach of both fighters and swords.
    static constexpr glm::vec3 kAir{-4.0f, 9.0f, 0.0f};
    /// How close a drawn point lands to where it was aimed (the screen round trip).
    static constexpr float kAim = 1e-3f;

    void SetUp() override { LoadLevel(1); }

    /// Loads the game scene at a 1-based level and runs the frames that clone
    /// the swords and start their attachments.
    void LoadLevel(int level) {
        VibrationManager::Reset();
        data.Write("settings.json", "{\"Level\": " + std::to_string(level - 1) + "}");
        Load("scene.json");
        Run(2);
        haptics.calls.clear();
        audio.calls.clear();
    }

    /// The first 1-based level of the game whose player's sword is the
    /// template `name` (under templates/levels/), so that a test picks its
    /// level by what it holds, whatever the order of the levels.
    static int LevelWith(const std::string& name) {
        const std::filesystem::path assets(INKBLADE_ASSETS);
        const auto scene = nlohmann::json::parse(ReadFile(assets / "scene.json"));
        for (const auto& object : scene["objects"])
            for (const auto& component : object.value("components", nlohmann::json::array()))
                if (component.value("type", "") == "GameManager") {
                    const auto& levels = component["levels"];
                    for (std::size_t i = 0; i < levels.size(); ++i) {
                        const auto level =
                            nlohmann::json::parse(ReadFile(assets / levels[i].get<std::string>()));
                        if (level["playerSword"] == "templates/levels/" + name + ".json")
                            return static_cast<int>(i) + 1;
                    }
                }
        ADD_FAILURE() << "no level has the player's sword " << name;
        return 1;
    }

    /// The cannon above the player's hilt, at this offset from it.
    static int CannonLevel() { return LevelWith("sword_player_cannon_up"); }
    static constexpr glm::vec3 kCannonAt{2.5f, 1.8f, 0.0f};

    /// Unloads the cannons of the enemy's sword, so that every ball in the
    /// scene comes from the player's cannon; returns that one.
    Canon& UnloadEnemyCannons() {
        Canon* player = nullptr;
        for (Canon* c : scene->FindObjectsOfType<Canon>()) {
            if (c->isPlayers)
                player = c;
            else
                c->cannonball = {};
        }
        EXPECT_NE(player, nullptr) << "the level has the player's cannon";
        return *player;
    }

    DrawManager& draw() { return DrawManager::Instance(); }
    UIManager& ui() { return UIManager::Instance(); }
    PlayerController& player() { return PlayerController::Instance(); }
    EnemyController& enemy() { return EnemyController::Instance(); }
    GameObject& Base() { return player().swordGuard()->gameObject(); }
    /// A point given in the sword base's frame, in the world.
    glm::vec3 OnBase(glm::vec3 local) { return Base().position() + Base().rotation() * local; }
    bool StartButtonShown() { return ui().startButton->activeSelf(); }
    int Layer(const char* name) { return scene->physics().settings().LayerNamed(name); }

    void Press(glm::vec3 world) {
        scene->input().Press(ScreenOf(*scene, world));
        scene->Frame(kFrame);
    }
    void MoveTo(glm::vec3 world) {
        scene->input().Move(ScreenOf(*scene, world));
        scene->Frame(kFrame);
    }
    void Release() {
        scene->input().Release();
        scene->Frame(kFrame);
    }
    /// The world position of the i-th joint drawn.
    glm::vec3 Drawn(std::size_t i) { return draw().joints.at(i)->gameObject().position(); }

    /// A drawn joint cloned from the scene's template at `at` and welded with
    /// a circle of radius `r`, as the draw manager would, but without ink.
    DrawnJoint& PlaceJoint(glm::vec3 at, float r) {
        DrawnJoint& j = scene->Instantiate(*draw().joint, at, glm::quat(1, 0, 0, 0));
        j.Init(r);
        return j;
    }
    /// Joints from `from` in steps of `step`, each welded with radius `r`.
    std::vector<DrawnJoint*> PlaceChain(glm::vec3 from, glm::vec3 step, int count, float r) {
        std::vector<DrawnJoint*> chain;
        chain.reserve(count);
        for (int i = 0; i < count; ++i)
            chain.push_back(&PlaceJoint(from + step * static_cast<float>(i), r));
        return chain;
    }
    /// Starts the match the way the start button does.
    void StartMatch() { ui().StartGame(); }
    static bool Detached(const DrawnJoint& j) { return !j.canDealDamage; }

    PlayerBase& Fighter(bool isPlayer) {
        return isPlayer ? static_cast<PlayerBase&>(player()) : static_cast<PlayerBase&>(enemy());
    }
    int Health(bool isPlayer) { return Fighter(isPlayer).currentHealthValue(); }
    /// A point `lift` above the centre of a fighter's head: a small shape put
    /// there touches the head and no other limb.
    glm::vec3 OnHead(bool isPlayer, float lift) {
        auto* rig =
            Fighter(isPlayer).gameObject().FindChild("Ragdoll")->GetComponent<RagdolController>();
        return rig->limbs.at(rig->headId)->gameObject().position() + glm::vec3(0.0f, lift, 0.0f);
    }
    /// Runs past the first intervals of limb damage and knock-back, which
    /// count from time 0.
    void RunPastHitIntervals() {
        while (scene->clock().time() < 0.5f)
            scene->Frame(kFrame);
    }
    void Step() { scene->Frame(kStep); }
    /// A free-moving body that ignores gravity, so it touches what it is put on.
    static void Float(GameObject& o) {
        auto* body = o.GetComponent<Rigidbody2D>();
        body->SetKinematic(false);
        body->SetGravityScale(0.0f);
    }

    int Haptics(HapticType type) const {
        return static_cast<int>(std::count_if(haptics.calls.begin(), haptics.calls.end(),
                                              [type](const auto& c) { return c.type == type; }));
    }
    int Sounds(const std::string& clip) const {
        return static_cast<int>(std::count_if(audio.calls.begin(), audio.calls.end(),
                                              [&](const auto& c) { return c.clip == clip; }));
    }
};

}  // namespace ink::test
