#include "app/MatchSceneRule.h"

#include <map>
#include <string>
#include <utility>

#include "drawing/DrawManager.h"
#include "fighters/EnemyController.h"
#include "fighters/PlayerController.h"
#include "match/GameManager.h"
#include "platform/Assets.h"
#include "platform/Camera.h"
#include "platform/EngineTypes.h"
#include "platform/Fields.h"
#include "platform/GameObject.h"
#include "presentation/UIManager.h"

namespace ink {

namespace {

struct Cast {
    const char* what;
    bool (*is)(const Component&);
    bool found = false;
};

template <class T>
bool Is(const Component& c) {
    return dynamic_cast<const T*>(&c) != nullptr;
}

bool IsMainCamera(const Component& c) {
    return Is<Camera>(c) && c.gameObject().CompareTag("MainCamera");
}

/// The libraries MatchAssets keeps, by root and type registry.
struct KeptLibraries {
    // The table of live objects must outlive the libraries' objects, which
    // leave it when the thread ends: made first, it goes last.
    KeptLibraries() { ObjectTable::Get(); }
    std::map<std::pair<std::string, const TypeRegistry*>, std::shared_ptr<AssetLibrary>> byRoot;
};

bool IsEngineType(const std::string& name) {
    static const TypeRegistry engine = [] {
        TypeRegistry t;
        RegisterEngineTypes(t);
        return t;
    }();
    return engine.FindComponent(name) != nullptr;
}

// The camera looks along +z at the stage in the plane z = 0: from anywhere
// but in front of it, nearer than the far clip and farther than the near
// one, every stroke and fighter is clipped away.
void CheckCameraSeesTheStage(const Camera& camera, LoadContext& ctx) {
    const float z = camera.gameObject().position().z;
    const float distance = -z;
    if (distance > camera.nearClip && distance < camera.farClip)
        return;
    ctx.Fail("object \"" + camera.gameObject().name() +
             "\": the main camera at z = " + FormatNumber(z) +
             " does not see the stage at z = 0: it must stand in front of it, at a z between -" +
             FormatNumber(camera.farClip) + " and -" + FormatNumber(camera.nearClip) +
             " (its far and near clip)");
}

}  // namespace

void CheckMatchScene(const std::vector<GameObject*>& roots, LoadContext& ctx) {
    Cast cast[] = {{"a GameManager", &Is<GameManager>},
                   {"a PlayerController (the player's fighter)", &Is<PlayerController>},
                   {"an EnemyController (the enemy's fighter)", &Is<EnemyController>},
                   {"a DrawManager", &Is<DrawManager>},
                   {"a UIManager", &Is<UIManager>},
                   {"a Camera tagged \"MainCamera\"", &IsMainCamera}};
    bool game = false;
    const Camera* camera = nullptr;
    // Every object with whether the file has it active, its ancestors included; the
    // depth limit bounds the walk.
    std::vector<std::pair<const GameObject*, bool>> open;
    open.reserve(roots.size());
    for (const GameObject* root : roots)
        open.emplace_back(root, root->activeSelf());
    while (!open.empty()) {
        const auto [o, active] = open.back();
        open.pop_back();
        for (const auto& c : o->components()) {
            const TypeInfo<Component>* type = ctx.Types().FindComponent(*c);
            game = game || (type && !IsEngineType(type->name));
            for (Cast& member : cast)
                member.found = member.found || (active && member.is(*c));
            if (active && !camera && IsMainCamera(*c))
                camera = static_cast<const Camera*>(c.get());
        }
        for (const GameObject* child : o->children())
            open.emplace_back(child, active && child->activeSelf());
    }
    if (!game)
        return;
    for (const Cast& member : cast)
        if (!member.found)
            ctx.Fail(std::string("a match needs ") + member.what +
                     " on an active object; the scene has none");
    CheckCameraSeesTheStage(*camera, ctx);
}

std::shared_ptr<AssetLibrary> MatchAssets(const std::filesystem::path& root,
                                          const TypeRegistry& types) {
    static thread_local KeptLibraries kept;
    std::shared_ptr<AssetLibrary>& library =
        kept.byRoot[{std::filesystem::absolute(root).lexically_normal().string(), &types}];
    if (!library)
        library = std::make_shared<AssetLibrary>(root, types, CheckMatchScene);
    return library;
}

}  // namespace ink
