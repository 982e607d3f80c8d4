// Whole-file writes that a crash or power cut cannot leave half done.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace ink {

/// Where a write of `file` lands: the file its symbolic links lead to, or
/// `file` itself when it is no link (or does not exist yet). Sets `error` and
/// returns `file` when the links go round or cannot be read.
std::filesystem::path WriteTarget(const std::filesystem::path& file, std::string* error);

/// Writes `bytes` to `<target>.tmp-<pid>` beside the write target of `file`
/// (so a link stays a link and its target gets the bytes), flushes it to
/// disk, renames it over the target and flushes the folder, creating the
/// folder first. Readers see the old file or the new one, never a mix.
/// Refuses a target that is there but no regular file. Returns what went
/// wrong, or an empty string on success.
std::string WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes);

/// Removes the temporaries `<name>.tmp-<pid>` in `folder` that a writer left
/// when it died before its rename, for each `name` that `ours` accepts. A
/// live writer's temporary stays; this process's own count as stale, so call
/// it before this process writes there.
void RemoveStaleTemporaries(const std::filesystem::path& folder,
                            const std::function<bool(std::string_view name)>& ours);

}  // namespace ink
