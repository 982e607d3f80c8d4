#include "platform/box2d/WeldedPieces.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>

namespace ink {

namespace {

bool Moves(const b2Body* b) {
    return b->GetType() == b2_dynamicBody;
}

b2Vec2 Rotate(float angle, b2Vec2 v) {
    return b2Mul(b2Rot(angle), v);
}

/// Moves a body to a pose only when it is off by more than a hair: moving a
/// body re-files it in the broad phase, which costs far more than the check.
void Place(b2Body* body, bool placePose, b2Vec2 origin, float angle, b2Vec2 velocity, float spin) {
    constexpr float kLinearSlack = 1e-4f;
    constexpr float kAngularSlack = 1e-4f;
    if (placePose &&
        ((origin - body->GetPosition()).LengthSquared() > kLinearSlack * kLinearSlack ||
         std::abs(angle - body->GetAngle()) > kAngularSlack))
        body->SetTransform(origin, angle);
    body->SetLinearVelocity(velocity);
    body->SetAngularVelocity(spin);
}

/// A body's rotational inertia about its centre of mass (Box2D's is about its origin).
float OwnInertia(const b2Body* b) {
    const b2Vec2 lc = b->GetLocalCenter();
    return b->GetInertia() - b->GetMass() * b2Dot(lc, lc);
}

}  // namespace

/// The enabled welds and the bodies they join, each body's welds listed
/// together, as offsets into one array.
struct WeldedPieces::WeldGraph {
    std::vector<b2Body*> bodies;
    std::unordered_map<b2Body*, int> ids;
    std::vector<int> start;
    std::vector<b2WeldJoint*> adjacent;

    explicit WeldGraph(b2World& world) {
        std::vector<b2WeldJoint*> welds;
        for (b2Joint* j = world.GetJointList(); j; j = j->GetNext()) {
            if (j->GetType() != e_weldJoint || !j->GetBodyA()->IsEnabled() ||
                !j->GetBodyB()->IsEnabled())
                continue;
            welds.push_back(static_cast<b2WeldJoint*>(j));
            Id(j->GetBodyA());
            Id(j->GetBodyB());
        }
        start.assign(bodies.size() + 1, 0);
        for (b2WeldJoint* w : welds) {
            ++start[ids[w->GetBodyA()] + 1];
            ++start[ids[w->GetBodyB()] + 1];
        }
        for (std::size_t i = 1; i < start.size(); ++i)
            start[i] += start[i - 1];
        adjacent.resize(start.back());
        std::vector<int> fill(start.begin(), start.end() - 1);
        for (b2WeldJoint* w : welds) {
            adjacent[fill[ids[w->GetBodyA()]]++] = w;
            adjacent[fill[ids[w->GetBodyB()]]++] = w;
        }
    }

    int Id(b2Body* b) {
        auto [it, added] = ids.try_emplace(b, static_cast<int>(bodies.size()));
        if (added)
            bodies.push_back(b);
        return it->second;
    }

    /// The order pieces are laid out from: a kinematic or static body first
    /// when a piece has one (it then follows that body), else its heaviest,
    /// which gives the steadiest frame.
    std::vector<int> RootOrder() const {
        std::vector<int> order(bodies.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = static_cast<int>(i);
        std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
            if (Moves(bodies[x]) != Moves(bodies[y]))
                return !Moves(bodies[x]);
            return bodies[x]->GetMass() > bodies[y]->GetMass();
        });
        return order;
    }
};

void WeldedPieces::Plan(b2World& world) {
    members_.clear();
    pieces_.clear();
    const WeldGraph graph(world);
    std::vector<char> seen(graph.bodies.size(), 0);
    for (int root : graph.RootOrder()) {
        if (seen[root])
            continue;
        Piece piece = LayOut(graph, root, seen);
        AddMass(piece);
        pieces_.push_back(piece);
    }
}

/// Walks a piece breadth first, placing every body through the weld it was
/// reached by. Welds hold the pose of their making, so the other welds of a
/// closed loop agree with this layout.
WeldedPieces::Piece WeldedPieces::LayOut(const WeldGraph& graph, int root,
                                         std::vector<char>& seen) {
    b2Body* first = graph.bodies[root];
    seen[root] = 1;
    Piece piece;
    piece.first = members_.size();
    if (!Moves(first))
        piece.anchor = first;
    members_.push_back({first, {0.0f, 0.0f}, 0.0f, first->GetLocalCenter(), OwnInertia(first)});
    std::vector<int> queue(1, root);
    for (std::size_t q = 0; q < queue.size(); ++q) {
        const Member parent = members_[piece.first + q];
        for (int k = graph.start[queue[q]]; k < graph.start[queue[q] + 1]; ++k) {
            b2WeldJoint* w = graph.adjacent[k];
            const bool parentIsA = w->GetBodyA() == parent.body;
            b2Body* child = parentIsA ? w->GetBodyB() : w->GetBodyA();
            const int c = graph.ids.at(child);
            if (seen[c])
                continue;
            seen[c] = 1;
            queue.push_back(c);
            const float angle = parentIsA ? parent.angle + w->GetReferenceAngle()
                                          : parent.angle - w->GetReferenceAngle();
            const b2Vec2 anchor =
                parent.origin +
                Rotate(parent.angle, parentIsA ? w->GetLocalAnchorA() : w->GetLocalAnchorB());
            const b2Vec2 origin =
                anchor - Rotate(angle, parentIsA ? w->GetLocalAnchorB() : w->GetLocalAnchorA());
            members_.push_back({child, origin, angle,
                                origin + Rotate(angle, child->GetLocalCenter()),
                                OwnInertia(child)});
        }
    }
    piece.count = members_.size() - piece.first;
    return piece;
}

/// The piece's mass, centre and inertia, from its moving bodies.
void WeldedPieces::AddMass(Piece& piece) const {
    for (std::size_t i = piece.first; i < piece.first + piece.count; ++i) {
        const Member& m = members_[i];
        if (!Moves(m.body))
            continue;
        piece.mass += m.body->GetMass();
        piece.center += m.body->GetMass() * m.center;
        if (m.body->IsFixedRotation() && piece.fixedRotation == kNone)
            piece.fixedRotation = i;
    }
    if (piece.mass > 0.0f)
        piece.center *= 1.0f / piece.mass;
    for (std::size_t i = piece.first; i < piece.first + piece.count; ++i) {
        const Member& m = members_[i];
        if (Moves(m.body))
            piece.inertia +=
                m.ownInertia + m.body->GetMass() * (m.center - piece.center).LengthSquared();
    }
}

void WeldedPieces::Project(bool placePoses) const {
    for (const Piece& piece : pieces_) {
        const auto begin = members_.begin() + static_cast<std::ptrdiff_t>(piece.first);
        const bool awake = std::any_of(begin, begin + static_cast<std::ptrdiff_t>(piece.count),
                                       [](const Member& m) { return m.body->IsAwake(); });
        if (!awake || piece.mass <= 0.0f)
            continue;
        if (piece.anchor)
            ProjectFollowing(piece, placePoses);
        else
            ProjectFree(piece, placePoses);
    }
}

void WeldedPieces::ProjectFollowing(const Piece& piece, bool placePoses) const {
    const b2Body* anchor = piece.anchor;
    const float turn = anchor->GetAngle();
    const b2Vec2 at = anchor->GetPosition();
    const b2Vec2 velocity = anchor->GetLinearVelocity();
    const float spin = anchor->GetAngularVelocity();
    for (std::size_t i = piece.first; i < piece.first + piece.count; ++i) {
        const Member& m = members_[i];
        if (!Moves(m.body))
            continue;
        const b2Vec2 arm = Rotate(turn, m.center);
        Place(m.body, placePoses, at + Rotate(turn, m.origin), turn + m.angle,
              velocity + b2Cross(spin, at + arm - anchor->GetWorldCenter()), spin);
    }
}

void WeldedPieces::ProjectFree(const Piece& piece, bool placePoses) const {
    // Where the bodies are now, and the momentum they carry together.
    b2Vec2 center{0.0f, 0.0f}, momentum{0.0f, 0.0f};
    for (std::size_t i = piece.first; i < piece.first + piece.count; ++i) {
        const b2Body* b = members_[i].body;
        center += b->GetMass() * b->GetWorldCenter();
        momentum += b->GetMass() * b->GetLinearVelocity();
    }
    center *= 1.0f / piece.mass;
    const b2Vec2 velocity = (1.0f / piece.mass) * momentum;

    // The turn that best fits the layout to where the bodies are (least
    // squares, weighted by mass), and the angular momentum about the centre.
    float along = 0.0f, across = 0.0f, angularMomentum = 0.0f;
    for (std::size_t i = piece.first; i < piece.first + piece.count; ++i) {
        const Member& m = members_[i];
        const b2Body* b = m.body;
        const b2Vec2 from = m.center - piece.center, to = b->GetWorldCenter() - center;
        along += b->GetMass() * b2Dot(from, to);
        across += b->GetMass() * b2Cross(from, to);
        angularMomentum += m.ownInertia * b->GetAngularVelocity() +
                           b->GetMass() * b2Cross(to, b->GetLinearVelocity());
    }
    const Member& first = members_[piece.first];
    float turn = first.body->GetAngle() - first.angle;
    float spin = 0.0f;
    if (piece.fixedRotation != kNone) {
        const Member& fixed = members_[piece.fixedRotation];
        turn = fixed.body->GetAngle() - fixed.angle;
    } else {
        // Too small a piece to fit a turn keeps its first body's.
        if (along * along + across * across > 1e-12f * piece.mass * piece.mass)
            turn +=
                std::remainder(std::atan2(across, along) - turn, 2.0f * std::numbers::pi_v<float>);
        if (piece.inertia > 0.0f)
            spin = angularMomentum / piece.inertia;
    }

    for (std::size_t i = piece.first; i < piece.first + piece.count; ++i) {
        const Member& m = members_[i];
        const b2Vec2 arm = Rotate(turn, m.center - piece.center);
        Place(m.body, placePoses, center + Rotate(turn, m.origin - piece.center), turn + m.angle,
              velocity + b2Cross(spin, arm), spin);
    }
}

}  // namespace ink
