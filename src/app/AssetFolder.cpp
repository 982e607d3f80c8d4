/*
 * Turns the running program's own path into a folder, then tries a list of relative paths from
 * there until one holds a scene.json. Both functions report failure as an empty path, so an empty
 * result of ExecutableFolder can go straight into FindAssetFolder, which turns it into a message.
 */
#include "app/AssetFolder.h"

#include <system_error>

namespace ink {

std::filesystem::path ExecutableFolder(const char* argv0) {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) {
        // A system without /proc: the name it was started by, if it has a folder in it.
        if (!argv0 || std::filesystem::path(argv0).parent_path().empty())
            return {};
        exe = std::filesystem::absolute(argv0, ec);
        if (ec)
            return {};
    }
    return exe.parent_path();
}

std::filesystem::path FindAssetFolder(const std::filesystem::path& binaryFolder,
                                      const std::vector<std::filesystem::path>& relativeToBinary,
                                      std::string* error) {
    if (binaryFolder.empty()) {
        *error = "cannot tell where the game is installed; give the asset folder with --assets DIR";
        return {};
    }
    std::string looked;
    for (const std::filesystem::path& relative : relativeToBinary) {
        // Collapses ".." in the text alone, without following links: "/opt/game/bin" with
        // "../share" becomes "/opt/game/share", which also keeps the message below readable.
        std::filesystem::path folder = (binaryFolder / relative).lexically_normal();
        std::error_code ec;
        // With `ec` a folder that is missing or cannot be read counts as a miss instead of
        // throwing, and the search goes on.
        if (std::filesystem::is_regular_file(folder / "scene.json", ec))
            return folder;
        if (!looked.empty())
            looked += ", ";
        looked += folder.string();
    }
    *error = "cannot find the game's assets (no scene.json in " + looked +
             "); give the asset folder with --assets DIR";
    return {};
}

}  // namespace ink
