// The DVD engine on Linux: drives from the kernel's cdrom table and sysfs, the disc read with
// dvd+rw-mediainfo, erased with dvd+rw-format, written with growisofs; after the drives, the
// Image Recorder, which records the disc into an image file with genisoimage.
#pragma once

#include "engines/dvd/dvd_drive_discovery.h"
#include "engines/dvd/dvd_engine.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace engines {

// Exception codes of this engine besides kDvdAbortException; the status then holds the tool's
// exit status and the text its error lines.
constexpr std::uint32_t kSystemDvdToolMissing = 1; // the program could not be started
constexpr std::uint32_t kSystemDvdToolFailed = 2;
constexpr std::uint32_t kSystemDvdNoSuchDevice = 3;
constexpr std::uint32_t kSystemDvdBadTree = 4;
constexpr std::uint32_t kSystemDvdNoMedium = kDvdNoMediumException;
constexpr std::uint32_t kSystemDvdTimedOut = 6;     // stopped at its time limit
constexpr std::uint32_t kSystemDvdRefused = 7;      // checked before writing: too large, no test
                                                    // write on this disc, still mounted
constexpr std::uint32_t kSystemDvdVerifyFailed = 8; // what was read back differs

// Reading a disc's information takes seconds; a drive spinning a disc up takes some more.
inline constexpr std::chrono::milliseconds kDvdDiscInfoTimeLimit{60000};
// DVD 1x, the slowest speed a writer records at.
inline constexpr std::uint64_t kDvdOneXBytesPerSecond = 1385000;
// The largest rewritable DVD (8.5 GB, double layer).
inline constexpr std::uint64_t kLargestDvdBytes = 8547991552;
// A write may take its data at 1x and this much besides: spin-up, lead-in, closing the session
// and the disc.
inline constexpr std::chrono::milliseconds kDvdWriteTimeMargin = std::chrono::minutes(15);
// A full blank of the largest rewritable DVD at 1x, with the same margin.
inline constexpr std::chrono::milliseconds kDvdEraseTimeLimit =
    std::chrono::seconds(kLargestDvdBytes / kDvdOneXBytesPerSecond + 1) + kDvdWriteTimeMargin;

struct SystemDvdEngineOptions {
    DvdDiscoveryPaths paths;
    std::chrono::milliseconds discInfoTimeLimit = kDvdDiscInfoTimeLimit;
    std::chrono::milliseconds eraseTimeLimit = kDvdEraseTimeLimit;
    std::chrono::milliseconds writeTimeMargin = kDvdWriteTimeMargin;
    std::string mountsFile = "/proc/self/mounts"; // read to find a mounted disc before writing
    std::string discsFolder; // empty: $HOME/Pellam/discs/ at the time of each write
};

std::unique_ptr<DvdEngine> MakeSystemDvdEngine();
std::unique_ptr<DvdEngine> MakeSystemDvdEngine(const SystemDvdEngineOptions& options);

} // namespace engines
