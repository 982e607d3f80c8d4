// Reading a whole file named by a person: scripts, replays, strokes, scenes
// and the other assets, settings. One reader for all of them, so none can be
// made to hang on a FIFO or to fill the memory from /dev/zero.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace ink {

/// How large a file of each kind may be, far past any real one: a longer
/// file is refused rather than read.
namespace file_limits {
inline constexpr std::size_t kSettings = std::size_t{1} << 20;
inline constexpr std::size_t kStrokes = std::size_t{16} << 20;
inline constexpr std::size_t kScript = std::size_t{16} << 20;
inline constexpr std::size_t kAsset = std::size_t{16} << 20;
inline constexpr std::size_t kSound = std::size_t{32} << 20;
inline constexpr std::size_t kReplay = std::size_t{256} << 20;
}  // namespace file_limits

/// What reading a file gave: its bytes, or why there are none.
struct FileRead {
    enum class Fault {
        kNone,
        kAbsent,      ///< nothing is there (or a folder on the way is missing)
        kUnreadable,  ///< it is there but cannot be opened or read
        kNotAFile,    ///< a FIFO, a device, a socket or a folder
        kTooLarge,    ///< past the limit for its kind
    };
    Fault fault = Fault::kNone;
    /// Why, in words that follow the file's name ("is a FIFO, not a regular
    /// file"); empty when the bytes are there.
    std::string reason;
    std::string bytes;

    bool ok() const { return fault == Fault::kNone; }
};

/// Reads the whole of `file`, a regular file or a link to one, up to `limit`
/// bytes. Looks before it opens and opens without blocking, so a FIFO or a
/// device is refused rather than waited on or read for ever.
FileRead ReadWholeFile(const std::filesystem::path& file, std::size_t limit);

/// "1 MB", "256 MB": a limit as a message gives it.
std::string LimitText(std::size_t limit);

}  // namespace ink
