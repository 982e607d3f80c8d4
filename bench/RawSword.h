// The sword match on Box2D alone: the baseline of the sword benchmarks.
#pragma once

#include <box2d/box2d.h>

#include <vector>

#include "DuelLayout.h"
#include "platform/Physics2D.h"

namespace ink::bench {

/// Bodies and welds as the game scene has them with a straight drawn sword
/// of `joints` joints: two fighters (a root of the game's mass and sixteen
/// hinged bones each), the player's sword base welded to its fighter, the
/// enemy's sword (base and twenty welded joints), and the drawn joints, each
/// welded to every older joint and to the base its welding circle overlaps,
/// as DrawnJoint::Init welds them. Layers filter as the game's matrix says.
class RawSword {
public:
    /// How the swords are built.
    enum class Kind {
        /// Every joint a body of its own, welded as above.
        Welds,
        /// Each sword (base and joints) one body carrying every part's shape,
        /// welded to its fighter's root, as the game's compound pieces are; the
        /// roots walk at the fighters' top speeds (in for 1 s, back for 1/3 s,
        /// as the benchmarks' player does), so the swords sweep as in a match.
        Compound,
    };

    /// `kinematicJoints`: the drawn joints as they are before the start
    /// (welds only: a compound sword is dynamic from the first).
    RawSword(const PhysicsSettings& settings, int joints, bool kinematicJoints,
             Kind kind = Kind::Welds);
    RawSword(const RawSword&) = delete;
    RawSword& operator=(const RawSword&) = delete;

    /// What the start does to the physics: every drawn joint made dynamic.
    void MakeJointsDynamic();
    /// One physics step as the game runs it: its sub-steps, then forces cleared.
    void Step();

    int bodyCount() const { return bodies_; }
    int jointCount() const { return world_.GetJointCount(); }
    int weldCount() const { return welds_; }
    int touchingContactCount() const { return TouchingContacts(world_); }
    b2World& world() { return world_; }
    /// Where the player's sword base stands, the first drawn joint beside it.
    b2Vec2 swordBase() const { return swordBase_; }

    /// The fixtures on layers in `mask` whose shapes overlap the circle:
    /// what the engine's circle query does, on Box2D alone (its broad-phase
    /// query, then the exact overlap test).
    std::vector<b2Fixture*> OverlapCircle(b2Vec2 center, float radius, LayerMask mask) const;

private:
    b2Body* AddBody(b2Vec2 at, b2BodyType type);
    void AddCircle(b2Body& body, b2Vec2 centre, float radius, float mass, int layer);
    void AddBox(b2Body& body, b2Vec2 halfSize, b2Vec2 centre, float density, int layer);
    void AddCapsule(b2Body& body, b2Vec2 size, b2Vec2 centre, float density, int layer);
    void AddFixture(b2Body& body, const b2Shape& shape, float density, int layer);
    void Weld(b2Body& a, b2Body& b);
    void AddFighter(int side, float x);
    void AddWeldedSwords(int joints, bool kinematicJoints, b2Body& base, b2Body& enemyBase);
    void AddCompoundSwords(int joints, b2Body& base, b2Body& enemyBase);
    void WalkRoots();

    const PhysicsSettings& settings_;
    b2World world_;
    std::vector<int> layers_;  ///< the game's layer of each filter bit
    std::vector<b2Body*> drawn_;
    b2Body* roots_[2] = {};
    b2Vec2 swordBase_{0.0f, 0.0f};
    Kind kind_ = Kind::Welds;
    long steps_ = 0;
    int bodies_ = 0;
    int welds_ = 0;
};

}  // namespace ink::bench
