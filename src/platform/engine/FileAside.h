// Keeping a bad or about-to-be-replaced file under a new name beside it,
// never over an earlier one, so what may still be rescued by hand survives.
#pragma once

#include <filesystem>

namespace ink {

/// Where a file went, or the errno that stopped it (0: none).
struct KeptAside {
    int error = 0;
    std::filesystem::path to;
};

/// Renames `file` to `<file>.corrupt-<local time>[-n]`, a name not yet taken.
KeptAside MoveAside(const std::filesystem::path& file);

/// Keeps a copy of `file` under the same kind of name (a hard link where the
/// file system has them), leaving `file` in place.
KeptAside CopyAside(const std::filesystem::path& file);

}  // namespace ink
