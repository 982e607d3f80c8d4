// Welded bodies as one Box2D body. Box2D's welds give under load and cost a
// solver row each; a sword of rigidly welded circles is one rigid thing, so
// it is simulated as one body carrying every circle's shape. The members keep
// their own Box2D bodies, out of the simulation, with their fixtures, mass and
// joints: what the game asks of a member is read from the compound and its
// place in it, and a change the compound cannot follow (a weld made or
// broken, a body made kinematic or inactive, a shape, a mass, a move by code)
// puts the members back on their own bodies with the motion they had, to be
// grouped again at the next step.
#include <box2d/box2d.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <unordered_set>

#include "platform/GameObject.h"
#include "platform/box2d/Box2DShared.h"
#include "platform/box2d/Box2DWorld.h"

namespace ink {

namespace {

b2Transform Frame(b2Vec2 origin, float angle) {
    return {origin, b2Rot(angle)};
}

/// A copy of the fixture on `to`, its shape moved by `frame` (the fixture's
/// body's frame in `to`'s). Density 0: the compound's mass is set whole, and
/// Box2D would otherwise sum every fixture again for each one added.
void CopyFixture(const b2Fixture& f, const b2Transform& frame, b2Body& to) {
    b2FixtureDef def;
    def.friction = f.GetFriction();
    def.restitution = f.GetRestitution();
    def.restitutionThreshold = f.GetRestitutionThreshold();
    def.density = 0.0f;
    def.isSensor = f.IsSensor();
    def.filter = f.GetFilterData();
    def.userData = const_cast<b2Fixture&>(f).GetUserData();
    if (f.GetType() == b2Shape::e_circle) {
        b2CircleShape circle = *static_cast<const b2CircleShape*>(f.GetShape());
        circle.m_p = b2Mul(frame, circle.m_p);
        def.shape = &circle;
        to.CreateFixture(&def);
    } else if (f.GetType() == b2Shape::e_polygon) {
        b2PolygonShape polygon = *static_cast<const b2PolygonShape*>(f.GetShape());
        for (int i = 0; i < polygon.m_count; ++i) {
            polygon.m_vertices[i] = b2Mul(frame, polygon.m_vertices[i]);
            polygon.m_normals[i] = b2Mul(frame.q, polygon.m_normals[i]);
        }
        polygon.m_centroid = b2Mul(frame, polygon.m_centroid);
        def.shape = &polygon;
        to.CreateFixture(&def);
    }
}

// Box2D keeps the proxies moved since its last pair update in a buffer, and
// takes a destroyed proxy out of it by scanning the whole buffer. At the
// start of a duel that buffer holds every joint, so switching off the N
// bodies of a new compound one by one would cost N scans of N. The buffer is
// private; its two fields are named here through explicit instantiation,
// the one place where the language lets a private member be named, so that
// the proxies leave it in one pass (DropProxies below). A Box2D whose broad
// phase lacks these fields fails to build here rather than misbehaving.
template <typename Field, typename Field::Type member>
struct NameField {
    friend typename Field::Type Named(Field) { return member; }
};
struct MoveBuffer {
    using Type = int32* b2BroadPhase::*;
    friend Type Named(MoveBuffer);
};
struct MoveCount {
    using Type = int32 b2BroadPhase::*;
    friend Type Named(MoveCount);
};
template struct NameField<MoveBuffer, &b2BroadPhase::m_moveBuffer>;
template struct NameField<MoveCount, &b2BroadPhase::m_moveCount>;

/// Runs `drop`, which destroys or switches off the proxies of the bodies for
/// which `leaving` holds and adds none, after taking those proxies out of the
/// move buffer in one pass: Box2D's own scan for each then runs over an empty
/// buffer, and the buffer ends as those scans would have left it.
template <typename Leaving, typename Drop>
void DropProxies(b2World& world, Leaving leaving, Drop drop) {
    b2BroadPhase& broadPhase =
        const_cast<b2ContactManager&>(world.GetContactManager()).m_broadPhase;
    int32* buffer = broadPhase.*Named(MoveBuffer{});
    int32& count = broadPhase.*Named(MoveCount{});
    for (int32 i = 0; i < count; ++i) {
        if (buffer[i] == b2BroadPhase::e_nullProxy)
            continue;
        const auto* proxy = static_cast<const b2FixtureProxy*>(broadPhase.GetUserData(buffer[i]));
        if (leaving(proxy->fixture->GetBody()))
            buffer[i] = b2BroadPhase::e_nullProxy;
    }
    const int32 kept = count;
    count = 0;
    drop();
    assert(count == 0 && "DropProxies: `drop` may only take proxies away");
    count = kept;
}

/// A member's own Box2D body, and its centre of mass in the compound's frame.
struct Part {
    const b2Body* body;
    b2Vec2 center;
};

/// What welded bodies add up to as one rigid body.
struct OneBody {
    /// Mass, centre and inertia in the compound's frame.
    b2MassData mass{0.0f, {0.0f, 0.0f}, 0.0f};
    /// The centre's velocity and the spin that carry the bodies' momentum.
    b2Vec2 velocity{0.0f, 0.0f};
    float spin = 0.0f;
    float linearDamping = 0.0f;
    float angularDamping = 0.0f;
    bool bullet = false;
    bool awake = false;
};

/// Mass, centre and inertia from the bodies' own (their fixtures' densities,
/// or the mass their component gives), and the motion of one rigid body with
/// the momentum the bodies have together.
OneBody AddUp(const std::vector<Part>& parts) {
    OneBody one;
    b2MassData& mass = one.mass;
    b2Vec2 worldCenter{0.0f, 0.0f}, momentum{0.0f, 0.0f};
    for (const Part& part : parts) {
        const b2Body* b = part.body;
        const float m = b->GetMass();
        mass.mass += m;
        mass.center += m * part.center;
        mass.I += b->GetInertia() - m * b->GetLocalCenter().LengthSquared() +
                  m * part.center.LengthSquared();
        worldCenter += m * b->GetWorldCenter();
        momentum += m * b->GetLinearVelocity();
        one.linearDamping += m * b->GetLinearDamping();
        one.bullet = one.bullet || b->IsBullet();
        one.awake = one.awake || b->IsAwake();
    }
    const float inverse = mass.mass > 0.0f ? 1.0f / mass.mass : 0.0f;
    mass.center *= inverse;
    worldCenter *= inverse;
    one.velocity = inverse * momentum;
    one.linearDamping *= inverse;
    // Welded bodies turning together each damp their own spin and, through
    // their linear damping, their speed about the common centre: the
    // compound's angular damping is what those torques add up to.
    float angularMomentum = 0.0f, dampingTorque = 0.0f;
    for (const Part& part : parts) {
        const b2Body* b = part.body;
        const float m = b->GetMass();
        const float ownInertia = b->GetInertia() - m * b->GetLocalCenter().LengthSquared();
        angularMomentum += ownInertia * b->GetAngularVelocity() +
                           m * b2Cross(b->GetWorldCenter() - worldCenter, b->GetLinearVelocity());
        dampingTorque += ownInertia * b->GetAngularDamping() +
                         m * (part.center - mass.center).LengthSquared() * b->GetLinearDamping();
    }
    const float inertia = mass.I - mass.mass * mass.center.LengthSquared();
    if (inertia > 0.0f) {
        one.spin = angularMomentum / inertia;
        one.angularDamping = dampingTorque / inertia;
    }
    return one;
}

bool RigidWeld(const b2Joint* j) {
    return j->GetType() == e_weldJoint &&
           static_cast<const b2WeldJoint*>(j)->GetStiffness() <= 0.0f;
}

}  // namespace

bool Box2DWorld::Simulating(const Rigidbody2D& rb) {
    return rb.body_ && (rb.compound_ || rb.body_->IsEnabled());
}

bool Box2DWorld::Simulating(const b2Body* b) const {
    if (const Rigidbody2D* rb = RigidbodyOf(b))
        return Simulating(*rb);
    return b->IsEnabled();
}

b2Vec2 Box2DWorld::MemberOrigin(const Rigidbody2D& rb) {
    return rb.compound_->body->GetWorldPoint(ToB2(rb.compoundOrigin_));
}

b2Vec2 Box2DWorld::MemberCenter(const Rigidbody2D& rb) {
    const b2Transform frame = Frame(ToB2(rb.compoundOrigin_), rb.compoundAngle_);
    return rb.compound_->body->GetWorldPoint(b2Mul(frame, rb.body_->GetLocalCenter()));
}

void Box2DWorld::Touch(Rigidbody2D& rb) {
    if (tearingDown)
        return;
    regroup = true;
    if (compounds.empty())
        return;
    // Collected first: undoing a compound destroys the stand-in welds, which
    // may be on this body's joint list.
    std::vector<CompoundBody*> undo;
    if (rb.compound_)
        undo.push_back(rb.compound_);
    if (rb.body_)
        for (b2JointEdge* e = rb.body_->GetJointList(); e; e = e->next)
            if (Rigidbody2D* other = RigidbodyOf(e->other);
                other && other->compound_ &&
                std::find(undo.begin(), undo.end(), other->compound_) == undo.end())
                undo.push_back(other->compound_);
    for (CompoundBody* c : undo)
        Dissolve(*c);
}

/// A body that may join a compound: dynamic, in the simulation, free to turn,
/// and held by welds only (a hinged bone or a fixed-rotation root keeps its
/// own body, and its weld to a compound stays a real joint).
bool Box2DWorld::Mergeable(const Rigidbody2D& rb) const {
    const b2Body* b = rb.body_;
    if (!b || rb.compound_ || !b->IsEnabled() || b->GetType() != b2_dynamicBody ||
        b->IsFixedRotation())
        return false;
    for (const b2JointEdge* e = b->GetJointList(); e; e = e->next)
        if (e->joint->GetType() != e_weldJoint)
            return false;
    for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
        if (f->GetType() != b2Shape::e_circle && f->GetType() != b2Shape::e_polygon)
            return false;
    return true;
}

void Box2DWorld::FormCompounds() {
    if (!regroup)
        return;
    regroup = false;
    if (!settings.compoundBodies)
        return;
    // Breadth first from each body not yet grouped, in the bodies' order, so
    // equal scenes group alike; each member is placed through the weld it was
    // reached by, so the compound has the welds' layout exactly.
    std::vector<char> seen(bodies.size(), 0);
    std::vector<Rigidbody2D*> group;
    std::vector<b2Transform> frames;
    for (Rigidbody2D* start : bodies) {
        if (seen[start->index_] || !Mergeable(*start))
            continue;
        seen[start->index_] = 1;
        group.assign(1, start);
        frames.assign(1, Frame({0.0f, 0.0f}, 0.0f));
        for (std::size_t q = 0; q < group.size(); ++q) {
            const Rigidbody2D& parent = *group[q];
            for (b2JointEdge* e = parent.body_->GetJointList(); e; e = e->next) {
                Rigidbody2D* child = RigidbodyOf(e->other);
                if (!child || seen[child->index_] || !joints.Get(e->joint->GetUserData().pointer) ||
                    !RigidWeld(e->joint) || !Mergeable(*child))
                    continue;
                seen[child->index_] = 1;
                auto* w = static_cast<b2WeldJoint*>(e->joint);
                const bool parentIsA = w->GetBodyA() == parent.body_;
                const b2Transform& up = frames[q];
                const float angle = up.q.GetAngle() +
                                    (parentIsA ? w->GetReferenceAngle() : -w->GetReferenceAngle());
                const b2Vec2 anchor =
                    b2Mul(up, parentIsA ? w->GetLocalAnchorA() : w->GetLocalAnchorB());
                const b2Vec2 origin =
                    anchor -
                    b2Mul(b2Rot(angle), parentIsA ? w->GetLocalAnchorB() : w->GetLocalAnchorA());
                group.push_back(child);
                frames.push_back(Frame(origin, angle));
            }
        }
        if (group.size() >= 2)
            Form(group, frames);
    }
    if (substitutesStale)
        MakeSubstitutes();
}

void Box2DWorld::Form(const std::vector<Rigidbody2D*>& group,
                      const std::vector<b2Transform>& frames) {
    auto compound = std::make_unique<CompoundBody>();
    std::vector<Part> parts;
    for (std::size_t i = 0; i < group.size(); ++i) {
        const b2Body* b = group[i]->body_;
        const b2Vec2 center = b2Mul(frames[i], b->GetLocalCenter());
        compound->members.push_back({group[i], b->GetMass(), center});
        parts.push_back({b, center});
    }
    const OneBody one = AddUp(parts);

    const b2Body* root = group.front()->body_;
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = root->GetPosition();
    def.angle = root->GetAngle();
    def.angularVelocity = one.spin;
    def.linearDamping = one.linearDamping;
    def.angularDamping = one.angularDamping;
    def.bullet = one.bullet;
    def.awake = one.awake;
    def.gravityScale = 0.0f;
    compound->body = world.CreateBody(&def);
    for (std::size_t i = 0; i < group.size(); ++i)
        for (const b2Fixture* f = group[i]->body_->GetFixtureList(); f; f = f->GetNext())
            CopyFixture(*f, frames[i], *compound->body);
    compound->body->SetMassData(&one.mass);
    // Set only now: moving the centre of mass keeps the velocity of the
    // body's origin, and this is the velocity of its centre.
    if (one.awake)
        compound->body->SetLinearVelocity(one.velocity);
    // What was added to the members for this step acts on the compound.
    for (const Rigidbody2D* rb : group)
        if (rb->forced_) {
            compound->body->ApplyForce(ToB2(rb->pendingForce_), rb->body_->GetWorldCenter(), true);
            compound->body->ApplyTorque(rb->pendingTorque_, true);
        }

    for (std::size_t i = 0; i < group.size(); ++i) {
        Rigidbody2D& rb = *group[i];
        rb.compound_ = compound.get();
        rb.compoundOrigin_ = ToGlm(frames[i].p);
        rb.compoundAngle_ = frames[i].q.GetAngle();
    }
    regrouping = true;
    const CompoundBody* joined = compound.get();
    DropProxies(
        world,
        [&](const b2Body* b) {
            const Rigidbody2D* rb = RigidbodyOf(b);
            return rb && rb->compound_ == joined;
        },
        [&] {
            for (Rigidbody2D* rb : group)
                rb->body_->SetEnabled(false);
        });
    regrouping = false;
    compound->index = compounds.size();
    compounds.push_back(std::move(compound));
    substitutesStale = true;
}

void Box2DWorld::Dissolve(CompoundBody& compound) {
    b2Body* body = compound.body;
    DropSubstitutes(body);
    const b2Vec2 velocity = body->GetLinearVelocity();
    const float spin = body->GetAngularVelocity();
    const b2Vec2 center = body->GetWorldCenter();
    const bool awake = body->IsAwake();
    regrouping = true;
    for (const CompoundBody::Member& m : compound.members) {
        Rigidbody2D& rb = *m.rb;
        b2Body* own = rb.body_;
        own->SetTransform(MemberOrigin(rb), body->GetAngle() + rb.compoundAngle_);
        rb.compound_ = nullptr;
        own->SetEnabled(true);
        // A moment's sleep drops what the body held from before it joined;
        // what was added since the last step comes back below.
        own->SetAwake(false);
        own->SetAwake(awake);
        if (awake) {
            own->SetLinearVelocity(velocity + b2Cross(spin, own->GetWorldCenter() - center));
            own->SetAngularVelocity(spin);
        }
        if (rb.forced_) {
            own->ApplyForceToCenter(ToB2(rb.pendingForce_), true);
            own->ApplyTorque(rb.pendingTorque_, true);
        }
    }
    DropProxies(
        world, [body](const b2Body* b) { return b == body; }, [&] { world.DestroyBody(body); });
    regrouping = false;
    const std::size_t at = compound.index;
    compounds[at] = std::move(compounds.back());
    compounds[at]->index = at;
    compounds.pop_back();
    regroup = true;
    substitutesStale = true;
}

void Box2DWorld::DropSubstitutes(const b2Body* of) {
    std::erase_if(substitutes, [&](b2Joint* j) {
        if (of && j->GetBodyA() != of && j->GetBodyB() != of)
            return false;
        world.DestroyJoint(j);
        return true;
    });
}

/// For every joint from a member to a body outside its compound, the same
/// weld from the compound, in the same pose.
void Box2DWorld::MakeSubstitutes() {
    substitutesStale = false;
    DropSubstitutes(nullptr);
    std::unordered_set<const b2Joint*> done;
    // A side of a weld: the body that stands in for it, and its frame there.
    auto side = [](b2Body* b, const Rigidbody2D* rb) {
        if (rb && rb->compound_)
            return std::pair{rb->compound_->body,
                             Frame(ToB2(rb->compoundOrigin_), rb->compoundAngle_)};
        return std::pair{b, Frame({0.0f, 0.0f}, 0.0f)};
    };
    for (const auto& compound : compounds) {
        for (const CompoundBody::Member& m : compound->members) {
            for (b2JointEdge* e = m.rb->body_->GetJointList(); e; e = e->next) {
                const Rigidbody2D* other = RigidbodyOf(e->other);
                if ((other && other->compound_ == compound.get()) ||
                    !joints.Get(e->joint->GetUserData().pointer) ||
                    e->joint->GetType() != e_weldJoint || !done.insert(e->joint).second)
                    continue;
                if (other ? !Simulating(*other) : !e->other->IsEnabled())
                    continue;
                auto* w = static_cast<b2WeldJoint*>(e->joint);
                const auto [a, frameA] = side(w->GetBodyA(), RigidbodyOf(w->GetBodyA()));
                const auto [b, frameB] = side(w->GetBodyB(), RigidbodyOf(w->GetBodyB()));
                b2WeldJointDef def;
                def.bodyA = a;
                def.bodyB = b;
                def.localAnchorA = b2Mul(frameA, w->GetLocalAnchorA());
                def.localAnchorB = b2Mul(frameB, w->GetLocalAnchorB());
                def.referenceAngle =
                    w->GetReferenceAngle() + frameA.q.GetAngle() - frameB.q.GetAngle();
                def.stiffness = w->GetStiffness();
                def.damping = w->GetDamping();
                def.collideConnected = w->GetCollideConnected();
                substitutes.push_back(world.CreateJoint(&def));
            }
        }
    }
}

void Box2DWorld::ApplyCompoundGravity() {
    const b2Vec2 gravity = world.GetGravity();
    for (const auto& compound : compounds) {
        b2Body* body = compound->body;
        if (compound->gravityDirty) {
            compound->gravityDirty = false;
            compound->gravityMass = 0.0f;
            compound->gravityArm = {0.0f, 0.0f};
            for (const CompoundBody::Member& m : compound->members) {
                const float weight = m.mass * m.rb->gravityScale;
                compound->gravityMass += weight;
                compound->gravityArm += weight * (m.center - body->GetLocalCenter());
            }
        }
        if (!body->IsAwake() || compound->gravityMass == 0.0f)
            continue;
        const b2Vec2 arm =
            b2Mul(body->GetTransform().q, (1.0f / compound->gravityMass) * compound->gravityArm);
        body->ApplyForce(compound->gravityMass * gravity, body->GetWorldCenter() + arm, false);
    }
}

void Box2DWorld::NoteForce(Rigidbody2D& rb, glm::vec2 force, float torque) {
    rb.pendingForce_ += force;
    rb.pendingTorque_ += torque;
    if (!rb.forced_) {
        rb.forced_ = true;
        forced.push_back(&rb);
    }
}

void Box2DWorld::ForgetForces(Rigidbody2D& rb) {
    rb.pendingForce_ = glm::vec2(0.0f);
    rb.pendingTorque_ = 0.0f;
}

void Box2DWorld::ForgetStepForces() {
    for (Rigidbody2D* rb : forced) {
        ForgetForces(*rb);
        rb->forced_ = false;
    }
    forced.clear();
}

void Box2DWorld::FlushSuspended() {
    for (auto& [key, end] : suspended) {
        auto it = pairs.find(key);
        if (it == pairs.end() || it->second != 0)
            continue;
        pairs.erase(it);
        events.push_back(end);
    }
    suspended.clear();
}

}  // namespace ink
