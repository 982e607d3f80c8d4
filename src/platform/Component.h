// The base of every behaviour: the callbacks the scene calls and the routines a
// component owns. When each callback runs is written down once, in Scene.h.
#pragma once

#include "platform/Ref.h"
#include "platform/Routine.h"
#include "platform/Types.h"

namespace ink {

class GameObject;
class Scene;
class Collider2D;
struct Collision2D;

/// A behaviour attached to one scene object. Its public fields are its tuning
/// values, listed in its field table (Fields.h) for loading and cloning.
class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    /// The object this component is attached to.
    GameObject& gameObject() const { return *object_; }
    /// The scene the object lives in. Not for template (prototype) objects.
    Scene& scene() const;
    /// True while the object is active in the hierarchy.
    bool isActiveAndEnabled() const;
    /// Destroyed on its own (Scene::Destroy(Component&)): it gets no more
    /// callbacks, is not found and Refs to it test false.
    bool removed() const { return removed_; }

    /// Whether its frame callbacks go on while the scene is paused: only
    /// for what keeps the interface in place, never for game logic.
    virtual bool RunsWhilePaused() const { return false; }

    /// Starts a routine owned by this component: it runs at once up to its
    /// first wait and ends when this component's object is destroyed or
    /// deactivated.
    void StartRoutine(Routine routine);
    /// Ends every routine this component owns.
    void StopAllRoutines();

protected:
    /// On creation: inside the clone or scene-load call (or on first
    /// activation for objects that start inactive).
    virtual void OnCreate() {}
    /// Before the component's first frame or physics step.
    virtual void OnStart() {}
    /// Every frame.
    virtual void OnFrame() {}
    /// Every frame after routines: tweens and interface bars.
    virtual void OnLateFrame() {}
    /// Every fixed physics step, before the physics engine steps.
    virtual void OnPhysicsStep() {}
    /// A 2D collision began; called after the physics step that found it.
    virtual void OnCollisionBegin(const Collision2D& /*collision*/) {}
    /// Another 2D collider entered or left a trigger on this object.
    virtual void OnTriggerEnter(Collider2D& /*other*/) {}
    virtual void OnTriggerExit(Collider2D& /*other*/) {}

    /// Engine hooks: the object became active or inactive in the hierarchy,
    /// changed its layer, or is being destroyed (Refs to it still resolve).
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnLayerChanged() {}
    virtual void OnDestroy() {}

private:
    friend class GameObject;
    friend class Scene;
    friend struct ComponentCalls;

    GameObject* object_ = nullptr;
    bool created_ = false;
    bool started_ = false;
    bool removed_ = false;
};

/// The physics backend's way into a component's contact callbacks.
struct ComponentCalls {
    /// Calls `c`'s collision-began callback.
    static void CollisionBegin(Component& c, const Collision2D& collision) {
        c.OnCollisionBegin(collision);
    }
    /// Calls `c`'s trigger-entered callback.
    static void TriggerEnter(Component& c, Collider2D& other) { c.OnTriggerEnter(other); }
    /// Calls `c`'s trigger-left callback.
    static void TriggerExit(Component& c, Collider2D& other) { c.OnTriggerExit(other); }
};

}  // namespace ink
