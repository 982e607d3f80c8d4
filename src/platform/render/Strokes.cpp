/*
 * Keeps the tubes of strokes between frames and draws each as a single instance. Place sorts the
 * links into runs, one per stroke and one per outline, and writes each link in the frame of its
 * stroke's first joint, where a stroke that moves as a whole keeps the same numbers. Only when
 * those numbers differ from the built ones, or the frame holds other tubes, does Build make the
 * triangles again. Placing the runs through their instances happens on every call, since the joint
 * and the painter's order may change while the tubes do not.
 */
#include "platform/render/Strokes.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>

#include "platform/render/SolidTriangles.h"

namespace ink::mesh {

namespace {

// A link that moved less than this (world units, in its stroke's frame)
// since its tube was built keeps that tube: far below a pixel. Far from the
// stroke's first joint a float rounds coarser, so the reach grows there.
constexpr float kKeptReach = 1e-4f;
constexpr float kKeptShare = 1e-6f;

// Judged axis by axis: at a coordinate of 100 the reach is 2e-4, twice that near the origin. A
// value that is not a number is near nothing, so it leads to a rebuild.
bool Near(glm::vec3 a, glm::vec3 b) {
    const glm::vec3 d = glm::abs(a - b);
    const glm::vec3 reach = kKeptReach + kKeptShare * glm::max(glm::abs(a), glm::abs(b));
    return d.x <= reach.x && d.y <= reach.y && d.z <= reach.z;
}

/// Unique over every frame of the process, so a renderer never takes one
/// frame's tubes for another's it uploaded.
std::uint64_t NextGeneration() {
    // The first number given out is 1, so a keeper's initial 0 never matches a generation that was
    // built.
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

bool SameColor(Color a, Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

/// Into the frame of a stroke: its first joint's.
struct StrokeFrame {
    glm::vec3 origin;
    glm::mat3 back;  // the joint's turn undone

    explicit StrokeFrame(const Solid& s)
        : origin(s.strokeOrigin), back(glm::mat3_cast(glm::inverse(s.strokeTurn))) {}
    // A point loses the joint's place and then its turn; a direction has no place, so Turn only
    // undoes the turn.
    glm::vec3 Point(glm::vec3 world) const { return back * (world - origin); }
    glm::vec3 Turn(glm::vec3 dir) const { return back * dir; }
};

}  // namespace

// The other side is the link as it was last built, not as it was last frame, so slow drift adds up
// until it passes the reach and forces a rebuild.
bool StrokeKeeper::Link::operator==(const Link& o) const {
    return Near(to, o.to) && Near(from, o.from) && Near(toTangent, o.toTangent) &&
           Near(fromTangent, o.fromTangent) && Near(capAxis, o.capAxis) &&
           std::abs(radius - o.radius) <= 1e-6f && std::abs(fromRadius - o.fromRadius) <= 1e-6f &&
           linked == o.linked && cap == o.cap && lit == o.lit && SameColor(color, o.color) &&
           std::abs(lift - o.lift) <= 1e-6f;
}

void StrokeKeeper::Place(const std::vector<Item>& items, const std::vector<float>& lift,
                         const std::vector<std::size_t>& links, float steps, SceneFrame& frame,
                         std::vector<std::size_t>& cpu) {
    order_ = links;
    auto key = [&](std::size_t i) { return std::pair(items[i].solid->stroke, items[i].hull); };
    std::sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
        // Groups by stroke, the tube before its hull, and inside a group keeps the painter's
        // order, which the test for neighbours below relies on.
        return key(a) != key(b) ? key(a) < key(b) : a < b;
    });
    links_.clear();
    runs_.clear();
    // Kept apart from Run because an item's index may shift from frame to frame without the tube
    // changing, and the paint below needs the current one.
    thread_local std::vector<std::size_t> runItems;  // each run's first item
    runItems.clear();
    for (std::size_t at = 0; at < order_.size();) {
        std::size_t end = at + 1;
        // Items 4, 5, 6 make one instance; 4, 5, 7 do not, since item 6 is painted between them.
        bool whole = true;  // next to one another in the painter's order, lit alike
        for (; end < order_.size() && key(order_[end]) == key(order_[at]); ++end)
            whole = whole && order_[end] == order_[end - 1] + 1 &&
                    items[order_[end]].lit == items[order_[at]].lit;
        if (!whole) {
            cpu.insert(cpu.end(), order_.begin() + static_cast<std::ptrdiff_t>(at),
                       order_.begin() + static_cast<std::ptrdiff_t>(end));
            at = end;
            continue;
        }
        // `first` and `at` part ways once a group has gone to `cpu`: after three such links the
        // next run has first 0 but at 3.
        runs_.push_back({links_.size(), end - at, at, items[order_[at]].hull});
        runItems.push_back(order_[at]);
        for (std::size_t k = at; k < end; ++k) {
            const Item& item = items[order_[k]];
            const Solid& s = *item.solid;
            const StrokeFrame f(s);
            // What a link's tube does not use stays out of the comparison.
            const glm::vec3 none(0.0f);
            links_.push_back({f.Point(s.to), s.linked ? f.Point(s.from) : none, f.Turn(s.toTangent),
                              s.linked ? f.Turn(s.fromTangent) : none,
                              s.cap ? f.Turn(s.capAxis) : none, s.radius,
                              s.linked ? s.fromRadius : 0.0f, s.linked, s.cap, item.lit, item.color,
                              lift[item.owner]});
        }
        at = end;
    }
    // The run counts are compared first because std::equal reads as many built runs as there are
    // current ones. The lengths matter besides the links, as the same links could be split into
    // runs differently.
    const bool same =
        runs_.size() == builtRuns_.size() && links_ == built_ &&
        std::equal(runs_.begin(), runs_.end(), builtRuns_.begin(), [](const Run& a, const Run& b) {
            return a.count == b.count && a.hull == b.hull;
        });
    // The generation tells whether this frame's buffers are the ones this keeper filled last;
    // another frame needs its own build even if no link changed.
    if (!same || frame.strokes.generation != generation_) {
        // Build reads links_ and runs_, so it comes before the swap. runs_ is copied, not swapped,
        // because the loop below still needs it.
        Build(items, frame);
        std::swap(built_, links_);
        builtRuns_ = runs_;
        generation_ = frame.strokes.generation = NextGeneration();
    }
    frame.paintStep = 1.0f / steps;
    for (std::size_t r = 0; r < runs_.size(); ++r) {
        const Item& first = items[runItems[r]];
        const Solid& s = *first.solid;
        const glm::mat3 turn = glm::mat3_cast(s.strokeTurn);
        MeshInstance in{};
        for (int i = 0; i < 3; ++i) {
            in.position[i] = s.strokeOrigin[i];
            // Column by column. A pure turn serves the normals as well as the points, with no
            // inverse transpose.
            for (int j = 0; j < 3; ++j)
                in.place[i * 3 + j] = in.normal[i * 3 + j] = turn[i][j];
        }
        // The place of the run's first link; link k lies k paintSteps further. With 200 steps and
        // first item 9 this is 0.05, and link 2 belongs at 0.06, which holds only because a run's
        // items are consecutive.
        in.paint = static_cast<float>(runItems[r] + 1) / steps;
        in.sidePaint = in.paint;  // a tube has no sides
        in.lit = first.lit ? 1.0f : 0.0f;
        // White, as the links' colours are already in the vertices.
        in.color[0] = in.color[1] = in.color[2] = in.color[3] = 1.0f;
        // `r` also finds the run's range, since Build adds one range per run in the same order.
        // The draw goes in before its instance, so that instances.size() is still that instance's
        // index.
        frame.draws.push_back({r, runs_[r].hull, frame.instances.size(), 1, true});
        frame.instances.push_back(in);
    }
}

void StrokeKeeper::Build(const std::vector<Item>& items, SceneFrame& frame) const {
    StrokeShapes& out = frame.strokes;
    out.vertices.clear();
    out.indices.clear();
    out.ranges.clear();
    thread_local std::vector<MeshVertex> made;
    thread_local std::vector<std::uint32_t> triangles;
    for (const Run& run : runs_) {
        // One range spans the whole run, so its count is known only after the last link.
        ShapeLibrary::Range range{out.indices.size(), 0};
        for (std::size_t k = 0; k < run.count; ++k) {
            const Item& item = items[order_[run.at + k]];
            const Link& link = links_[run.first + k];
            made.clear();
            triangles.clear();
            // Every face, wound outward, as the library's shapes are: the
            // GPU culls them from where the camera is.
            const Pose world;
            EmitSolid(*item.solid, SolidPaint{world, item.color}, {made, triangles});
            // EmitSolid fills an emptied `made`, so its indices start at 0 for each link: with 40
            // vertices already out, corner 3 becomes 43.
            const auto base = static_cast<std::uint32_t>(out.vertices.size());
            const StrokeFrame f(*item.solid);
            for (const MeshVertex& v : made) {
                // A tube's solid is in world space, so its vertices are brought into the stroke's
                // frame here and the instance's turn and position put them back.
                const glm::vec3 p = f.Point({v.x, v.y, v.z});
                const glm::vec3 n = f.Turn({v.nx, v.ny, v.nz});
                // Colour and lift come from the link, whose comparison covers both, so a change in
                // either rebuilds the tube. The last value is the link's place in its run, counted
                // in paintSteps.
                out.vertices.push_back({p.x,
                                        p.y,
                                        p.z,
                                        n.x,
                                        n.y,
                                        n.z,
                                        {link.color.r, link.color.g, link.color.b, link.color.a},
                                        link.lift,
                                        static_cast<float>(k)});
            }
            for (std::uint32_t i : triangles)
                out.indices.push_back(base + i);
        }
        range.count = out.indices.size() - range.first;
        out.ranges.push_back(range);
    }
}

}  // namespace ink::mesh
