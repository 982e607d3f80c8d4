// Welded pieces kept rigid. Box2D's welds give under load: a long chain of
// them sags and stretches by tens of per cent. So after every Box2D step
// each piece of welded bodies is put back into the layout its welds define
// and moved as one rigid body, with the momentum its bodies had together:
// a hit on any body of a sword moves the whole sword as a hit on a solid
// sword would. A piece welded to a kinematic or static body follows that
// body instead.
#pragma once

#include <box2d/box2d.h>

#include <cstddef>
#include <vector>

namespace ink {

class WeldedPieces {
public:
    /// Finds the pieces among the enabled welds and works out their layouts.
    /// Welds and bodies must stay as they are until the next Plan.
    void Plan(b2World& world);
    /// Gives every awake piece the motion of one rigid body and, with
    /// `placePoses`, puts it back into its layout.
    void Project(bool placePoses) const;

private:
    /// A body of a piece, with its pose and mass in the piece's own frame
    /// (the frame of the piece's first body).
    struct Member {
        b2Body* body;
        b2Vec2 origin;
        float angle;
        b2Vec2 center;
        /// The body's rotational inertia about its own centre of mass.
        float ownInertia;
    };
    static constexpr std::size_t kNone = ~std::size_t{0};
    struct Piece {
        std::size_t first = 0, count = 0;
        /// The kinematic or static body the piece follows, if it has one.
        b2Body* anchor = nullptr;
        /// Index in the members of one that may not turn, so neither may the
        /// piece; kNone when every member may.
        std::size_t fixedRotation = kNone;
        float mass = 0.0f;
        /// Centre of mass in the piece's frame.
        b2Vec2 center{0.0f, 0.0f};
        /// Rotational inertia about that centre.
        float inertia = 0.0f;
    };

    struct WeldGraph;
    Piece LayOut(const WeldGraph& graph, int root, std::vector<char>& seen);
    void AddMass(Piece& piece) const;
    void ProjectFollowing(const Piece& piece, bool placePoses) const;
    void ProjectFree(const Piece& piece, bool placePoses) const;

    std::vector<Member> members_;
    std::vector<Piece> pieces_;
};

}  // namespace ink
