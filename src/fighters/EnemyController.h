// The computer's fighter: a randomised state machine on the distance to the
// player and the edges of the stage writes its direction value.
#pragma once

#include <array>
#include <glm/vec2.hpp>
#include <string>
#include <string_view>
#include <utility>

#include "fighters/PlayerBase.h"

namespace ink {

class EnemyController : public PlayerBase {
public:
    enum class State : std::int32_t {
        None = 0,
        Attack = 1,
        RetreatStop = 2,
        Retreat = 3,
        SweetSpot = 4,
        CatchUp = 5,
    };

    float stageBorders = 40.0f;
    glm::vec2 startMoveDelay{0.2f, 0.4f};
    glm::vec2 outerDistanceBorder{15.0f, 40.0f};
    glm::vec2 innerDistanceBorder{20.0f, 35.0f};
    float attackChance = 0.1f;
    glm::vec2 minMaxAttackTime{0.2f, 0.4f};
    float retreatChance = 0.5f;
    glm::vec2 minMaxStartRetreatTime{0.5f, 1.2f};
    glm::vec2 sweetSpotTime{2.0f, 3.0f};
    State state = State::None;
    float t = 0.0f;
    /// The opponent's display name for this scene load, written by the game manager.
    std::string playerName;

    static EnemyController& Instance();
    void TakeDamage(Collider2D* limb, glm::vec3 position, int damage, bool fallBack) override;

    /// One frame of the state machine, with distance d to the player and the
    /// enemy's x. Public so tests can drive it with set distances.
    void Think(float d, float x, float frameTime);

    static void DescribeFields(FieldTable<Component>& t);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnGameStart() override;
    void OnGameFinish(bool win) override;
    void OnFall() override;

private:
    Routine MoveIfNotStarted();
    /// The near band past the right-hand border, or held in a retreat by the
    /// touch: strikes and pauses in turn.
    void Cornered(float frameTime);
    /// A random value in [x, y] of a pair.
    float RandomIn(glm::vec2 range);

    Ref<GameObject> player;
};

template <>
struct EnumNames<EnemyController::State> {
    using S = EnemyController::State;
    static constexpr std::array<std::pair<std::string_view, S>, 6> values{
        {{"None", S::None},
         {"Attack", S::Attack},
         {"RetreatStop", S::RetreatStop},
         {"Retreat", S::Retreat},
         {"SweetSpot", S::SweetSpot},
         {"CatchUp", S::CatchUp}}};
};

/// The state's name, for traces.
std::string_view StateName(EnemyController::State state);

}  // namespace ink
