// The scene-singleton accessor shared by the game's managers.
#pragma once

#include <cassert>

#include "platform/GameObject.h"
#include "platform/Scene.h"

namespace ink {

/// The one T of the running scene, cached in a static that outlives scene
/// reloads. A cache whose object has been destroyed counts as missing: the
/// scene is searched, and when it holds no T a new object named `objectName`
/// gets one (its creation callback runs inside this call).
template <class T>
class SceneSingleton {
public:
    /// Returns the scene's T; `onSearched` runs after a search or creation,
    /// not when the cache was still good.
    template <class OnSearched>
    static T& Get(const char* objectName, OnSearched&& onSearched) {
        Ref<T>& cache = Cache();
        if (cache)
            return *cache;
        Scene* scene = Scene::Active();
        assert(scene && "SceneSingleton: no scene is running on this thread");
        cache = scene->FindObjectOfType<T>();
        if (!cache) {
            GameObject& object = scene->CreateObject(objectName);
            T& made = object.AddComponent<T>();
            // The creation callback may itself have asked for the instance.
            if (!cache)
                cache = &made;
        }
        onSearched(*cache);
        return *cache;
    }
    /// Get without a callback for the search.
    static T& Get(const char* objectName) {
        return Get(objectName, [](T&) {});
    }
    /// The cache as it stands, for tests.
    static Ref<T>& Cache() {
        static thread_local Ref<T> instance;
        return instance;
    }
};

}  // namespace ink
