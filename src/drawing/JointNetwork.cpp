#include "drawing/JointNetwork.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "drawing/DrawnJoint.h"
#include "platform/GameObject.h"

namespace ink {

std::uint32_t JointNetwork::IndexOf(const DrawnJoint& j) const {
    // A slot left over from another network is told apart by the joint it holds.
    const std::uint32_t i = j.networkSlot_;
    return i < joints_.size() && joints_[i] == &j ? i : kNone;
}

std::uint32_t JointNetwork::Add(DrawnJoint& j) {
    if (const std::uint32_t i = IndexOf(j); i != kNone)
        return i;
    const auto i = static_cast<std::uint32_t>(joints_.size());
    j.networkSlot_ = i;
    joints_.push_back(&j);
    Node& n = nodes_.emplace_back();
    n.onBase = j.connectedToBase;
    n.listening = j.connectionTested.listening();
    if (j.connectionTested)
        Mark(n, round_);
    return i;
}

JointNetwork::JointNetwork(const std::vector<Ref<DrawnJoint>>& from) {
    for (const Ref<DrawnJoint>& j : from)
        if (DrawnJoint* joint = j.get())
            Add(*joint);
    // Joints reached from the ones before are added behind them, so one pass
    // takes in the whole network and every joint's neighbours.
    for (std::size_t i = 0; i < joints_.size(); ++i) {
        std::uint32_t count = 0;
        nodes_[i].firstExtraEdge = static_cast<std::uint32_t>(extraEdges_.size());
        for (const Ref<DrawnJoint>& c : joints_[i]->connections) {
            // A neighbour that is gone is passed over by every search: left out.
            DrawnJoint* neighbour = c.get();
            if (!neighbour)
                continue;
            const std::uint32_t to = Add(*neighbour);
            if (count < kInlineEdges)
                nodes_[i].edges[count] = to;
            else
                extraEdges_.push_back(to);
            ++count;
        }
        assert(count <= UINT16_MAX && "JointNetwork: a joint with more than 65535 neighbours");
        nodes_[i].edgeCount = static_cast<std::uint16_t>(count);
    }
    routeWords_ = (nodes_.size() + 63) / 64;
    routeOf_.assign(nodes_.size(), kNone);
    // A joint not created yet keeps its mark through every clearing, so a
    // search that marks it changes the searches after it: with such a joint
    // in the network, every search walks.
    routesKept_ =
        std::all_of(nodes_.begin(), nodes_.end(), [](const Node& n) { return n.listening; });
}

void JointNetwork::MarksCleared() {
    ++round_;
    pendingRoute_ = kNone;
    fresh_ = true;
}

bool JointNetwork::InRoute(std::uint32_t route, std::uint32_t node) const {
    return (routes_[route * routeWords_ + node / 64] >> (node % 64)) & 1u;
}

std::uint32_t JointNetwork::NewRoute(std::uint32_t copyOf) {
    const auto route = static_cast<std::uint32_t>(routes_.size() / routeWords_);
    if (copyOf == kNone) {
        routes_.resize(routes_.size() + routeWords_, 0);
    } else {
        const std::size_t from = copyOf * routeWords_;
        routes_.resize(routes_.size() + routeWords_);
        std::copy_n(routes_.begin() + static_cast<std::ptrdiff_t>(from), routeWords_,
                    routes_.end() - static_cast<std::ptrdiff_t>(routeWords_));
    }
    return route;
}

void JointNetwork::AddToRoute(std::uint32_t route, std::uint32_t node) {
    routes_[route * routeWords_ + node / 64] |= std::uint64_t{1} << (node % 64);
}

void JointNetwork::MarkPendingRoute() {
    if (pendingRoute_ == kNone)
        return;
    for (std::uint32_t i = 0; i < nodes_.size(); ++i)
        if (InRoute(pendingRoute_, i))
            Mark(nodes_[i], round_);
    pendingRoute_ = kNone;
}

bool JointNetwork::Check(const DrawnJoint& start) {
    std::uint32_t node = IndexOf(start);
    assert(node != kNone && "JointNetwork::Check: start from a joint of the network");
    MarkPendingRoute();
    const bool fresh = std::exchange(fresh_, false) && routesKept_;
    const std::uint32_t first = node;
    const std::uint32_t round = round_;
    Node* at = &nodes_[node];
    if (fresh && !at->onBase) {
        // With nothing marked yet, the search enters the first neighbour that
        // is not the joint itself. If that one's own search went straight to
        // the base, detaching nothing, without meeting this joint, this search
        // goes the same way: the same joints marked, nothing detached.
        for (std::uint32_t e = 0; e < at->edgeCount; ++e) {
            const std::uint32_t neighbour = Edge(*at, e);
            if (neighbour == node)
                continue;
            const std::uint32_t route = routeOf_[neighbour];
            if (nodes_[neighbour].onBase || route == kNone || InRoute(route, node))
                break;
            const std::uint32_t mine = NewRoute(route);
            AddToRoute(mine, node);
            routeOf_[node] = mine;
            pendingRoute_ = mine;
            return true;
        }
    }
    Mark(*at, round);
    if (at->onBase)
        return true;
    // As CheckConnection goes. The joint the search is in and the index of
    // its next neighbour stay in registers; the path back holds the rest.
    std::vector<Visit> path = std::move(path_);
    path.clear();
    std::uint32_t next = 0;
    bool found = false;
    bool detached = false;
    for (;;) {
        if (next < at->edgeCount) {
            const std::uint32_t neighbour = Edge(*at, next++);
            Node& n = nodes_[neighbour];
            if (Marked(n, round))
                continue;
            if (n.onBase) {
                found = true;
                break;
            }
            path.push_back({node, next});
            Mark(n, round);
            node = neighbour;
            at = &n;
            next = 0;
            continue;
        }
        joints_[node]->Detach();
        detached = true;
        if (path.empty())
            break;
        node = path.back().node;
        next = path.back().next;
        path.pop_back();
        at = &nodes_[node];
    }
    if (fresh && found && !detached) {
        // Every joint this search marked is on its path.
        const std::uint32_t mine = NewRoute(kNone);
        for (const Visit& v : path)
            AddToRoute(mine, v.node);
        AddToRoute(mine, node);
        routeOf_[first] = mine;
    }
    path_ = std::move(path);
    return found;
}

void JointNetwork::WriteMarks() {
    MarkPendingRoute();
    for (std::size_t i = 0; i < joints_.size(); ++i)
        if (Marked(nodes_[i], round_))
            joints_[i]->connectionTested = true;
}

bool JointNetwork::Unchanged() const {
    for (std::size_t i = 0; i < joints_.size(); ++i) {
        const DrawnJoint& j = *joints_[i];
        const Node& n = nodes_[i];
        if (j.connectedToBase != n.onBase)
            return false;
        std::uint32_t e = 0;
        for (const Ref<DrawnJoint>& c : j.connections) {
            const DrawnJoint* neighbour = c.get();
            if (!neighbour)
                continue;
            if (e == n.edgeCount || Edge(n, e++) != IndexOf(*neighbour))
                return false;
        }
        if (e != n.edgeCount)
            return false;
    }
    return true;
}

}  // namespace ink
