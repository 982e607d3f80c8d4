#include "RawDuel.h"

#include <algorithm>

#include "DuelLayout.h"

namespace ink::bench {

namespace {

b2Vec2 ToB2(glm::vec2 v) {
    return {v.x, v.y};
}

b2Body* MakeDynamic(b2World& world, glm::vec2 at) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = ToB2(at);
    def.angularDamping = kAngularDamping;
    return world.CreateBody(&def);
}

}  // namespace

RawDuel::RawDuel(int chainLength, bool continuous) : world_({0.0f, kGravity}) {
    world_.SetContinuousPhysics(continuous);
    // The engine keeps a static body for joints that hold on to the world.
    // It costs the step little, but body order steers the solver, so the
    // baseline has one too.
    b2BodyDef anchorDef;
    world_.CreateBody(&anchorDef);

    // The engine makes every body first, then every fixture (the ground's
    // static body with its fixture), then every joint, each in the order the
    // components were added: ground, fighters bone by bone, chain.
    for (float x : kFighterX)
        for (int bone = 0; bone < static_cast<int>(kBones.size()); ++bone)
            bodies_.push_back(
                MakeDynamic(world_, {x + kBones[bone].centre.x, kBones[bone].centre.y}));
    for (int i = 0; i < chainLength; ++i)
        bodies_.push_back(MakeDynamic(world_, ChainPosition(i)));
    const auto bone = [&](int fighter, int index) {
        return bodies_[fighter * kBones.size() + index];
    };
    const auto circle = [&](int i) { return bodies_[2 * kBones.size() + i]; };
    for (int fighter = 0; fighter < 2; ++fighter)
        pushed_.push_back({bone(fighter, 0), {kPush * kPushDirection[fighter], 0.0f}});
    if (chainLength > 0)
        pushed_.push_back({circle(0), {0.0f, 0.0f}});

    const Ground ground = GroundFor(chainLength);
    b2BodyDef groundDef;
    groundDef.position = ToB2(ground.centre);
    b2Body* groundBody = world_.CreateBody(&groundDef);
    b2PolygonShape groundBox;
    groundBox.SetAsBox(ground.size.x * 0.5f, ground.size.y * 0.5f, {0.0f, 0.0f}, 0.0f);
    AddFixture(*groundBody, groundBox);
    for (int fighter = 0; fighter < 2; ++fighter)
        for (int index = 0; index < static_cast<int>(kBones.size()); ++index)
            AddBoneShape(*bone(fighter, index), index);
    for (int i = 0; i < chainLength; ++i)
        AddCircle(*circle(i));

    for (int fighter = 0; fighter < 2; ++fighter)
        for (int index = 1; index < static_cast<int>(kBones.size()); ++index) {
            const glm::vec2 at{kFighterX[fighter] + kBones[index].joint.x, kBones[index].joint.y};
            // The engine's hinge takes the connected (parent) body as Box2D's first.
            b2RevoluteJointDef hinge;
            hinge.Initialize(bone(fighter, kBones[index].parent), bone(fighter, index), ToB2(at));
            world_.CreateJoint(&hinge);
        }
    for (int i = 1; i < chainLength; ++i) {
        b2WeldJointDef weld;
        weld.Initialize(circle(i), circle(i - 1), circle(i)->GetPosition());
        world_.CreateJoint(&weld);
    }
}

void RawDuel::AddBoneShape(b2Body& body, int index) {
    const Bone& bone = kBones[index];
    if (bone.shape == BoneShape::Box) {
        b2PolygonShape box;
        box.SetAsBox(bone.size.x * 0.5f, bone.size.y * 0.5f, {0.0f, 0.0f}, 0.0f);
        AddFixture(body, box);
        return;
    }
    // A vertical capsule as the engine builds one: two end circles and the box
    // between them.
    const float radius = bone.size.x * 0.5f;
    const float half = std::max(bone.size.y * 0.5f - radius, 0.0f);
    for (float sign : {-1.0f, 1.0f}) {
        b2CircleShape end;
        end.m_p = {0.0f, sign * half};
        end.m_radius = radius;
        AddFixture(body, end);
    }
    if (radius > b2_linearSlop && half > b2_linearSlop) {
        b2PolygonShape middle;
        middle.SetAsBox(radius, half, {0.0f, 0.0f}, 0.0f);
        AddFixture(body, middle);
    }
}

void RawDuel::AddCircle(b2Body& body) {
    b2CircleShape circle;
    circle.m_radius = kChainRadius;
    AddFixture(body, circle);
}

void RawDuel::AddFixture(b2Body& body, const b2Shape& shape) {
    b2FixtureDef def;
    def.shape = &shape;
    def.density = kDensity;
    def.friction = kFriction;
    body.CreateFixture(&def);
}

void RawDuel::Step() {
    for (auto& [body, force] : pushed_)
        body->ApplyForceToCenter(force, true);
    world_.Step(kStep, kVelocityIterations, kPositionIterations);
}

}  // namespace ink::bench
