// A disc the desktop mounted on insertion must be unmounted before a writer may touch it:
// growisofs refuses a mounted medium, and cdrdao would write under a file system in use.
#pragma once

#include "platform/drives.h"

#include <chrono>
#include <string>
#include <vector>

namespace engines {

// How long one unmount program may take before it is stopped.
inline constexpr std::chrono::seconds kUnmountTimeLimit{30};

// Where the device (or the node a link such as /dev/cdrom points at) is mounted, by the mounts.
std::vector<std::string> MountPointsOf(const std::string& devicePath,
                                       const std::vector<platform::MountEntry>& mounts);

// Unmounts the disc in devicePath: through the desktop's own service first (udisksctl), so that
// the desktop knows it was the user's wish, then with umount. True when nothing of the device is
// mounted afterwards (also when nothing was); else false with the programs' own words in reason.
// mountsFile is read before and after (tests give their own).
bool UnmountDisc(const std::string& devicePath, std::string* reason,
                 const std::string& mountsFile = "/proc/self/mounts");

// The message for a disc UnmountDisc could not free: where it is mounted (by the mounts file as
// it reads now), the programs' reason, and what the user can do.
std::string UnmountFailureText(const std::string& devicePath, const std::string& reason,
                               const std::string& mountsFile = "/proc/self/mounts");

} // namespace engines
