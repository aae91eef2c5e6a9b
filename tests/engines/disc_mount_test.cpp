/*
 * Tests engines::UnmountDisc and engines::MountPointsOf against shell scripts standing in for
 * udisksctl and umount, and a mounts table written to a file. The fixture points PELLAM_TOOLS at a
 * temporary folder holding the scripts, and FAKE_MOUNTS and FAKE_CALLS at files the scripts write.
 * Each script appends its name to the call log and, when it works, empties the mounts file so the
 * disc no longer looks mounted. The tests then read the log back to see which tools ran and in
 * what order.
 */
#include "engines/tools/disc_mount.h"

#include "cd_engine_support.h"
#include "scoped_home.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class DiscMount : public ::testing::Test {
  protected:
    cdtest::TempDir dir;
    // Members are built in declaration order, so dir exists before dir_ copies its path, and dir_
    // is set before the ScopedEnv members below use it.
    const std::string dir_ = dir.path();
    testenv::ScopedEnv tools_{"PELLAM_TOOLS", dir_.c_str()};
    testenv::ScopedEnv mounts_{"FAKE_MOUNTS", (dir_ + "/mounts").c_str()};
    testenv::ScopedEnv calls_{"FAKE_CALLS", (dir_ + "/calls").c_str()};

    std::string Mounts() const { return dir_ + "/mounts"; }
    // A tool that logs its call, then either empties the mounts and succeeds, or fails saying so.
    void Tool(const std::string& name, bool works, const std::string& says) {
        std::string path = dir_ + "/" + name;
        std::ofstream(path) << "#!/bin/sh\necho " << name << " >> \"$FAKE_CALLS\"\n"
                            << (works ? ": > \"$FAKE_MOUNTS\"\n" : "") << "echo '" << says
                            << "' >&2\nexit " << (works ? 0 : 1) << "\n";
        // Without the execute bit the script could not be run as a tool.
        chmod(path.c_str(), 0755);
    }
    std::string Calls() const {
        std::ifstream in(dir_ + "/calls");
        std::string all, line;
        // Each line gets a trailing space, so a log of udisksctl then umount reads "udisksctl
        // umount ", as in the cases; a missing log gives "".
        while (std::getline(in, line))
            all += line + " ";
        return all;
    }
};

TEST_F(DiscMount, UnmountsThroughTheDesktopFirst) {
    const std::string busy = "Error unmounting /dev/sr0: target is busy";
    struct Case {
        const char* name;
        bool mounted;
        bool udisksWorks;
        bool umountWorks;
        bool unmounted;
        // The tools that must have run, in order: none when the disc is not mounted, only
        // udisksctl when it empties the mounts, and umount only after udisksctl failed.
        const char* calls;
    } cases[] = {
        {"not mounted: nothing to do", false, true, true, true, ""},
        {"the desktop's service unmounts", true, true, true, true, "udisksctl "},
        {"umount when the service fails", true, false, true, true, "udisksctl umount "},
        {"both fail: the reasons", true, false, false, false, "udisksctl umount "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's log; otherwise its calls would be counted again here.
        std::remove((dir_ + "/calls").c_str());
        std::ofstream(Mounts()) << (c.mounted ? "/dev/sr0 /media/me/MY\\040DISC udf ro 0 0\n"
                                              : "/dev/sda1 / ext4 rw 0 0\n");
        Tool("udisksctl", c.udisksWorks, busy);
        Tool("umount", c.umountWorks, "umount: /media/me/MY DISC: target is busy.");
        std::string reason;
        EXPECT_EQ(engines::UnmountDisc("/dev/sr0", &reason, Mounts()), c.unmounted);
        EXPECT_EQ(Calls(), c.calls);
        // On failure the reason must carry each tool's standard error, prefixed by the tool's
        // name.
        if (!c.unmounted) {
            EXPECT_NE(reason.find("udisksctl: " + busy), std::string::npos) << reason;
            EXPECT_NE(reason.find("umount: umount: /media/me/MY DISC: target is busy."),
                      std::string::npos)
                << reason;
        }
    }
}

TEST_F(DiscMount, FindsTheDeviceBehindALink) {
    const std::string node = dir_ + "/sr0", link = dir_ + "/cdrom";
    std::ofstream(node) << "";
    ASSERT_EQ(symlink(node.c_str(), link.c_str()), 0);
    // The table names the same disc twice, once by the file and once by the link to it, with an
    // unrelated entry between them.
    auto mounts =
        platform::ParseMounts(node + " /media/a iso9660 ro 0 0\n/dev/sda1 / ext4 rw 0 0\n" + link +
                              " /media/b udf ro 0 0\n");
    // Either path must find both mount points, in table order; a device not in the table finds
    // none.
    EXPECT_EQ(engines::MountPointsOf(link, mounts),
              (std::vector<std::string>{"/media/a", "/media/b"}));
    EXPECT_EQ(engines::MountPointsOf(node, mounts),
              (std::vector<std::string>{"/media/a", "/media/b"}));
    EXPECT_TRUE(engines::MountPointsOf("/dev/sr1", mounts).empty());
}

} // namespace
