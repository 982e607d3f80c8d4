// The physics world as the engine drives it: the scene hands it new object
// trees, components, moves and activation, steps it and has its contacts
// dispatched. Only the engine (the scene, objects and the Box2D backend)
// includes this; game code sees the world as a PhysicsWorld (Physics2D.h).
#pragma once

#include "platform/Physics2D.h"

namespace ink {

class Component;
class GameObject;

/// The physics world of one scene load, owned by its scene.
class PhysicsEngine final : public PhysicsWorld {
public:
    explicit PhysicsEngine(const PhysicsSettings& settings);

    /// Makes the bodies, colliders and joints of a tree the scene just built
    /// or cloned, in that order, so each finds what it needs.
    void AddTree(GameObject& root);
    /// A component added to a live object; made on the next step or query,
    /// so that fields set right after adding it count.
    void AddComponent(Component& c);
    /// Code moved an object that carries a body; the body follows before the
    /// next step or query.
    void MarkMoved(GameObject& object);
    /// The object became active or inactive in the hierarchy: its bodies,
    /// colliders and joints enter or leave the simulation at once.
    void SetSimulated(GameObject& object, bool simulated);
    /// The object has a new parent: bodies are put parents first again
    /// before the next write-back.
    void Reparented(GameObject& object);
    /// One physics step of `dt` seconds: bodies follow what code moved, Box2D
    /// steps, poses are written back to the objects and contacts buffered.
    void Step(float dt);
    /// Calls the contact callbacks for what the steps since the last call found.
    void DispatchContacts();
    /// From now on component teardown leaves Box2D alone: the world goes whole.
    void BeginTeardown();
};

}  // namespace ink
