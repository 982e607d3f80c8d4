// Reading one JSON asset file for the asset library (engine-side only).
//
// An object file lists, per object: name, tag, layer, active, position,
// rotation (Euler degrees), scale, components (a "type" and field values) and
// children. A scene file holds {"objects": [...]}, a template file one object,
// a data asset file {"type": ..., fields}. References name objects by path in
// the same file ("Root/Child"), a template by file ("templates/x.json") or an
// object inside one ("templates/x.json#Root/Child"). Every value is checked;
// the first problem stops the load with a message naming file, object, field.
#pragma once

#include <filesystem>
#include <functional>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Assets.h"
#include "platform/Fields.h"

namespace ink {

/// Loads one file: builds its objects, then resolves the references.
class FileLoader : public LoadContext {
public:
    FileLoader(AssetLibrary& library, std::string file)
        : library_(library), file_(std::move(file)) {}

    std::string Where() const override;
    void Defer(std::function<void()> resolve) override;
    GameObject& Object(const std::string& reference) override;
    std::shared_ptr<DataAsset> Data(const std::string& file) override;
    const TypeRegistry& Types() const override { return *types; }
    int Layer(const Json& value) override;

    /// Parses the file; fails when it cannot be read or is not JSON.
    Json Read(const std::filesystem::path& path);
    void LoadScene(const Json& j, AssetLibrary::File& out);
    void LoadTemplate(const Json& j, AssetLibrary::File& out);
    void LoadData(const Json& j, AssetLibrary::File& out, const TypeRegistry& registry);
    /// Runs the deferred reference resolutions, then the types' checks.
    void Resolve();
    /// Names the field that messages are about, for files without objects.
    void SetField(std::string field) { field_ = std::move(field); }

    const TypeRegistry* types = nullptr;
    const std::vector<GameObject*>* roots_ = nullptr;  // the file's top-level objects

private:
    struct Deferred {
        std::string object, component, field;
        std::function<void()> resolve;
    };
    struct Loaded {
        std::string object;
        const TypeInfo<Component>* info;
        const Component* component;
    };

    GameObject* FindIn(const std::vector<GameObject*>& roots, std::string_view path) const;
    template <class Root>
    void LoadFields(Root& owner, const FieldTable<Root>& table, const Json& entry);
    GameObject& LoadObject(const Json& entry, GameObject* parent, AssetLibrary::File& out);
    /// A new object of the file, the last child of `parent` (top level when null).
    static GameObject& NewObject(AssetLibrary::File& out, std::string name, GameObject* parent);
    /// An instance of a template: a copy of its whole tree, named `name`.
    GameObject& InstanceTemplate(const Json& entry, const std::string& name, GameObject* parent,
                                 AssetLibrary::File& out);
    void LoadObjectValues(const Json& entry, GameObject& o);
    void Bound(const char* field, glm::vec3 v, float limit) const;
    void LoadComponent(const Json& entry, GameObject& o);

    AssetLibrary& library_;
    std::string file_;
    std::string object_, component_, field_;
    std::vector<Deferred> deferred_;
    std::vector<Loaded> loaded_;
    int depth_ = 0;  // of the object being loaded; its roots are at 1
};

}  // namespace ink
