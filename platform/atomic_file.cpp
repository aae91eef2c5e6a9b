/*
 * Replaces a file's contents by writing a temporary file beside the target that links resolve to,
 * syncing it and renaming it over the target, so the name points either at the old contents or at
 * the new ones.
 */
#include "platform/atomic_file.h"

#include "platform/staged_file.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool WriteFileAtomically(const std::string& path, std::string_view data) {
    if (path.empty()) return false;
    // Links are followed so the rename replaces the file they point to, not the link.
    const std::string target = FollowLinks(path);
    if (target.empty()) return false;
    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists &&
        ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(target.c_str(), W_OK) != 0))
        return false;
    std::string temp = target + ".XXXXXX";
    // mkstemp fills in the X's and creates the file in the target's folder, so the rename stays
    // within one file system.
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    // Keep the permissions of the file being replaced; a new file gets the user's default.
    if (exists) {
        ::fchmod(fd, st.st_mode & 07777);
    } else {
        // The umask can only be read by setting it, so it is set to 0 and restored at once.
        mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    bool ok = true;
    const char* p = data.data();
    std::size_t left = data.size();
    while (ok && left > 0) {
        ssize_t n = ::write(fd, p, left);
        // An interrupted write is retried; a write of zero bytes counts as a failure.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    // The data is synced before the rename so the name never points at unwritten contents.
    if (ok && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) ok = false;
    // On any failure the temporary file is removed and the target is left as it was.
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

} // namespace platform
