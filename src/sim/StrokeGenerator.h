// Sword strokes for simulated matches: made up from a seed, or read from a
// file. A stroke is a polyline of world offsets from the player's sword base.
#pragma once

#include <cstdint>
#include <filesystem>
#include <glm/vec2.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ink {

using StrokePoints = std::vector<glm::vec2>;

/// The shape of a made-up stroke.
enum class StrokeStyle {
    /// A line that bends a few times (RandomStroke).
    Bent,
    /// One straight line.
    Straight,
    /// An arc that keeps turning one way.
    Curved,
    /// Straight out, then turned back sharply at the tip.
    Hooked,
    /// Through the level's attachments, nearest first, and on past the last.
    Attachments,
    /// A short straight stub of at most 10 joints: the least a player can draw.
    Stub,
    /// One of the above per match, chosen by its seed.
    Mixed,
};

/// The style of a word of the command line ("bent", "straight", ...).
std::optional<StrokeStyle> StrokeStyleNamed(std::string_view name);
/// Every style's word, separated by `|`.
const char* StrokeStyleNames();
/// A style's word.
const char* StrokeStyleName(StrokeStyle style);
/// Every style but the mixed one, in the order of StrokeStyleNames.
std::vector<StrokeStyle> EveryStrokeStyle();

/// A believable sword drawn from `seed`: it leaves the sword base heading
/// roughly toward +x (the opponent), is long enough for 20 to 70 joints of
/// `jointDistance`, bends a few times, and one time in ten starts 1 to 3 units
/// above the base so that it misses it. Equal seeds give equal strokes.
StrokePoints RandomStroke(std::uint64_t seed, float jointDistance);

/// A stroke of `style` from `seed`, starting at the sword base, heading
/// toward +x and as long as RandomStroke's. `attachments` are the offsets
/// of the level's attachments from the sword base, for the Attachments
/// style (a straight stroke when there are none). Equal seeds give equal
/// strokes.
StrokePoints StyledStroke(StrokeStyle style, std::uint64_t seed, float jointDistance,
                          const std::vector<glm::vec2>& attachments);

/// Reads a JSON list of strokes, each a list of at least one [x, y], each
/// coordinate within 1000 units. On a mistake returns nothing and sets
/// `error` (file and which stroke, or where the JSON breaks).
std::optional<std::vector<StrokePoints>> LoadStrokes(const std::filesystem::path& file,
                                                     std::string* error);

}  // namespace ink
