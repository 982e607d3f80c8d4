// The small integers Box2D's user data holds in place of pointers.
#pragma once

#include <cstdint>
#include <vector>

namespace ink {

/// A table of non-owning pointers addressed by small integers (slot + 1, so
/// that 0 means none). Freed slots are handed out again.
template <class T>
class SlotTable {
public:
    std::uintptr_t Add(T* item) {
        if (free_.empty()) {
            items_.push_back(item);
            return items_.size();
        }
        const std::uintptr_t slot = free_.back();
        free_.pop_back();
        items_[slot - 1] = item;
        return slot;
    }
    void Remove(std::uintptr_t slot) {
        if (slot == 0)
            return;
        items_[slot - 1] = nullptr;
        free_.push_back(slot);
    }
    T* Get(std::uintptr_t slot) const { return slot ? items_[slot - 1] : nullptr; }

private:
    std::vector<T*> items_;
    std::vector<std::uintptr_t> free_;
};

}  // namespace ink
