// The lifetimes of Box2D's bodies, fixtures and joints: made for new object
// trees and components, switched with their objects' active flag, destroyed
// with their components.
#include <box2d/box2d.h>

#include <algorithm>

#include "platform/GameObject.h"
#include "platform/box2d/Box2DShared.h"
#include "platform/box2d/Box2DWorld.h"
#include "platform/engine/PhysicsEngine.h"

namespace ink {

void PhysicsEngine::AddTree(GameObject& root) {
    box2d_->AddTree(root);
}

void PhysicsEngine::AddComponent(Component& c) {
    box2d_->AddComponent(c);
}

void PhysicsEngine::SetSimulated(GameObject& object, bool simulated) {
    box2d_->SetSimulated(object, simulated);
}

// The tree is flattened before anything is made, so each of the three passes covers all of it. A
// collider made before its body would find body_ null in BuildFixtures and settle on a static body
// of its own; a joint would give up in BuildJoint.
void Box2DWorld::AddTree(GameObject& root) {
    Sync();
    std::vector<GameObject*> order;
    // The lambda takes itself as a parameter because it has no name to call itself by.
    auto collect = [&](auto&& self, GameObject& o) -> void {
        order.push_back(&o);
        for (GameObject* child : o.children())
            self(self, *child);
    };
    collect(collect, root);
    // Bodies, then colliders, then joints: each needs what comes before.
    for (GameObject* o : order)
        for (auto* rb : o->GetComponents<Rigidbody2D>())
            AddBody(*rb);
    for (GameObject* o : order)
        for (auto* c : o->GetComponents<Collider2D>())
            AddCollider(*c);
    for (GameObject* o : order)
        for (auto* j : o->GetComponents<Joint2D>())
            AddJoint(*j);
}

// Only sets world_ and queues the component. Its slot_ stays 0 until it is really made, which is
// how BuildJoint recognises a pending joint.
void Box2DWorld::AddComponent(Component& c) {
    // Made on the next Sync, so that fields set right after AddComponent count.
    if (auto* rb = dynamic_cast<Rigidbody2D*>(&c))
        rb->world_ = this;
    else if (auto* col = dynamic_cast<Collider2D*>(&c))
        col->world_ = this;
    else if (auto* j = dynamic_cast<Joint2D*>(&c))
        j->world_ = this;
    else
        return;
    pending.push_back(Ref<Component>(c));
}

// Bodies are switched first, then colliders and joints. The object must already read as active
// when simulated is true, since BuildJoint returns at once for an inactive one.
void Box2DWorld::SetSimulated(GameObject& object, bool simulated) {
    Sync();
    // Whatever is switched goes back to bodies of its own first.
    for (auto& comp : object.components()) {
        Component* c = comp.get();
        if (auto* rb = dynamic_cast<Rigidbody2D*>(c))
            Touch(*rb);
        else if (auto* col = dynamic_cast<Collider2D*>(c); col && col->rigidbody_.raw())
            Touch(*col->rigidbody_.raw());
        else if (auto* j = dynamic_cast<Joint2D*>(c))
            TouchJointBodies(*j);
    }
    for (auto& comp : object.components()) {
        Component* c = comp.get();
        if (auto* rb = dynamic_cast<Rigidbody2D*>(c); rb && rb->body_) {
            // A move made while the body was off has to reach it before it is enabled, or it would
            // come back at its old place.
            if (simulated) {
                rb->body_->SetTransform(ToB2(glm::vec2(object.position())),
                                        AngleOf(object.rotation()));
                rb->syncedPose_ = object.poseVersion();
            }
            rb->body_->SetEnabled(simulated);
        }
    }
    for (auto& comp : object.components()) {
        if (auto* col = dynamic_cast<Collider2D*>(comp.get()); col && col->world_) {
            const Rigidbody2D* rb = col->rigidbody_.raw();
            // Three cases: a static body of the collider's own is switched whole, a body on this
            // object was switched above, and a body further up stays on, so just this collider's
            // fixtures come and go.
            if (col->ownStaticBody_)
                col->ownStaticBody_->SetEnabled(simulated);
            else if (rb && &rb->gameObject() == &object)
                ;  // the body is switched as a whole, fixtures and all
            else if (simulated)
                BuildFixtures(*col);
            else
                DestroyFixtures(*col);
            // A collider added while its object was inactive got no fixtures from AddCollider, so
            // enabling its body alone would leave it without a shape.
            if (simulated && col->fixtures_.empty())
                BuildFixtures(*col);
        }
        if (auto* j = dynamic_cast<Joint2D*>(comp.get()); j && j->world_) {
            if (simulated)
                BuildJoint(*j);
            else
                DestroyJoint(*j);
        }
    }
}

// --- Bodies ----------------------------------------------------------------

void Box2DWorld::AddBody(Rigidbody2D& rb) {
    GameObject& o = rb.gameObject();
    b2BodyDef def;
    def.type = rb.isKinematic ? b2_kinematicBody : b2_dynamicBody;
    def.position = ToB2(glm::vec2(o.position()));
    def.angle = AngleOf(o.rotation());
    def.gravityScale = rb.gravityScale;
    def.fixedRotation = rb.fixedRotation;
    def.linearDamping = rb.linearDamping;
    def.angularDamping = rb.angularDamping;
    def.bullet = rb.bullet;
    // An inactive object gets its body too, but disabled; SetSimulated enables it later.
    def.enabled = o.activeInHierarchy();
    rb.body_ = world.CreateBody(&def);
    rb.world_ = this;
    // Slot 0 means no slot. Box2D's user data carries the slot number, not the component's
    // address.
    if (rb.slot_ == 0)
        rb.slot_ = rigidbodies.Add(&rb);
    rb.body_->GetUserData().pointer = rb.slot_;
    regroup = true;
    PhysicsAccess::Track(o);
    rb.syncedPose_ = o.poseVersion();
    // The body's place in the list, kept so that RemoveBody can take it out without a search.
    rb.index_ = bodies.size();
    bodies.push_back(&rb);
    orderDirty = true;
    ApplyMass(rb);
}

void Box2DWorld::RemoveBody(Rigidbody2D& rb) {
    if (!rb.body_)
        return;
    // During teardown the Box2D world and the tables are left alone and just the component's own
    // fields are cleared.
    if (!tearingDown) {
        Touch(rb);
        if (rb.forced_)
            std::erase(forced, &rb);
        // Colliders on this object go first; those on children are still attached.
        world.DestroyBody(rb.body_);
        rigidbodies.Remove(rb.slot_);
        // The last entry fills the gap: removing B from A, B, C, D gives A, D, C, and D's index_
        // becomes 1. For the last entry itself this is a self-assignment before the pop.
        bodies[rb.index_] = bodies.back();
        bodies[rb.index_]->index_ = rb.index_;
        bodies.pop_back();
        orderDirty = true;
    }
    rb.body_ = nullptr;
    rb.slot_ = 0;
}

void Box2DWorld::ApplyMass(Rigidbody2D& rb) {
    b2Body* body = rb.body_;
    if (!body || body->GetType() != b2_dynamicBody)
        return;
    Touch(rb);
    // Starts again from the mass the fixtures' densities give, so repeated calls don't scale an
    // already scaled value. A mass of zero or less keeps that result.
    body->ResetMassData();
    if (rb.mass <= 0.0f)
        return;
    b2MassData md;
    body->GetMassData(&md);
    // Inertia scales with mass: fixtures giving mass 2 and inertia 0.5, with rb.mass 6, make a
    // ratio of 3 and an inertia of 1.5. Without fixture mass the ratio is 0 and inertia becomes a
    // tenth of the mass, here 0.6.
    const float ratio = md.mass > 0.0f ? rb.mass / md.mass : 0.0f;
    md.I = ratio > 0.0f ? md.I * ratio : rb.mass * 0.1f;
    md.mass = rb.mass;
    body->SetMassData(&md);
}

// --- Colliders -------------------------------------------------------------

void Box2DWorld::AddCollider(Collider2D& c) {
    if (c.slot_ == 0)
        c.slot_ = colliders.Add(&c);
    c.world_ = this;
    // The slot is taken even so; SetSimulated builds the fixtures once the object goes active.
    if (!c.gameObject().activeInHierarchy())
        return;
    BuildFixtures(c);
}

void Box2DWorld::BuildFixtures(Collider2D& c) {
    if (!c.fixtures_.empty())
        return;
    GameObject& o = c.gameObject();
    Rigidbody2D* rb = o.GetComponentInParent<Rigidbody2D>();
    b2Body* body = rb ? rb->body_ : nullptr;
    if (body)
        Touch(*rb);
    ShapePlacement placement;
    // A mirrored object has a negative scale; the shape gets its size without the sign, so -2
    // counts as 2.
    placement.scale = glm::abs(glm::vec2(o.lossyScale()));
    if (body) {
        const GameObject& bo = rb->gameObject();
        // The offset turned into the body's own frame: with the body at (5, 0) turned by 90
        // degrees and the collider at (5, 2), the offset (0, 2) becomes (2, 0).
        const glm::vec2 rel =
            glm::vec2(glm::inverse(bo.rotation()) * (o.position() - bo.position()));
        placement.position = rel;
        placement.angle = AngleOf(o.rotation()) - AngleOf(bo.rotation());
        c.rigidbody_ = rb;
    } else {
        // Without a body the static one stands at the object's pose, so the placement keeps its
        // default position and angle.
        if (!c.ownStaticBody_) {
            b2BodyDef def;
            def.position = ToB2(glm::vec2(o.position()));
            def.angle = AngleOf(o.rotation());
            c.ownStaticBody_ = world.CreateBody(&def);
            PhysicsAccess::Track(o);
        }
        body = c.ownStaticBody_;
        c.rigidbody_ = nullptr;
    }
    c.body_ = body;
    c.BuildFixtures(*body, placement);
    for (b2Fixture* f : c.fixtures_)
        f->GetUserData().pointer = c.slot_;
    // Box2D recomputes a body's mass when a fixture with density is added, which would otherwise
    // replace rb.mass.
    if (rb)
        ApplyMass(*rb);
}

void Box2DWorld::DestroyFixtures(Collider2D& c) {
    if (tearingDown) {
        c.fixtures_.clear();
        return;
    }
    if (!c.fixtures_.empty() && c.rigidbody_)
        Touch(*c.rigidbody_);
    // DestroyFixture does not call the destruction listener, so SayGoodbye doesn't erase from this
    // list while it is walked.
    for (b2Fixture* f : c.fixtures_)
        f->GetBody()->DestroyFixture(f);
    c.fixtures_.clear();
    if (c.rigidbody_)
        ApplyMass(*c.rigidbody_);
}

void Box2DWorld::RemoveCollider(Collider2D& c) {
    DestroyFixtures(c);
    if (!tearingDown && c.ownStaticBody_)
        world.DestroyBody(c.ownStaticBody_);
    c.ownStaticBody_ = nullptr;
    if (!tearingDown)
        colliders.Remove(c.slot_);
    c.slot_ = 0;
}

void Box2DWorld::Refilter(Collider2D& c) {
    if (Rigidbody2D* rb = c.rigidbody_.get(); rb && rb->compound_)
        Touch(*rb);  // the compound's copies of the fixtures go with it
    // Makes Box2D ask the filter again for contacts that already exist, such as after a layer
    // change.
    for (b2Fixture* f : c.fixtures_)
        f->Refilter();
}

// --- Joints ----------------------------------------------------------------

void Box2DWorld::AddJoint(Joint2D& j) {
    if (j.slot_ == 0)
        j.slot_ = joints.Add(&j);
    j.world_ = this;
    BuildJoint(j);
}

void Box2DWorld::BuildJoint(Joint2D& j) {
    // Bodies still waiting in pending must exist before the joint looks for them.
    Sync();
    if (j.slot_ == 0)
        return;  // still pending: made with the others
    if (j.joint_ || !j.enabled || !j.gameObject().activeInHierarchy())
        return;
    Rigidbody2D* own = j.attachedRigidbody();
    if (!own || !own->body_)
        return;
    // With no connected body set, the joint holds its object to the world's static body.
    b2Body* other = staticBody;
    if (j.connectedBody.raw()) {
        Rigidbody2D* rb = j.connectedBody.get();
        if (!rb || !rb->body_)
            return;  // the connected body is gone: the joint stays off
        other = rb->body_;
    }
    // Box2D does not allow a joint between a body and itself.
    if (other == own->body_)
        return;
    Touch(*own);
    if (Rigidbody2D* rb = j.connectedBody.get())
        Touch(*rb);
    // Taken once, so a joint rebuilt after being switched off keeps its first rest pose instead of
    // adopting wherever the bodies are by then.
    if (!j.poseTaken_) {
        // The pose of now is the objects' pose, also when code moved them since the last step.
        SyncFromObject(*own);
        if (Rigidbody2D* rb = j.connectedBody.get())
            SyncFromObject(*rb);
        const GameObject& o = j.gameObject();
        // The anchor is scaled, then rotated, then moved: anchor (1, 0) at scale 2, turned 90
        // degrees, on an object at (1, 0) lands at (1, 2).
        const glm::vec3 at =
            o.position() + o.rotation() * (glm::vec3(j.anchor, 0.0f) * o.lossyScale());
        j.TakePose(*own->body_, *other, glm::vec2(at));
        j.poseTaken_ = true;
    }
    j.joint_ = j.Build(*own->body_, *other);
    j.joint_->GetUserData().pointer = j.slot_;
}

void Box2DWorld::TouchJointBodies(Joint2D& j) {
    if (tearingDown)
        return;
    if (Rigidbody2D* rb = j.attachedRigidbody())
        Touch(*rb);
    if (Rigidbody2D* rb = j.connectedBody.get())
        Touch(*rb);
}

void Box2DWorld::DestroyJoint(Joint2D& j) {
    if (j.joint_ && !tearingDown) {
        // Both ends by the joint's own bodies: the game's view may already be gone.
        for (b2Body* b : {j.joint_->GetBodyA(), j.joint_->GetBodyB()})
            if (Rigidbody2D* rb = RigidbodyOf(b))
                Touch(*rb);
    }
    if (j.joint_ && !tearingDown)
        world.DestroyJoint(j.joint_);
    // Box2D doesn't report a joint destroyed by an explicit call, so the pointer is cleared here
    // and not by SayGoodbye.
    j.joint_ = nullptr;
}

void Box2DWorld::RemoveJoint(Joint2D& j) {
    DestroyJoint(j);
    if (!tearingDown)
        joints.Remove(j.slot_);
    j.slot_ = 0;
}

// --- What Box2D destroyed along with a body --------------------------------

void Box2DWorld::SayGoodbye(b2Joint* joint) {
    // Called when a body's destruction takes its joints along. A joint whose slot finds no
    // component is looked for among the substitutes instead.
    if (Joint2D* j = joints.Get(joint->GetUserData().pointer))
        j->joint_ = nullptr;
    else
        std::erase(substitutes, joint);
}

// Drops the dangling pointer, so that a later DestroyFixtures doesn't destroy the fixture a second
// time.
void Box2DWorld::SayGoodbye(b2Fixture* fixture) {
    if (Collider2D* c = ColliderOf(fixture))
        std::erase(c->fixtures_, fixture);
}

}  // namespace ink
