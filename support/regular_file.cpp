/*
 * Tests paths with stat and opens only regular files, turning any other file type into a sentence
 * for the user. OpenRegularFile checks the path, opens it without blocking, checks the open
 * descriptor again with fstat, and only then restores blocking reads. On failure it puts the text
 * in `why` and leaves the error in errno.
 */
#include "support/regular_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace support {

namespace {

const char* KindOf(mode_t mode) {
    if (S_ISFIFO(mode)) return "a named pipe (FIFO)";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISDIR(mode)) return "a folder";
    // Any other type that is not regular gets this general wording.
    return "a special file";
}

std::string Refusal(mode_t mode) {
    return std::string("The file is ") + KindOf(mode) + ", not a regular file.";
}

} // namespace

bool IsRegularFile(const std::string& path, int accessMode) {
    struct stat st {};
    // Short-circuits: an empty path never reaches stat, and access is asked only when accessMode
    // is nonzero.
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           (accessMode == 0 || ::access(path.c_str(), accessMode) == 0);
}

std::optional<std::uint64_t> RegularFileSize(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

std::string SpecialFileReason(const std::string& path) {
    struct stat st {};
    // A regular file and a path stat cannot examine both give an empty string.
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return {};
    return Refusal(st.st_mode);
}

int OpenRegularFile(const std::string& path, std::string* why) {
    // errno is set last, after the text is built, so the caller sees the error passed in, not one
    // left by building the message.
    auto fail = [why](std::string text, int error) {
        if (why) *why = std::move(text);
        errno = error;
        return -1;
    };
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return fail(std::string("The file cannot be opened. ") + std::strerror(errno) + ".", errno);
    if (!S_ISREG(st.st_mode)) return fail(Refusal(st.st_mode), EINVAL);
    // Without O_NONBLOCK a pipe swapped in after the test would wait here for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return fail(std::string("The file cannot be opened. ") + std::strerror(errno) + ".", errno);
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) {
        // Saved before close, which may change errno.
        const int error = errno;
        ::close(fd);
        return fail("The file cannot be read.", error);
    }
    // The path may have been replaced between the stat and the open, so the opened file itself is
    // checked.
    if (!S_ISREG(opened.st_mode)) {
        ::close(fd);
        return fail(Refusal(opened.st_mode), EINVAL);
    }
    const int flags = ::fcntl(fd, F_GETFL);
    // Clearing O_NONBLOCK makes later reads block; if F_GETFL fails the descriptor is returned as
    // it was opened.
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

} // namespace support
