// Object ids and the references that game code holds between scene objects.
//
// A component never keeps a raw pointer to another object beyond the call it
// was handed one in. It keeps a Ref<T>: the object's id (slot and generation)
// plus the component it names. A Ref tests false once its object has been
// destroyed (at the end of the frame it was destroyed in), whichever scene the
// object belonged to, so statics may hold Refs across scene reloads.
#pragma once

#include <cassert>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace ink {

class GameObject;
class Component;

/// Identifies one scene object for its whole life. Ids are never reused: a
/// slot's generation grows each time the slot is freed.
struct ObjectId {
    std::uint32_t slot = 0;        ///< where in the object table
    std::uint32_t generation = 0;  ///< 0 is never issued, so a default id is empty

    friend bool operator==(ObjectId, ObjectId) = default;
    /// False for the empty id.
    explicit operator bool() const { return generation != 0; }
    /// Slot and generation in one number, unique for the life of the thread.
    std::uint64_t packed() const { return (std::uint64_t{slot} << 32) | generation; }
};

/// The table of live objects of this thread, the one place an id turns into an
/// object. Objects register themselves when made and leave when destroyed.
class ObjectTable {
public:
    /// The table of the calling thread.
    static ObjectTable& Get();

    /// Registers `object` under a new id.
    ObjectId Add(GameObject* object);
    /// Frees the slot of `id`: the id finds nothing from now on.
    void Remove(ObjectId id);
    /// The object with this id, or nullptr once it has been destroyed.
    GameObject* Find(ObjectId id) const {
        if (id.slot >= slots_.size())
            return nullptr;
        const Slot& s = slots_[id.slot];
        return s.generation == id.generation ? s.object : nullptr;
    }
    /// Objects registered and not yet removed.
    std::size_t LiveCount() const { return slots_.size() - free_.size(); }

private:
    struct Slot {
        GameObject* object = nullptr;
        std::uint32_t generation = 0;
    };
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
};

/// A reference to a scene object (T = GameObject) or to one of its components.
/// Tests false when empty or when the object has been destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    /// An empty reference, as the default one.
    Ref(std::nullptr_t) {}
    /// A reference to `target`, or an empty one for nullptr.
    Ref(T* target);  // NOLINT(google-explicit-constructor): a Ref stands in for a pointer
    /// A reference to `target`.
    Ref(T& target) : Ref(&target) {}  // NOLINT(google-explicit-constructor)
    /// The same target, seen as a base type.
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(
        const Ref<U>& other)  // NOLINT(google-explicit-constructor)
        : id_(other.id()), ptr_(other.raw()) {}

    /// The target, or nullptr when it is missing.
    T* get() const {
        if (!ptr_ || !ObjectTable::Get().Find(id_))
            return nullptr;
        if constexpr (!std::is_same_v<T, GameObject>) {
            if (Removed(ptr_))
                return nullptr;
        }
        return ptr_;
    }
    /// Whether the target is still there.
    explicit operator bool() const { return get() != nullptr; }
    /// The target; it must be there (test the Ref first).
    T* operator->() const {
        T* p = get();
        assert(p && "Ref used while its object is missing: test the Ref before use");
        return p;
    }
    /// The target; it must be there (test the Ref first).
    T& operator*() const { return *operator->(); }

    /// The id of the target's object; empty for an empty reference.
    ObjectId id() const { return id_; }
    /// The pointer as stored, without checking that it is still alive. Only for
    /// remapping references during cloning.
    T* raw() const { return ptr_; }

    /// Equal when both lead to the same target, or both to none.
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }

private:
    static bool Removed(const Component* c);
    ObjectId id_;
    T* ptr_ = nullptr;
};

}  // namespace ink
