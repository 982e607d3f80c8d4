/*
 * Copies object trees in two passes: CopyTree makes the objects and their components, and
 * CopyFields then copies the field values. The split lets a reference to an object copied later
 * still find its copy, as copies_ is complete by then. Both passes and CopyIndex must skip removed
 * components alike, or values land in the wrong component.
 */
#include "platform/engine/ObjectCloner.h"

#include <cassert>

#include "platform/GameObject.h"

namespace ink {

ObjectCloner::ObjectCloner(const TypeRegistry& types, MakeCopy makeCopy)
    : types_(types), makeCopy_(std::move(makeCopy)) {}

GameObject& ObjectCloner::CopyTree(const GameObject& original, GameObject* parent) {
    GameObject& copy = makeCopy_(original, parent);
    copy.SetTag(original.tag());
    copy.SetLayer(original.layer());
    copy.SetActive(original.activeSelf());
    copies_[&original] = &copy;
    pairs_.emplace_back(&original, &copy);
    for (const auto& c : original.components()) {
        if (c->removed())
            continue;
        const TypeInfo<Component>* type = types_.FindComponent(*c);
        assert(type && "cloning: a component type is not in the TypeRegistry");
        copy.AddComponent(type->make());
    }
    for (const GameObject* child : original.children())
        CopyTree(*child, &copy);
    return copy;
}

void ObjectCloner::CopyFields() const {
    for (auto [original, copy] : pairs_) {
        // Counts only the components that were copied: for A, a removed B and C, the copy holds A
        // and C, so C's values go to index 1.
        std::size_t into = 0;
        for (const auto& c : original->components()) {
            if (c->removed())
                continue;
            const TypeInfo<Component>* type = types_.FindComponent(*c);
            for (const auto& field : type->fields.fields())
                field.copy(*copy->components()[into], *c, *this);
            ++into;
        }
    }
}

// Null is never a key in copies_ and so comes back as null.
GameObject* ObjectCloner::Map(GameObject* original) const {
    auto it = copies_.find(original);
    return it == copies_.end() ? original : it->second;
}

std::size_t ObjectCloner::CopyIndex(const Component& component) {
    std::size_t index = 0;
    for (const auto& other : component.gameObject().components()) {
        if (other.get() == &component)
            return index;
        if (!other->removed())
            ++index;
    }
    assert(false && "CopyIndex: the component is not on its own object");
    return 0;
}

}  // namespace ink
