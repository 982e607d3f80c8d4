/*
 * Builds the two-fighter sword world directly on a b2World, steps it and answers circle queries on
 * it. The constructor fills layers_ before any shape exists, because AddFixture and OverlapCircle
 * both translate layers through it. Ground, fighters, sword bases and sword joints follow in that
 * order, since the bases are welded to the roots AddFighter stores and the joints to the bases.
 * The kind passed in picks one body per sword joint or one body per sword, and also whether Step
 * drives the roots. The body pointers kept in drawn_ and roots_ belong to world_ and die with it.
 */
#include "RawSword.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "DuelLayout.h"
#include "SwordScene.h"

namespace ink::bench {

namespace {

// From the game's templates: fighters 24 m apart, the sword held at the
// fighter's sword point, drawn and enemy joints of one size and mass.
constexpr float kSwordFighterX[2] = {-12.0f, 12.0f};
// Multiplies x offsets, so the second fighter is the mirror image of the first.
constexpr float kFacing[2] = {1.0f, -1.0f};
// Offset from the fighter's position. The enemy's x is subtracted instead of added, which puts the
// bases at -12 + 2.146 = -9.854 and 12 - 2.146 = 9.854.
const b2Vec2 kSwordPoint{2.146f, 4.5f};
constexpr float kRootMass = 70.0f;
const b2Vec2 kRootCapsule{1.1f, 5.9f};
/// The game's fighters stand about three times as tall as the step
/// benchmark's ragdoll, whose bones these are.
constexpr float kBoneScale = 3.0f;
constexpr float kBoneDamping = 2.0f;
constexpr float kSwordBaseMass = 1.0f;
constexpr float kSwordBaseHalf = 0.45f;
constexpr float kJointRadius = 0.22f;
constexpr float kJointMass = 0.04f;
constexpr float kJointDamping = 0.5f;
constexpr int kEnemySwordJoints = 20;
// Relative to the enemy's base: joint i sits at this plus i steps. A step is about 0.2 m long,
// less than a joint's radius, so neighbouring circles overlap.
const b2Vec2 kEnemyFirstJoint{-0.35f, 0.07f};
const b2Vec2 kEnemyJointStep{-0.1957f, 0.0416f};

// Ends the process on an unknown name, so no shape is ever built with a negative layer.
int Layer(const PhysicsSettings& settings, const char* name) {
    const int layer = settings.LayerNamed(name);
    if (layer < 0) {
        std::fprintf(stderr, "raw sword world: the game has no layer \"%s\"\n", name);
        std::exit(1);
    }
    return layer;
}

}  // namespace

// settings_ is a reference that Step and AddFixture go on reading, so the caller's settings must
// outlive this object.
RawSword::RawSword(const PhysicsSettings& settings, int joints, bool kinematicJoints, Kind kind)
    : settings_(settings), world_({settings.gravity.x, settings.gravity.y}), kind_(kind) {
    world_.SetContinuousPhysics(settings.continuous);
    // Forces have to last through all sub-steps of one Step, which clears them itself at the end.
    world_.SetAutoClearForces(false);
    // The game's fighters keep the sword in motion; here nothing would, and
    // a sleeping sword would make the baseline free.
    world_.SetAllowSleeping(false);
    // A default definition is a static body at the origin. The two bodies made from it bypass
    // AddBody, so bodyCount() leaves them out.
    const b2BodyDef staticDef;
    world_.CreateBody(&staticDef);  // the engine's anchor body
    // Box2D's filter has 16 bits and the game's layers go up to 31: the
    // layers this world uses get a bit each.
    for (const char* name : {"Ground", "PlayerRoot", "EnemyRoot", "PlayerLimbs", "EnemyLimbs",
                             "PlayerSword", "EnemySword"})
        layers_.push_back(Layer(settings_, name));

    const float swordTip =
        kSwordFighterX[0] + kSwordPoint.x + kSwordDirection * kJointDistance * joints;
    b2Body* ground = world_.CreateBody(&staticDef);
    // The ground reaches at least 10 m past the sword's tip. With the tip at x = -50 it runs from
    // -60 to 30: half width 45, centre -15, top edge at y = 0.
    const float left = std::min(-30.0f, swordTip - 10.0f);
    const float right = 30.0f;
    AddBox(*ground, {(right - left) * 0.5f, 0.5f}, {(left + right) * 0.5f, -0.5f}, 0.0f,
           Layer(settings_, "Ground"));

    for (int side = 0; side < 2; ++side)
        AddFighter(side, kSwordFighterX[side]);

    // Both sword bases, each welded to its fighter.
    swordBase_ = {kSwordFighterX[0] + kSwordPoint.x, kSwordPoint.y};
    const b2Vec2 enemyBasePosition{kSwordFighterX[1] - kSwordPoint.x, kSwordPoint.y};
    b2Body* base = AddBody(swordBase_, b2_dynamicBody);
    b2Body* enemyBase = AddBody(enemyBasePosition, b2_dynamicBody);
    for (b2Body* b : {base, enemyBase})
        b->SetGravityScale(0.0f);
    // The bases have no shapes yet. That is fine for a weld: its anchors are relative to the
    // body's origin, which adding shapes does not move.
    Weld(*base, *roots_[0]);
    Weld(*enemyBase, *roots_[1]);
    if (kind_ == Kind::Compound)
        AddCompoundSwords(joints, *base, *enemyBase);
    else
        AddWeldedSwords(joints, kinematicJoints, *base, *enemyBase);
}

void RawSword::AddWeldedSwords(int joints, bool kinematicJoints, b2Body& base, b2Body& enemyBase) {
    const int playerSword = Layer(settings_, "PlayerSword");
    const int enemySword = Layer(settings_, "EnemySword");
    AddBox(base, {kSwordBaseHalf, kSwordBaseHalf}, {0.0f, 0.0f}, 1.0f, playerSword);
    AddBox(enemyBase, {kSwordBaseHalf, kSwordBaseHalf}, {0.0f, 0.0f}, 1.0f, enemySword);
    // Must come after the box is added, because creating a fixture with density recomputes the
    // mass. The box weighs 0.9 * 0.9 = 0.81, so the inertia is scaled by 1 / 0.81 before the mass
    // becomes 1. Both boxes are alike, so one result serves both bases.
    b2MassData baseMass;
    base.GetMassData(&baseMass);
    baseMass.I *= kSwordBaseMass / baseMass.mass;
    baseMass.mass = kSwordBaseMass;
    base.SetMassData(&baseMass);
    enemyBase.SetMassData(&baseMass);
    // The drawn joints, welded as Init welds them.
    for (int i = 0; i < joints; ++i) {
        const glm::vec2 p = SwordJointPosition({swordBase_.x, swordBase_.y}, i);
        b2Body* joint = AddBody({p.x, p.y}, kinematicJoints ? b2_kinematicBody : b2_dynamicBody);
        joint->SetGravityScale(0.0f);
        joint->SetAngularDamping(kJointDamping);
        AddCircle(*joint, {0.0f, 0.0f}, kJointRadius, kJointMass, playerSword);
        // Older joints within reach: only the last few can be.
        for (int k = std::max(0, i - 4); k < i; ++k)
            if (b2Distance(joint->GetPosition(), drawn_[k]->GetPosition()) <
                kJointDistance + kJointRadius)
                Weld(*joint, *drawn_[k]);
        // Measured per axis from the base's edges, which works because the base is unrotated while
        // the world is being built.
        const b2Vec2 gap = joint->GetPosition() - swordBase_;
        if (std::abs(gap.x) - kSwordBaseHalf < kJointDistance &&
            std::abs(gap.y) - kSwordBaseHalf < kJointDistance)
            Weld(*joint, base);
        drawn_.push_back(joint);
    }
    // The enemy's sword: a welded line of joints, as its template has it.
    b2Body* previous = &enemyBase;
    // The first joint is welded to the base and each later one to the joint before it.
    for (int i = 0; i < kEnemySwordJoints; ++i) {
        const b2Vec2 at =
            enemyBase.GetPosition() + kEnemyFirstJoint + static_cast<float>(i) * kEnemyJointStep;
        b2Body* joint = AddBody(at, b2_dynamicBody);
        joint->SetGravityScale(0.0f);
        joint->SetAngularDamping(kJointDamping);
        AddCircle(*joint, {0.0f, 0.0f}, kJointRadius, kJointMass, enemySword);
        Weld(*joint, *previous);
        previous = joint;
    }
}

// Leaves drawn_ empty and makes no welds of its own; the only sword welds are those from base to
// root. The mass follows from the shapes: 1 for the base plus 0.04 per joint, so 3.8 with 70
// joints.
void RawSword::AddCompoundSwords(int joints, b2Body& base, b2Body& enemyBase) {
    const int playerSword = Layer(settings_, "PlayerSword");
    const int enemySword = Layer(settings_, "EnemySword");
    // The box's density makes it the base's mass; Box2D sums the parts.
    const float baseDensity = kSwordBaseMass / (4.0f * kSwordBaseHalf * kSwordBaseHalf);
    AddBox(base, {kSwordBaseHalf, kSwordBaseHalf}, {0.0f, 0.0f}, baseDensity, playerSword);
    AddBox(enemyBase, {kSwordBaseHalf, kSwordBaseHalf}, {0.0f, 0.0f}, baseDensity, enemySword);
    for (b2Body* b : {&base, &enemyBase})
        b->SetAngularDamping(kJointDamping);
    for (int i = 0; i < joints; ++i) {
        const glm::vec2 p = SwordJointPosition({swordBase_.x, swordBase_.y}, i);
        // Shape centres are in body coordinates, hence the subtraction of the base's position.
        AddCircle(base, b2Vec2{p.x, p.y} - swordBase_, kJointRadius, kJointMass, playerSword);
    }
    for (int i = 0; i < kEnemySwordJoints; ++i)
        AddCircle(enemyBase, kEnemyFirstJoint + static_cast<float>(i) * kEnemyJointStep,
                  kJointRadius, kJointMass, enemySword);
}

// The bones hang together by hinges among themselves; no joint ties them to the root.
void RawSword::AddFighter(int side, float x) {
    const char* rootLayer = side == 0 ? "PlayerRoot" : "EnemyRoot";
    const int limbs = Layer(settings_, side == 0 ? "PlayerLimbs" : "EnemyLimbs");
    b2Body* root = AddBody({x, 0.0f}, b2_dynamicBody);
    root->SetFixedRotation(true);
    AddCapsule(*root, kRootCapsule, {0.0f, kRootCapsule.y * 0.5f}, 1.0f,
               Layer(settings_, rootLayer));
    // Replaces the mass computed from density and keeps the centre of mass. A later fixture on the
    // root would undo this. The inertia does not matter, as the root cannot rotate.
    b2MassData md;
    root->GetMassData(&md);
    md.mass = kRootMass;
    root->SetMassData(&md);
    roots_[side] = root;

    std::vector<b2Body*> bones;
    for (const Bone& bone : kBones) {
        const b2Vec2 at{x + kFacing[side] * bone.centre.x * kBoneScale, bone.centre.y * kBoneScale};
        b2Body* body = AddBody(at, b2_dynamicBody);
        body->SetAngularDamping(kBoneDamping);
        AddCapsule(*body, {bone.size.x * kBoneScale, bone.size.y * kBoneScale}, {0.0f, 0.0f}, 1.0f,
                   limbs);
        // A parent must come before its children in kBones, because bones holds only the bodies
        // made so far. A negative parent means no hinge.
        if (bone.parent >= 0) {
            b2RevoluteJointDef hinge;
            const b2Vec2 joint{x + kFacing[side] * bone.joint.x * kBoneScale,
                               bone.joint.y * kBoneScale};
            hinge.Initialize(body, bones[bone.parent], joint);
            world_.CreateJoint(&hinge);
        }
        bones.push_back(body);
    }
}

b2Body* RawSword::AddBody(b2Vec2 at, b2BodyType type) {
    b2BodyDef def;
    def.type = type;
    def.position = at;
    ++bodies_;
    return world_.CreateBody(&def);
}

// Gives the shape the bit of its layer's index in layers_ as category, and a mask bit for each
// listed layer it may collide with. "PlayerSword" has index 5, so its category is 32. Box2D lets
// two shapes collide only if each one's mask has the other's category. CreateFixture copies the
// shape, so callers can pass locals.
void RawSword::AddFixture(b2Body& body, const b2Shape& shape, float density, int layer) {
    b2FixtureDef def;
    def.shape = &shape;
    def.density = density;
    def.friction = 0.4f;
    def.filter.categoryBits = 0;
    def.filter.maskBits = 0;
    for (std::size_t bit = 0; bit < layers_.size(); ++bit) {
        if (layers_[bit] == layer)
            def.filter.categoryBits = static_cast<uint16>(1u << bit);
        if (settings_.Collide(layer, layers_[bit]))
            def.filter.maskBits = static_cast<uint16>(def.filter.maskBits | (1u << bit));
    }
    body.CreateFixture(&def);
}

// Takes a mass, not a density: 0.04 on radius 0.22 becomes a density of about 0.263.
void RawSword::AddCircle(b2Body& body, b2Vec2 centre, float radius, float mass, int layer) {
    b2CircleShape circle;
    circle.m_p = centre;
    circle.m_radius = radius;
    AddFixture(body, circle, mass / (b2_pi * radius * radius), layer);
}

void RawSword::AddBox(b2Body& body, b2Vec2 halfSize, b2Vec2 centre, float density, int layer) {
    b2PolygonShape box;
    box.SetAsBox(halfSize.x, halfSize.y, centre, 0.0f);
    AddFixture(body, box, density, layer);
}

// `size` is the full width and height. The root's 1.1 by 5.9 gives radius 0.55 and half 2.4, so
// the circles sit 2.4 above and below the centre. A size no taller than wide gives half 0: both
// circles coincide and the box is left out.
void RawSword::AddCapsule(b2Body& body, b2Vec2 size, b2Vec2 centre, float density, int layer) {
    // Two end circles and the box between them, as the engine builds one.
    const float radius = size.x * 0.5f;
    const float half = std::max(size.y * 0.5f - radius, 0.0f);
    for (float sign : {-1.0f, 1.0f}) {
        b2CircleShape end;
        end.m_p = centre + b2Vec2{0.0f, sign * half};
        end.m_radius = radius;
        AddFixture(body, end, density, layer);
    }
    if (radius > b2_linearSlop && half > b2_linearSlop)
        AddBox(body, {radius, half}, centre, density, layer);
}

// Anchors at a's origin and freezes the bodies' present relative pose, so both must already be in
// place. Hinges are not counted in welds_.
void RawSword::Weld(b2Body& a, b2Body& b) {
    b2WeldJointDef weld;
    weld.Initialize(&a, &b, a.GetPosition());
    world_.CreateJoint(&weld);
    ++welds_;
}

// SetType recomputes the mass from the shape's density, so a joint that was kinematic gets its
// kJointMass here.
void RawSword::MakeJointsDynamic() {
    // A compound sword's joints are shapes on its base, dynamic already.
    for (b2Body* joint : drawn_)
        joint->SetType(b2_dynamicBody);
}

void RawSword::WalkRoots() {
    // The player walks in for 1 s and back for 1/3 s, the enemy toward it
    // and back in the same rhythm, each at its top speed.
    constexpr float kTopSpeed[2] = {7.0f, 5.5f};
    constexpr float kCycle = 4.0f / 3.0f;
    const float t = static_cast<float>(steps_) * settings_.fixedDeltaTime;
    // At t = 1.2 s the phase is past 1, so the player moves at -7 and the enemy at +5.5, both away
    // from each other. The vertical velocity is passed through so that gravity still acts on the
    // roots.
    const float in = std::fmod(t, kCycle) < 1.0f ? 1.0f : -1.0f;
    for (int side = 0; side < 2; ++side) {
        b2Body* root = roots_[side];
        root->SetLinearVelocity(
            {in * kFacing[side] * kTopSpeed[side], root->GetLinearVelocity().y});
    }
}

void RawSword::Step() {
    if (kind_ == Kind::Compound)
        WalkRoots();
    // Counted after WalkRoots, so the walk starts at t = 0, and once per Step however many
    // sub-steps run.
    ++steps_;
    // A setting below 1 still gives one full step.
    const int sub = std::max(1, settings_.subSteps);
    for (int i = 0; i < sub; ++i)
        world_.Step(settings_.fixedDeltaTime / static_cast<float>(sub),
                    settings_.velocityIterations, settings_.positionIterations);
    world_.ClearForces();
}

// Returns one entry per overlapping fixture, so a body with several shapes can appear more than
// once. The pointers belong to the world.
std::vector<b2Fixture*> RawSword::OverlapCircle(b2Vec2 center, float radius, LayerMask mask) const {
    struct Query : b2QueryCallback {
        const std::vector<int>& layers;
        LayerMask mask;
        b2CircleShape circle;
        b2Transform at;
        std::vector<b2Fixture*> found;
        Query(const std::vector<int>& bitLayers, LayerMask layerMask)
            : layers(bitLayers), mask(layerMask) {}
        bool ReportFixture(b2Fixture* f) override {
            // Turns the category back into an index in layers_. A category of 0 gives 32, which is
            // past the end and gets skipped.
            const int bit =
                std::countr_zero(static_cast<unsigned>(f->GetFilterData().categoryBits));
            if (bit >= static_cast<int>(layers.size()) || !mask.Contains(layers[bit]))
                return true;
            if (b2TestOverlap(&circle, 0, f->GetShape(), 0, at, f->GetBody()->GetTransform()))
                found.push_back(f);
            // Returning false would end the query early.
            return true;
        }
    } query(layers_, mask);
    query.circle.m_radius = radius;
    query.at.Set(center, 0.0f);
    // The broad phase works on boxes and can report shapes outside the circle; ReportFixture sorts
    // those out with the exact test.
    b2AABB box;
    box.lowerBound = center - b2Vec2(radius, radius);
    box.upperBound = center + b2Vec2(radius, radius);
    world_.QueryAABB(&query, box);
    return query.found;
}

}  // namespace ink::bench
