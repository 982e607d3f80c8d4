/*
 * Steers the computer's fighter by its distance to the player. Once the match runs, OnFrame hands
 * Think the distance, its own x and the frame time, and Think leaves its decision in `dir`: 1
 * backs off toward +x, -1 advances toward -x, 0 stands. `state` and the countdown `t` carry a
 * decision over from frame to frame, and Cornered works on the same pair when there is no room to
 * retreat. OnStart has to find the player first, since OnFrame does nothing without one.
 */
#include "fighters/EnemyController.h"

#include "fighters/PlayerController.h"
#include "match/GameManager.h"
#include "platform/Fields.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/SceneSingleton.h"

namespace ink {

std::string_view StateName(EnemyController::State state) {
    // A value that the name table lacks comes out as "?".
    for (const auto& [name, value] : EnumNames<EnemyController::State>::values)
        if (value == state)
            return name;
    return "?";
}

void EnemyController::DescribeFields(FieldTable<Component>& t) {
    PlayerBase::DescribeFields(t);
    t.Add("stageBorders", &EnemyController::stageBorders)
        .Add("startMoveDelay", &EnemyController::startMoveDelay)
        .Add("outerDistanceBorder", &EnemyController::outerDistanceBorder)
        .Add("innerDistanceBorder", &EnemyController::innerDistanceBorder)
        .Add("attackChance", &EnemyController::attackChance)
        .Add("minMaxAttackTime", &EnemyController::minMaxAttackTime)
        .Add("retreatChance", &EnemyController::retreatChance)
        .Add("minMaxStartRetreatTime", &EnemyController::minMaxStartRetreatTime)
        .Add("sweetSpotTime", &EnemyController::sweetSpotTime)
        .Add("state", &EnemyController::state)
        .Add("t", &EnemyController::t)
        .Add("playerName", &EnemyController::playerName);
}

EnemyController& EnemyController::Instance() {
    return SceneSingleton<EnemyController>::Get("EnemyController");
}

void EnemyController::OnCreate() {
    PlayerBase::OnCreate();
}

void EnemyController::OnStart() {
    player = &PlayerController::Instance().gameObject();
    const auto& level = GameManager::Instance().activeLevel;
    CloneSword(level ? level->enemySword.get() : nullptr);
}

float EnemyController::RandomIn(glm::vec2 range) {
    return scene().random().Range(range.x, range.y);
}

void EnemyController::OnGameStart() {
    // The stage's border replaces the field's own value, which stays in use when there is no
    // stage.
    if (auto* stage = GameManager::Instance().stage())
        stageBorders = stage->stageBorders;
    PlayerBase::OnGameStart();
    if (gameRunning)
        StartRoutine(MoveIfNotStarted());
}

Routine EnemyController::MoveIfNotStarted() {
    co_await WaitSeconds{RandomIn(startMoveDelay)};
    // Think may have chosen a state during the delay; the coin flip must not override it.
    if (state == State::None)
        dir = scene().random().Value() > 0.5f ? 1.0f : -1.0f;
}

void EnemyController::OnFrame() {
    if (!gameRunning || !player)
        return;
    const glm::vec3 self = gameObject().position();
    Think(glm::distance(self, player->position()), self.x, scene().clock().deltaTime());
}

// The three distance checks are not exclusive, and a later one overrides an earlier. With inner
// borders 2 to 4 and outer borders 3 and 8, a distance of 2.5 sets SweetSpot and then rolls a new
// state in the same frame, while at 6 no check applies and `dir` and `state` stay as they were.
void EnemyController::Think(float d, float x, float frameTime) {
    Random& random = scene().random();
    if (innerDistanceBorder.x < d && d < innerDistanceBorder.y) {
        if (x > stageBorders || x < -stageBorders) {
            dir = 0.0f;
        } else if (state == State::SweetSpot && t > 0.0f) {
            t -= frameTime;
        } else {
            state = State::SweetSpot;
            // Two rolls: half the outcomes stand still, and the rest split evenly between the two
            // directions.
            if (random.Value() > 0.5f)
                dir = 0.0f;
            else
                dir = random.Value() > 0.5f ? 1.0f : -1.0f;
            t = RandomIn(sweetSpotTime);
        }
    }
    if (d < outerDistanceBorder.x) {
        // Backing off while the bodies touch, it is held where it stands (a
        // touching fighter does not move on toward +x): pressed on by a
        // player who only held the drag, it stood for ever. Like a cornered
        // enemy, it strikes out.
        if (x > stageBorders || (state == State::Retreat && enemyCollision)) {
            Cornered(frameTime);
        } else {
            switch (state) {
                case State::Retreat:
                    dir = 1.0f;
                    break;
                case State::RetreatStop:
                    dir = 0.0f;
                    // `t` is tested before it is reduced, so the frame that uses it up still
                    // counts as standing. From 0.02 with frames of 0.016 it goes to 0.004, then
                    // -0.012, and the third frame switches to Retreat.
                    if (t <= 0.0f)
                        state = State::Retreat;
                    t -= frameTime;
                    break;
                case State::Attack:
                    dir = -1.0f;
                    if (t <= 0.0f || enemyCollision)
                        state = State::Retreat;
                    t -= frameTime;
                    break;
                case State::None:
                case State::SweetSpot:
                case State::CatchUp: {
                    // One roll is shared out among three outcomes. With attackChance 0.5 and
                    // retreatChance 0.3, 0.4 attacks, 0.7 retreats and 0.9 pauses. `dir` follows
                    // in the next frame, from the case chosen here.
                    const float r = random.Value();
                    if (r < attackChance) {
                        state = State::Attack;
                        t = RandomIn(minMaxAttackTime);
                    } else if (r < attackChance + retreatChance) {
                        state = State::Retreat;
                    } else {
                        state = State::RetreatStop;
                        t = RandomIn(minMaxStartRetreatTime);
                    }
                    break;
                }
            }
        }
    }
    if (d > outerDistanceBorder.y) {
        if (x < -stageBorders) {
            dir = 0.0f;
        } else {
            dir = -1.0f;
            // Gives up any attack or pause under way, so coming back into close range rolls
            // afresh.
            state = State::CatchUp;
        }
    }
}

// With no room left to back off, standing still let a player who only held
// the drag shove the enemy off its end, or rest a blade on it for ever: a
// resting contact deals no more damage. A cornered enemy strikes out and
// stands between strikes, so blades part and meet again.
void EnemyController::Cornered(float frameTime) {
    switch (state) {
        case State::Attack:
            dir = -1.0f;
            if (t <= 0.0f || enemyCollision) {
                state = State::RetreatStop;
                t = RandomIn(minMaxStartRetreatTime);
            }
            break;
        case State::RetreatStop:
            dir = 0.0f;
            if (t <= 0.0f) {
                state = State::Attack;
                t = RandomIn(minMaxAttackTime);
            }
            break;
        // A fighter that arrives here in any other state strikes at once. Returning early keeps
        // this frame from being charged to the new attack time.
        default:
            dir = -1.0f;
            state = State::Attack;
            t = RandomIn(minMaxAttackTime);
            return;
    }
    t -= frameTime;
}

void EnemyController::TakeDamage(Collider2D* limb, glm::vec3 position, int damage, bool fallBack) {
    // A hit cuts the pause short. In the corner, Retreat falls to Cornered's default case, so the
    // answer there is a strike.
    if (state == State::RetreatStop)
        state = State::Retreat;
    PlayerBase::TakeDamage(limb, position, damage, fallBack);
}

void EnemyController::OnGameFinish(bool win) {
    // `win` is the player's result: false means this fighter won.
    if (!win && anim)
        anim->SetTrigger("Win");
    PlayerBase::OnGameFinish(win);
}

void EnemyController::OnFall() {
    if (crossGuard && crossGuard->joint)
        crossGuard->joint->SetEnabled(false);
}

}  // namespace ink
