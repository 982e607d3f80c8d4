// The duel world on Box2D alone: the baseline the engine's step is measured
// against.
#pragma once

#include <box2d/box2d.h>

#include <utility>
#include <vector>

#include "DuelLayout.h"

namespace ink::bench {

/// Two fighters, the ground and a welded chain of `chainLength` circles, made
/// in the order the engine makes them, stepped as the engine steps.
class RawDuel {
public:
    RawDuel(int chainLength, bool continuous);
    RawDuel(const RawDuel&) = delete;
    RawDuel& operator=(const RawDuel&) = delete;

    /// One physics step: the pushes, then the Box2D step.
    void Step();

    /// Dynamic bodies in the order they were made: fighter bones, then the chain.
    const std::vector<b2Body*>& bodies() const { return bodies_; }
    int touchingContactCount() const { return TouchingContacts(world_); }
    b2World& world() { return world_; }

private:
    void AddBoneShape(b2Body& body, int bone);
    void AddCircle(b2Body& body);
    void AddFixture(b2Body& body, const b2Shape& shape);

    b2World world_;
    std::vector<b2Body*> bodies_;
    /// The fighters' roots and the chain's first circle, with their forces.
    std::vector<std::pair<b2Body*, b2Vec2>> pushed_;
};

}  // namespace ink::bench
