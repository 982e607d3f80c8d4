// The connection check's visited mark: a bool to the check, and one that a
// single counter clears on every joint of the thread at once.
#pragma once

#include <cstdint>

namespace ink {

/// Every drawn joint's start clears every joint's mark before it searches, so
/// clearing them one by one would make the match start grow with the square of
/// the sword's length. A mark set while its joint listens instead carries the
/// number of clearings so far, and counts as set until the next clearing.
/// A joint that is not created yet is not listening: its mark holds whatever
/// it was given until the joint's creation, as scene data and clones give it.
class VisitMark {
public:
    VisitMark() = default;
    VisitMark& operator=(bool set) {
        stamp_ = !set ? 0 : listening_ ? Clearings() : kHeld;
        return *this;
    }
    operator bool() const {  // NOLINT(google-explicit-constructor): read as the bool it stands for
        return stamp_ != 0 && (stamp_ == kHeld || stamp_ == Clearings());
    }

    /// A mark that holds `set` until its joint listens: what loading and
    /// cloning give a joint that has not been created yet.
    static VisitMark Held(bool set) {
        VisitMark m;
        m = set;
        return m;
    }
    /// Whether ClearAll clears this mark: its joint has been created.
    bool listening() const { return listening_; }
    /// From now on ClearAll clears this mark; its value stays as it is.
    void Listen() {
        const bool set = *this;
        listening_ = true;
        *this = set;
    }
    /// Clears the mark of every listening joint of this thread.
    static void ClearAll() { ++Clearings(); }

private:
    static constexpr std::uint64_t kHeld = ~std::uint64_t{0};
    /// Starts at 1, so that a mark stamped 0 is never set.
    static std::uint64_t& Clearings() {
        static thread_local std::uint64_t clearings = 1;
        return clearings;
    }
    std::uint64_t stamp_ = 0;
    bool listening_ = false;
};

}  // namespace ink
