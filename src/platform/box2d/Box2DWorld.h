// The Box2D backend's one data struct: the b2World of a scene load, the
// tables that Box2D's user data points into, and what the facades and the
// components call. PhysicsWorld and PhysicsEngine hand their calls to it; it
// is the one class that reaches into the components' Box2D state.
//
// Where it is written, by job:
// - Box2DWorld.cpp: construction, catching up with code (sync) before a step
//   or query, the step and the pose write-back after it;
// - Lifetimes.cpp: bodies, fixtures and joints made, switched and destroyed;
// - Contacts.cpp: the layer filter, contact buffering and dispatch;
// - Queries.cpp: overlap, raycast, welds and counts.
//
// Box2D user data holds slot numbers into this world's tables, never owning
// pointers; a slot is freed when its component goes.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <glm/vec2.hpp>
#include <map>
#include <utility>
#include <vector>

#include "platform/Physics2D.h"
#include "platform/box2d/SlotTable.h"
#include "platform/box2d/WeldedPieces.h"

namespace ink {

class Box2DWorld final : b2ContactListener, b2ContactFilter, b2DestructionListener {
public:
    explicit Box2DWorld(const PhysicsSettings& settings);
    Box2DWorld(const Box2DWorld&) = delete;
    Box2DWorld& operator=(const Box2DWorld&) = delete;
    ~Box2DWorld() override = default;

    // Catching up and stepping (Box2DWorld.cpp).
    /// Makes what components added since need, and moves bodies whose objects
    /// code moved: before steps, queries and joint building.
    void Sync();
    /// Puts the body where its object is when code moved the object since.
    void SyncFromObject(Rigidbody2D& rb);
    void Step(float dt);

    // Lifetimes (Lifetimes.cpp).
    void AddTree(GameObject& root);
    void AddComponent(Component& c);
    void SetSimulated(GameObject& object, bool simulated);
    void AddBody(Rigidbody2D& rb);
    void RemoveBody(Rigidbody2D& rb);
    /// The body's mass as its component says, its inertia scaled to match.
    void ApplyMass(Rigidbody2D& rb);
    void AddCollider(Collider2D& c);
    void BuildFixtures(Collider2D& c);
    void DestroyFixtures(Collider2D& c);
    void RemoveCollider(Collider2D& c);
    void Refilter(Collider2D& c);
    void AddJoint(Joint2D& j);
    void BuildJoint(Joint2D& j);
    void DestroyJoint(Joint2D& j);
    void RemoveJoint(Joint2D& j);

    // Contacts (Contacts.cpp).
    Collider2D* ColliderOf(b2Fixture* f) const { return colliders.Get(f->GetUserData().pointer); }
    void DispatchContacts();

    // Queries (Queries.cpp).
    std::vector<Rigidbody2D*> WeldedTo(Rigidbody2D& body);

    struct ContactEvent {
        Ref<Collider2D> a, b;
        bool begin;
        bool trigger;
        glm::vec2 point;
    };

    const PhysicsSettings& settings;
    b2World world;
    b2Body* staticBody;  // joints without a connected body hold on to the world
    SlotTable<Collider2D> colliders;
    SlotTable<Joint2D> joints;
    std::vector<Rigidbody2D*> bodies;  // parents before children once sorted
    bool orderDirty = false;
    std::map<std::pair<Collider2D*, Collider2D*>, int> pairs;
    std::vector<Ref<Component>> pending;  // added at run time, not yet in Box2D
    std::vector<Ref<GameObject>> moved;
    WeldedPieces welded;  // planned at each step when welds project
    std::vector<ContactEvent> events;
    /// Component teardown leaves Box2D alone: the world goes whole.
    bool tearingDown = false;

private:
    void MakePending();
    void FollowMoves();
    void SortBodies();
    void WritePosesBack();
    static void PutToRest(b2Body& b);

    // b2ContactFilter: layers decide.
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
    // b2ContactListener: only recorded here; the world is locked.
    void BeginContact(b2Contact* contact) override { Record(contact, true); }
    void EndContact(b2Contact* contact) override { Record(contact, false); }
    void Record(b2Contact* contact, bool begin);
    // b2DestructionListener: Box2D dropped these along with a body.
    void SayGoodbye(b2Joint* joint) override;
    void SayGoodbye(b2Fixture* fixture) override;
};

}  // namespace ink
