// Scene objects: name, tag, layer, active flag, place in the tree, transform
// and components.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"

namespace ink {

class Scene;

/// Position, rotation and scale of an object, relative to its parent.
struct Pose {
    glm::vec3 position{0.0f};                    ///< in the parent's frame
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  ///< relative to the parent's
    glm::vec3 scale{1.0f};                       ///< along the object's own axes
};

/// One object of a scene, or of a template when it belongs to no scene. The
/// scene owns it; everyone else holds a Ref<GameObject>.
class GameObject {
public:
    /// An empty, active object of `scene` (nullptr: a template's). Scenes and
    /// the loader make objects; game code asks the scene for them.
    GameObject(Scene* scene, std::string name);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    /// The id that Refs to this object hold.
    ObjectId id() const { return id_; }
    /// Where the object stands in its scene's creation order: older objects
    /// have smaller indices. Indices close up when destructions take effect
    /// at the end of a frame, so compare them only within one frame.
    std::size_t sceneIndex() const { return sceneIndex_; }
    /// The scene this object lives in; nullptr for a template.
    Scene* scene() const { return scene_; }

    /// The name paths are made of.
    const std::string& name() const { return name_; }
    /// Renames the object.
    void SetName(std::string name) { name_ = std::move(name); }
    /// A label to find objects by ("MainCamera"); empty when none.
    const std::string& tag() const { return tag_; }
    /// Sets the tag.
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    /// Whether the tag is `tag`.
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    /// Physics layer, 0 to 31.
    int layer() const { return layer_; }
    /// Moves the object to another physics layer; its colliders follow.
    void SetLayer(int layer);

    /// Whether the object itself is set active, whatever its ancestors.
    bool activeSelf() const { return activeSelf_; }
    /// Active itself and every ancestor active: only then does the object get
    /// callbacks, take part in physics and get drawn.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Shows or hides the object. Deactivating takes its bodies out of the
    /// simulation at once and ends its routines.
    void SetActive(bool active);

    /// The object above this one; nullptr at the top of the tree.
    GameObject* parent() const { return parent_; }
    /// The objects right below this one, in the order they were added.
    const std::vector<GameObject*>& children() const { return children_; }
    /// Moves the object under `parent` (nullptr: to the top). With
    /// keepWorldPose the object stays where it is in the world.
    void SetParent(GameObject* parent, bool keepWorldPose = true);
    /// The path from the top of the tree, names joined by '/'.
    std::string Path() const;
    /// How many ancestors the object has: 0 at the top of the tree.
    int depth() const;
    /// The descendant at a '/'-separated path of names below this object.
    GameObject* FindChild(std::string_view path) const;

    /// Position, rotation and scale relative to the parent.
    const Pose& localPose() const { return local_; }
    /// Position in the parent's frame.
    glm::vec3 localPosition() const { return local_.position; }
    /// Rotation relative to the parent's.
    glm::quat localRotation() const { return local_.rotation; }
    /// Scale along the object's own axes.
    glm::vec3 localScale() const { return local_.scale; }
    /// Moves the object within its parent's frame.
    void SetLocalPosition(glm::vec3 p);
    /// Turns the object relative to its parent.
    void SetLocalRotation(glm::quat r);
    /// Scales the object along its own axes.
    void SetLocalScale(glm::vec3 s);

    /// World position.
    glm::vec3 position() const;
    /// World rotation.
    glm::quat rotation() const;
    /// World scale along the object's own axes (ignores shear).
    glm::vec3 lossyScale() const;
    /// Moves the object to a world position.
    void SetPosition(glm::vec3 p);
    /// Turns the object to a world rotation.
    void SetRotation(glm::quat r);
    /// World position, rotation and scale: one walk up the tree, kept until
    /// this object or one above it moves or changes parent.
    Pose WorldPose() const;
    /// Sets world position and rotation together.
    void SetWorldPose(glm::vec3 p, glm::quat r);
    /// The object's own axes in world space.
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
    /// The object's +y axis in world space.
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }
    /// The object's +z axis in world space.
    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    /// Turns the object about its own axes by Euler angles in degrees.
    void Rotate(glm::vec3 eulerDegrees);

    /// Adds a component. Its creation callback runs at once when the object is
    /// active in a running scene.
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& c = *owned;
        Attach(std::move(owned));
        return c;
    }
    /// Adds an already-made component (the loader's way).
    Component& AddComponent(std::unique_ptr<Component> component) {
        Component& c = *component;
        Attach(std::move(component));
        return c;
    }
    /// The first component of type T on this object.
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->removed())
                return t;
        return nullptr;
    }
    /// The first T on this object or its descendants, depth first. Inactive
    /// descendants are searched only with includeInactive.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_ && scene_)
            return nullptr;
        if (T* t = GetComponent<T>())
            return t;
        for (GameObject* child : children_)
            if (T* t = child->GetComponentInChildren<T>(includeInactive))
                return t;
        return nullptr;
    }
    /// The first T on this object or the nearest ancestor that has one.
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (T* t = o->GetComponent<T>())
                return t;
        return nullptr;
    }
    /// Every T on this object, in the order added.
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->removed())
                out.push_back(t);
        return out;
    }
    /// Every component on this object in the order added, those destroyed on
    /// their own included (they test removed()).
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    /// Bumped by every change of this object's world pose made by code (not by
    /// the physics write-back); the physics sync compares it.
    std::uint64_t poseVersion() const { return poseVersion_; }

private:
    friend class Scene;
    friend struct PhysicsAccess;

    void Attach(std::unique_ptr<Component> component);
    void UpdateActiveInHierarchy(bool parentActive);
    void TouchPose();
    /// The world pose of this object and of every one below it must be
    /// worked out anew. A kept pose has kept poses all the way up, so the walk
    /// down stops at the first object that has none.
    void ForgetWorldPose();
    /// Sets the world pose without marking it as moved by code.
    void WritePhysicsPose(glm::vec3 p, glm::quat r);
    Pose ParentWorld() const;

    ObjectId id_;
    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroying_ = false;
    bool building_ = false;
    bool physicsTracked_ = false;  // carries a body: moves by code are reported to physics
    bool movedQueued_ = false;     // reported as moved; physics has not caught up with it yet
    std::size_t sceneIndex_ = 0;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    Pose local_;
    mutable Pose world_;  // WorldPose(), while worldKept_
    mutable bool worldKept_ = false;
    std::uint64_t poseVersion_ = 0;
    std::vector<std::unique_ptr<Component>> components_;
};

/// The physics engine's way into an object: which objects carry a body, so
/// that code moving them is reported once until physics catches up, and the
/// pose a step found, written back without counting as a move by code.
struct PhysicsAccess {
    /// From now on moves of this object by code are reported to the physics world.
    static void Track(GameObject& o) { o.physicsTracked_ = true; }
    /// Physics caught up with the object's moves: the next one is reported again.
    static void MoveSynced(GameObject& o) { o.movedQueued_ = false; }
    /// Sets the world pose a step found, which is no move by code.
    static void WritePose(GameObject& o, glm::vec3 position, glm::quat rotation) {
        o.WritePhysicsPose(position, rotation);
    }
};

template <class T>
bool Ref<T>::Removed(const Component* c) {
    return c->removed();
}

template <class T>
Ref<T>::Ref(T* target) : ptr_(target) {
    if (!target)
        return;
    if constexpr (std::is_base_of_v<GameObject, T>)
        id_ = target->id();
    else
        id_ = target->gameObject().id();
}

/// Euler angles in degrees (applied z, then x, then y) as a rotation.
glm::quat Euler(glm::vec3 degrees);
/// Euler(glm::vec3(x, y, z)).
glm::quat Euler(float x, float y, float z);
/// The Euler angles in degrees of a rotation, the inverse of Euler().
glm::vec3 EulerAngles(glm::quat rotation);
/// The rotation whose forward (+z) axis points along `direction`, its up axis
/// as close to `up` as it can be.
glm::quat LookRotation(glm::vec3 direction, glm::vec3 up = {0.0f, 1.0f, 0.0f});
/// Normalised linear interpolation of rotations, t clamped to [0, 1].
glm::quat Nlerp(glm::quat a, glm::quat b, float t);

}  // namespace ink
