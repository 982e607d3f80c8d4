#include "platform/mesh/Stacking.h"

#include <algorithm>
#include <cmath>
#include <glm/common.hpp>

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

}  // namespace

int Layer(float z) {
    return static_cast<int>(std::lround(z * 2.0f));
}

std::vector<float> StackLifts(const std::vector<Item>& items, std::size_t owners) {
    std::vector<float> lift(owners, 0.0f);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item& a = items[i];
        if (a.hull || a.particle)
            continue;
        for (std::size_t j = i; j-- > 0 && items[j].layer == a.layer;) {
            const Item& b = items[j];
            if (b.hull || b.particle || b.order >= a.order || !LiesOn(a, b))
                continue;
            const float need = a.front - (b.front - lift[b.owner] - kStackGap);
            lift[a.owner] = std::max(lift[a.owner], need);
        }
    }
    return lift;
}

}  // namespace ink::mesh
