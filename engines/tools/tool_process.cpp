/*
 * Finds helper programs and runs each as a child in its own process group, with stdin from
 * /dev/null, stderr (and stdout unless a descriptor is given) into one pipe, and the locale forced
 * to C. Wait splits the pipe's output into lines, then watches a pidfd for the end, polling with
 * timeouts that WaitTimeout derives from the deadline and from Escalate's signal schedule. Stop
 * wakes a blocked poll through an eventfd. ToolRunner registers running processes so that Abort
 * can stop them all, and uses a generation number as a ticket so that runs begun with an older
 * ticket are refused or marked aborted.
 */
#include "engines/tools/tool_process.h"

#include "support/regular_file.h"
#include "support/scope_guard.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace engines {

namespace {

// Empty elements are skipped, and the `<=` lets the last element be tried. For example, "a::b"
// tries a, then b.
std::string SearchIn(const char* list, const std::string& name) {
    if (!list) return {};
    std::string dirs(list);
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        if (!dir.empty()) {
            std::string candidate = dir + "/" + name;
            if (support::IsRegularFile(candidate, X_OK)) return candidate;
        }
        start = end + 1;
    }
    return {};
}

} // namespace

std::string FindTool(const std::string& name) {
    if (name.empty()) return {};
    // A name containing a slash is used as given, not searched for.
    if (name.find('/') != std::string::npos)
        return support::IsRegularFile(name, X_OK) ? name : std::string();
    // Directories in PELLAM_TOOLS are tried before PATH.
    std::string found = SearchIn(std::getenv("PELLAM_TOOLS"), name);
    if (found.empty()) found = SearchIn(std::getenv("PATH"), name);
    return found;
}

// A child still running when the object goes is killed with its whole group, then reaped.
ToolProcess::~ToolProcess() {
    if (pid_ > 0) {
        Signal(SIGKILL);
        Wait(nullptr);
    }
    Close();
}

void ToolProcess::Close() {
    std::lock_guard<std::mutex> guard(stopLock_); // Stop may be writing to wakeFd_
    for (int* fd : {&outFd_, &pidFd_, &wakeFd_}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
}

bool ToolProcess::Start(const std::vector<std::string>& argv, const std::string& workDir,
                        int stdoutFd) {
    // The descriptor passed in is closed in the parent on every return, because the child works
    // from its own dup.
    support::ScopeGuard closeOutput([stdoutFd] {
        if (stdoutFd >= 0) close(stdoutFd);
    });
    error_.clear();
    if (pid_ > 0 || argv.empty()) {
        error_ = argv.empty() ? "no program named" : "a program is already running";
        return false;
    }
    std::string path = FindTool(argv[0]);
    if (path.empty()) {
        error_ = argv[0] + ": program not found";
        return false;
    }

    // Everything the child needs is made before fork: after it only async-signal-safe calls.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> envStore;
    for (char** e = environ; e && *e; ++e) {
        // Existing locale variables are dropped before adding the C values, so neither appears
        // twice.
        if (std::strncmp(*e, "LC_ALL=", 7) == 0 || std::strncmp(*e, "LANG=", 5) == 0 ||
            std::strncmp(*e, "LANGUAGE=", 9) == 0)
            continue;
        envStore.emplace_back(*e);
    }
    envStore.emplace_back("LC_ALL=C");
    envStore.emplace_back("LANG=C");
    std::vector<char*> env;
    for (std::string& e : envStore)
        env.push_back(e.data());
    env.push_back(nullptr);

    int fds[2];
    // O_CLOEXEC stops the pipe ends from passing into other programs. The dup2 copies in the child
    // do not carry the flag.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error_ = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    // If /dev/null cannot be opened, the child keeps the parent's stdin.
    int devNull = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const char* dir = workDir.empty() ? nullptr : workDir.c_str();

    pid_t pid = fork();
    if (pid < 0) {
        error_ = std::string("fork: ") + std::strerror(errno);
        close(fds[0]);
        close(fds[1]);
        if (devNull >= 0) close(devNull);
        return false;
    }
    if (pid == 0) {
        // A group of its own lets Signal reach the program's own children too.
        setpgid(0, 0);
        if (devNull >= 0) dup2(devNull, 0);
        dup2(stdoutFd >= 0 ? stdoutFd : fds[1], 1);
        dup2(fds[1], 2);
        // A failed chdir and a failed exec both end the child with status 127.
        if (dir && chdir(dir) != 0) _exit(127);
        execve(path.c_str(), args.data(), env.data());
        _exit(127);
    }
    setpgid(pid, pid); // both sides, so Signal reaches the group whoever runs first
    // The parent's write end is closed so that read sees end of file once the child and its
    // descendants close theirs.
    close(fds[1]);
    if (devNull >= 0) close(devNull);
    {
        std::lock_guard<std::mutex> guard(stopLock_);
        outFd_ = fds[0];
        // pidFd_ can be -1 if pidfd_open fails, and Wait then skips straight to waitid.
        pidFd_ = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
        wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        stopping_ = false;
        sent_ = 0;
    }
    pid_ = pid;
    return true;
}

// Only the first Stop after Start has effect. The first signal goes out at once, and the eventfd
// wakes Wait so that it recomputes its timeout.
void ToolProcess::Stop(const ToolStopPolicy& policy) {
    {
        std::lock_guard<std::mutex> guard(stopLock_);
        if (stopping_ || pid_ <= 0) return;
        stopping_ = true;
        policy_ = policy;
        sent_ = 0;
    }
    Escalate();
    std::lock_guard<std::mutex> guard(stopLock_);
    if (wakeFd_ >= 0) eventfd_write(wakeFd_, 1);
}

// Returns the milliseconds until the next step, or -1 when no step is left. For example, with a
// 2000 ms grace, a call 500 ms after a signal returns 1501. The order is the policy's first
// signal, then SIGTERM, then SIGKILL. If the first signal is SIGTERM, SIGKILL follows it directly.
int ToolProcess::Escalate() {
    using Clock = std::chrono::steady_clock;
    std::lock_guard<std::mutex> guard(stopLock_);
    if (!stopping_ || sent_ == SIGKILL) return -1;
    const Clock::time_point now = Clock::now();
    if (sent_ != 0 && now - sentAt_ < policy_.grace) {
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(policy_.grace - (now - sentAt_));
        return static_cast<int>(left.count()) + 1;
    }
    if (sent_ == 0)
        sent_ = policy_.first;
    else if (sent_ != SIGTERM)
        sent_ = SIGTERM;
    else
        sent_ = SIGKILL;
    sentAt_ = now;
    Signal(sent_);
    return sent_ == SIGKILL ? -1 : static_cast<int>(policy_.grace.count());
}

void ToolProcess::SetTimeLimit(std::chrono::milliseconds limit, const ToolStopPolicy& policy) {
    // A limit of zero or less sets no deadline.
    hasDeadline_ = limit.count() > 0;
    deadline_ = std::chrono::steady_clock::now() + limit;
    limitPolicy_ = policy;
    timedOut_ = false;
}

// Returns the smaller of the escalation wait and the time to the deadline. The deadline acts only
// once, marking the timeout and starting the stop with limitPolicy_.
int ToolProcess::WaitTimeout() {
    int escalate = Escalate();
    if (!hasDeadline_ || timedOut_) return escalate;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline_ - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
        timedOut_ = true;
        Stop(limitPolicy_);
        return Escalate();
    }
    // The +1 keeps poll from waking just before the deadline, and the cap keeps the value within
    // int.
    int untilDeadline = static_cast<int>(std::min<std::int64_t>(left.count() + 1, 1 << 30));
    return escalate < 0 ? untilDeadline : std::min(escalate, untilDeadline);
}

int ToolProcess::Wait(const LineFn& fn) {
    if (pid_ <= 0) return -1;
    std::string pending;
    bool afterCr = false;
    char buffer[4096];
    // Output first, then the end of the program (which may close its output before it ends);
    // either wait is cut short by Stop to send the firmer signals in time.
    bool outputOpen = true;
    for (;;) {
        // The first slot watches the output pipe until it closes, then the pidfd.
        pollfd fds[2] = {{outputOpen ? outFd_ : pidFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        if (!outputOpen && pidFd_ < 0) break; // no way to watch the end: wait for it below
        int ready = poll(fds, wakeFd_ >= 0 ? 2 : 1, WaitTimeout());
        if (ready < 0 && errno != EINTR) break;
        // A timeout or EINTR loops, which lets WaitTimeout send the next signal and recompute.
        if (ready <= 0) continue;
        if (fds[1].revents) {
            eventfd_t ignored;
            // The eventfd is drained so that it does not stay readable and spin the loop.
            eventfd_read(wakeFd_, &ignored);
        }
        if (!fds[0].revents) continue;
        if (!outputOpen) break; // the program has ended
        ssize_t n = read(outFd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // End of file and a read error both end the output phase.
        if (n <= 0) {
            outputOpen = false;
            continue;
        }
        for (ssize_t i = 0; i < n; ++i) {
            char c = buffer[i];
            // A lone "\r" also ends a line, and blank lines pass as empty strings. For example,
            // "a\r\nb\n" gives "a" then "b".
            if (c == '\n' || c == '\r') {
                // "\r\n" ends one line, not two.
                if (fn && !(c == '\n' && afterCr)) fn(pending);
                pending.clear();
            } else {
                pending += c;
            }
            afterCr = c == '\r';
        }
    }
    // Text after the last line end is passed on too.
    if (fn && !pending.empty()) fn(pending);
    // Wait without reaping first, so that Signal never reaches a recycled process number.
    pid_t pid = pid_.load();
    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    Close();
    int status = 0;
    pid_t r;
    do {
        r = waitpid(pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    if (r < 0) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // A program killed by a signal gives 128 plus the signal number, so SIGKILL gives 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// The negative number sends the signal to the whole process group.
void ToolProcess::Signal(int sig) {
    pid_t pid = pid_;
    if (pid > 0) kill(-pid, sig);
}

// The ticket is taken before a series of runs. Any Abort after that makes Aborted true and refuses
// further Runs with the ticket.
std::uint64_t ToolRunner::Ticket() const {
    std::lock_guard<std::mutex> guard(lock_);
    return generation_;
}

bool ToolRunner::Aborted(std::uint64_t ticket) const {
    std::lock_guard<std::mutex> guard(lock_);
    return ticket != generation_;
}

void ToolRunner::Abort() {
    std::lock_guard<std::mutex> guard(lock_);
    ++generation_;
    // Stop is called under lock_. It takes only the process's own stopLock_.
    for (ToolProcess* process : running_)
        process->Stop(policy_);
}

ToolRunner::Result ToolRunner::Run(const std::vector<std::string>& argv,
                                   const ToolProcess::LineFn& fn, std::uint64_t ticket,
                                   const std::string& workDir, std::chrono::milliseconds limit,
                                   int stdoutFd) {
    Result result;
    ToolProcess process;
    {
        // Started under the lock, so that an Abort either comes first or finds it registered.
        std::lock_guard<std::mutex> guard(lock_);
        if (ticket != generation_) {
            // Start will not run, so the descriptor it would have closed is closed here.
            if (stdoutFd >= 0) close(stdoutFd);
            result.aborted = true;
            return result;
        }
        if (!process.Start(argv, workDir, stdoutFd)) {
            result.error = process.ErrorText();
            return result;
        }
        running_.insert(&process);
    }
    // The time limit starts after registration, outside lock_, so Abort is not held up by the
    // wait.
    process.SetTimeLimit(limit, policy_);
    result.status = process.Wait(fn);
    result.timedOut = process.TimedOut();
    std::lock_guard<std::mutex> guard(lock_);
    running_.erase(&process);
    // True if Abort happened at any time during the run, even after the program ended.
    result.aborted = ticket != generation_;
    return result;
}

int RunTool(const std::vector<std::string>& argv, std::vector<std::string>* output,
            const std::string& workDir, std::chrono::milliseconds limit) {
    ToolProcess process;
    // A start failure returns -1, with the error text as the only output line.
    if (!process.Start(argv, workDir)) {
        if (output) output->push_back(process.ErrorText());
        return -1;
    }
    process.SetTimeLimit(limit);
    int status = process.Wait([output](const std::string& line) {
        if (output) output->push_back(line);
    });
    // A run that hit its limit reports kToolTimedOut instead of the status the stop signal
    // produced.
    return process.TimedOut() ? kToolTimedOut : status;
}

} // namespace engines
