// The scene runner and the engine's contract with the game logic.
//
// Sections: 1. lifetimes  2. the frame  3. callbacks  4. the Scene class
//
// 1. Lifetimes
//  - The Scene owns every object of the running scene load; a component lives
//    exactly as long as its object. Game code holds Ref<T>, never raw
//    pointers across calls: a Ref to a destroyed object tests false.
//  - Destroy(object) takes effect at the end of the frame (step 6 below); a
//    delayed destroy at the end of the first frame whose game time has reached
//    the delay. Until then the object is fully alive; destroying it twice does
//    nothing more. Destroying an object destroys its children.
//  - LoadScene(0) destroys every object at the end of the frame and loads
//    `scene.json` anew. What outlives it: the clock, the random source, the
//    input, the asset library (templates), the platform services (settings,
//    haptics, analytics) and every static of the game.
//  - Routines are owned by the component that started them and end with it,
//    or when its object is deactivated.
//
// 2. The frame, in this order (Frame(dt)):
//   1. input for this frame (went down, is held, went up; pointer position);
//   2. each fixed physics step that is due (none, one or several): pending
//      before-first-frame callbacks; physics-step callbacks of all components;
//      the physics engine's step with transform sync before and after; the
//      contacts found during the step (collision began, trigger entered or
//      left); routines waiting for the physics step;
//   3. before-first-frame callbacks of components that have not had theirs,
//      also of objects cloned during the previous frame;
//   4. frame callbacks; routines whose wait has run out; late-frame callbacks
//      (tweens, interface bars);
//   5. drawing (window only, outside the Scene);
//   6. end of frame: destructions that are due take effect, then a pending
//      scene reload.
//  While the scene is paused a frame is step 1, the frame callbacks of the
//  components that run while paused (interface placement), and step 6: no
//  game time passes and no physics step, routine, tween or other callback
//  runs, so the match resumes exactly where it stood. A scene load ends the
//  pause.
//
// 3. Callbacks
//  - Creation (OnCreate) runs inside the call that made the object (clone,
//    scene load, AddComponent), for every active object depth first, after
//    every body and collider of the new tree exists. An object made inactive
//    gets its creation callback when it is first activated.
//  - Before-first-frame (OnStart) runs once, before the component's first
//    physics-step or frame callback, and only while its object is active.
//  - Components are called in creation order. Inactive objects get no
//    callbacks. An object created during a pass of callbacks gets none of the
//    rest of that pass; its before-first-frame callback runs at the next point
//    where starts run (step 2 or 3): one created in a physics-step or contact
//    callback starts and gets its frame callback in the same frame, one
//    created in a before-first-frame callback starts within that same pass.
//  - Contacts are buffered during the physics engine's step and dispatched
//    after it; a pair one of whose objects is inactive or destroyed by then is
//    not dispatched.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Clock.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Random.h"
#include "platform/SceneRule.h"
#include "platform/Services.h"
#include "platform/Tween.h"

namespace ink {

class AssetLibrary;
class ObjectCloner;
class PhysicsEngine;
class PhysicsWorld;
class RoutineScheduler;
class TypeRegistry;

/// What a scene runner is made from.
struct SceneSetup {
    /// Folder holding scene.json, physics.json and the templates.
    std::filesystem::path assetRoot;
    /// Component types known to the loader and to cloning.
    const TypeRegistry* types = nullptr;
    std::uint64_t seed = 1;  ///< of the scene's random source
    /// Settings, analytics, haptics and audio; stand-ins fill what is left empty.
    Services services;
    /// A rule every scene file must keep to load, beyond its fields (none when empty).
    SceneRule sceneRule;
    /// Parsed files to share with other scenes, so that each file is read and
    /// checked once for all of them: the scene clones what the library holds
    /// and never changes it. Its root and rule stand in for `assetRoot` and
    /// `sceneRule`. When empty, the scene parses its files itself, once for
    /// its own loads and reloads.
    std::shared_ptr<AssetLibrary> library;
};

/// Runs one scene: its objects, its frame loop and its physics world.
class Scene {
public:
    /// An empty scene; LoadInitial or LoadFile fills it. It becomes the
    /// active scene of this thread.
    explicit Scene(SceneSetup setup);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    /// The scene of this thread that was made last and still exists.
    static Scene* Active();

    /// Loads the scene with build index 0 at once. Returns false and sets
    /// `error` (file, object path, field) when the data is broken; the scene
    /// is then empty.
    bool LoadInitial(std::string* error);
    /// Loads a scene file given by path at once, for tests and the command line.
    bool LoadFile(const std::filesystem::path& file, std::string* error);
    /// Asks for the scene with `buildIndex` (only 0 exists) to be loaded anew
    /// at the end of this frame.
    void LoadScene(int buildIndex);
    /// Scene loads so far, the first included.
    int loadCount() const { return loadCount_; }

    /// Runs one frame of `dt` seconds of game time (see the frame order above).
    void Frame(float dt);
    /// Stops or restarts the game's time (see the frame order above). The
    /// interface still takes clicks, which are made outside the frame. A
    /// pointer held when the pause began and let go during it goes up in the
    /// first frame after, so a stroke cut by the pause still ends.
    void SetPaused(bool paused);
    /// Whether the game's time stands still (SetPaused).
    bool paused() const { return paused_; }
    /// Wall-clock seconds the last frame spent in physics steps (for --stats).
    double lastPhysicsSeconds() const { return lastPhysicsSeconds_; }

    /// A new, empty, active object at the top of the tree.
    GameObject& CreateObject(std::string name);
    /// A new object named `name` carrying a new T, whose creation runs at once.
    template <class T>
    T& CreateObjectWith(std::string name) {
        return CreateObject(std::move(name)).AddComponent<T>();
    }
    /// Clones `original` (a template or a live object) with its whole tree,
    /// field values copied and references inside the tree remapped to the
    /// copies, at a world position and rotation. Creation callbacks of the
    /// copies have run when this returns.
    GameObject& Instantiate(const GameObject& original, glm::vec3 position, glm::quat rotation,
                            GameObject* parent = nullptr);
    /// Clones at the original's own pose.
    GameObject& Instantiate(const GameObject& original);
    /// Clones the object of `original` and returns the copy's matching component.
    template <class T>
    T& Instantiate(const T& original, glm::vec3 position, glm::quat rotation) {
        GameObject& copy = Instantiate(original.gameObject(), position, rotation);
        return *MatchingComponent(original, copy);
    }

    /// Destroys `object` and its children at the end of this frame, or at the
    /// end of the first frame at least `delay` seconds of game time from now.
    void Destroy(GameObject& object, float delay = 0.0f);

    /// Destroys one component at the end of this frame; its object stays.
    void Destroy(Component& component);

    /// The first T, in creation order, on an active object of the scene.
    template <class T>
    T* FindObjectOfType() const {
        for (Component* c : components_)
            if (c && !c->removed() && c->gameObject().activeInHierarchy())
                if (auto* t = dynamic_cast<T*>(c))
                    return t;
        return nullptr;
    }
    /// The first T on an active object for which `accept` holds.
    template <class T, class Accept>
    T* FindObjectOfType(Accept&& accept) const {
        for (Component* c : components_)
            if (c && !c->removed() && c->gameObject().activeInHierarchy())
                if (auto* t = dynamic_cast<T*>(c); t && accept(*t))
                    return t;
        return nullptr;
    }
    /// Every T on active objects, in creation order.
    template <class T>
    std::vector<T*> FindObjectsOfType() const {
        std::vector<T*> out;
        for (Component* c : components_)
            if (c && !c->removed() && c->gameObject().activeInHierarchy())
                if (auto* t = dynamic_cast<T*>(c))
                    out.push_back(t);
        return out;
    }
    /// Every T, on active and inactive objects alike, in creation order;
    /// removed components too (`removed()` tells). Such a list stays whole
    /// while componentsVersion() is unchanged.
    template <class T>
    std::vector<T*> ComponentsOfType() const {
        std::vector<T*> out;
        for (Component* c : components_)
            if (auto* t = dynamic_cast<T*>(c))
                out.push_back(t);
        return out;
    }
    /// Changes whenever a component joins the scene or leaves it, and no two
    /// scenes share one.
    std::uint64_t componentsVersion() const { return componentsVersion_; }
    /// The object at a '/'-separated path of names from the top of the tree.
    GameObject* Find(std::string_view path) const;
    /// Top-level objects in creation order.
    std::vector<GameObject*> Roots() const;
    /// Objects of the scene, those destroyed this frame included until it ends.
    std::size_t objectCount() const { return objects_.size(); }

    /// The game clock.
    Clock& clock() { return clock_; }
    /// The game clock.
    const Clock& clock() const { return clock_; }
    /// The one seeded random source of the game.
    Random& random() { return random_; }
    /// The pointer, as fed for this frame.
    Input& input() { return input_; }
    /// The pointer, as fed for this frame.
    const Input& input() const { return input_; }
    /// The physics world of this scene load.
    PhysicsWorld& physics();
    /// The physics world of this scene load.
    const PhysicsWorld& physics() const;
    /// The asset files, loaded once each.
    AssetLibrary& assets() { return *assets_; }
    /// The component types a file may name.
    const TypeRegistry& types() const { return *types_; }
    /// The player's saved settings and progress.
    SettingsStore& settings() { return *services_.settings; }
    /// Where game starts and ends are logged.
    Analytics& analytics() { return *services_.analytics; }
    /// Where haptic patterns are played.
    HapticDevice& haptics() { return *services_.haptics; }
    /// Where sounds are played.
    AudioDevice& audio() { return *services_.audio; }
    /// The running tweens.
    Tweens& tweens() { return tweens_; }

    /// The frame rate the game asks for (the window honours it; headless runs
    /// at a fixed frame time anyway).
    int targetFrameRate = 60;

private:
    friend class GameObject;
    friend class Component;

    struct Pending {
        Ref<GameObject> object;
        float time;
    };

    GameObject& NewObject(std::string name);
    /// A cloner whose copies are objects of this scene, kept from callbacks
    /// until CreateTree.
    ObjectCloner Cloner();
    void CreateTree(GameObject& object);
    void ComponentAdded(Component& c);
    void Reparented(GameObject& object);
    void Activated(GameObject& object);
    void Deactivated(GameObject& object);
    void DestroyNow(GameObject& object);
    void DestroyAll();
    void FlushDestroyed();
    void ReleaseDestroyed();
    /// Runs pending before-first-frame callbacks; while paused only those of
    /// components that run while paused, the others wait.
    void RunStarts(bool paused = false);
    void FramePaused();
    void EndFrame();
    /// Calls `callback` on each of the first `count` components that has
    /// started and is active, so components made meanwhile wait for the next pass.
    void CallStarted(void (Component::*callback)(), std::size_t count);
    void PhysicsStep();
    bool LoadFrom(const std::filesystem::path& file, std::string* error);
    template <class T>
    static T* MatchingComponent(const T& original, GameObject& copy);
    static std::size_t ComponentIndex(const Component& c);

    std::filesystem::path assetRoot_;
    const TypeRegistry* types_;
    Clock clock_;
    Random random_;
    Input input_;
    Services services_;
    Tweens tweens_;
    std::unique_ptr<SettingsStore> ownSettings_;
    std::unique_ptr<Analytics> ownAnalytics_;
    std::unique_ptr<HapticDevice> ownHaptics_;
    std::unique_ptr<AudioDevice> ownAudio_;
    std::shared_ptr<AssetLibrary> assets_;
    std::unique_ptr<PhysicsEngine> physics_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*>
        components_;  // creation order; the destroyed leave at the end of a frame
    std::uint64_t componentsVersion_ = 0;
    std::vector<Ref<Component>> toStart_;
    std::vector<Pending> pendingDestroy_;
    std::vector<Ref<Component>> pendingRemove_;
    std::unique_ptr<RoutineScheduler> routines_;
    std::filesystem::path sceneFile_;
    std::string setupError_;
    bool reloadPending_ = false;
    bool paused_ = false;
    bool heldAtPause_ = false;
    bool releaseOnResume_ = false;
    /// The pause has just ended: the next frame tells the input so.
    bool resumed_ = false;
    double lastPhysicsSeconds_ = 0.0;
    int loadCount_ = 0;
};

template <class T>
T* Scene::MatchingComponent(const T& original, GameObject& copy) {
    return dynamic_cast<T*>(copy.components()[ComponentIndex(original)].get());
}

}  // namespace ink
