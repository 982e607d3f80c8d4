// Small value types shared by the engine's facades.
#pragma once

#include <cstdint>

namespace ink {

/// A colour with components in [0, 1].
struct Color {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;  ///< red, green, blue, opacity
    friend bool operator==(const Color&, const Color&) = default;
};

/// A set of physics layers, one bit per layer 0-31.
struct LayerMask {
    std::uint32_t bits = 0;  ///< bit n set: layer n is in the set

    /// Every layer.
    static LayerMask All() { return {0xffffffffu}; }
    /// Only `layer`.
    static LayerMask Of(int layer) { return {1u << layer}; }
    /// Whether `layer` is in the set.
    bool Contains(int layer) const { return (bits >> layer) & 1u; }
    friend bool operator==(LayerMask, LayerMask) = default;
};

class Component;
class DataAsset;
/// The field table of a component or data asset type (Fields.h).
template <class Root>
class FieldTable;
/// Names of an enumeration's values, for loading. Specialise per enum with
/// `static constexpr std::array<std::pair<std::string_view, E>, N> values`.
template <class E>
struct EnumNames;

/// Layer 2 is left out of overlap queries unless a mask names it.
inline constexpr int kIgnoreQueryLayer = 2;

}  // namespace ink
