// Reading JSON that people write by hand (input scripts, stroke files,
// replays looked into and edited): a mistake is reported by line and column.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace ink {

/// Parses `text`; on a mistake returns nothing and sets `error` to
/// "not valid JSON at line L, column C: what the parser found".
std::optional<nlohmann::json> ParseJsonText(std::string_view text, std::string* error);

}  // namespace ink
