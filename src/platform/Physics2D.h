// 2D physics as the game sees it: bodies, colliders, welds, queries and
// contacts. The Box2D backend lives in platform/box2d/; what only the engine
// calls (stepping, new objects, teardown) is in PhysicsEngine.h.
//
// - A collider attaches to the nearest Rigidbody2D on its object or above it,
//   offset by its pose relative to that body's object; a collider with no body
//   above it gets a static body of its own.
// - Layers (0-31) collide as the matrix in assets/physics.json says.
// - Forces added with AddForce act in the next physics step and are then
//   cleared.
// - Contacts found during a step are buffered and dispatched after it (the
//   world is locked while it steps). A pair of colliders reports one begin
//   however many fixtures touch.
// - Deactivating an object takes its bodies, colliders and joints out of the
//   simulation at once; activating puts them back.
#pragma once

#include <array>
#include <cstdint>
#include <glm/vec2.hpp>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Component.h"
#include "platform/Types.h"

class b2Body;
class b2Fixture;
class b2Joint;
class b2Shape;

namespace ink {

struct ShapePlacement;
struct CompoundBody;
class Box2DWorld;
class Rigidbody2D;

/// World-wide physics settings, from assets/physics.json.
struct PhysicsSettings {
    /// Length of one physics step in seconds.
    float fixedDeltaTime = 0.02f;
    glm::vec2 gravity{0.0f, -9.81f};  ///< metres per second squared
    int velocityIterations = 8;       ///< of Box2D's solver, per Box2D step
    int positionIterations = 3;       ///< of Box2D's solver, per Box2D step
    /// Box2D steps per physics step; each is fixedDeltaTime / subSteps long.
    int subSteps = 1;
    /// Box2D's time-of-impact pass for fast bodies against static ones.
    bool continuous = true;
    /// Welds project: after every Box2D step each piece of welded bodies is
    /// put back exactly into the layout its welds define and moves as one
    /// rigid body with the momentum of its bodies (or follows the kinematic or
    /// static body it is welded to), so long welded chains keep their shape.
    bool weldProjection = false;
    /// Rigidly welded dynamic bodies that turn freely and carry no other
    /// kind of joint are simulated as one Box2D body carrying all their
    /// shapes (a compound); each body's position, velocity, forces and
    /// contacts are its own, mapped onto the compound. Welds to anything
    /// else (a kinematic, static or fixed-rotation body, a hinged bone)
    /// stay real joints. Far cheaper than projected welds, but not the same
    /// duel: a solid piece meets a contact with its whole mass, where a
    /// projected chain meets it with the touching part's and sweeps on.
    bool compoundBodies = false;
    /// A height far below every ground: a dynamic body whose origin falls
    /// under it has nothing left to meet, so it is put to rest and stops being
    /// simulated (as if its object were inactive) rather than falling for the
    /// rest of the match. None by default.
    float killDepth = -std::numeric_limits<float>::infinity();
    /// Bit j of collides[i]: layers i and j collide.
    std::array<std::uint32_t, 32> collides;
    std::array<std::string, 32> layerNames;  ///< empty for an unnamed layer

    /// Every layer colliding with every other; layers 0 and 2 named
    /// "Default" and "Ignore Raycast".
    PhysicsSettings();
    /// Whether layers `a` and `b` collide.
    bool Collide(int a, int b) const { return (collides[a] >> b) & 1u; }
    /// The layer with this name, or -1.
    int LayerNamed(const std::string& name) const;
};

/// A rigid body: dynamic, or kinematic (moved only by its velocity and by code).
class Rigidbody2D : public Component {
public:
    bool isKinematic = false;   ///< moved by its velocity and by code only
    float gravityScale = 1.0f;  ///< how much of the world's gravity pulls it
    /// Mass in kilograms; 0 takes the mass from the colliders' densities.
    float mass = 1.0f;
    bool fixedRotation = false;    ///< never turns
    float linearDamping = 0.0f;    ///< Box2D's damping of its velocity
    float angularDamping = 0.05f;  ///< Box2D's damping of its turning
    /// Time-of-impact against other moving bodies too (Box2D's bullet).
    bool bullet = false;

    /// Velocity of the centre of mass, metres per second.
    glm::vec2 velocity() const;
    /// Sets the velocity of the centre of mass.
    void SetVelocity(glm::vec2 v);
    /// Degrees per second, counter-clockwise.
    float angularVelocity() const;
    /// Sets the turning speed, degrees per second counter-clockwise.
    void SetAngularVelocity(float degreesPerSecond);
    /// `mass`, or when it is 0 the mass the colliders' densities give.
    float GetMass() const;
    /// Sets `mass` and the body's mass with it.
    void SetMass(float kilograms);
    /// Sets `isKinematic` and the body's kind with it.
    void SetKinematic(bool kinematic);
    /// Sets `gravityScale` and the body's with it.
    void SetGravityScale(float scale);
    /// A continuous force through the centre of mass, for the next step.
    void AddForce(glm::vec2 force);
    /// A continuous torque (newton metres, counter-clockwise), for the next step.
    void AddTorque(float torque);
    /// Drops the forces and torque added for the next step; velocities stay.
    /// On a body welded into a compound it drops those of the whole compound.
    void ClearForces();
    /// Rotational inertia about the body's origin (its object's position).
    float inertia() const;
    /// Where the centre of mass is, in world space; velocity() is its velocity.
    glm::vec2 centerOfMass() const;
    /// The body's position as the physics engine has it.
    glm::vec2 position() const;
    /// Whether the body takes part in the simulation now.
    bool simulated() const;
    /// Whether one of this body's solid colliders touches a solid collider on
    /// a layer in `mask`, as of the last physics step.
    bool IsTouchingLayers(LayerMask mask) const;

    /// The fields a scene or template file may set, for the type registry.
    static void DescribeFields(FieldTable<Component>& t);

protected:
    void OnDestroy() override;

private:
    friend class Box2DWorld;  // the backend's state of this body
    /// The Box2D body, made first if this component was added just now.
    b2Body* Body() const;
    b2Body* body_ = nullptr;
    Box2DWorld* world_ = nullptr;
    std::uint64_t syncedPose_ = ~0ull;
    std::size_t index_ = 0;
    std::uintptr_t slot_ = 0;
    /// The compound this body is simulated in, if any, and where the body's
    /// origin sits in the compound's frame. The body's own Box2D body then
    /// stays out of the simulation, holding its fixtures, mass and joints.
    CompoundBody* compound_ = nullptr;
    glm::vec2 compoundOrigin_{0.0f};
    float compoundAngle_ = 0.0f;
    /// The force (through the centre of mass) and torque added for the next
    /// step, kept beside Box2D's own so that they go with the body when it
    /// joins or leaves a compound before that step. forced_: listed in
    /// Box2DWorld::forced, to be cleared after the step.
    glm::vec2 pendingForce_{0.0f};
    float pendingTorque_ = 0.0f;
    bool forced_ = false;
};

/// The shape part of a collider: one or more convex pieces.
class Collider2D : public Component {
public:
    bool isTrigger = false;    ///< reports overlaps and pushes nothing
    glm::vec2 offset{0.0f};    ///< of the shape, in the object's frame
    float density = 1.0f;      ///< kilograms per square metre
    float friction = 0.4f;     ///< Box2D's friction coefficient
    float restitution = 0.0f;  ///< how much of a hit's speed bounces back, 0 to 1

    /// The body this collider is part of; nullptr until it is simulated.
    Rigidbody2D* attachedRigidbody() const;
    /// The object of the attached body (the collider's own for a static one).
    GameObject* bodyObject() const;

    /// The fields a scene or template file may set, for the type registry.
    static void DescribeFields(FieldTable<Component>& t);

protected:
    void OnLayerChanged() override;
    void OnDestroy() override;

    /// Adds one fixture of this collider to `body` (for the shape builders).
    void AddFixture(b2Body& body, const b2Shape& shape);

private:
    friend class Box2DWorld;  // the backend's state of this collider
    /// Adds this collider's fixtures to `body`, in the body's frame.
    virtual void BuildFixtures(b2Body& body, const ShapePlacement& placement) = 0;

    std::vector<b2Fixture*> fixtures_;
    b2Body* body_ = nullptr;
    b2Body* ownStaticBody_ = nullptr;
    Box2DWorld* world_ = nullptr;
    Ref<Rigidbody2D> rigidbody_;
    std::uintptr_t slot_ = 0;
};

/// A circle about the offset.
class CircleCollider2D : public Collider2D {
public:
    float radius = 0.5f;  ///< before the object's scale
    /// The fields a scene or template file may set, for the type registry.
    static void DescribeFields(FieldTable<Component>& t);

private:
    void BuildFixtures(b2Body& body, const ShapePlacement& placement) override;
};

/// A box about the offset, square to the object.
class BoxCollider2D : public Collider2D {
public:
    glm::vec2 size{1.0f, 1.0f};  ///< full width and height, before the object's scale
    /// The fields a scene or template file may set, for the type registry.
    static void DescribeFields(FieldTable<Component>& t);

private:
    void BuildFixtures(b2Body& body, const ShapePlacement& placement) override;
};

/// Which way a capsule's round ends point.
enum class CapsuleDirection { Vertical, Horizontal };
/// CapsuleDirection's names in the asset files.
template <>
struct EnumNames<CapsuleDirection> {
    static constexpr std::array<std::pair<std::string_view, CapsuleDirection>, 2> values{
        {{"Vertical", CapsuleDirection::Vertical}, {"Horizontal", CapsuleDirection::Horizontal}}};
};

/// A box with round ends: `size` is its full width and height.
class CapsuleCollider2D : public Collider2D {
public:
    glm::vec2 size{0.5f, 1.0f};  ///< full width and height, before the object's scale
    CapsuleDirection direction = CapsuleDirection::Vertical;  ///< where the round ends are
    /// The fields a scene or template file may set, for the type registry.
    static void DescribeFields(FieldTable<Component>& t);

private:
    void BuildFixtures(b2Body& body, const ShapePlacement& placement) override;
};

/// A convex polygon of 3 to 8 points, counter-clockwise or clockwise.
class PolygonCollider2D : public Collider2D {
public:
    std::vector<glm::vec2> points;  ///< in the object's frame, before the offset
    /// The fields a scene or template file may set, for the type registry.
    static void DescribeFields(FieldTable<Component>& t);

private:
    void BuildFixtures(b2Body& body, const ShapePlacement& placement) override;
};

/// Base of the joints: ties this object's body to `connectedBody` (or to the
/// world when none). The joint exists in the simulation while it is enabled,
/// both bodies exist and its object is active.
class Joint2D : public Component {
public:
    Ref<Rigidbody2D> connectedBody;  ///< the other body; empty: the world
    bool enabled = true;             ///< in the simulation at all
    /// Where the joint holds, in this object's own frame.
    glm::vec2 anchor{0.0f};

    /// Connects to another body; the joint is made anew in the pose of now.
    void SetConnectedBody(Rigidbody2D* body);
    /// Takes the joint into the simulation or out of it.
    void SetEnabled(bool enabled);
    /// The body on this object or above it.
    Rigidbody2D* attachedRigidbody() const;
    /// Whether the physics engine holds the joint now.
    bool exists() const { return joint_ != nullptr; }

    /// The fields a scene or template file may set, for the type registry.
    static void DescribeFields(FieldTable<Component>& t);

protected:
    void OnDestroy() override;
    void OnLayerChanged() override {}

protected:
    /// The relative pose taken when the joint was first made: the anchor in
    /// both bodies' frames and the angle between them.
    glm::vec2 anchorA_{0.0f}, anchorB_{0.0f};
    float referenceAngle_ = 0.0f;

private:
    friend class Box2DWorld;  // the backend's state of this joint
    /// Makes the Box2D joint between the two bodies in the pose taken.
    virtual b2Joint* Build(b2Body& a, b2Body& b) = 0;
    void TakePose(b2Body& a, b2Body& b, glm::vec2 anchorWorld);

    b2Joint* joint_ = nullptr;
    Box2DWorld* world_ = nullptr;
    bool poseTaken_ = false;
    std::uintptr_t slot_ = 0;
};

/// A weld holding the two bodies in the relative pose they had when it was made.
class FixedJoint2D : public Joint2D {
public:
    /// Softness; 0 is as stiff as the solver allows.
    float frequency = 0.0f;
    float dampingRatio = 0.0f;  ///< of the softness, 0 to 1
    /// The fields a scene or template file may set, for the type registry.
    static void DescribeFields(FieldTable<Component>& t);

private:
    b2Joint* Build(b2Body& a, b2Body& b) override;
};

/// A pin: the two bodies turn about the anchor, within limits when
/// `useLimits`: degrees of this body's turn relative to the connected one,
/// counted from the pose when the joint was made.
class HingeJoint2D : public Joint2D {
public:
    bool useLimits = false;       ///< keeps the turn within the two angles
    float lowerAngle = 0.0f;      ///< degrees
    float upperAngle = 0.0f;      ///< degrees
    bool useMotor = false;        ///< drives the turn at motorSpeed
    float motorSpeed = 0.0f;      ///< degrees per second
    float maxMotorTorque = 0.0f;  ///< the most the motor pushes with, newton metres
    /// The fields a scene or template file may set, for the type registry.
    static void DescribeFields(FieldTable<Component>& t);

private:
    b2Joint* Build(b2Body& a, b2Body& b) override;
};

/// What a collision callback is given.
struct Collision2D {
    Collider2D* collider;       ///< this side's collider
    Collider2D* otherCollider;  ///< the other side's collider
    GameObject* gameObject;     ///< the object of the other collider's body
    glm::vec2 point;            ///< a contact point in world space
    /// The other side's velocity less this side's at `point`, as the two
    /// came together: how hard they met.
    glm::vec2 relativeVelocity{0.0f};
};

/// Where a ray met a collider.
struct RaycastHit2D {
    Collider2D* collider;  ///< the collider met
    glm::vec2 point;       ///< where, in world space
    glm::vec2 normal;      ///< the shape's outward normal there
    float distance;        ///< from the ray's origin
};

/// The physics world of one scene load, as the game sees it: its settings,
/// its queries and what it holds. The scene owns and drives it (as a
/// PhysicsEngine, platform/PhysicsEngine.h); queries see every change code
/// made before them.
class PhysicsWorld {
public:
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// The settings of physics.json.
    const PhysicsSettings& settings() const { return settings_; }

    /// Every collider whose shape overlaps the circle, in the order the
    /// broad phase returns them; layers outside `mask` are left out (by
    /// default every layer but the query-ignored layer 2).
    std::vector<Collider2D*> OverlapCircleAll(glm::vec2 center, float radius,
                                              LayerMask mask = DefaultQueryMask()) const;
    /// The nearest collider on a layer in `mask` that the ray meets within
    /// `distance`.
    std::optional<RaycastHit2D> Raycast(glm::vec2 origin, glm::vec2 direction, float distance,
                                        LayerMask mask) const;
    /// Every layer but the query-ignored layer 2.
    static LayerMask DefaultQueryMask() { return {~(1u << kIgnoreQueryLayer)}; }
    /// Whether a solid collider on a layer in `a` touches one on a layer in
    /// `b`, as of the last physics step.
    bool LayersTouch(LayerMask a, LayerMask b) const;
    /// The force that solid colliders on layers in `from` put on those on
    /// layers in `on` in the last physics step, in newtons: what their
    /// contacts pushed and rubbed, summed over every contact between them.
    glm::vec2 ContactForce(LayerMask on, LayerMask from) const;

    /// The bodies held to `body` by welds that are in the simulation now,
    /// directly or through other bodies: `body` first, then breadth first.
    std::vector<Rigidbody2D*> WeldedTo(Rigidbody2D& body) const;

    /// Bodies in the world, every body of `bodies()`.
    int bodyCount() const;
    /// Joints in the simulation now.
    int jointCount() const;
    /// Every body in the world, parents before children.
    const std::vector<Rigidbody2D*>& bodies() const;

protected:
    explicit PhysicsWorld(const PhysicsSettings& settings);
    ~PhysicsWorld();

    const PhysicsSettings& settings_;
    std::unique_ptr<Box2DWorld> box2d_;
};

}  // namespace ink
