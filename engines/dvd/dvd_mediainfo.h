// What dvd+rw-mediainfo reports about the disc in a drive: the profile ("Mounted Media: 1Bh,
// DVD+R"), the disc status, the recorded size and the write speeds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engines {

struct DvdMediaInfo {
    enum class State {
        kMedium,   // a DVD (or BD) is in the drive and was read
        kNoMedium, // ":-( no media mounted, exiting..."
        kNotDvd,   // ":-( non-DVD media mounted, exiting..." (a CD)
        kFailed,   // the tool could not ask the drive; errorText says why
    };
    State state = State::kFailed;
    int profile = -1;                      // MMC profile number
    std::string mediaName;                 // "DVD+R", "DVD-RW Sequential", ...
    std::string mediaId;                   // "CMC MAG/M01"
    std::string discStatus;                // "blank", "appendable", "complete", ...
    std::uint64_t readCapacity = 0;        // recorded sectors of 2048 bytes
    std::vector<std::int32_t> writeSpeeds; // KB/s, as listed
    std::uint64_t freeBlocks = 0;          // the most "Free Blocks" of a track, 2048 bytes each
    std::uint64_t trackSize = 0;           // the largest "Track Size"
    std::uint64_t legacyLeadOut = 0;       // "Legacy lead-out at": the data zone's blocks
    std::uint64_t layer0Capacity = 0;      // DVD+R DL "L0 Data Zone Capacity", 0 when absent
    std::string errorText;

    bool Blank() const { return discStatus == "blank"; }
    // Blocks a new recording may take: a disc written in place offers its whole track.
    std::uint64_t WritableBlocks(bool overwritable) const {
        return overwritable && trackSize > freeBlocks ? trackSize : freeBlocks;
    }
};

// The layer break to ask growisofs for (-use-the-force-luke=break:N) so that it writes a
// recording of `blocks` on a blank double-layer DVD+R or DVD-R DL: 0 when none is needed. growisofs
// refuses a first recording that would fit in layer 0 ("more than 50% of space will be *wasted*");
// with a break past half of layer 0 it takes the recording as twice the break, padded after the
// data over both layers. A larger recording is split by growisofs itself.
std::uint64_t DoubleLayerBreak(const DvdMediaInfo& media, std::uint64_t blocks);

// lines: the tool's output, stdout and stderr merged; exitStatus as the tool returned it.
DvdMediaInfo ParseMediaInfo(const std::vector<std::string>& lines, int exitStatus);

} // namespace engines
