#include "drawing/JointNetwork.h"

#include <cassert>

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
}

bool JointNetwork::Check(const DrawnJoint& start) {
    // As CheckConnection goes. The joint the search is in and the index of
    // its next neighbour stay in registers; the path back holds the rest.
    std::uint32_t node = IndexOf(start);
    assert(node != kNone && "JointNetwork::Check: start from a joint of the network");
    const std::uint32_t round = round_;
    Node* at = &nodes_[node];
    Mark(*at, round);
    if (at->onBase)
        return true;
    std::vector<Visit> path = std::move(path_);
    path.clear();
    std::uint32_t next = 0;
    bool found = false;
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
        if (path.empty())
            break;
        node = path.back().node;
        next = path.back().next;
        path.pop_back();
        at = &nodes_[node];
    }
    path_ = std::move(path);
    return found;
}

void JointNetwork::WriteMarks() const {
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
