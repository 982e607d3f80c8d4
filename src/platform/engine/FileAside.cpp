#include "platform/engine/FileAside.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>
#include <system_error>

namespace ink {

namespace {

std::string TimeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// Renames without replacing anything already there, so an earlier corrupt
// copy is never lost to a later one. 0 or the errno.
int RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without RENAME_NOREPLACE: check first, and accept the race.
    std::error_code ec;
    if (std::filesystem::exists(to, ec) || ec)
        return EEXIST;
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// A link, or where there are none a copy; neither replaces what is there.
int CopyNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (link(from.c_str(), to.c_str()) == 0)
        return 0;
    if (errno == EEXIST)
        return EEXIST;
    std::error_code ec;
    if (std::filesystem::copy_file(from, to, std::filesystem::copy_options::none, ec))
        return 0;
    return ec.value() ? ec.value() : EIO;
}

template <class Keep>
KeptAside KeepUnderNewName(const std::filesystem::path& file, Keep keep) {
    const std::string base = file.string() + ".corrupt-" + TimeStamp();
    KeptAside result;
    for (int n = 1; n <= 1000; ++n) {
        result.to = n == 1 ? base : base + "-" + std::to_string(n);
        result.error = keep(file, result.to);
        if (result.error != EEXIST)
            return result;
    }
    return result;
}

}  // namespace

KeptAside MoveAside(const std::filesystem::path& file) {
    return KeepUnderNewName(file, RenameNoReplace);
}

KeptAside CopyAside(const std::filesystem::path& file) {
    return KeepUnderNewName(file, CopyNoReplace);
}

}  // namespace ink
