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

// Too long: four passes over shared local arrays (collect the welds, index them by body,
// order the roots, walk the pieces), to become a function each when the engine core is split.
// NOLINTNEXTLINE(readability-function-size)
void WeldedPieces::Plan(b2World& world) {
    members_.clear();
    pieces_.clear();
    std::vector<b2WeldJoint*> welds;
    std::unordered_map<b2Body*, int> ids;
    std::vector<b2Body*> bodies;
    auto id = [&](b2Body* b) {
        auto [it, added] = ids.try_emplace(b, static_cast<int>(bodies.size()));
        if (added)
            bodies.push_back(b);
        return it->second;
    };
    for (b2Joint* j = world.GetJointList(); j; j = j->GetNext()) {
        if (j->GetType() != e_weldJoint || !j->GetBodyA()->IsEnabled() ||
            !j->GetBodyB()->IsEnabled())
            continue;
        welds.push_back(static_cast<b2WeldJoint*>(j));
        id(j->GetBodyA());
        id(j->GetBodyB());
    }
    if (welds.empty())
        return;

    // Each body's welds, as offsets into one array.
    std::vector<int> start(bodies.size() + 1, 0);
    for (b2WeldJoint* w : welds) {
        ++start[ids[w->GetBodyA()] + 1];
        ++start[ids[w->GetBodyB()] + 1];
    }
    for (std::size_t i = 1; i < start.size(); ++i)
        start[i] += start[i - 1];
    std::vector<b2WeldJoint*> adjacent(start.back());
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (b2WeldJoint* w : welds) {
        adjacent[fill[ids[w->GetBodyA()]]++] = w;
        adjacent[fill[ids[w->GetBodyB()]]++] = w;
    }

    // A piece is laid out from a kinematic or static body when it has one
    // (it then follows that body), else from its heaviest, which gives the
    // steadiest frame.
    std::vector<int> order(bodies.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
        if (Moves(bodies[x]) != Moves(bodies[y]))
            return !Moves(bodies[x]);
        return bodies[x]->GetMass() > bodies[y]->GetMass();
    });

    // Walk each piece breadth first, placing every body through the weld it
    // was reached by. Welds hold the pose of their making, so the other welds
    // of a closed loop agree with this layout.
    std::vector<char> seen(bodies.size(), 0);
    std::vector<int> queue;
    for (int root : order) {
        if (seen[root])
            continue;
        seen[root] = 1;
        Piece piece;
        piece.first = members_.size();
        if (!Moves(bodies[root]))
            piece.anchor = bodies[root];
        members_.push_back({bodies[root],
                            {0.0f, 0.0f},
                            0.0f,
                            bodies[root]->GetLocalCenter(),
                            OwnInertia(bodies[root])});
        queue.assign(1, root);
        for (std::size_t q = 0; q < queue.size(); ++q) {
            const Member parent = members_[piece.first + q];
            for (int k = start[queue[q]]; k < start[queue[q] + 1]; ++k) {
                b2WeldJoint* w = adjacent[k];
                const bool parentIsA = w->GetBodyA() == parent.body;
                b2Body* child = parentIsA ? w->GetBodyB() : w->GetBodyA();
                const int c = ids[child];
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

        // The piece's mass, centre and inertia, from its moving bodies.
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
            if (!Moves(m.body))
                continue;
            piece.inertia +=
                m.ownInertia + m.body->GetMass() * (m.center - piece.center).LengthSquared();
        }
        pieces_.push_back(piece);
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
