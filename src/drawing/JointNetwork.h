// The welds between drawn joints as flat arrays, for the match start's run of
// connection checks. Every joint's start searches the sword anew, and with
// each step of a search following Refs through scattered components the
// start grew to seconds at a few thousand joints.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Ref.h"

namespace ink {

class DrawnJoint;

/// Every joint reachable through `connections` from a set of joints: its
/// neighbours in list order, its base weld and a visited mark of its own.
/// Valid while no joint's `connections` or `connectedToBase` changes and no
/// joint goes; a check only detaches, so the match start's checks keep it.
class JointNetwork {
public:
    explicit JointNetwork(const std::vector<Ref<DrawnJoint>>& from);

    /// startCheck has fired: the marks here are clear, as the joints' are.
    void MarksCleared();
    /// DrawnJoint::CheckConnection(nullptr) on `start`, step for step: the
    /// same joints marked and detached in the same order, the same result.
    /// `start` must be one of the network's joints. The marks are kept here
    /// (nothing that detaching calls reads them) until WriteMarks.
    bool Check(const DrawnJoint& start);
    /// Sets the mark of every joint marked here since the last clearing.
    void WriteMarks();
    /// Whether the joints' lists and base welds are still what was copied.
    bool Unchanged() const;

private:
    /// Neighbours kept in the node itself, so that a step of a search reads
    /// one cache line; the rest go to `extraEdges_`.
    static constexpr std::uint32_t kInlineEdges = 5;
    /// The stamp of a mark that no clearing clears: a joint not created yet
    /// listens to none.
    static constexpr std::uint32_t kHeld = ~std::uint32_t{0};
    struct Node {
        /// Marked when at least `round_`.
        std::uint32_t stamp = 0;
        std::uint16_t edgeCount = 0;
        bool onBase = false;
        bool listening = false;
        std::uint32_t firstExtraEdge = 0;
        std::uint32_t edges[kInlineEdges] = {};
    };
    static_assert(sizeof(Node) == 32, "a node fills half a cache line");
    struct Visit {
        std::uint32_t node;
        std::uint32_t next;
    };
    std::uint32_t Edge(const Node& n, std::uint32_t i) const {
        return i < kInlineEdges ? n.edges[i] : extraEdges_[n.firstExtraEdge + i - kInlineEdges];
    }
    static bool Marked(const Node& n, std::uint32_t round) { return n.stamp >= round; }
    /// Without a branch: the searches take one step per joint they enter.
    static void Mark(Node& n, std::uint32_t round) {
        n.stamp = round | (0u - static_cast<std::uint32_t>(!n.listening));
    }
    /// The joint's node, or kNone.
    std::uint32_t IndexOf(const DrawnJoint& j) const;
    /// The joint's node, made when it has none.
    std::uint32_t Add(DrawnJoint& j);

    /// Routes: the joints a search from a clear start marked on its way
    /// straight to the base, one bit each, kept for the searches after it.
    bool InRoute(std::uint32_t route, std::uint32_t node) const;
    /// A new route, empty or a copy of `copyOf`.
    std::uint32_t NewRoute(std::uint32_t copyOf);
    void AddToRoute(std::uint32_t route, std::uint32_t node);
    /// Puts the marks of a search that took its neighbour's route on the nodes.
    void MarkPendingRoute();

    static constexpr std::uint32_t kNone = ~std::uint32_t{0};
    std::vector<DrawnJoint*> joints_;
    std::vector<Node> nodes_;
    std::vector<std::uint32_t> extraEdges_;
    std::vector<Visit> path_;
    /// Starts at 1, so that a stamp of 0 is never a mark.
    std::uint32_t round_ = 1;
    /// Nothing has been marked since the last clearing.
    bool fresh_ = false;
    bool routesKept_ = false;
    std::size_t routeWords_ = 0;
    std::vector<std::uint64_t> routes_;
    /// Each joint's route, when its last search from a clear start had one.
    std::vector<std::uint32_t> routeOf_;
    /// The route whose marks are not yet on the nodes.
    std::uint32_t pendingRoute_ = kNone;
};

}  // namespace ink
