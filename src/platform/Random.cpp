#include "platform/Random.h"

namespace ink {

int Random::Range(int a, int b) {
    if (b <= a)
        return a;
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);
    // Rejection sampling keeps every value equally likely.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    std::uint64_t bits = engine_();
    while (bits >= limit)
        bits = engine_();
    return static_cast<int>(a + static_cast<std::int64_t>(bits % span));
}

float Random::Value() {
    // 24 bits fill a float's mantissa; dividing by 2^24 - 1 reaches 1 exactly.
    constexpr std::uint64_t kMax = (1u << 24) - 1;
    return static_cast<float>(engine_() >> 40) / static_cast<float>(kMax);
}

}  // namespace ink
