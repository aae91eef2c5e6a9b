// The multiplexer behind libmjpgTools.so: runs the mjpegtools mplex program in DVD format with
// navigation packs and writes the segments the record's pattern names.
#pragma once

#include "engines/mjpgtools/mplex.h"

#include <string>
#include <vector>

namespace engines {

// LPCM goes to mplex as a raw big-endian sample file whose name ends in
// ".RATE-CHANNELS-BITS.lpcm": mplex knows LPCM only by the ".lpcm" ending and takes the format
// from its command line, which is made from the names.
struct LpcmFormat {
    int rate = 48000;
    int channels = 2;
    int bits = 16;
};
std::string LpcmFileSuffix(const LpcmFormat& format);
// False when the name does not end in such a suffix.
bool ParseLpcmFileName(const std::string& path, LpcmFormat& format);

// Run-in in frame intervals of the first attempt, and of the retry when mplex reports that data
// would reach the decoder too late (its own run-in is too short for many encoders' streams).
constexpr int kMplexRunIn = 12;
constexpr int kMplexRetryRunIn = 30;

// A larger MplexParam::value12 is taken as no limit.
constexpr std::int32_t kMaxSegmentMegabytes = 1 << 20;

// The pattern as mplex reads it: the last "%d" is the segment number, every other '%' stands for
// itself. Empty when the pattern holds no "%d".
std::string MplexOutputPattern(const std::string& pattern);

// The pattern's path of segment number (from 1).
std::string MplexSegmentPath(const std::string& pattern, int segment);

// The mplex command for the record, or empty when the record cannot be multiplexed. value12 is
// the largest segment in megabytes (0 or less: no limit, as the burner passes).
// runIn: frame intervals, 0 for mplex's own choice.
std::vector<std::string> MplexCommand(const MplexParam& param, int runIn = kMplexRunIn);

// Runs mplex for the record, blocking, and sets param->status. A run that under-runs is made once
// more with the longer run-in. Segments of an earlier run under
// the same pattern are removed first, and a failed run leaves none behind, so that whatever
// carries the pattern afterwards is the whole result of this run.
std::int32_t RunMplex(MplexParam* param);

// The reason the calling thread's last RunMplex failed ("" after a success): the first error
// mplex printed, or what kept it from running or from writing a segment.
const char* MplexLastError();

// Stops every mplex run of the process that is under way (they fail); safe from any thread.
void AbortMplexRuns();

class SystemMultiplexer : public Multiplexer {
  public:
    void mplex(MplexParam* param) override { RunMplex(param); }
    std::string LastError() const override { return MplexLastError(); }
    void Abort() override { AbortMplexRuns(); }
};

} // namespace engines
