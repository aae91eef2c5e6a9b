/*
 * Finds where a device is mounted by parsing a mounts file and comparing device paths, both
 * literally and after resolving links. It then tries udisksctl and umount in turn until no mount
 * of the device remains. Every decision rereads the mounts file, and the failure text describes
 * the mounts as they stand when it is built.
 */
#include "engines/tools/disc_mount.h"

#include "engines/tools/tool_process.h"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace engines {
namespace {

// If realpath fails, for example because the path does not exist, the input comes back unchanged
// and comparisons use the literal text.
std::string Resolved(const std::string& path) {
    char buffer[PATH_MAX];
    if (realpath(path.c_str(), buffer)) return buffer;
    return path;
}

std::vector<platform::MountEntry> ReadMounts(const std::string& mountsFile) {
    // An unreadable file gives empty text, which reads as no mounts and so as nothing mounted.
    std::ifstream in(mountsFile);
    std::stringstream text;
    text << in.rdbuf();
    return platform::ParseMounts(text.str());
}

// Skips trailing blank lines, giving the last non-empty line, or empty if there is none.
std::string LastLine(const std::vector<std::string>& lines) {
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (!it->empty()) return *it;
    return {};
}

} // namespace

std::vector<std::string> MountPointsOf(const std::string& devicePath,
                                       const std::vector<platform::MountEntry>& mounts) {
    const std::string device = Resolved(devicePath);
    std::vector<std::string> points;
    for (const platform::MountEntry& m : mounts)
        if (m.device == devicePath ||
            (!m.device.empty() && m.device[0] == '/' && Resolved(m.device) == device))
            points.push_back(m.mountPoint);
    return points;
}

bool UnmountDisc(const std::string& devicePath, std::string* reason,
                 const std::string& mountsFile) {
    // Nothing is run when the device has no mount.
    if (MountPointsOf(devicePath, ReadMounts(mountsFile)).empty()) return true;
    std::string why;
    // A tool that is not installed counts as a failure without a reason. Each failed tool adds
    // "name: words" to why, joined by "; ".
    auto attempt = [&](const std::vector<std::string>& argv) {
        if (FindTool(argv[0]).empty()) return false;
        std::vector<std::string> out;
        int status = RunTool(argv, &out, {}, kUnmountTimeLimit);
        if (status == 0) return true;
        std::string said = status == kToolTimedOut ? "did not finish in time" : LastLine(out);
        if (!why.empty()) why += "; ";
        why += argv[0] + ": " + (said.empty() ? "failed" : said);
        return false;
    };
    // udisksctl unmounts one file system per call; a disc rarely has more than one.
    for (int round = 0; round < 4; ++round) {
        if (!attempt({"udisksctl", "unmount", "--no-user-interaction", "-b", devicePath}) &&
            !attempt({"umount", devicePath}))
            break;
        if (MountPointsOf(devicePath, ReadMounts(mountsFile)).empty()) return true;
    }
    // Rechecked because a round that reported failure may still have freed the device.
    if (MountPointsOf(devicePath, ReadMounts(mountsFile)).empty()) return true;
    if (reason) *reason = why.empty() ? "neither udisksctl nor umount is installed" : why;
    return false;
}

std::string UnmountFailureText(const std::string& devicePath, const std::string& reason,
                               const std::string& mountsFile) {
    std::string points;
    for (const std::string& point : MountPointsOf(devicePath, ReadMounts(mountsFile)))
        points += (points.empty() ? "" : ", ") + point;
    return "The disc in " + devicePath + " is mounted at " +
           (points.empty() ? std::string("a folder") : points) + " and cannot be unmounted (" +
           reason + "). Close what uses it, or unmount it, and try again.";
}

} // namespace engines
