// The asset library: each file loaded once, by kind, with the chain of files
// being loaded kept to stop a file that refers to itself. Reading one file is
// FileLoader's; physics.json is read in PhysicsFile.cpp.
#include "platform/Assets.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/GameObject.h"
#include "platform/engine/FileLoader.h"

namespace ink {

AssetLibrary::AssetLibrary(std::filesystem::path root, const TypeRegistry& types,
                           SceneRule sceneRule)
    : root_(std::move(root)), types_(types), sceneRule_(std::move(sceneRule)) {}

AssetLibrary::~AssetLibrary() = default;

std::string AssetLibrary::Key(const std::string& file) const {
    const std::filesystem::path p(file);
    return (p.is_absolute() ? p : root_ / p).lexically_normal().string();
}

std::string AssetLibrary::Shown(const std::string& key) const {
    const std::string root = (root_ / "").lexically_normal().string();
    return key.starts_with(root) ? key.substr(root.size()) : key;
}

namespace {

const char* KindName(int kind) {
    static const char* const names[] = {"a scene file", "a template", "a data asset file"};
    return names[kind];
}

}  // namespace

AssetLibrary::File& AssetLibrary::Load(const std::string& file, Kind kind, const LoadContext* from,
                                       bool whole) {
    const std::string key = Key(file);
    FileLoader own(*this, file);
    const LoadContext& asker = from ? *from : own;
    if (auto it = files_.find(key); it != files_.end()) {
        // A file met again while it loads would hand out a half-made tree: one still
        // being built to a reference, one whose references are not yet resolved to a copy.
        const bool loading = std::find(loading_.begin(), loading_.end(), key) != loading_.end();
        if (it->second->building || (whole && loading)) {
            std::string chain;
            for (auto at = std::find(loading_.begin(), loading_.end(), key); at != loading_.end();
                 ++at)
                chain += Shown(*at) + " -> ";
            asker.Fail("the file refers to itself while it loads: " + chain + Shown(key));
        }
        if (it->second->kind != kind)
            asker.Fail(Shown(key) + " is " + KindName(static_cast<int>(it->second->kind)) +
                       ", not " + KindName(static_cast<int>(kind)));
        return *it->second;
    }
    FileLoader& loader = own;
    loader.types = &types_;
    auto owned = std::make_unique<File>();
    File& f = *owned;
    f.kind = kind;
    files_[key] = std::move(owned);
    loading_.push_back(key);
    try {
        loader.roots_ = &f.roots;
        const Json j = loader.Read(key);
        if (kind == Kind::Scene)
            loader.LoadScene(j, f);
        if (kind == Kind::Template)
            loader.LoadTemplate(j, f);
        if (kind == Kind::Data)
            loader.LoadData(j, f, types_);
        // References may name the file's own objects from here on: they all exist.
        f.building = false;
        loader.Resolve();
        if (kind == Kind::Scene && sceneRule_)
            sceneRule_(f.roots, loader);
    } catch (...) {
        loading_.pop_back();
        files_.erase(key);
        throw;
    }
    loading_.pop_back();
    return f;
}

const std::vector<GameObject*>& AssetLibrary::Scene(const std::string& file) {
    return Load(file, Kind::Scene).roots;
}

GameObject& AssetLibrary::Template(const std::string& file) {
    return *Load(file, Kind::Template).roots.front();
}

std::shared_ptr<DataAsset> AssetLibrary::Data(const std::string& file) {
    return Load(file, Kind::Data).data;
}

}  // namespace ink
