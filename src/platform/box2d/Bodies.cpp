// Rigidbody2D, the colliders and the joints on Box2D.
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "platform/Fields.h"
#include "platform/GameObject.h"
#include "platform/Physics2D.h"
#include "platform/box2d/Box2DShared.h"
#include "platform/box2d/Box2DWorld.h"

namespace ink {

// --- Rigidbody2D -----------------------------------------------------------

void Rigidbody2D::DescribeFields(FieldTable<Component>& t) {
    t.Add("isKinematic", &Rigidbody2D::isKinematic)
        .Add("gravityScale", &Rigidbody2D::gravityScale)
        .Add("mass", &Rigidbody2D::mass)
        .Add("fixedRotation", &Rigidbody2D::fixedRotation)
        .Add("linearDamping", &Rigidbody2D::linearDamping)
        .Add("angularDamping", &Rigidbody2D::angularDamping)
        .Add("bullet", &Rigidbody2D::bullet);
    // Box2D asserts on negative damping; the bounds keep a match's speeds and
    // forces well inside a float.
    t.Check<Rigidbody2D>([](const Rigidbody2D& b, LoadContext& ctx) {
        CheckRange(ctx, "mass", b.mass, 0.0f, 1e6f, " (0 takes it from the colliders)");
        // Below 0 a body falls up, off the stage for ever.
        CheckRange(ctx, "gravityScale", b.gravityScale, 0.0f, 100.0f);
        CheckRange(ctx, "linearDamping", b.linearDamping, 0.0f, 1000.0f);
        CheckRange(ctx, "angularDamping", b.angularDamping, 0.0f, 1000.0f);
    });
}

// Gives the body, making it on demand: a component added at run time waits in the world's pending
// list, and the first call here runs Sync to build it. The result is null without a world, so
// callers test it. Once the body exists no Sync runs, so a move of the object by code is not
// followed here.
b2Body* Rigidbody2D::Body() const {
    if (!body_ && world_)
        world_->Sync();
    return body_;
}

// A body welded into a compound has no motion of its own: it reads and
// drives the compound's, at its own place in it.

glm::vec2 Rigidbody2D::velocity() const {
    b2Body* b = Body();
    if (!b)
        return glm::vec2(0.0f);
    // The spin adds to the velocity away from the compound's centre. With the centre moving at (1,
    // 0), a spin of 2 rad/s and this body's centre at (0, 3) from it, the spin adds (-6, 0) and
    // the result is (-5, 0).
    if (compound_)
        return ToGlm(
            compound_->body->GetLinearVelocityFromWorldPoint(Box2DWorld::MemberCenter(*this)));
    return ToGlm(b->GetLinearVelocity());
}

void Rigidbody2D::SetVelocity(glm::vec2 v) {
    b2Body* b = Body();
    if (!b)
        return;
    if (compound_) {
        // The compound keeps its spin; its centre moves so that this body's does at v.
        b2Body* c = compound_->body;
        const b2Vec2 arm = Box2DWorld::MemberCenter(*this) - c->GetWorldCenter();
        // The cross product is the velocity the spin gives at the arm, so taking it off here makes
        // velocity() read back v. For v = (1, 0), a spin of 2 rad/s and an arm of (3, 0) it is (0,
        // 6), and the compound's centre gets (1, -6).
        c->SetLinearVelocity(ToB2(v) - b2Cross(c->GetAngularVelocity(), arm));
        return;
    }
    b->SetLinearVelocity(ToB2(v));
}

float Rigidbody2D::angularVelocity() const {
    b2Body* b = Body();
    if (!b)
        return 0.0f;
    // All points of a rigid body turn at the same rate, so the compound's spin needs no correction
    // for this body's place in it.
    return glm::degrees((compound_ ? compound_->body : b)->GetAngularVelocity());
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    b2Body* b = Body();
    if (!b)
        return;
    if (compound_) {
        // As on a body of its own, a new spin leaves this body's velocity as it was.
        const glm::vec2 v = velocity();
        // The order matters: the velocity is read under the old spin, and SetVelocity then takes
        // off the share of the new one.
        compound_->body->SetAngularVelocity(glm::radians(degreesPerSecond));
        SetVelocity(v);
        return;
    }
    b->SetAngularVelocity(glm::radians(degreesPerSecond));
}

float Rigidbody2D::GetMass() const {
    // A mass given in the field answers at once, without making the body. Otherwise the body's own
    // mass is read, also in a compound, because members keep their own mass while switched off.
    if (mass > 0.0f)
        return mass;
    b2Body* b = Body();
    return b ? b->GetMass() : 0.0f;
}

void Rigidbody2D::SetMass(float kilograms) {
    mass = kilograms;
    if (Body())
        world_->ApplyMass(*this);
}

void Rigidbody2D::SetKinematic(bool kinematic) {
    isKinematic = kinematic;
    b2Body* b = Body();
    if (!b)
        return;
    // Only dynamic bodies are merged, so this request changes nothing in the compound and need not
    // break it up.
    if (compound_ && !kinematic) {
        compound_->body->SetAwake(true);  // already dynamic, and so is its compound
        return;
    }
    // Must come before the type changes: it puts the members back on their own bodies with their
    // current motion, and marks the bodies for regrouping at the next step, where a kinematic body
    // is left out.
    world_->Touch(*this);
    b->SetType(kinematic ? b2_kinematicBody : b2_dynamicBody);
    // Box2D works the mass out anew from the fixtures when the type changes, which would drop a
    // mass set on the component.
    world_->ApplyMass(*this);
    b->SetAwake(true);
}

void Rigidbody2D::SetGravityScale(float scale) {
    gravityScale = scale;
    // The own body takes the scale even while it is switched off in a compound, so it is right
    // when the compound is undone. The compound's Box2D gravity scale is 0; its weight is a force
    // summed from the members. Masses 2 and 1 with scales 1 and 0.5 give 2.5 times gravity, and
    // the flag has that sum made again.
    if (b2Body* b = Body())
        b->SetGravityScale(scale);
    if (compound_)
        compound_->gravityDirty = true;
}

void Rigidbody2D::AddForce(glm::vec2 force) {
    b2Body* b = Body();
    if (!b)
        return;
    if (compound_) {
        // The force acts at this member's centre, not the compound's, so it can turn the whole
        // compound as well as push it.
        compound_->body->ApplyForce(ToB2(force), Box2DWorld::MemberCenter(*this), true);
    } else {
        if (b->GetType() != b2_dynamicBody)
            return;  // as Box2D has it: only a dynamic body takes a force
        b->ApplyForceToCenter(ToB2(force), true);
    }
    // Compounds are formed at the start of a step and may be undone before it. The record lets
    // Form and Dissolve apply the force again on whichever body is simulated then; without it, the
    // force would stay behind on the body that was switched off or destroyed.
    world_->NoteForce(*this, force, 0.0f);
}

void Rigidbody2D::AddTorque(float torque) {
    b2Body* b = Body();
    if (!b)
        return;
    if (!compound_ && b->GetType() != b2_dynamicBody)
        return;
    (compound_ ? compound_->body : b)->ApplyTorque(torque, true);
    world_->NoteForce(*this, glm::vec2(0.0f), torque);
}

void Rigidbody2D::ClearForces() {
    b2Body* b = Body();
    if (!b)
        return;
    if (compound_) {
        // The members' forces are already summed in the one body and cannot be told apart, so all
        // of them go. The records go too, or Dissolve would apply them again. ForgetForces leaves
        // each member in the forced list, so a later force does not enter it twice.
        for (const CompoundBody::Member& m : compound_->members)
            world_->ForgetForces(*m.rb);
        b = compound_->body;
    } else {
        world_->ForgetForces(*this);
    }
    // Box2D clears a body's forces only when it falls asleep (and a sleeping
    // body has none): a moment's sleep, with the velocities put back after.
    if (!b->IsAwake())
        return;
    const b2Vec2 velocity = b->GetLinearVelocity();
    const float spin = b->GetAngularVelocity();
    b->SetAwake(false);
    b->SetAwake(true);
    b->SetLinearVelocity(velocity);
    b->SetAngularVelocity(spin);
}

float Rigidbody2D::inertia() const {
    b2Body* b = Body();
    // This is taken about the body's origin, as Box2D gives it, not about its centre of mass. For
    // mass 2, a centre 1 unit from the origin and a result of 10, the inertia about the centre is
    // 10 - 2 * 1 = 8.
    return b ? b->GetInertia() : 0.0f;
}

glm::vec2 Rigidbody2D::centerOfMass() const {
    b2Body* b = Body();
    if (!b)
        return glm::vec2(gameObject().position());
    return ToGlm(compound_ ? Box2DWorld::MemberCenter(*this) : b->GetWorldCenter());
}

glm::vec2 Rigidbody2D::position() const {
    b2Body* b = Body();
    if (!b)
        return glm::vec2(gameObject().position());
    // A member's own body is not stepped while in a compound and keeps an old pose, so the place
    // is worked out from the compound's.
    return ToGlm(compound_ ? Box2DWorld::MemberOrigin(*this) : b->GetPosition());
}

bool Rigidbody2D::simulated() const {
    // Called for its effect: a body still pending is made first, as Simulating reports false for a
    // component without one.
    Body();
    return Box2DWorld::Simulating(*this);
}

bool Rigidbody2D::IsTouchingLayers(LayerMask mask) const {
    b2Body* b = Body();
    if (!b || !b->IsEnabled())
        return false;
    for (b2ContactEdge* edge = b->GetContactList(); edge; edge = edge->next) {
        b2Contact& contact = *edge->contact;
        // Box2D keeps a contact as soon as the bounding boxes overlap; only a touching one means
        // the shapes meet.
        if (!contact.IsTouching() || !contact.IsEnabled())
            continue;
        // Box2D decides which fixture is A, so this body may be on either side.
        const bool mineIsA = contact.GetFixtureA()->GetBody() == b;
        b2Fixture* mine = mineIsA ? contact.GetFixtureA() : contact.GetFixtureB();
        b2Fixture* other = mineIsA ? contact.GetFixtureB() : contact.GetFixtureA();
        if (mine->IsSensor() || other->IsSensor())
            continue;
        // Welded pieces may share one Box2D body; only this body's own
        // colliders count.
        const Collider2D* own = world_->ColliderOf(mine);
        const Collider2D* touched = world_->ColliderOf(other);
        if (own && touched && own->attachedRigidbody() == this &&
            mask.Contains(touched->gameObject().layer()))
            return true;
    }
    return false;
}

void Rigidbody2D::OnDestroy() {
    if (world_)
        world_->RemoveBody(*this);
}

// --- Colliders -------------------------------------------------------------

namespace {

/// The largest size or offset a collider may have, in world units: far past
/// any level, and far from where Box2D's bounding boxes lose precision.
constexpr float kMaxExtent = 10000.0f;

// A side of 0 is no shape: Box2D gets a sliver the slop wide, so a ground
// of width 0 still holds a fighter up at one point and a capsule of height 0
// ends a match at once.
void CheckSize(glm::vec2 size, LoadContext& ctx) {
    for (const float side : {size.x, size.y})
        if (!(side > 0.0f && side <= kMaxExtent))
            ctx.Fail("field \"size\": each side must lie in (0, " + FormatNumber(kMaxExtent) +
                     "], not " + FormatNumber(side));
}

}  // namespace

void Collider2D::DescribeFields(FieldTable<Component>& t) {
    t.Add("isTrigger", &Collider2D::isTrigger)
        .Add("offset", &Collider2D::offset)
        .Add("density", &Collider2D::density)
        .Add("friction", &Collider2D::friction)
        .Add("restitution", &Collider2D::restitution);
    t.Check<Collider2D>([](const Collider2D& c, LoadContext& ctx) {
        for (const float axis : {c.offset.x, c.offset.y})
            if (!(std::abs(axis) <= kMaxExtent))
                ctx.Fail("field \"offset\": each axis must lie in [-" + FormatNumber(kMaxExtent) +
                         ", " + FormatNumber(kMaxExtent) + "], not " + FormatNumber(axis));
        CheckRange(ctx, "density", c.density, 0.0f, 1e6f);
        CheckRange(ctx, "friction", c.friction, 0.0f, 100.0f);
        CheckRange(ctx, "restitution", c.restitution, 0.0f, 10.0f);
    });
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
    return rigidbody_.get();
}

GameObject* Collider2D::bodyObject() const {
    Rigidbody2D* rb = rigidbody_.get();
    // Without a rigid body the collider's own object stands in, so the result is not null.
    return rb ? &rb->gameObject() : &gameObject();
}

void Collider2D::AddFixture(b2Body& body, const b2Shape& shape) {
    b2FixtureDef def;
    def.shape = &shape;
    def.density = density;
    def.friction = friction;
    def.restitution = restitution;
    def.isSensor = isTrigger;
    // Box2D copies the shape, so callers may pass one from their stack. With a density above 0 it
    // also recomputes the body's mass on each call, so a mass set by the component has to be
    // applied after the last fixture.
    fixtures_.push_back(body.CreateFixture(&def));
}

void Collider2D::OnLayerChanged() {
    if (world_)
        world_->Refilter(*this);
}

void Collider2D::OnDestroy() {
    if (world_)
        world_->RemoveCollider(*this);
}

void CircleCollider2D::DescribeFields(FieldTable<Component>& t) {
    Collider2D::DescribeFields(t);
    t.Add("radius", &CircleCollider2D::radius);
    t.Check<CircleCollider2D>([](const CircleCollider2D& c, LoadContext& ctx) {
        if (!(c.radius > 0.0f && c.radius <= kMaxExtent))
            ctx.Fail("field \"radius\": must lie in (0, " + FormatNumber(kMaxExtent) + "], not " +
                     FormatNumber(c.radius));
    });
}

void CircleCollider2D::BuildFixtures(b2Body& body, const ShapePlacement& at) {
    b2CircleShape circle;
    circle.m_p = at.Place(offset);
    // A Box2D circle cannot become an ellipse, so the larger scale wins: radius 0.5 at scale (2,
    // 3) gives 1.5.
    circle.m_radius = radius * std::max(at.scale.x, at.scale.y);
    AddFixture(body, circle);
}

void BoxCollider2D::DescribeFields(FieldTable<Component>& t) {
    Collider2D::DescribeFields(t);
    t.Add("size", &BoxCollider2D::size);
    t.Check<BoxCollider2D>(
        [](const BoxCollider2D& b, LoadContext& ctx) { CheckSize(b.size, ctx); });
}

void BoxCollider2D::BuildFixtures(b2Body& body, const ShapePlacement& at) {
    b2PolygonShape box;
    const glm::vec2 half = size * at.scale * 0.5f;
    // The floor guards against a scale as well as a size: a scale of 0 on one axis leaves a half
    // side of 0, and Box2D cannot compute the mass of a polygon without area.
    box.SetAsBox(std::max(half.x, b2_linearSlop), std::max(half.y, b2_linearSlop), at.Place(offset),
                 at.angle);
    AddFixture(body, box);
}

void CapsuleCollider2D::DescribeFields(FieldTable<Component>& t) {
    Collider2D::DescribeFields(t);
    t.Add("size", &CapsuleCollider2D::size).Add("direction", &CapsuleCollider2D::direction);
    t.Check<CapsuleCollider2D>(
        [](const CapsuleCollider2D& c, LoadContext& ctx) { CheckSize(c.size, ctx); });
}

void CapsuleCollider2D::BuildFixtures(b2Body& body, const ShapePlacement& at) {
    // A box between two circles along the capsule's long axis.
    const bool vertical = direction == CapsuleDirection::Vertical;
    const float radius = (vertical ? size.x : size.y) * 0.5f;
    // Half the distance between the circle centres. An upright size of (1, 3) gives radius 0.5 and
    // half 1.5 - 0.5 = 1, so the ends reach 1.5 each way. A size of (2, 1) would give -0.5;
    // clamped to 0, both circles coincide and the capsule is a circle of radius 1.
    const float half = std::max((vertical ? size.y : size.x) * 0.5f - radius, 0.0f);
    const glm::vec2 axis = vertical ? glm::vec2(0, 1) : glm::vec2(1, 0);
    // The radius follows the scale across the capsule, while Place stretches the distance between
    // the centres along it. Size (1, 3) at scale (1, 2) puts the centres at 2 each way with radius
    // 0.5, a total height of 5.
    const float radiusScale = vertical ? at.scale.x : at.scale.y;
    for (float sign : {-1.0f, 1.0f}) {
        b2CircleShape end;
        end.m_p = at.Place(offset + axis * (sign * half));
        end.m_radius = radius * radiusScale;
        AddFixture(body, end);
    }
    const glm::vec2 extent =
        (vertical ? glm::vec2(radius, half) : glm::vec2(half, radius)) * at.scale;
    // With the centres together the box has no length and the circles already cover the shape, so
    // it is left out.
    if (extent.x > b2_linearSlop && extent.y > b2_linearSlop) {
        b2PolygonShape middle;
        middle.SetAsBox(extent.x, extent.y, at.Place(offset), at.angle);
        AddFixture(body, middle);
    }
}

void PolygonCollider2D::DescribeFields(FieldTable<Component>& t) {
    Collider2D::DescribeFields(t);
    t.Add("points", &PolygonCollider2D::points);
    t.Check<PolygonCollider2D>([](const PolygonCollider2D& p, LoadContext& ctx) {
        if (p.points.size() < 3 || p.points.size() > b2_maxPolygonVertices)
            ctx.Fail("a polygon has 3 to " + std::to_string(b2_maxPolygonVertices) +
                     " points, not " + std::to_string(p.points.size()));
    });
}

void PolygonCollider2D::BuildFixtures(b2Body& body, const ShapePlacement& at) {
    // The loader checks 3 to 8 points; Box2D takes the convex hull.
    if (points.size() < 3 || points.size() > b2_maxPolygonVertices)
        return;
    // The count test above keeps the writes inside this array, also for points set by code after
    // loading.
    b2Vec2 placed[b2_maxPolygonVertices];
    for (std::size_t i = 0; i < points.size(); ++i)
        placed[i] = at.Place(offset + points[i]);
    b2PolygonShape polygon;
    // Points inside the hull are dropped, so a notch is filled: (0, 0), (2, 0), (2, 2), (1, 1),
    // (0, 2) becomes the full square.
    polygon.Set(placed, static_cast<int>(points.size()));
    AddFixture(body, polygon);
}

// --- Joints ----------------------------------------------------------------

void Joint2D::DescribeFields(FieldTable<Component>& t) {
    t.Add("connectedBody", &Joint2D::connectedBody)
        .Add("enabled", &Joint2D::enabled)
        .Add("anchor", &Joint2D::anchor);
}

Rigidbody2D* Joint2D::attachedRigidbody() const {
    return gameObject().GetComponentInParent<Rigidbody2D>();
}

void Joint2D::SetConnectedBody(Rigidbody2D* body) {
    connectedBody = body;
    // The stored anchors and angle were measured against the previous body. SetEnabled leaves this
    // flag alone.
    poseTaken_ = false;
    if (!world_)
        return;
    // The old Box2D joint goes first, or the former body would stay held.
    world_->DestroyJoint(*this);
    world_->BuildJoint(*this);
}

void Joint2D::SetEnabled(bool on) {
    enabled = on;
    if (!world_)
        return;
    if (on)
        world_->BuildJoint(*this);
    else
        world_->DestroyJoint(*this);
}

void Joint2D::TakePose(b2Body& a, b2Body& b, glm::vec2 anchorWorld) {
    // One world point is stored in both bodies' frames, with b's angle less a's in radians. The
    // bodies' own poses must be current: a compound member's is stale until Dissolve places it.
    anchorA_ = ToGlm(a.GetLocalPoint(ToB2(anchorWorld)));
    anchorB_ = ToGlm(b.GetLocalPoint(ToB2(anchorWorld)));
    referenceAngle_ = b.GetAngle() - a.GetAngle();
}

void Joint2D::OnDestroy() {
    if (world_)
        world_->RemoveJoint(*this);
}

void FixedJoint2D::DescribeFields(FieldTable<Component>& t) {
    Joint2D::DescribeFields(t);
    t.Add("frequency", &FixedJoint2D::frequency).Add("dampingRatio", &FixedJoint2D::dampingRatio);
}

b2Joint* FixedJoint2D::Build(b2Body& a, b2Body& b) {
    b2WeldJointDef def;
    def.bodyA = &a;
    def.bodyB = &b;
    def.localAnchorA = ToB2(anchorA_);
    def.localAnchorB = ToB2(anchorB_);
    def.referenceAngle = referenceAngle_;
    // At frequency 0 the stiffness stays 0, which is what RigidWeld looks for: only such welds let
    // bodies merge into a compound. Above 0 the spring is derived from both bodies' inertia, so
    // their shapes and mass must be in place first.
    if (frequency > 0.0f)
        b2AngularStiffness(def.stiffness, def.damping, frequency, dampingRatio, &a, &b);
    return a.GetWorld()->CreateJoint(&def);
}

void HingeJoint2D::DescribeFields(FieldTable<Component>& t) {
    Joint2D::DescribeFields(t);
    t.Add("useLimits", &HingeJoint2D::useLimits)
        .Add("lowerAngle", &HingeJoint2D::lowerAngle)
        .Add("upperAngle", &HingeJoint2D::upperAngle)
        .Add("useMotor", &HingeJoint2D::useMotor)
        .Add("motorSpeed", &HingeJoint2D::motorSpeed)
        .Add("maxMotorTorque", &HingeJoint2D::maxMotorTorque);
}

b2Joint* HingeJoint2D::Build(b2Body& a, b2Body& b) {
    // The connected body is Box2D's first, so the joint's angle (and the
    // limits) is this body's turn relative to it, from the pose when made.
    b2RevoluteJointDef def;
    def.bodyA = &b;
    def.bodyB = &a;
    def.localAnchorA = ToB2(anchorB_);
    def.localAnchorB = ToB2(anchorA_);
    // The sign turns with the swapped bodies. With this body at 0.2 rad and the other at 0.5, the
    // stored angle is 0.3 and the joint starts at 0.2 - 0.5 + 0.3 = 0; turning this body to 0.6
    // reads 0.4.
    def.referenceAngle = -referenceAngle_;
    def.enableLimit = useLimits;
    def.lowerAngle = glm::radians(lowerAngle);
    def.upperAngle = glm::radians(upperAngle);
    def.enableMotor = useMotor;
    // Relative as well: a positive speed turns this body counter-clockwise against the connected
    // one.
    def.motorSpeed = glm::radians(motorSpeed);
    def.maxMotorTorque = maxMotorTorque;
    return a.GetWorld()->CreateJoint(&def);
}

// --- Settings --------------------------------------------------------------

PhysicsSettings::PhysicsSettings() {
    // Each layer starts with all 32 bits set.
    collides.fill(0xffffffffu);
    layerNames[0] = "Default";
    layerNames[kIgnoreQueryLayer] = "Ignore Raycast";
}

int PhysicsSettings::LayerNamed(const std::string& name) const {
    for (int i = 0; i < 32; ++i)
        if (!name.empty() && layerNames[i] == name)
            return i;
    return -1;
}

}  // namespace ink
