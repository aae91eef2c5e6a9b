// The CD engine on Linux: the optical drives of the kernel's CD-ROM table burned with cdrdao,
// the Image Recorder writing BIN/CUE pairs into $HOME/Pellam/discs, and the video scanner of the
// VCD and SVCD projects on the MPEG compatibility check.
//
// Calls come from the user-interface thread. Burns and erases run on one thread of the engine,
// scans on another; the events are called from those threads. Options the engine reads: the
// label (file names of the Image Recorder) and byte 405 (1: eject the disc after the burn), and
// the write options (speed, simulation, eject, verify, driver).
#pragma once

#include "engines/cd/cd_drive_list.h"
#include "engines/cd/cd_engine.h"
#include "engines/checks/mpeg_compat.h"
#include "engines/tools/tool_process.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engines {

// How long each cdrdao call may run before it is stopped, so that a hung drive cannot hold the
// job forever.
struct CdToolLimits {
    std::chrono::milliseconds info = std::chrono::seconds(30); // disk-info, eject
    std::chrono::milliseconds blankMinimal = std::chrono::minutes(10);
    std::chrono::milliseconds blankFull = std::chrono::minutes(90); // a whole disc at 1x and more
    // A write or a read-back may take the image at single speed and this much besides: power
    // calibration, lead-in and lead-out, spinning up.
    std::chrono::milliseconds margin = std::chrono::minutes(5);
};

// The time to write or read `bytes` of raw sectors at single speed (75 sectors a second).
std::chrono::milliseconds CdSingleSpeedTime(std::uint64_t bytes);

using CdScanFn = std::function<MpegCheckResult(const std::string& path, DiscKind kind,
                                               const std::atomic<int>* cancel)>;

struct SystemCdConfig {
    CdDrivePaths drives;
    std::string discsFolder; // empty: $HOME/Pellam/discs as HOME reads at the burn
    CdScanFn scan;           // empty: every scanned file is refused
    // After an abort the program gets SIGQUIT (cdrdao's own clean stop), SIGTERM after this
    // long and SIGKILL after twice this long.
    int abortGraceMs = static_cast<int>(kToolStopGrace.count());
    CdToolLimits limits;
    std::string mountsFile = "/proc/self/mounts"; // read to find a mounted disc before writing
};

std::unique_ptr<CdEngine> MakeSystemCdEngine(SystemCdConfig config);
// The machine's drives and the MPEG compatibility check.
std::unique_ptr<CdEngine> MakeSystemCdEngine();

} // namespace engines
