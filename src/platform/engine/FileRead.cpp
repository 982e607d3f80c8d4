#include "platform/engine/FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace ink {

namespace {

// What the file is when it is no regular file; null for a regular one.
const char* KindOfFile(mode_t mode) {
    if (S_ISREG(mode))
        return nullptr;
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISDIR(mode))
        return "a folder";
    return "no regular file";
}

FileRead Failed(FileRead::Fault fault, std::string reason) {
    FileRead result;
    result.fault = fault;
    result.reason = std::move(reason);
    return result;
}

FileRead NotAFile(const char* kind) {
    return Failed(FileRead::Fault::kNotAFile, std::string("is ") + kind + ", not a regular file");
}

FileRead TooLarge(std::size_t limit) {
    return Failed(FileRead::Fault::kTooLarge, "is larger than " + LimitText(limit) +
                                                  ", far more than a file of its kind takes");
}

std::string ErrnoText(int error) {
    return std::generic_category().message(error);
}

// Reads to the end, or to one byte past the limit: a file that grows while
// it is read, or claims a size of 0 as /proc does, is held to the limit too.
FileRead ReadOpen(int fd, std::size_t limit) {
    FileRead result;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            result.bytes.append(buffer, static_cast<std::size_t>(n));
            if (result.bytes.size() > limit)
                return TooLarge(limit);
        } else if (n == 0) {
            return result;
        } else if (errno != EINTR) {
            return Failed(FileRead::Fault::kUnreadable,
                          "cannot be read (" + ErrnoText(errno) + ")");
        }
    }
}

}  // namespace

std::string LimitText(std::size_t limit) {
    return std::to_string(limit >> 20) + " MB";
}

FileRead ReadWholeFile(const std::filesystem::path& file, std::size_t limit) {
    struct stat st {};
    if (stat(file.c_str(), &st) != 0) {
        const int error = errno;
        const bool absent = error == ENOENT || error == ENOTDIR;
        return Failed(absent ? FileRead::Fault::kAbsent : FileRead::Fault::kUnreadable,
                      (absent ? "does not exist (" : "cannot be read (") + ErrnoText(error) + ")");
    }
    if (const char* kind = KindOfFile(st.st_mode))
        return NotAFile(kind);
    if (static_cast<std::uintmax_t>(st.st_size) > limit)
        return TooLarge(limit);
    // Opening a FIFO to read waits for a writer: without O_NONBLOCK a FIFO
    // put in the file's place since the look above would hang the game.
    const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        return Failed(FileRead::Fault::kUnreadable, "cannot be opened (" + ErrnoText(error) + ")");
    }
    FileRead result;
    if (fstat(fd, &st) != 0)
        result = Failed(FileRead::Fault::kUnreadable, "cannot be read (" + ErrnoText(errno) + ")");
    else if (const char* kind = KindOfFile(st.st_mode))
        result = NotAFile(kind);
    else
        result = ReadOpen(fd, limit);
    close(fd);
    return result;
}

}  // namespace ink
