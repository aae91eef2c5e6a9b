// Runs a shell command for tests of every folder and gives back what it printed and how it ended.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace testcmd {

struct CommandOutput {
    int status = -1;    // exit status, -1 when the command did not start or did not exit normally
    std::string output; // standard output, and standard error when asked for
};

// Where the command's standard error goes.
enum class Stderr {
    LeftAlone, // to the test's own standard error, or wherever the command redirects it
    Captured,  // into the output, after the command's own redirections
    Dropped,   // to /dev/null
};

// Runs `command` with sh -c and reads all its standard output.
inline CommandOutput RunCommand(const std::string& command, Stderr errors = Stderr::LeftAlone) {
    std::string line = command;
    if (errors == Stderr::Captured) line += " 2>&1";
    if (errors == Stderr::Dropped) line += " 2>/dev/null";
    CommandOutput result;
    FILE* pipe = ::popen(line.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, n);
    int raw = ::pclose(pipe);
    if (raw != -1 && WIFEXITED(raw)) result.status = WEXITSTATUS(raw);
    return result;
}

// Whether `name` is a program on the PATH.
inline bool HasProgram(const std::string& name) {
    return RunCommand("command -v '" + name + "' >/dev/null 2>&1").status == 0;
}

} // namespace testcmd
