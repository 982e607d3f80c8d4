// A fuzz target's scratch folder in the temp directory, made on first use and
// removed when the run ends.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace ink::fuzz {

/// Where the folder is. Made before the exit hook below is registered, so it
/// is destroyed only after the hook has run.
inline std::filesystem::path& ScratchPath() {
    static std::filesystem::path path;
    return path;
}

inline const std::filesystem::path& ScratchFolder() {
    static const bool made = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "inkblade-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        ScratchPath() = pattern;
        // libFuzzer ends a bounded run with exit(), which runs this.
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(ScratchPath(), ec);
        });
        return true;
    }();
    (void)made;
    return ScratchPath();
}

}  // namespace ink::fuzz
