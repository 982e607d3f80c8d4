// The world both physics-step benchmarks build: two ragdoll fighters on a wide
// ground and a welded chain of small circles (a drawn sword) lying beside one
// of them. The raw Box2D world and the engine scene are made from this one
// description, so any difference in their step times is the engine's.
#pragma once

#include <box2d/box2d.h>

#include <array>
#include <glm/vec2.hpp>

namespace ink::bench {

/// Length of one physics step, as physics.json and the engine's clock have it.
inline constexpr float kStep = 0.02f;
inline constexpr int kVelocityIterations = 8;
inline constexpr int kPositionIterations = 3;
inline constexpr float kGravity = -9.81f;
/// Steps run before timing: the chain has fallen and settled on the ground.
inline constexpr int kWarmUpSteps = 50;

// What the engine's components default to, written out so the raw world
// uses the same values.
inline constexpr float kDensity = 1.0f;
inline constexpr float kFriction = 0.4f;
inline constexpr float kAngularDamping = 0.05f;

/// The horizontal force each fighter's root gets every step, towards the other.
inline constexpr float kPush = 0.25f;
// The first circle of the chain is handed a force of nothing before every
// step, as the fighters' roots are handed their pushes. That does not move
// it, but it wakes the body whenever its island has just fallen asleep, so
// every timed step simulates the whole chain: in play the sword is held and
// never rests. Left alone, the chain falls asleep part way through a run
// (at a step that depends on N and on continuous collision), and the
// timings would measure when that happened rather than the step.

enum class BoneShape { Box, Capsule };

/// One ragdoll bone. Its shape is centred on the bone; a vertical capsule is
/// `size.x` wide and `size.y` tall, round ends included.
struct Bone {
    const char* name;
    int parent;  ///< index of the parent bone, -1 for the root
    BoneShape shape;
    glm::vec2 size;
    glm::vec2 centre;  ///< relative to the fighter's feet, x towards +x
    glm::vec2 joint;   ///< the hinge with the parent, in the same frame
};

// Every coordinate is a multiple of 1/64 m: the engine places child bones
// through parent-relative poses, and exact binary values make those round
// trips lossless, so both builders hand Box2D bit-identical bodies.
inline constexpr std::array<Bone, 16> kBones{{
    {"Pelvis", -1, BoneShape::Box, {0.3125f, 0.1875f}, {0.0f, 1.0f}, {0.0f, 1.0f}},
    {"Abdomen", 0, BoneShape::Capsule, {0.25f, 0.3125f}, {0.0f, 1.25f}, {0.0f, 1.09375f}},
    {"Chest", 1, BoneShape::Box, {0.34375f, 0.3125f}, {0.0f, 1.53125f}, {0.0f, 1.40625f}},
    {"Head", 2, BoneShape::Capsule, {0.21875f, 0.25f}, {0.0f, 1.84375f}, {0.0f, 1.6875f}},
    {"UpperArmL", 2, BoneShape::Capsule, {0.09375f, 0.3125f}, {-0.25f, 1.46875f}, {-0.25f, 1.625f}},
    {"ForearmL", 4, BoneShape::Capsule, {0.09375f, 0.28125f}, {-0.25f, 1.1875f}, {-0.25f, 1.3125f}},
    {"HandL", 5, BoneShape::Box, {0.0625f, 0.09375f}, {-0.25f, 0.984375f}, {-0.25f, 1.03125f}},
    {"UpperArmR", 2, BoneShape::Capsule, {0.09375f, 0.3125f}, {0.25f, 1.46875f}, {0.25f, 1.625f}},
    {"ForearmR", 7, BoneShape::Capsule, {0.09375f, 0.28125f}, {0.25f, 1.1875f}, {0.25f, 1.3125f}},
    {"HandR", 8, BoneShape::Box, {0.0625f, 0.09375f}, {0.25f, 0.984375f}, {0.25f, 1.03125f}},
    {"ThighL",
     0,
     BoneShape::Capsule,
     {0.125f, 0.4375f},
     {-0.09375f, 0.6875f},
     {-0.09375f, 0.90625f}},
    {"ShinL",
     10,
     BoneShape::Capsule,
     {0.109375f, 0.40625f},
     {-0.09375f, 0.265625f},
     {-0.09375f, 0.46875f}},
    {"FootL", 11, BoneShape::Box, {0.15625f, 0.0625f}, {-0.0625f, 0.03125f}, {-0.09375f, 0.0625f}},
    {"ThighR", 0, BoneShape::Capsule, {0.125f, 0.4375f}, {0.09375f, 0.6875f}, {0.09375f, 0.90625f}},
    {"ShinR",
     13,
     BoneShape::Capsule,
     {0.109375f, 0.40625f},
     {0.09375f, 0.265625f},
     {0.09375f, 0.46875f}},
    {"FootR", 14, BoneShape::Box, {0.15625f, 0.0625f}, {0.125f, 0.03125f}, {0.09375f, 0.0625f}},
}};

/// Where each fighter stands, and which way its root is pushed.
inline constexpr std::array<float, 2> kFighterX{-3.0f, 3.0f};
inline constexpr std::array<float, 2> kPushDirection{1.0f, -1.0f};

inline constexpr float kChainRadius = 0.1f;
inline constexpr float kChainSpacing = 0.2f;
/// The chain starts just past the right fighter's outer hand and runs away
/// from both fighters, so it falls onto the ground and onto nothing else.
inline constexpr glm::vec2 kChainStart{3.40625f, 0.984375f};

inline glm::vec2 ChainPosition(int i) {
    return {kChainStart.x + kChainSpacing * static_cast<float>(i), kChainStart.y};
}

/// The ground: a box whose top is at y = 0, reaching well past both ends of
/// the chain however long it is.
struct Ground {
    glm::vec2 centre;
    glm::vec2 size;
};

inline Ground GroundFor(int chainLength) {
    const float left = -10.0f;
    const float right = ChainPosition(chainLength).x + 10.0f;
    return {{(left + right) * 0.5f, -0.5f}, {right - left, 1.0f}};
}

/// Contacts of a raw world whose shapes touch, for the benchmarks' counters.
inline int TouchingContacts(const b2World& world) {
    int touching = 0;
    for (const b2Contact* c = world.GetContactList(); c; c = c->GetNext())
        if (c->IsTouching())
            ++touching;
    return touching;
}

}  // namespace ink::bench
