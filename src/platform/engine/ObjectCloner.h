// Copying object trees, written once for every way a copy is made: a scene
// load copies the file's objects into the scene, an asset file copies a
// template in for each instance of it, and Instantiate copies a template or a
// live object.
#pragma once

#include <cstddef>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Fields.h"

namespace ink {

class Component;
class GameObject;
class TypeRegistry;

/// Copies one or more object trees, then their field values: a reference to
/// an object that the same cloner copied points at the copy, any other
/// reference stays as it was.
class ObjectCloner : public CloneContext {
public:
    /// Makes the bare copy of one object where the copies belong: named as
    /// `original`, at its local pose, the last child of `parent` (top level
    /// when null), with no components yet.
    using MakeCopy = std::function<GameObject&(const GameObject& original, GameObject* parent)>;

    ObjectCloner(const TypeRegistry& types, MakeCopy makeCopy);

    /// Copies `original` and its descendants under `parent`: each object's tag,
    /// layer, active flag and a new component of each type it carries (those
    /// destroyed on their own left out). Field values wait for CopyFields.
    GameObject& CopyTree(const GameObject& original, GameObject* parent = nullptr);
    /// Copies the field values of every component copied so far; call it once
    /// every tree that references may cross between is in.
    void CopyFields() const;

    GameObject* Map(GameObject* original) const override;

    /// Where `component` stands among the components that cloning copies from
    /// its object: the index of its copy on a copy of the object.
    static std::size_t CopyIndex(const Component& component);

private:
    const TypeRegistry& types_;
    MakeCopy makeCopy_;
    std::unordered_map<const GameObject*, GameObject*> copies_;
    std::vector<std::pair<const GameObject*, GameObject*>> pairs_;  // in copying order
};

}  // namespace ink
