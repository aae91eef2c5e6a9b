#include "platform/trash.h"

#include "platform/folders.h"
#include "support/scope_guard.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Trash folders and the levels made for them are the user's alone.
constexpr mode_t kTrashMode = 0700;
// Names tried for an item before giving up: "name", "name.2", ... "name.999".
constexpr int kMaxNameTries = 999;

std::string Strip(std::string p) {
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return p;
}

// `folder` + '/' + `name`, without a doubled '/'.
std::string Join(const std::string& folder, const std::string& name) {
    const std::string f = Strip(folder);
    return (f == "/" ? "" : f) + "/" + name;
}

std::string Parent(const std::string& p) {
    const std::size_t slash = p.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : p.substr(0, slash);
}

std::string ErrorText(int error) {
    return std::strerror(error);
}

// The device of the file system a path is or would be made on: that of its nearest existing
// level.
bool DeviceOf(std::string p, dev_t& device) {
    struct stat st {};
    for (;;) {
        if (::stat(p.c_str(), &st) == 0) {
            device = st.st_dev;
            return true;
        }
        if (p == "/" || p == ".") return false;
        p = Parent(p);
    }
}

// The top folder of the file system holding the folder `p`: its highest level on the same
// device.
std::string TopFolderOf(std::string p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return {};
    while (p != "/") {
        const std::string up = Parent(p);
        struct stat upSt {};
        if (::stat(up.c_str(), &upSt) != 0 || upSt.st_dev != st.st_dev) break;
        p = up;
    }
    return p;
}

// A trash folder of the user's own: a real folder (not a link) owned by the user.
bool OwnFolder(const std::string& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

bool MakeTrashFolder(const std::string& trash, std::string& why) {
    for (const std::string& p : {trash, trash + "/files", trash + "/info"}) {
        if (::mkdir(p.c_str(), kTrashMode) != 0 && errno != EEXIST) {
            why = "The trash folder " + p + " cannot be made: " + ErrorText(errno) + ".";
            return false;
        }
        if (!OwnFolder(p)) {
            why = "The trash folder " + p + " is not a folder of the user's own.";
            return false;
        }
    }
    return true;
}

// The trash of the file system whose top folder is `top`, when one can be used.
std::string TopFolderTrash(const std::string& top, std::string& why) {
    const std::string uid = std::to_string(::getuid());
    // An administrator's shared .Trash, with the sticky bit, holds a folder per user.
    struct stat st {};
    const std::string shared = Join(top, ".Trash");
    if (::lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)) {
        std::string ignored;
        if (MakeTrashFolder(shared + "/" + uid, ignored)) return shared + "/" + uid;
    }
    const std::string own = Join(top, ".Trash-" + uid);
    if (MakeTrashFolder(own, why)) return own;
    return {};
}

bool Unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           std::strchr("-_.!~*'()/", c) != nullptr;
}

// The Path value of a .trashinfo file: the path, escaped as in a URL.
std::string Escape(const std::string& path) {
    std::string out;
    char hex[4];
    for (unsigned char c : path) {
        if (c != 0 && Unreserved(c)) {
            out += static_cast<char>(c);
        } else {
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

std::string DeletionDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

std::string HomeTrashFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return Join(xdg, "Trash");
    std::string home;
    if (const char* h = std::getenv("HOME"); h && *h) home = h;
    if (home.empty())
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) home = pw->pw_dir;
    if (home.empty() || home[0] != '/') return {};
    return Join(home, ".local/share/Trash");
}

bool MoveToTrash(const std::string& path, std::string* why) {
    std::string reason;
    auto refuse = [&](std::string text) {
        if (why) *why = std::move(text);
        return false;
    };
    std::string item = Strip(path);
    if (item.empty()) return refuse("No file was named.");
    if (item[0] != '/') {
        char* cwd = ::getcwd(nullptr, 0);
        if (!cwd) return refuse("The current folder cannot be read.");
        item = Join(cwd, item);
        std::free(cwd);
    }
    struct stat st {};
    if (::lstat(item.c_str(), &st) != 0) return refuse(item + ": " + ErrorText(errno) + ".");
    const std::string parent = Parent(item);
    struct stat parentSt {};
    if (::stat(parent.c_str(), &parentSt) != 0)
        return refuse(parent + ": " + ErrorText(errno) + ".");

    // The item is renamed into the trash, so the trash must be on its file system.
    std::string trash;
    std::string top; // the trash's top folder, when it is not the home trash
    const std::string home = HomeTrashFolder();
    dev_t homeDevice{};
    if (!home.empty() && DeviceOf(Parent(home), homeDevice) && homeDevice == parentSt.st_dev) {
        if (!MakeFolders(Parent(home), kTrashMode)) {
            return refuse("The trash folder " + home +
                          " cannot be made: " + ErrorText(errno ? errno : ENOTDIR) + ".");
        }
        if (!MakeTrashFolder(home, reason)) return refuse(reason);
        trash = home;
    } else {
        top = TopFolderOf(parent);
        if (top.empty()) return refuse("The file system of " + item + " cannot be examined.");
        trash = TopFolderTrash(top, reason);
        if (trash.empty())
            return refuse("No trash can be used on the file system of " + item + ". " + reason);
    }

    // Paths in a top folder's trash are relative to that folder.
    std::string recorded = item;
    if (!top.empty()) recorded = item.substr(top == "/" ? 1 : top.size() + 1);
    const std::string info =
        "[Trash Info]\nPath=" + Escape(recorded) + "\nDeletionDate=" + DeletionDate() + "\n";

    const std::string name = item.substr(item.rfind('/') + 1);
    for (int n = 1; n <= kMaxNameTries; ++n) {
        const std::string entry = n == 1 ? name : name + "." + std::to_string(n);
        const std::string infoPath = trash + "/info/" + entry + ".trashinfo";
        const std::string target = trash + "/files/" + entry;
        // The info file reserves the name; an entry whose info is missing keeps its name too.
        const int fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return refuse("The trash " + trash + " cannot take " + item + ": " + ErrorText(errno) +
                          ".");
        }
        // Until the item is in the trash, its info file goes again, whatever the way out.
        support::ScopeGuard dropInfo([&infoPath] { ::unlink(infoPath.c_str()); });
        struct stat taken {};
        if (::lstat(target.c_str(), &taken) == 0) {
            ::close(fd);
            continue;
        }
        const bool written = WriteAll(fd, info);
        const bool closed = ::close(fd) == 0;
        if (!written || !closed) {
            const int error = errno;
            return refuse("The trash " + trash + " cannot take " + item + ": " + ErrorText(error) +
                          ".");
        }
        if (::rename(item.c_str(), target.c_str()) != 0) {
            const int error = errno;
            return refuse(item + " cannot be moved to the trash " + trash + ": " +
                          ErrorText(error) + ".");
        }
        dropInfo.Dismiss();
        return true;
    }
    return refuse("The trash " + trash + " holds too many items named " + name + ".");
}

} // namespace platform
