// The lift that keeps a detail on the surface of what it is painted on, in
// a frame of many shapes: the layer's cells must find every shape a detail
// lies on, wherever the cell borders fall, as comparing every pair does.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/render/MeshItem.h"
#include "platform/render/Stacking.h"

namespace ink::mesh {
namespace {

/// Every earlier shape of the layer, as the lift was first worked out.
std::vector<float> PairwiseLifts(const std::vector<Item>& items, std::size_t owners) {
    std::vector<float> lift(owners, 0.0f);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item& a = items[i];
        if (a.hull || a.particle)
            continue;
        for (std::size_t j = i; j-- > 0 && items[j].layer == a.layer;) {
            const Item& b = items[j];
            const glm::vec2 shared = glm::min(a.max, b.max) - glm::max(a.min, b.min);
            const glm::vec2 least = glm::min(a.max - a.min, b.max - b.min);
            const bool on = shared.x > 0.0f && shared.y > 0.0f && shared.x >= 0.25f * least.x &&
                            shared.y >= 0.25f * least.y;
            if (b.hull || b.particle || b.order >= a.order || !on)
                continue;
            lift[a.owner] = std::max(lift[a.owner], a.front - (b.front - lift[b.owner] - 0.02f));
        }
    }
    return lift;
}

struct Shapes {
    std::vector<Item> items;
    Item& Add(int layer, int order, glm::vec2 min, glm::vec2 max, float front) {
        Item item;
        item.layer = layer;
        item.order = order;
        item.owner = items.size();
        item.min = min;
        item.max = max;
        item.front = front;
        items.push_back(item);
        return items.back();
    }
};

TEST(StackLifts, FindEveryShapeADetailLiesOnAcrossCellBordersAsEveryPairDoes) {
    Shapes s;
    // A ground slab wider than any cell count, under everything of layer 0.
    s.Add(0, 0, {-400.0f, -3.0f}, {400.0f, 0.0f}, -1.5f);
    // Blades of small joints astride the cell borders (at whole units, and
    // below zero where the cells round down), each a little in front of the
    // last, with an outline under it that never lifts or is lifted from.
    int order = 1;
    for (const float y : {-1.02f, -0.1f, 0.95f}) {
        for (float x = -2.3f; x < 2.4f; x += 0.2f) {
            s.Add(0, order, {x - 0.22f, y - 0.22f}, {x + 0.22f, y + 0.22f}, -0.3f).hull = true;
            s.Add(0, order + 1, {x - 0.22f, y - 0.22f}, {x + 0.22f, y + 0.22f}, -0.25f);
            order += 2;
        }
    }
    // A tall guard across all three blades, an eye on it, and a particle.
    s.Add(0, order, {-0.15f, -1.4f}, {0.15f, 1.3f}, -0.4f);
    s.Add(0, order + 1, {-0.05f, 0.9f}, {0.05f, 1.0f}, -0.1f);
    s.Add(0, order + 2, {-0.5f, -0.5f}, {0.5f, 0.5f}, -2.0f).particle = true;
    // The next layer: its shapes lie over layer 0's but never on them.
    s.Add(1, 0, {-1.0f, -1.0f}, {1.0f, 1.0f}, 0.2f);
    s.Add(1, 1, {-0.9f, 0.99f}, {0.9f, 1.01f}, 0.1f);
    s.Add(1, 2, {1.0f, -1.0f}, {1.5f, 1.0f}, 0.0f);  // only touches the first

    const std::vector<float> lifts = StackLifts(s.items, s.items.size());
    const std::vector<float> pairwise = PairwiseLifts(s.items, s.items.size());
    ASSERT_EQ(lifts.size(), pairwise.size());
    int lifted = 0;
    for (std::size_t i = 0; i < lifts.size(); ++i) {
        EXPECT_EQ(lifts[i], pairwise[i]) << "shape " << i;
        lifted += lifts[i] > 0.0f ? 1 : 0;
    }
    EXPECT_GT(lifted, 70) << "the blades stack on the ground and the guard and eye on them";
    EXPECT_EQ(lifts.back(), 0.0f) << "a shape that only touches another is not on it";
}

}  // namespace
}  // namespace ink::mesh
