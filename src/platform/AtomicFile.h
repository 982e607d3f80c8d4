// Whole-file writes that a crash or power cut cannot leave half done.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace ink {

/// Writes `bytes` to `file.tmp-<pid>` beside it, flushes it to disk, renames
/// it over `file` and flushes the folder, creating the folder first. Readers
/// see the old file or the new one, never a mix. Returns what went wrong, or
/// an empty string on success.
std::string WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes);

}  // namespace ink
