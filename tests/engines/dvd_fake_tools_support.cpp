/*
 * Sets up tests that run DVD tools replaced by shell scripts. ToolBench makes a temporary folder,
 * points PELLAM_TOOLS at its tools folder and HOME at Home(), and on destruction restores both
 * variables and deletes the folder. Script writes a tool that logs its name and arguments to
 * calls.log before running a body. Replay joins this to SetOutput, so the tool prints stored lines
 * and exits with a stored status, and Calls reads the log back.
 */
#include "dvd_fake_tools_support.h"

#include "command_output.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace dvdtools {

// Each embedded ' ends the quote, adds an escaped quote and reopens it; it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& text) {
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string Sh(const std::string& command, int* status) {
    // In a subshell, so the standard error of every part of a compound command is caught.
    testcmd::CommandOutput run =
        testcmd::RunCommand("(" + command + ")", testcmd::Stderr::Captured);
    // status may be null when only the output matters.
    if (status) *status = run.status;
    return run.output;
}

ToolBench::ToolBench() {
    char pattern[] = "/tmp/pellam-dvdtools-XXXXXX";
    // If mkdtemp fails dir_ stays empty, and the destructor then deletes nothing.
    if (mkdtemp(pattern)) dir_ = pattern;
    mkdir(Home().c_str(), 0700);
    // Records whether each variable existed, so the destructor can unset it rather than set it to
    // an empty value.
    if (const char* t = std::getenv("PELLAM_TOOLS")) {
        hadTools_ = true;
        oldTools_ = t;
    }
    if (const char* h = std::getenv("HOME")) {
        hadHome_ = true;
        oldHome_ = h;
    }
    setenv("PELLAM_TOOLS", (dir_ + "/tools").c_str(), 1);
    setenv("HOME", Home().c_str(), 1);
    mkdir((dir_ + "/tools").c_str(), 0700);
}

ToolBench::~ToolBench() {
    if (hadTools_)
        setenv("PELLAM_TOOLS", oldTools_.c_str(), 1);
    else
        unsetenv("PELLAM_TOOLS");
    if (hadHome_)
        setenv("HOME", oldHome_.c_str(), 1);
    else
        unsetenv("HOME");
    if (!dir_.empty()) Sh("rm -rf " + ShellQuote(dir_));
}

void ToolBench::Script(const std::string& tool, const std::string& body) {
    std::string path = dir_ + "/tools/" + tool;
    // D holds the folder quoted when the script is written, so a body can refer to files under
    // "$D".
    std::ofstream(path) << "#!/bin/sh\n"
                        << "D=" << ShellQuote(dir_) << "\n"
                        << "echo \"" << tool << " $*\" >> \"$D/calls.log\"\n"
                        << body;
    chmod(path.c_str(), 0755);
}

void ToolBench::SetOutput(const std::string& tool, const std::vector<std::string>& lines,
                          int status) {
    // The status goes in its own file, read each time the script runs, so a later SetOutput
    // changes what an existing replay returns.
    std::ofstream out(Path(tool + ".out"), std::ios::binary);
    for (const std::string& l : lines)
        out << l << "\n";
    std::ofstream(Path(tool + ".status")) << status << "\n";
}

void ToolBench::Replay(const std::string& tool, const std::vector<std::string>& lines, int status) {
    SetOutput(tool, lines, status);
    // exit $(cat ...) returns the stored status, so a replay can fail with any code.
    Script(tool, "cat \"$D/" + tool + ".out\"\nexit $(cat \"$D/" + tool + ".status\")\n");
}

std::vector<std::string> ToolBench::Calls() const {
    std::ifstream in(Path("calls.log"));
    std::vector<std::string> calls;
    for (std::string line; std::getline(in, line);)
        calls.push_back(line);
    return calls;
}

} // namespace dvdtools
