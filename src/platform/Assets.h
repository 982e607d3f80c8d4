// The asset library: scene, template and data asset files under assets/,
// each loaded once and checked field by field against the type registry.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/SceneRule.h"

namespace ink {

class DataAsset;
class GameObject;
class LoadContext;
struct PhysicsSettings;
class TypeRegistry;

/// Objects nest at most this deep, template instances included: the loader,
/// cloning and the scene walk trees recursively.
inline constexpr int kMaxObjectDepth = 256;

/// Owns the loaded templates: object trees that belong to no scene and are
/// only ever cloned. Every method throws AssetError, whose message names the
/// file, the object path and the field, when a file is broken. A file is read
/// once, on first use, and kept whole for as long as the library lives (a
/// change on disk after that is not seen); a broken file is kept out, so
/// asking for it again reports it again. Several scenes may share one library:
/// they clone its objects and leave them as they are.
class AssetLibrary {
public:
    /// `sceneRule`, when given, is checked on every scene file as it loads.
    AssetLibrary(std::filesystem::path root, const TypeRegistry& types,
                 SceneRule sceneRule = nullptr);
    ~AssetLibrary();

    /// The folder the files are read from.
    const std::filesystem::path& root() const { return root_; }
    /// The registry the files are checked against.
    const TypeRegistry& types() const { return types_; }
    /// The top-level objects of a scene file (a path under the root, or absolute).
    const std::vector<GameObject*>& Scene(const std::string& file);
    /// The root object of a template file.
    GameObject& Template(const std::string& file);
    /// The data asset in a file.
    std::shared_ptr<DataAsset> Data(const std::string& file);
    /// Layers, their names and the collision matrix, from physics.json (the
    /// defaults when the file does not exist). A broken file throws once;
    /// the defaults stand after that.
    const PhysicsSettings& Physics();
    /// The message physics.json's one error gave, or empty.
    const std::string& physicsError() const { return physicsError_; }

private:
    friend class FileLoader;
    enum class Kind { Scene, Template, Data };
    struct File {
        Kind kind = Kind::Scene;
        /// While its objects are built: a file met again then instances itself.
        bool building = true;
        std::vector<std::unique_ptr<GameObject>> objects;  // parents before children
        std::vector<GameObject*> roots;
        std::shared_ptr<DataAsset> data;
    };
    /// `from` is the loader of the file that asked, for the message of a cycle
    /// or of a file of the wrong kind. A file is instanced only once it is
    /// whole (`whole`); a reference needs only its objects.
    File& Load(const std::string& file, Kind kind, const LoadContext* from = nullptr,
               bool whole = false);
    std::string Key(const std::string& file) const;
    /// A file's key as messages show it: under the root, relative to it.
    std::string Shown(const std::string& key) const;

    std::filesystem::path root_;
    const TypeRegistry& types_;
    SceneRule sceneRule_;
    std::map<std::string, std::unique_ptr<File>> files_;
    /// The keys of the files being loaded, outermost first.
    std::vector<std::string> loading_;
    std::unique_ptr<PhysicsSettings> physics_;
    std::string physicsError_;
};

}  // namespace ink
