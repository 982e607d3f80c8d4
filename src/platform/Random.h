// The one seedable random source of a scene runner.
#pragma once

#include <cstdint>
#include <random>

namespace ink {

/// Deterministic for a given seed on every platform: it uses its own
/// mapping from the generator's bits, not the standard distributions.
class Random {
public:
    /// A source that starts from `seed`.
    explicit Random(std::uint64_t seed = 1) : engine_(seed) {}
    /// Starts over from `seed`: the same values follow as after construction.
    void Seed(std::uint64_t seed) { engine_.seed(seed); }

    /// An integer in [a, b); a when b <= a.
    int Range(int a, int b);
    /// A float in [a, b], both ends included.
    float Range(float a, float b) { return a + (b - a) * Value(); }
    /// A float in [0, 1], both ends included.
    float Value();

private:
    std::mt19937_64 engine_;
};

}  // namespace ink
