#include "platform/shell_open.h"

#include "support/regular_file.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

bool FindIn(const char* list, const std::string& name, std::string& out) {
    if (!list) return false;
    std::string folders(list);
    std::size_t pos = 0;
    while (pos <= folders.size()) {
        std::size_t end = folders.find(':', pos);
        if (end == std::string::npos) end = folders.size();
        std::string candidate = end > pos ? folders.substr(pos, end - pos) : std::string(".");
        while (candidate.size() > 1 && candidate.back() == '/')
            candidate.pop_back();
        candidate.push_back('/');
        candidate.append(name);
        if (support::IsRegularFile(candidate, X_OK)) {
            out = candidate;
            return true;
        }
        pos = end + 1;
    }
    return false;
}

std::atomic<Shell*> installed{nullptr};

constexpr int kOpenerWaitMs = 3000;

// The verdicts of the go-between process, as its exit status.
enum : int { kRunOk = 0, kRunFailed = 1, kRunNotFound = 2 };

// Starts argv[0] (a full path) through a go-between process that ends at once (or after
// waitMs at most, when it waits for the program's verdict), so that the program is never a child
// of ours: nobody needs to reap it. Returns the verdict: kRunOk when the program ended with 0 or
// still runs, kRunNotFound when it could not start or ended with 2, else kRunFailed.
int Run(const std::vector<std::string>& argv, int waitMs) {
    // Everything the go-between needs is made before fork: after it only async-signal-safe
    // calls (posix_spawn makes the program without touching the heap).
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t middle = ::fork();
    if (middle < 0) return kRunNotFound;
    if (middle == 0) {
        pid_t pid = 0;
        if (::posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
            ::_exit(kRunNotFound);
        const timespec step{0, 10 * 1000 * 1000};
        for (int waited = 0; waited < waitMs; waited += 10) {
            int status = 0;
            pid_t r = ::waitpid(pid, &status, WNOHANG);
            if (r == pid) {
                if (!WIFEXITED(status)) ::_exit(kRunFailed);
                if (WEXITSTATUS(status) == 0) ::_exit(kRunOk);
                ::_exit(WEXITSTATUS(status) == 2 ? kRunNotFound : kRunFailed);
            }
            if (r < 0 && errno != EINTR) ::_exit(kRunFailed);
            ::nanosleep(&step, nullptr);
        }
        ::_exit(kRunOk);
    }
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0) {
        if (errno != EINTR) return kRunFailed;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : kRunFailed;
}

} // namespace

std::string FindProgram(const std::string& name) {
    if (name.empty()) return {};
    if (name.find('/') != std::string::npos)
        return support::IsRegularFile(name, X_OK) ? name : std::string();
    std::string out;
    if (FindIn(std::getenv("PELLAM_TOOLS"), name, out)) return out;
    if (FindIn(std::getenv("PATH"), name, out)) return out;
    return {};
}

std::string FindMediaPlayer() {
    for (const char* name : {"mpv", "mplayer", "ffplay"}) {
        std::string path = FindProgram(name);
        if (!path.empty()) return path;
    }
    return {};
}

std::intptr_t DesktopShell::Open(const std::string& target) {
    std::string opener = FindProgram("xdg-open");
    if (opener.empty()) return SE_ERR_FNF;
    // Without a desktop, xdg-open runs the chosen program in the foreground; one that is still
    // running after a while has found something to open it with.
    switch (Run({opener, target}, kOpenerWaitMs)) {
    case kRunOk:
        return SE_OK;
    case kRunNotFound: // the file does not exist
        return SE_ERR_FNF;
    default:
        return SE_ERR_NOASSOC;
    }
}

std::intptr_t DesktopShell::Start(const std::string& program,
                                  const std::vector<std::string>& args) {
    std::string path = FindProgram(program);
    if (path.empty()) return SE_ERR_FNF;
    std::vector<std::string> argv{path};
    argv.insert(argv.end(), args.begin(), args.end());
    return Run(argv, 0) == kRunOk ? SE_OK : SE_ERR_FNF;
}

Shell& GetShell() {
    static DesktopShell desktop;
    Shell* s = installed.load();
    return s ? *s : desktop;
}

void SetShell(Shell* shell) {
    installed.store(shell);
}

} // namespace platform
