// Sword strokes for simulated matches: made up from a seed, or read from a
// file. A stroke is a polyline of world offsets from the player's sword base.
#pragma once

#include <cstdint>
#include <filesystem>
#include <glm/vec2.hpp>
#include <optional>
#include <string>
#include <vector>

namespace ink {

using StrokePoints = std::vector<glm::vec2>;

/// A believable sword drawn from `seed`: it leaves the sword base heading
/// roughly toward +x (the opponent), is long enough for 20 to 70 joints of
/// `jointDistance`, bends a few times, and one time in ten starts 1 to 3 units
/// above the base so that it misses it. Equal seeds give equal strokes.
StrokePoints RandomStroke(std::uint64_t seed, float jointDistance);

/// Reads a JSON list of strokes, each a list of at least one [x, y], each
/// coordinate within 1000 units. On a mistake returns nothing and sets
/// `error` (file and which stroke, or where the JSON breaks).
std::optional<std::vector<StrokePoints>> LoadStrokes(const std::filesystem::path& file,
                                                     std::string* error);

}  // namespace ink
