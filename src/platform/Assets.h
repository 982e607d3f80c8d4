// The asset library: scene, template and data asset files under assets/,
// each loaded once and checked field by field against the type registry.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Physics2D.h"

namespace ink {

class DataAsset;
class GameObject;
class TypeRegistry;

/// Owns the loaded templates: object trees that belong to no scene and are
/// only ever cloned. Every method throws AssetError, whose message names the
/// file, the object path and the field, when a file is broken.
class AssetLibrary {
public:
    AssetLibrary(std::filesystem::path root, const TypeRegistry& types);
    ~AssetLibrary();

    const std::filesystem::path& root() const { return root_; }
    /// The top-level objects of a scene file (a path under the root, or absolute).
    const std::vector<GameObject*>& Scene(const std::string& file);
    /// The root object of a template file.
    GameObject& Template(const std::string& file);
    /// The data asset in a file.
    std::shared_ptr<DataAsset> Data(const std::string& file);
    /// Layers, their names and the collision matrix, from physics.json (the
    /// defaults when the file does not exist).
    const PhysicsSettings& Physics();

private:
    friend class FileLoader;
    struct File {
        std::vector<std::unique_ptr<GameObject>> objects;  // parents before children
        std::vector<GameObject*> roots;
        std::shared_ptr<DataAsset> data;
    };
    enum class Kind { Scene, Template, Data };
    File& Load(const std::string& file, Kind kind);
    std::string Key(const std::string& file) const;

    std::filesystem::path root_;
    const TypeRegistry& types_;
    std::map<std::string, std::unique_ptr<File>> files_;
    std::unique_ptr<PhysicsSettings> physics_;
};

}  // namespace ink
