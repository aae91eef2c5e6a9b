// Running the outside programs the engines drive (cdrdao, growisofs, mplex, dvdauthor, ...): found
// in $PELLAM_TOOLS first, then on PATH; output read line by line as it comes; stopped by signal.
#pragma once

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <sys/types.h>
#include <vector>

namespace engines {

// How long a program asked to stop has before the next, firmer signal.
inline constexpr std::chrono::milliseconds kToolStopGrace{5000};

// How a program is stopped: `first` to its process group, then (when it was not SIGTERM) SIGTERM
// after `grace`, then SIGKILL after another `grace`.
struct ToolStopPolicy {
    int first = SIGTERM;
    std::chrono::milliseconds grace = kToolStopGrace;
};

// Full path of the program, "" when it is nowhere to be found.
std::string FindTool(const std::string& name);

class ToolProcess {
  public:
    // Called for each line of output (stdout and stderr merged, '\r' also ends a line so that
    // progress counters arrive as they are printed), without its end.
    using LineFn = std::function<void(const std::string& line)>;

    ToolProcess() = default;
    ~ToolProcess(); // kills a process still running and waits for it
    ToolProcess(const ToolProcess&) = delete;
    ToolProcess& operator=(const ToolProcess&) = delete;

    // argv[0] is the program name, looked up with FindTool. Standard input is /dev/null. The
    // locale is C so that the texts are those of the transcripts. False when it cannot start;
    // ErrorText() then says why.
    // With stdoutFd >= 0 the program's standard output goes there instead (its standard error
    // still comes as lines); Start closes stdoutFd in this process, started or not.
    bool Start(const std::vector<std::string>& argv, const std::string& workDir = {},
               int stdoutFd = -1);
    // Reads all output, calling fn per line, until the program ends; returns its exit status
    // (0-255), 128 + the signal when it was killed, -1 when it never started.
    int Wait(const LineFn& fn);
    // Stops the program by the policy once `limit` has passed since this call (0: no limit), so
    // that a program that hangs cannot hold its caller forever. Call after Start, before Wait.
    void SetTimeLimit(std::chrono::milliseconds limit, const ToolStopPolicy& policy = {});
    // The program was stopped because it passed its time limit.
    bool TimedOut() const { return timedOut_; }
    // Sends the signal to the program's process group (safe from another thread while Wait runs).
    void Signal(int sig);
    // Stops the program by the policy; Wait sends the firmer signals while it waits (safe from
    // another thread while Wait runs).
    void Stop(const ToolStopPolicy& policy = {});
    bool Running() const { return pid_ > 0; }
    const std::string& ErrorText() const { return error_; }

  private:
    // Sends the signal the policy holds next when its time has come; the milliseconds until the
    // one after, -1 when there is none.
    int Escalate();
    // The poll timeout of Wait: until the next signal or the time limit, whichever is first;
    // stops the program when its limit has passed.
    int WaitTimeout();
    void Close();

    std::atomic<pid_t> pid_{-1};
    int outFd_ = -1;
    int pidFd_ = -1;  // readable when the program has ended
    int wakeFd_ = -1; // written by Stop to wake Wait
    std::string error_;

    std::mutex stopLock_; // guards the stop state below
    bool stopping_ = false;
    ToolStopPolicy policy_;
    int sent_ = 0; // the last signal of the policy sent
    std::chrono::steady_clock::time_point sentAt_;
    bool hasDeadline_ = false; // read and written by the waiting thread only
    std::chrono::steady_clock::time_point deadline_;
    ToolStopPolicy limitPolicy_;
    bool timedOut_ = false;
};

// The programs one owner runs, stopped together. Work takes a ticket when it is given; Abort
// stops every program running and every later one that holds an older ticket, so a late abort
// stops no newer work. Safe to use from several threads.
class ToolRunner {
  public:
    explicit ToolRunner(ToolStopPolicy policy = {}) : policy_(policy) {}
    ~ToolRunner() { Abort(); } // the threads that run programs are joined by their owner
    ToolRunner(const ToolRunner&) = delete;
    ToolRunner& operator=(const ToolRunner&) = delete;

    struct Result {
        int status = -1;       // as ToolProcess::Wait; -1 when the program did not start
        bool aborted = false;  // an Abort reached the ticket (before or during the run)
        std::string error;     // why it did not start
        bool timedOut = false; // stopped for passing its time limit
    };
    std::uint64_t Ticket() const;
    // Runs argv to its end, reporting lines to fn. With an aborted ticket it does not start. A
    // program still running after `limit` (0: none) is stopped by the runner's policy. stdoutFd
    // as for ToolProcess::Start, closed here in every case.
    Result Run(const std::vector<std::string>& argv, const ToolProcess::LineFn& fn,
               std::uint64_t ticket, const std::string& workDir = {},
               std::chrono::milliseconds limit = {}, int stdoutFd = -1);
    void Abort();
    bool Aborted(std::uint64_t ticket) const;

  private:
    const ToolStopPolicy policy_;
    mutable std::mutex lock_;
    std::uint64_t generation_ = 0;
    std::set<ToolProcess*> running_;
};

// RunTool's result for a program stopped at its time limit.
inline constexpr int kToolTimedOut = -2;

// Runs to the end and returns the exit status; every line of output is appended to output. A
// program still running after `limit` (0: none) is stopped and gives kToolTimedOut.
int RunTool(const std::vector<std::string>& argv, std::vector<std::string>* output,
            const std::string& workDir = {}, std::chrono::milliseconds limit = {});

} // namespace engines
