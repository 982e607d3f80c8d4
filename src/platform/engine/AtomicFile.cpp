/*
 * Replaces a file's whole content by writing a temporary beside it, flushing that and renaming it
 * over the target. Links are resolved first, so that the rename hits the real file and not the
 * link. Errors travel as errno values inside the helpers and leave as text, empty on success. The
 * cleanup recognises leftovers by the process id at the end of their names, so it and the writer
 * must agree on that naming.
 */
#include "platform/engine/AtomicFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <system_error>
#include <vector>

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
        // A write may take fewer bytes than asked: if 4 of 10 go out, the next round offers the
        // other 6.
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

constexpr std::string_view kTempMark = ".tmp-";
// As the kernel's own limit on links followed in one path.
constexpr int kMaxLinks = 40;

bool ProcessIsAlive(pid_t pid) {
    // Signal 0 delivers nothing and only checks that the process exists; EPERM means it does, but
    // belongs to someone else.
    return kill(pid, 0) == 0 || errno == EPERM;
}

}  // namespace

std::filesystem::path WriteTarget(const std::filesystem::path& file, std::string* error) {
    std::filesystem::path at = file;
    for (int links = 0; links < kMaxLinks; ++links) {
        std::error_code ec;
        // A path that does not exist is no link either, so a dangling link yields the missing file
        // it names, ready to be created.
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(at, ec)))
            return at;
        const std::filesystem::path to = std::filesystem::read_symlink(at, ec);
        if (ec) {
            *error = "cannot read the link " + at.string() + " (" + ec.message() + ")";
            return file;
        }
        // A relative link counts from the folder that holds it: /a/b/x pointing to ../c becomes
        // /a/b/../c.
        at = to.is_absolute() ? to : at.parent_path() / to;
    }
    *error = file.string() + " leads through more than " + std::to_string(kMaxLinks) + " links";
    return file;
}

std::string WriteFileAtomically(const std::filesystem::path& link, std::string_view bytes) {
    std::string error;
    const std::filesystem::path file = WriteTarget(link, &error);
    if (!error.empty())
        return error;
    // Renaming over a FIFO, a device or a folder would not write to it: it
    // would replace it, or fail, and either is not what its owner meant.
    struct stat st {};
    if (stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return file.string() + " is not a regular file";
    // A bare file name has an empty parent, which could be neither created nor opened.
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
    int failure = WriteAll(fd, bytes);
    // The data must reach the disk before the rename, or a power cut could leave the new name on
    // incomplete content.
    if (!failure && fsync(fd) != 0)
        failure = errno;
    if (close(fd) != 0 && !failure)
        failure = errno;
    if (!failure && std::rename(temp.c_str(), file.c_str()) != 0)
        failure = errno;
    if (failure) {
        unlink(temp.c_str());
        return "cannot write " + temp.string() + " and rename it (" + ErrnoText(failure) + ")";
    }
    // From here the new content is already in place, so an error means only that the rename may
    // not be durable yet.
    failure = SyncFolder(folder);
    if (failure)
        return "cannot flush the folder (" + ErrnoText(failure) + ")";
    return {};
}

void RemoveStaleTemporaries(const std::filesystem::path& folder,
                            const std::function<bool(std::string_view name)>& ours) {
    std::error_code ec;
    std::vector<std::filesystem::path> stale;
    for (auto it = std::filesystem::directory_iterator(folder, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        // The last mark counts, as a name may contain one itself: "a.tmp-b.tmp-12" gives "a.tmp-b"
        // and 12.
        const auto mark = entry.rfind(kTempMark);
        if (mark == std::string::npos || !ours(std::string_view(entry).substr(0, mark)))
            continue;
        const char* first = entry.data() + mark + kTempMark.size();
        const char* last = entry.data() + entry.size();
        pid_t pid = 0;
        const auto parsed = std::from_chars(first, last, pid);
        // The whole rest must be a positive number, so "12x" is left alone. Zero and negative ids
        // would make kill address process groups.
        if (parsed.ec != std::errc() || parsed.ptr != last || pid <= 0)
            continue;
        if (pid == getpid() || !ProcessIsAlive(pid))
            stale.push_back(it->path());
    }
    // Removal waits until the listing is done, so the folder does not change under the iterator. A
    // file that cannot be removed is skipped silently.
    for (const auto& file : stale)
        std::filesystem::remove(file, ec);
}

}  // namespace ink
