// Where the game's assets are: found from the executable's own place, so a
// build tree that is moved or renamed and an installed game both start.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ink {

/// The folder the running executable sits in (from /proc/self/exe, else from
/// `argv0`); empty when neither tells.
std::filesystem::path ExecutableFolder(const char* argv0);

/// The first of `relativeToBinary` (each taken from `binaryFolder`) that holds
/// a scene.json. Empty with `error` set, naming every place looked in, when
/// none does.
std::filesystem::path FindAssetFolder(const std::filesystem::path& binaryFolder,
                                      const std::vector<std::filesystem::path>& relativeToBinary,
                                      std::string* error);

}  // namespace ink
