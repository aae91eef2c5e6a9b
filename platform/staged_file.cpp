/*
 * Writes a file under a staging name in its target's folder, so the final rename or link stays on
 * one file system, then moves it into place while FolderLocks holds the folders of the whole set.
 * The pid in each staging name lets RemoveStaleStagingFiles spot leftovers of ended writers by
 * asking whether that process still exists. The same pid also lets NameInUse count a name as taken
 * while another writer is still producing it.
 */
#include "platform/staged_file.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

const char kStagingPrefix[] = ".pellam-part-";

namespace {

// As many links as the system itself follows before it gives up.
constexpr int kMaxLinks = 40;

// The folder part without its last '/': "a/b" gives "a", "/b" gives "/", and "b" gives ".".
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Signal 0 only checks the process; EPERM means it exists under another user, so it counts as
// alive.
bool ProcessAlive(pid_t pid) {
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

} // namespace

// The folder keeps its trailing '/': "d/f.iso" from process 42 becomes "d/" + kStagingPrefix +
// "42-f.iso", and a bare name stays in the current folder.
std::string StagingPathFor(const std::string& target) {
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    return folder + kStagingPrefix + std::to_string(::getpid()) + "-" + name;
}

// One link per hop, with a relative link text joined to the link's own folder. An unreadable or
// empty link gives empty, and so do kMaxLinks + 1 hops that are all links.
std::string FollowLinks(std::string path) {
    for (int hop = 0; hop <= kMaxLinks; ++hop) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        // st_size may be 0 on some file systems; the extra byte lets the check below notice a text
        // longer than the buffer.
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0 || static_cast<std::size_t>(n) >= target.size()) return {};
        target.resize(static_cast<std::size_t>(n));
        if (target.empty()) return {};
        if (target[0] != '/') {
            const std::size_t slash = path.rfind('/');
            if (slash != std::string::npos) target = path.substr(0, slash + 1) + target;
        }
        path = target;
    }
    return {};
}

void RemoveStaleStagingFiles(const std::string& folder) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return;
    const std::size_t prefix = std::strlen(kStagingPrefix);
    std::vector<std::string> stale;
    while (const dirent* e = ::readdir(dir)) {
        const char* name = e->d_name;
        if (std::strncmp(name, kStagingPrefix, prefix) != 0) continue;
        char* end = nullptr;
        errno = 0;
        const long pid = std::strtol(name + prefix, &end, 10);
        // Only prefix + positive number + '-' names count; any other name is left as it is.
        if (errno != 0 || end == name + prefix || *end != '-' || pid <= 0) continue;
        if (pid == ::getpid() || ProcessAlive(static_cast<pid_t>(pid))) continue;
        stale.push_back(name);
    }
    ::closedir(dir);
    for (const std::string& name : stale) {
        const std::string path = (folder.empty() ? std::string(".") : folder) + "/" + name;
        struct stat st {};
        // Only files: a folder of that name is someone else's.
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
    }
}

bool NameInUse(const std::string& target) {
    struct stat st {};
    // lstat, so that a dangling link also counts as a name in use.
    if (::lstat(target.c_str(), &st) == 0) return true;
    const std::size_t slash = target.rfind('/');
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    DIR* dir = ::opendir(FolderOf(target).c_str());
    if (!dir) return false;
    const std::size_t prefix = std::strlen(kStagingPrefix);
    bool used = false;
    while (const dirent* e = ::readdir(dir)) {
        const char* entry = e->d_name;
        if (std::strncmp(entry, kStagingPrefix, prefix) != 0) continue;
        // Whatever follows the first '-' after the prefix is the name being written, whichever
        // writer's pid precedes it.
        const char* dash = std::strchr(entry + prefix, '-');
        if (dash && name == dash + 1) {
            used = true;
            break;
        }
    }
    ::closedir(dir);
    return used;
}

bool ReplaceWithStaged(const std::string& staging, const std::string& target) {
    return ::rename(staging.c_str(), target.c_str()) == 0;
}

bool PlaceStagedNew(const std::string& staging, const std::string& target) {
    // A hard link fails when the name exists, so a file another writer put there meanwhile is
    // never replaced.
    if (::link(staging.c_str(), target.c_str()) != 0) return false;
    ::unlink(staging.c_str());
    return true;
}

FolderLocks::FolderLocks(const std::vector<std::string>& files) {
    std::vector<std::string> folders;
    for (const std::string& file : files)
        folders.push_back(FolderOf(file));
    // One order for every writer, so that two of them never wait for each other.
    std::sort(folders.begin(), folders.end());
    // flock locks belong to each opened descriptor, so locking one folder through two descriptors
    // would make this process wait on itself.
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    for (const std::string& folder : folders) {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // A folder that cannot be opened is not locked, and the moves go on without it.
        if (fd < 0) continue;
        // Retried only when a signal interrupts the wait; the lock is released when the destructor
        // closes the descriptor.
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        fds_.push_back(fd);
    }
}

FolderLocks::~FolderLocks() {
    for (int fd : fds_)
        ::close(fd);
}

} // namespace platform
