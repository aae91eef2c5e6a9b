/*
 * Sets up a bench of fake command-line tools and an event recorder for the CD engine tests.
 * CdToolBench points PELLAM_TOOLS and HOME into one temporary folder and writes a fake cdrdao and
 * eject there. Each fake appends its command line to calls.log, which Calls reads back. Replay
 * stores the output and exit status the fake cdrdao gives for one command and device.
 * EventLog::Attach sends every engine callback into a text line under one mutex, and WaitFor
 * sleeps on the condition variable that Add signals.
 */
#include "cd_engine_support.h"

#include "support/string_format.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace cdtest {

void WriteScript(const std::string& path, const std::string& body) {
    // The temporary stream is flushed and closed at the end of this statement, so the whole script
    // is on disk before chmod makes it executable with mode 0755.
    std::ofstream(path) << "#!/bin/sh\n" << body;
    chmod(path.c_str(), 0755);
}

std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool Exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

CdToolBench::CdToolBench()
    : tools_("PELLAM_TOOLS", dir_.path().c_str()), home_("HOME", Home().c_str()) {
    std::filesystem::create_directories(Home());
    // The fake logs all its arguments first, then takes the first one as the command and the value
    // after --device as the device. It sources <command>.sh in its own shell, where $dir is set
    // and an exit ends the run. It then prints <command>-<basename>.out, else <command>.out, exits
    // 1 when neither exists, and otherwise exits with the number in <out>.status. For example,
    // disk-info with --device /tmp/x/dev/sr0 reads disk-info-sr0.out.
    Script("cdrdao", "dir=$(dirname \"$0\")\n"
                     "echo \"cdrdao $*\" >> \"$dir/calls.log\"\n"
                     "cmd=$1; dev=\n"
                     "while [ $# -gt 0 ]; do [ \"$1\" = --device ] && dev=$2; shift; done\n"
                     "[ -f \"$dir/$cmd.sh\" ] && . \"$dir/$cmd.sh\"\n"
                     "out=\"$dir/$cmd-$(basename \"$dev\").out\"\n"
                     "[ -f \"$out\" ] || out=\"$dir/$cmd.out\"\n"
                     "[ -f \"$out\" ] || exit 1\n"
                     "cat \"$out\" >&2\n"
                     "exit $(cat \"$out.status\")\n");
    Script("eject", "echo \"eject $*\" >> \"$(dirname \"$0\")/calls.log\"\n");
}

void CdToolBench::Replay(const std::string& command, const std::string& device,
                         const std::vector<std::string>& lines, int status) {
    // An empty device selects the shared name: Replay("write", "", ...) writes write.out, while
    // device sr0 writes write-sr0.out.
    const std::string out = Path(command + (device.empty() ? "" : "-" + device) + ".out");
    std::ofstream file(out, std::ios::binary);
    for (const std::string& line : lines)
        file << line << "\n";
    std::ofstream(out + ".status") << status << "\n";
}

void CdToolBench::Script(const std::string& name, const std::string& body) {
    WriteScript(Path(name), body);
}

std::vector<std::string> CdToolBench::Calls() const {
    return ReadLines(Path("calls.log"));
}

namespace {

EventLog* LogOf(void* user) {
    return static_cast<EventLog*>(user);
}

std::string Num(double v, const char* format = "%.1f") {
    return support::StringPrintf(format, v);
}

} // namespace

void EventLog::Attach(engines::CdEngine& engine) {
    engine.SetProcessEventCallback(
        [](float percent, int, int, int, int, int, int, void* user) {
            EventLog* log = LogOf(user);
            {
                // The percent is stored in its own scope so the lock is released before Add takes
                // the same non-recursive mutex.
                std::lock_guard<std::mutex> guard(log->lock_);
                log->percents_.push_back(percent);
            }
            log->Add("process " + Num(percent));
            if (log->onProcess) log->onProcess(percent);
        },
        this);
    engine.SetFinalizeEventCallback(
        [](void* user) {
            LogOf(user)->Add("finalize");
            if (LogOf(user)->onFinalize) LogOf(user)->onFinalize();
        },
        this);
    engine.SetBurnDoneEventCallback(
        [](const char* text, void* user) {
            // A null text becomes <null>, and an empty one leaves "burn-done " with its trailing
            // space.
            LogOf(user)->Add(std::string("burn-done ") + (text ? text : "<null>"));
        },
        this);
    engine.SetEraseDoneEventCallback(
        [](int failed, void* user) {
            LogOf(user)->Add(failed ? "erase-done failed" : "erase-done");
        },
        this);
    engine.SetLogEventCallback(
        [](const char* line, void* user) { LogOf(user)->Add(std::string("log ") + line); }, this);
    engine.SetVideoScannerEventCallback(
        [](float percent, int, void* user) { LogOf(user)->Add("scan-progress " + Num(percent)); },
        this);
    engine.SetVideoScanDoneEventCallback(
        [](const char* path, int, int invalid, int, int width, int height, int bitRate,
           double frameRate, int, int, void* user) {
            LogOf(user)->Add(std::string("scan-done ") + path +
                             " invalid=" + std::to_string(invalid) + " " + std::to_string(width) +
                             "x" + std::to_string(height) + " " + std::to_string(bitRate) + " " +
                             Num(frameRate, "%.2f"));
        },
        this);
}

void EventLog::Add(const std::string& event) {
    std::lock_guard<std::mutex> guard(lock_);
    events_.push_back(event);
    changed_.notify_all();
}

std::vector<std::string> EventLog::Events() const {
    std::lock_guard<std::mutex> guard(lock_);
    return events_;
}

std::vector<float> EventLog::Percents() const {
    std::lock_guard<std::mutex> guard(lock_);
    return percents_;
}

bool EventLog::WaitFor(const std::string& prefix, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> guard(lock_);
    // The predicate runs before any wait, so an event added before the call is found at once.
    // rfind at position 0 is a starts-with test, so "process" matches "process 0.0".
    return changed_.wait_for(guard, timeout, [&] {
        for (const std::string& e : events_)
            if (e.rfind(prefix, 0) == 0) return true;
        return false;
    });
}

} // namespace cdtest
