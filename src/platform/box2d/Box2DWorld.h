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
// - Queries.cpp: overlap, raycast, welds and counts;
// - Compounds.cpp: welded bodies simulated as one Box2D body, and the
//   bodies' motion read and driven through it.
//
// Box2D user data holds slot numbers into this world's tables, never owning
// pointers; a slot is freed when its component goes.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <glm/vec2.hpp>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/Physics2D.h"
#include "platform/box2d/SlotTable.h"
#include "platform/box2d/WeldedPieces.h"

namespace ink {

/// Bodies welded rigidly together, simulated as one Box2D body that carries
/// copies of all their fixtures (same user data, so each still names its own
/// collider). Made in Box2DWorld::FormCompounds, undone by Dissolve.
struct CompoundBody {
    struct Member {
        Rigidbody2D* rb;
        float mass;
        /// The member's centre of mass in the compound's frame.
        b2Vec2 center;
    };
    b2Body* body = nullptr;
    std::vector<Member> members;
    std::size_t index = 0;  // in Box2DWorld::compounds
    /// A member's gravity scale changed: the gravity below is worked out anew.
    bool gravityDirty = true;
    /// Gravity, a force each step (the members' scales may differ): sum of
    /// mass times gravity scale, and its moment arm from the centre of mass
    /// (in the compound's frame).
    float gravityMass = 0.0f;
    b2Vec2 gravityArm{0.0f, 0.0f};
};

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
    /// Touch (below) on both bodies the joint holds.
    void TouchJointBodies(Joint2D& j);
    void RemoveJoint(Joint2D& j);

    // Contacts (Contacts.cpp).
    Collider2D* ColliderOf(b2Fixture* f) const { return colliders.Get(f->GetUserData().pointer); }
    void DispatchContacts();

    // Queries (Queries.cpp).
    std::vector<Rigidbody2D*> WeldedTo(Rigidbody2D& body);
    bool LayersTouch(LayerMask a, LayerMask b);
    glm::vec2 ContactForce(LayerMask on, LayerMask from);

    // Compounds (Compounds.cpp).
    /// The body is about to change in a way a compound cannot follow (type,
    /// mass, shapes, joints, activity, a move by code): its compound and
    /// those of the bodies jointed to it go back to separate bodies now,
    /// keeping their motion; compounds are formed again at the next step.
    void Touch(Rigidbody2D& rb);
    void FormCompounds();
    void Dissolve(CompoundBody& compound);
    void ApplyCompoundGravity();
    /// Records a force and torque added to the body for the next step.
    void NoteForce(Rigidbody2D& rb, glm::vec2 force, float torque);
    /// Forgets what was added to the body for the next step.
    void ForgetForces(Rigidbody2D& rb);
    /// After a step: forgets what every body was given for it.
    void ForgetStepForces();
    /// The body with this Box2D body as its own, if any.
    Rigidbody2D* RigidbodyOf(const b2Body* b) const {
        return rigidbodies.Get(const_cast<b2Body*>(b)->GetUserData().pointer);
    }
    /// Whether the body takes part in the simulation, on its own or in a compound.
    static bool Simulating(const Rigidbody2D& rb);
    /// The same for any Box2D body of this world (a static one has no component).
    bool Simulating(const b2Body* b) const;
    /// A member's origin and centre of mass in world space.
    static b2Vec2 MemberOrigin(const Rigidbody2D& rb);
    static b2Vec2 MemberCenter(const Rigidbody2D& rb);

    struct ContactEvent {
        Ref<Collider2D> a, b;
        bool begin;
        bool trigger;
        glm::vec2 point;
        glm::vec2 approach;  ///< b's velocity less a's at the point, at the begin
    };

    const PhysicsSettings& settings;
    /// The length of the last Box2D step, a sub-step of the game's: the
    /// impulses its contacts keep were given over this time.
    float lastSubStep = 0.0f;
    b2World world;
    b2Body* staticBody;  // joints without a connected body hold on to the world
    SlotTable<Collider2D> colliders;
    SlotTable<Joint2D> joints;
    SlotTable<Rigidbody2D> rigidbodies;
    std::vector<Rigidbody2D*> bodies;  // parents before children once sorted
    bool orderDirty = false;
    std::map<std::pair<Collider2D*, Collider2D*>, int> pairs;
    std::vector<Ref<Component>> pending;  // added at run time, not yet in Box2D
    std::vector<Ref<GameObject>> moved;
    WeldedPieces welded;  // planned at each step when welds project
    std::vector<ContactEvent> events;
    std::vector<std::unique_ptr<CompoundBody>> compounds;
    /// Bodies given a force or torque since the last step.
    std::vector<Rigidbody2D*> forced;
    /// Welds of compound bodies standing in for members' welds to bodies
    /// outside the compound; their user data is 0 (no Joint2D).
    std::vector<b2Joint*> substitutes;
    /// Something changed that may join or part bodies: regroup at the next step.
    bool regroup = false;
    /// Compounds were made or undone since the substitutes were made.
    bool substitutesStale = false;
    /// Contacts ending now come from compounds being made or undone: their
    /// end waits for the next step, where the same pair of colliders most
    /// often touches again through the new bodies and nothing is reported.
    bool regrouping = false;
    std::map<std::pair<Collider2D*, Collider2D*>, ContactEvent> suspended;
    /// Component teardown leaves Box2D alone: the world goes whole.
    bool tearingDown = false;

private:
    void MakePending();
    void FollowMoves();
    void SortBodies();
    void WritePosesBack();
    static void PutToRest(b2Body& b);
    bool Mergeable(const Rigidbody2D& rb) const;
    void Form(const std::vector<Rigidbody2D*>& group, const std::vector<b2Transform>& frames);
    void MakeSubstitutes();
    void DropSubstitutes(const b2Body* of);
    /// Reports the ends of suspended contacts that did not touch again.
    void FlushSuspended();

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
