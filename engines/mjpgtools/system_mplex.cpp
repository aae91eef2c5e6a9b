/*
 * Turns a MplexParam into an mplex command line and runs it through a shared ToolRunner. When
 * mplex reports an under-run, the run is made once more with a longer run-in. RunMplex checks the
 * record through MplexCommand and clears old segments under the pattern before running. It judges
 * the outcome by the exit status and the size of the first segment, and removes the segments when
 * the run fails. The first error of a run is kept per thread for MplexLastError, and the LPCM name
 * helpers carry the audio format in file names that MplexCommand turns into -L.
 */
#include "engines/mjpgtools/system_mplex.h"

#include "engines/tools/tool_process.h"
#include "support/regular_file.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace engines {

namespace {

// Without std::to_string, whose digit table would be the library's one export besides "mplex".
std::string Decimal(long value) {
    char text[24];
    // 24 bytes hold any 64-bit long with its sign.
    std::snprintf(text, sizeof text, "%ld", value);
    return text;
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

bool NonEmptyFile(const std::string& path) {
    // A size that cannot be had counts as 0, so the file counts as empty.
    return support::RegularFileSize(path).value_or(0) > 0;
}

// The pattern field up to its terminator; empty when it has none within the field.
std::string PatternOf(const MplexParam& param) {
    std::size_t n = ::strnlen(param.pattern, sizeof param.pattern);
    // An unterminated field yields an empty pattern, which MplexOutputPattern then rejects.
    if (n == sizeof param.pattern) return {};
    return std::string(param.pattern, n);
}

void RemoveSegments(const std::string& pattern) {
    for (int s = 1;; ++s) {
        std::string path = MplexSegmentPath(pattern, s);
        // Segments are removed in order from 1, and the loop stops at the first number that is
        // missing or cannot be removed.
        if (!Exists(path) || ::unlink(path.c_str()) != 0) break;
    }
}

} // namespace

std::string MplexOutputPattern(const std::string& pattern) {
    std::size_t at = pattern.rfind("%d");
    if (at == std::string::npos) return {};
    // mplex hands the whole name to printf: a '%' of the folder part must not become a format.
    std::string out;
    // For example, "/a%b/t_%d.mpg" becomes "/a%%b/t_%d.mpg", and "/x%d/t_%d" becomes "/x%%d/t_%d".
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (i == at) {
            out += "%d";
            // Skips the 'd' of the kept "%d".
            ++i;
        } else if (pattern[i] == '%') {
            out += "%%";
        } else {
            out += pattern[i];
        }
    }
    return out;
}

std::string MplexSegmentPath(const std::string& pattern, int segment) {
    std::string path = pattern;
    std::size_t at = path.rfind("%d");
    if (at == std::string::npos) return {};
    // The raw pattern is used here, so for example "v_%d.mpg" with 3 gives "v_3.mpg".
    path.replace(at, 2, Decimal(segment));
    return path;
}

std::string LpcmFileSuffix(const LpcmFormat& format) {
    // For example, 48000 Hz, 2 channels and 16 bits give ".48000-2-16.lpcm".
    return "." + Decimal(format.rate) + "-" + Decimal(format.channels) + "-" +
           Decimal(format.bits) + ".lpcm";
}

bool ParseLpcmFileName(const std::string& path, LpcmFormat& format) {
    const std::string end = ".lpcm";
    if (path.size() <= end.size() || path.compare(path.size() - end.size(), end.size(), end) != 0)
        return false;
    // The search starts before ".lpcm", so it finds the dot before the numbers. A dot that lies
    // before the last slash belongs to the folder.
    std::size_t dot = path.rfind('.', path.size() - end.size() - 1);
    std::size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    int rate = 0, channels = 0, bits = 0;
    char rest = 0;
    std::string numbers = path.substr(dot + 1, path.size() - end.size() - dot - 1);
    // A trailing character fills %c and makes the count 4, so "48000-2-16" passes and
    // "48000-2-16x" does not. The field widths cap the digits.
    if (std::sscanf(numbers.c_str(), "%6d-%1d-%2d%c", &rate, &channels, &bits, &rest) != 3)
        return false;
    if ((rate != 48000 && rate != 96000) || channels < 1 || channels > 8 ||
        (bits != 16 && bits != 20 && bits != 24))
        return false;
    format = {rate, channels, bits};
    return true;
}

std::vector<std::string> MplexCommand(const MplexParam& param, int runIn) {
    // An empty video path is refused just like a missing one.
    if (!param.inputs || !param.inputs[0] || !*param.inputs[0]) return {};
    std::string pattern = MplexOutputPattern(PatternOf(param));
    if (pattern.empty()) return {};
    std::vector<std::string> argv = {"mplex", "-v", "1", "-f", "8"};
    if (runIn > 0) {
        argv.push_back("-R");
        argv.push_back(Decimal(runIn));
    }
    // A value above the limit, or 0 or less, adds no -S, so the segment size is unlimited.
    if (param.value12 > 0 && param.value12 <= kMaxSegmentMegabytes) {
        argv.push_back("-S");
        argv.push_back(Decimal(param.value12));
    }
    std::vector<std::string> inputs = {param.inputs[0]};
    std::string lpcm;
    // The loop stops at the null terminator or after eight audio entries. Empty entries are
    // skipped.
    for (int i = 1; i <= kMaxMplexAudioInputs && param.inputs[i]; ++i) {
        if (!*param.inputs[i]) continue;
        inputs.push_back(param.inputs[i]);
        LpcmFormat format;
        // For example, two LPCM inputs give "-L 48000:2:16,96000:6:24".
        if (ParseLpcmFileName(inputs.back(), format))
            lpcm += (lpcm.empty() ? "" : ",") + Decimal(format.rate) + ":" +
                    Decimal(format.channels) + ":" + Decimal(format.bits);
    }
    if (!lpcm.empty()) {
        argv.push_back("-L");
        argv.push_back(lpcm);
    }
    argv.push_back("-o");
    argv.push_back(pattern);
    // Inputs after "--" so that a path beginning with '-' is never read as an option.
    argv.push_back("--");
    argv.insert(argv.end(), inputs.begin(), inputs.end());
    return argv;
}

namespace {

thread_local std::string t_lastError;

// Printed, and kept as the run's reason when it is the first.
void Report(const std::string& text) {
    std::fprintf(stderr, "mjpgTools: %s\n", text.c_str());
    // Only the first reason is kept, so later follow-on errors do not hide it.
    if (t_lastError.empty()) t_lastError = text;
}

// The runs under way, so that an abort from another thread reaches them and fails a run that is
// only about to start.
ToolRunner g_runs;

// One mplex run: its exit status (-1 when it did not start); `underRun` tells whether it said
// that data would reach the decoder too late.
int RunOnce(const std::vector<std::string>& argv, std::uint64_t ticket, bool& underRun,
            std::vector<std::string>& errors) {
    underRun = false;
    ToolRunner::Result run = g_runs.Run(
        argv,
        [&](const std::string& line) {
            if (line.find("under-run") != std::string::npos ||
                line.find("too late") != std::string::npos)
                underRun = true;
            // Only lines that begin with "**ERROR" count as errors.
            if (line.rfind("**ERROR", 0) == 0) errors.push_back(line);
        },
        ticket);
    if (!run.error.empty()) errors.push_back(run.error);
    // An abort that came before the tool started still gives a reason.
    if (run.aborted && run.status == -1) errors.push_back("stopped");
    return run.status;
}

} // namespace

const char* MplexLastError() {
    return t_lastError.c_str();
}

void AbortMplexRuns() {
    g_runs.Abort();
}

std::int32_t RunMplex(MplexParam* param) {
    // Cleared first, so a success leaves "".
    t_lastError.clear();
    if (!param) return kMplexBadRecord;
    if (MplexCommand(*param).empty()) {
        Report("no video input or no %d in the segment pattern");
        param->status = kMplexBadRecord;
        return param->status;
    }
    std::string pattern = PatternOf(*param);
    // One ticket serves both attempts, so an abort during the first also stops the retry.
    const std::uint64_t ticket = g_runs.Ticket();

    int exitStatus = -1;
    std::vector<std::string> errors;
    for (int runIn : {kMplexRunIn, kMplexRetryRunIn}) {
        // Clearing before each attempt means the check after the loop sees only the last attempt's
        // segments.
        RemoveSegments(pattern);
        errors.clear();
        bool underRun = false;
        exitStatus = RunOnce(MplexCommand(*param, runIn), ticket, underRun, errors);
        // A retry happens only after a failed run that reported an under-run and was not aborted.
        if (exitStatus == 0 || !underRun || g_runs.Aborted(ticket)) break;
        std::fprintf(stderr, "mjpgTools: under-run with a run-in of %d, trying %d\n", runIn,
                     kMplexRetryRunIn);
    }
    // Only the errors of the last attempt remain, because each attempt clears the list.
    for (const std::string& e : errors)
        Report(e);
    std::int32_t status = kMplexOk;
    if (exitStatus != 0) {
        status = kMplexToolFailed;
        Report("mplex ended with status " + Decimal(exitStatus));
    } else if (!NonEmptyFile(MplexSegmentPath(pattern, 1))) {
        status = kMplexNoSegment;
        Report("mplex wrote no segment");
    }
    if (status != kMplexOk) RemoveSegments(pattern);
    param->status = status;
    return status;
}

} // namespace engines
