// The match as the game plays it, for the sword benchmarks: the game's own
// scene with a straight drawn sword of any length, started and then duelled.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "platform/Physics2D.h"
#include "platform/Scene.h"

namespace ink {
class DrawnJoint;
}

namespace ink::bench {

/// The game's assets folder.
std::filesystem::path GameAssets();

/// How welded sword joints are simulated.
enum class Pieces {
    /// The game's physics.json: welded pieces as compound bodies.
    Compound,
    /// Each joint its own body, welds solved by Box2D and projected back.
    Welds,
    /// Each joint its own body, welds solved by Box2D alone.
    WeldsUnprojected,
};
const char* PiecesName(Pieces pieces);

/// A folder that is the game's assets (links to the game's files) but for
/// the first level, which has the plain swords and flat ground of RawSword's
/// world, and for physics.json: the game's for `Compound`, with compounds
/// turned off for the others (and weld projection too, for
/// `WeldsUnprojected`). Made on first use, removed by RemoveGeneratedAssets.
std::filesystem::path GameAssetsWith(Pieces pieces);
void RemoveGeneratedAssets();

/// The game's physics settings, as its physics.json gives them.
const PhysicsSettings& GamePhysics();

/// The frame time of the headless game.
inline constexpr float kFrameTime = 1.0f / 60.0f;

/// The draw manager's joint distance: drawn joints are this far apart, and
/// each welds to what lies within this radius of it.
inline constexpr float kJointDistance = 0.2f;

/// The sword drawn from the base outward, away from the enemy: every joint is
/// 0.2 past the one before, as a straight stroke spawns them.
glm::vec2 SwordJointPosition(glm::vec2 base, int i);
/// Which way the drawn sword runs from its base.
inline constexpr float kSwordDirection = -1.0f;

/// The game scene loaded from `assets`, two frames in (every manager has had
/// its first frame), with `joints` drawn joints spawned the way the draw
/// manager spawns them, but past the ink limit.
class SwordScene {
public:
    SwordScene(int joints, const std::filesystem::path& assets);
    ~SwordScene();
    SwordScene(const SwordScene&) = delete;
    SwordScene& operator=(const SwordScene&) = delete;

    /// The start button: every drawn joint goes dynamic and checks its route
    /// to the sword base.
    void Start();
    /// After the start: hits that hurt nobody, the player pressing to run,
    /// and a few frames for the duel to get going.
    void BeginDuel();
    /// After the start, for a whole match: the player presses to run, and
    /// hits hurt as in the game, so the match ends as the game's would.
    void BeginMatch();
    /// One frame of 1/60 s; the player runs in for 1.5 s and back for 1.5 s,
    /// so the sword swings.
    void Frame();
    /// One frame of a match played to its end: the player runs in for 1 s
    /// and back for 1/3 s, as the game's scripted duel does, so that it
    /// keeps up with an enemy its sword knocks back.
    void MatchFrame();

    Scene& scene() { return *scene_; }
    /// Physics steps run so far.
    long physicsSteps() const;
    /// Whether both fighters are still in the match.
    bool duelRunning() const;
    glm::vec2 swordBase() const { return base_; }
    /// How far the tip of the sword is from where it was drawn, relative to
    /// the base: near 0 while the sword holds its shape.
    float tipDrift() const;
    /// The largest difference of two neighbouring joints' distance from the
    /// joint distance, as a share of it: near 0 while no weld gives.
    float neighbourStretch() const;

    /// The connection check's work at the start, worked out from the weld
    /// graph without running it. The start searches the sword once from every
    /// player joint that holds, and once more from those welded to a base
    /// (DrawnJoint::DetachCutOff): joints reached and welds followed, summed
    /// over both searches. Linear in the sword: each joint is reached at most
    /// once per search.
    struct CheckWork {
        long reached = 0;
        long followed = 0;
    };
    CheckWork PredictCheckWork() const;

private:
    std::unique_ptr<Scene> scene_;
    std::vector<DrawnJoint*> joints_;
    glm::vec2 base_{0.0f};
    glm::vec2 tipFromBase_{0.0f};
    int frame_ = 0;
};

}  // namespace ink::bench
