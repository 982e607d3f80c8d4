// The physics world on Box2D: its making, the catching up with what code did
// before a step or query, and the step with the pose write-back after it.
#include "platform/box2d/Box2DWorld.h"

#include <algorithm>

#include "platform/GameObject.h"
#include "platform/box2d/Box2DShared.h"
#include "platform/engine/PhysicsEngine.h"

namespace ink {

PhysicsWorld::PhysicsWorld(const PhysicsSettings& settings)
    : settings_(settings), box2d_(std::make_unique<Box2DWorld>(settings)) {}

PhysicsWorld::~PhysicsWorld() {
    // The components outlive nothing of ours: tell them the world is gone.
    box2d_->tearingDown = true;
}

PhysicsEngine::PhysicsEngine(const PhysicsSettings& settings) : PhysicsWorld(settings) {}

void PhysicsEngine::MarkMoved(GameObject& object) {
    box2d_->moved.push_back(Ref<GameObject>(object));
}

void PhysicsEngine::Reparented(GameObject&) {
    box2d_->orderDirty = true;
}

void PhysicsEngine::Step(float dt) {
    box2d_->Step(dt);
}

void PhysicsEngine::BeginTeardown() {
    box2d_->tearingDown = true;
}

Box2DWorld::Box2DWorld(const PhysicsSettings& physics)
    : settings(physics), world(ToB2(physics.gravity)) {
    world.SetContactListener(this);
    world.SetContactFilter(this);
    world.SetDestructionListener(this);
    world.SetContinuousPhysics(settings.continuous);
    world.SetAutoClearForces(false);  // forces last the whole physics step, over sub-steps
    b2BodyDef def;
    staticBody = world.CreateBody(&def);
}

void Box2DWorld::Sync() {
    MakePending();
    FollowMoves();
}

void Box2DWorld::MakePending() {
    if (pending.empty())
        return;
    std::vector<Ref<Component>> added;
    added.swap(pending);
    // Bodies, then colliders, then joints: each needs what comes before.
    for (auto& c : added)
        if (auto* rb = dynamic_cast<Rigidbody2D*>(c.get()); rb && !rb->body_)
            AddBody(*rb);
    for (auto& c : added)
        if (auto* col = dynamic_cast<Collider2D*>(c.get()); col && col->slot_ == 0)
            AddCollider(*col);
    for (auto& c : added)
        if (auto* j = dynamic_cast<Joint2D*>(c.get()); j && j->slot_ == 0)
            AddJoint(*j);
}

void Box2DWorld::FollowMoves() {
    if (moved.empty())
        return;
    std::vector<Ref<GameObject>> objects;
    objects.swap(moved);
    for (auto& ref : objects) {
        GameObject* o = ref.get();
        if (!o)
            continue;
        PhysicsAccess::MoveSynced(*o);
        for (auto& comp : o->components()) {
            if (auto* rb = dynamic_cast<Rigidbody2D*>(comp.get()))
                SyncFromObject(*rb);
            if (auto* col = dynamic_cast<Collider2D*>(comp.get()); col && col->ownStaticBody_)
                col->ownStaticBody_->SetTransform(ToB2(glm::vec2(o->position())),
                                                  AngleOf(o->rotation()));
        }
    }
}

void Box2DWorld::SyncFromObject(Rigidbody2D& rb) {
    GameObject& o = rb.gameObject();
    if (!rb.body_ || rb.syncedPose_ == o.poseVersion())
        return;
    Touch(rb);
    rb.body_->SetTransform(ToB2(glm::vec2(o.position())), AngleOf(o.rotation()));
    rb.body_->SetAwake(true);
    rb.syncedPose_ = o.poseVersion();
}

void Box2DWorld::SortBodies() {
    if (!orderDirty)
        return;
    orderDirty = false;
    std::vector<std::pair<int, Rigidbody2D*>> keyed;
    keyed.reserve(bodies.size());
    for (Rigidbody2D* rb : bodies)
        keyed.push_back({rb->gameObject().depth(), rb});
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    for (std::size_t i = 0; i < keyed.size(); ++i) {
        bodies[i] = keyed[i].second;
        bodies[i]->index_ = i;
    }
}

void Box2DWorld::Step(float dt) {
    Sync();
    SortBodies();
    FormCompounds();
    ApplyCompoundGravity();
    const int sub = std::max(1, settings.subSteps);
    // The welds cannot change during the sub-steps of one step.
    if (settings.weldProjection)
        welded.Plan(world);
    lastSubStep = dt / static_cast<float>(sub);
    for (int i = 0; i < sub; ++i) {
        world.Step(lastSubStep, settings.velocityIterations, settings.positionIterations);
        // Poses are put right once per step: velocities alone keep a piece
        // rigid through the sub-steps before, and every pose put right
        // costs the broad phase a re-filing of the body.
        if (settings.weldProjection)
            welded.Project(i == sub - 1);
    }
    world.ClearForces();
    ForgetStepForces();
    FlushSuspended();
    WritePosesBack();
}

void Box2DWorld::WritePosesBack() {
    // Parents first, so a child's pose is set relative to where its parent ended up.
    std::vector<Rigidbody2D*> fallen;
    for (Rigidbody2D* rb : bodies) {
        GameObject& o = rb->gameObject();
        b2Vec2 position;
        float angle;
        if (const CompoundBody* c = rb->compound_) {
            if (!c->body->IsAwake() && !o.parent())
                continue;
            position = MemberOrigin(*rb);
            angle = c->body->GetAngle() + rb->compoundAngle_;
        } else {
            const b2Body* b = rb->body_;
            if (!b->IsEnabled() || (!b->IsAwake() && !o.parent()))
                continue;
            position = b->GetPosition();
            angle = b->GetAngle();
        }
        const float z = o.position().z;
        PhysicsAccess::WritePose(o, glm::vec3(ToGlm(position), z), AngleRotation(angle));
        if (position.y < settings.killDepth &&
            (rb->compound_ || rb->body_->GetType() == b2_dynamicBody))
            fallen.push_back(rb);
    }
    for (Rigidbody2D* rb : fallen) {
        Touch(*rb);  // out of its compound, keeping its motion
        PutToRest(*rb->body_);
    }
}

void Box2DWorld::PutToRest(b2Body& b) {
    b.SetAwake(false);  // no velocity, no force
    // Its contacts end here and are reported with the step's others.
    b.SetEnabled(false);
}

}  // namespace ink
