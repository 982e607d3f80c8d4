#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace ink {

namespace {

std::string ErrnoText(int error) {
    return std::generic_category().message(error);
}

// 0 when every byte went out, else the errno.
int WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // write may take fewer bytes than asked, so the loop goes on with the rest.
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return 0;
}

// Makes the rename itself durable: without this a power cut can bring back
// the old directory entry.
int SyncFolder(const std::filesystem::path& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int error = fsync(fd) == 0 ? 0 : errno;
    close(fd);
    // Some file systems cannot sync a folder at all; the rename stands anyway.
    if (error == EINVAL)
        error = 0;
    return error;
}

}  // namespace

std::string WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes) {
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec)
        return "cannot create the folder " + folder.string() + " (" + ec.message() + ")";

    const std::filesystem::path temp =
        folder / (file.filename().string() + ".tmp-" + std::to_string(getpid()));
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return "cannot create " + temp.string() + " (" + ErrnoText(errno) + ")";
    int error = WriteAll(fd, bytes);
    if (!error && fsync(fd) != 0)
        error = errno;
    if (close(fd) != 0 && !error)
        error = errno;
    if (!error && std::rename(temp.c_str(), file.c_str()) != 0)
        error = errno;
    if (error) {
        unlink(temp.c_str());
        return "cannot write " + temp.string() + " and rename it (" + ErrnoText(error) + ")";
    }
    error = SyncFolder(folder);
    if (error)
        return "cannot flush the folder (" + ErrnoText(error) + ")";
    return {};
}

}  // namespace ink
