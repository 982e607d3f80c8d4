// The values that field tables load and game headers hold as members: data
// assets and named operations. They live apart from Fields.h, so a header
// that holds one does not pull in the loader.
#pragma once

#include <functional>
#include <string>

namespace ink {

class Component;
class TypeRegistry;
template <class Root>
struct TypeInfo;

/// A data asset: a plain object with a field table, loaded from its own file
/// and shared by everything that references it.
class DataAsset {
public:
    virtual ~DataAsset() = default;
};

/// A public operation named "Type.Method", checked against the registry at load.
struct OperationRef {
    std::string name;                           ///< "UIManager.StartGame"
    const TypeInfo<Component>* type = nullptr;  ///< the type named before the dot
    /// The method, given a component of `type`; nullptr when not found.
    const std::function<void(Component&, bool)>* call = nullptr;
    /// Whether the operation was found.
    explicit operator bool() const { return call != nullptr; }
    /// Finds "Type.Method" in `types`; empty with `error` set when there is none.
    static OperationRef Find(const TypeRegistry& types, const std::string& name,
                             std::string* error);
};

}  // namespace ink
