#include "platform/render/Stacking.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <glm/common.hpp>
#include <vector>

namespace ink::mesh {

namespace {

// Seen from an angle, a shape painted over another of a lower order sits this
// far in front of it, so details (an eye, a guard) stay on the surface.
constexpr float kStackGap = 0.02f;
// How much of the smaller shape's width and height must lie on the other
// for it to count as painted on it.
constexpr float kDetailShare = 0.25f;

/// Whether `a` lies on `b` as a detail does (an eye on a head, a guard across
/// a blade): their bounds share at least `kDetailShare` of the narrower one's
/// width and of the lower one's height. A shape that only touches another (a
/// fighter on the ground, a dropped spike on the grass) is not on it: lifted
/// out to the front of a deep ground slab, it would float far off the stage
/// when seen from the side.
bool LiesOn(const Item& a, const Item& b) {
    const glm::vec2 shared = glm::min(a.max, b.max) - glm::max(a.min, b.min);
    const glm::vec2 least = glm::min(a.max - a.min, b.max - b.min);
    return shared.x > 0.0f && shared.y > 0.0f && shared.x >= kDetailShare * least.x &&
           shared.y >= kDetailShare * least.y;
}

/// The shapes of one depth layer by the square cells of the x-y plane their
/// bounds cover, so that a shape is compared only with those whose bounds
/// can share some of its own. A shape that covers more cells than
/// kMostCells (a ground slab, the sky) is compared with every shape. Sorted
/// lists rather than a map, so a frame allocates nothing once it has run.
class LayerCells {
public:
    static constexpr float kCell = 1.0f;
    static constexpr float kMostCells = 256.0f;

    /// The shapes `first` to `last` of `items`, all of one layer, that
    /// others can lie on: those below the layer's `highest` order.
    void Fill(const std::vector<Item>& items, std::size_t first, std::size_t last, int highest) {
        cells_.clear();
        wide_.clear();
        for (std::size_t i = first; i < last; ++i) {
            const Item& item = items[i];
            if (item.hull || item.particle || item.order >= highest)
                continue;
            Span span;
            if (!SpanOf(item, span)) {
                wide_.push_back(i);
                continue;
            }
            for (std::int64_t y = span.y0; y <= span.y1; ++y)
                for (std::int64_t x = span.x0; x <= span.x1; ++x)
                    cells_.push_back({Key(x, y), i});
        }
        std::sort(cells_.begin(), cells_.end());
    }
    /// Calls `visit` with the index of every shape whose cells meet those of
    /// `item`, some more than once.
    template <typename Visit>
    void Near(const Item& item, Visit visit) const {
        for (std::size_t j : wide_)
            visit(j);
        Span span;
        if (!SpanOf(item, span)) {
            for (const Cell& c : cells_)
                visit(c.index);
            return;
        }
        for (std::int64_t y = span.y0; y <= span.y1; ++y)
            for (std::int64_t x = span.x0; x <= span.x1; ++x) {
                const std::uint64_t key = Key(x, y);
                auto it = std::lower_bound(cells_.begin(), cells_.end(), Cell{key, 0});
                for (; it != cells_.end() && it->key == key; ++it)
                    visit(it->index);
            }
    }

private:
    struct Cell {
        std::uint64_t key;
        std::size_t index;
        bool operator<(const Cell& o) const { return key != o.key ? key < o.key : index < o.index; }
    };
    struct Span {
        std::int64_t x0, y0, x1, y1;
    };
    /// The cells the bounds cover; false for bounds too wide (or not finite).
    static bool SpanOf(const Item& item, Span& span) {
        const glm::vec2 lo = glm::floor(item.min / kCell), hi = glm::floor(item.max / kCell);
        const glm::vec2 size = hi - lo + 1.0f;
        const bool near = std::abs(lo.x) < 1e9f && std::abs(lo.y) < 1e9f && std::abs(hi.x) < 1e9f &&
                          std::abs(hi.y) < 1e9f;
        if (!near || !(size.x >= 1.0f && size.y >= 1.0f && size.x * size.y <= kMostCells))
            return false;
        span = {static_cast<std::int64_t>(lo.x), static_cast<std::int64_t>(lo.y),
                static_cast<std::int64_t>(hi.x), static_cast<std::int64_t>(hi.y)};
        return true;
    }
    static std::uint64_t Key(std::int64_t x, std::int64_t y) {
        return (static_cast<std::uint64_t>(x) << 32) ^ static_cast<std::uint32_t>(y);
    }

    std::vector<Cell> cells_;
    std::vector<std::size_t> wide_;
};

}  // namespace

int Layer(float z) {
    return static_cast<int>(std::lround(z * 2.0f));
}

std::vector<float> StackLifts(const std::vector<Item>& items, std::size_t owners) {
    std::vector<float> lift;
    StackLifts(items, owners, lift);
    return lift;
}

void StackLifts(const std::vector<Item>& items, std::size_t owners, std::vector<float>& lift) {
    lift.assign(owners, 0.0f);
    // Each shape needs only the shapes of its layer it lies on, those of a
    // lower order (earlier in the painter's order), and those overlap it:
    // the layer's cells find them. The lift is the largest need, whichever
    // order the candidates come in; an earlier shape's lift is final before
    // a later one looks at it.
    thread_local LayerCells cells;
    for (std::size_t first = 0; first < items.size();) {
        std::size_t last = first;
        // A layer whose shapes share one order (a lone backdrop) lifts none.
        int lowest = 0, highest = 0;
        bool any = false;
        for (; last < items.size() && items[last].layer == items[first].layer; ++last) {
            const Item& item = items[last];
            if (item.hull || item.particle)
                continue;
            lowest = any ? std::min(lowest, item.order) : item.order;
            highest = any ? std::max(highest, item.order) : item.order;
            any = true;
        }
        if (lowest == highest) {
            first = last;
            continue;
        }
        cells.Fill(items, first, last, highest);
        for (std::size_t i = first; i < last; ++i) {
            const Item& a = items[i];
            // Nothing of the lowest order lies on anything.
            if (a.hull || a.particle || a.order == lowest)
                continue;
            cells.Near(a, [&](std::size_t j) {
                const Item& b = items[j];
                if (b.order >= a.order || !LiesOn(a, b))
                    return;
                const float need = a.front - (b.front - lift[b.owner] - kStackGap);
                lift[a.owner] = std::max(lift[a.owner], need);
            });
        }
        first = last;
    }
}

}  // namespace ink::mesh
