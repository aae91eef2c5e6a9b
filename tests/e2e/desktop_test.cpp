// pellam-burn and the desktop around it: the helper programs it misses are named before the job,
// and the machine is kept awake while the job runs.
#include "command_output.h"
#include "fake_desktop_bus.h"
#include "scoped_home.h"
#include "test_files.h"
#include "tool_stand_ins.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#ifdef PELLAM_BURN

namespace {

namespace fs = std::filesystem;

struct PellamBurnDesktop : ::testing::Test {
    // Named after the running test, so each test gets its own home.
    std::string root = ::testing::TempDir() + "pellam-burn-desktop-" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::unique_ptr<testenv::ScopedUser> user;

    void SetUp() override { user = std::make_unique<testenv::ScopedUser>(root); }
    void TearDown() override { user.reset(); }
};

TEST_F(PellamBurnDesktop, AMissingProgramIsNamedWithItsPackageAndStopsOnlyTheJobsThatNeedIt) {
    struct Case {
        const char* args;
        const char* hidden;
        int status;
        const char* said;
        bool discRecorded;
    } cases[] = {
        // Without mplex no DVD can be made: nothing is started.
        {"--mode dvd dvd_pal_mpa.mpg", "mplex", 1,
         "pellam-burn: mplex is missing: it multiplexes the video and audio of each file for the "
         "DVD. Install the Debian package \"mjpegtools\". No DVD can be made without it.\n",
         false},
        // Without cdrdao no drive writes a CD, but the Image Recorder still records the disc.
        {"--mode vcd vcd_pal.mpg", "cdrdao", 0,
         "pellam-burn: cdrdao is missing: it writes the image to a CD in a drive and erases "
         "rewritable CDs. Install the Debian package \"cdrdao\".",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hidden);
        // Emptied for each case so the disc count below sees only this case's job.
        fs::remove_all(root + "/home/Pellam");
        testtools::MakeStandIns(root + "/tools", {c.hidden});
        const std::string env = "PATH=/nonexistent PELLAM_TOOLS='" + root + "/tools'";
        // Run from the fixtures folder so the bare file names in args resolve.
        const auto r = testcmd::RunCommand("cd '" + std::string(PELLAM_FIXTURES) + "' && " + env +
                                               " '" + PELLAM_BURN + "' " + c.args + " </dev/null",
                                           testcmd::Stderr::Captured);
        EXPECT_EQ(r.status, c.status) << r.output;
        // A substring search: the mplex message is matched whole with its newline, the cdrdao one
        // up to its package name.
        EXPECT_NE(r.output.find(c.said), std::string::npos) << r.output;
        // "Starting..." appears exactly when a disc was recorded.
        EXPECT_EQ(r.output.find("Starting...") != std::string::npos, c.discRecorded) << r.output;
        // A recorded VCD leaves one cue file; the refused DVD job leaves none.
        EXPECT_EQ(testfiles::FilesIn(root + "/home/Pellam/discs", ".cue").size(),
                  c.discRecorded ? 1u : 0u);
    }
}

TEST_F(PellamBurnDesktop, TheMachineIsKeptAwakeWhileTheJobRuns) {
    testbus::FakeDesktopBus bus(root + "/bus");
    // An empty address means the fake bus never wrote its ready file.
    ASSERT_FALSE(bus.Address().empty()) << "the fake bus did not come up";
    // The system bus address points at the fake bus, which also owns the logind name.
    const auto r =
        testcmd::RunCommand("DBUS_SYSTEM_BUS_ADDRESS='" + bus.Address() + "' '" + PELLAM_BURN +
                                "' --mode vcd '" + PELLAM_FIXTURES + "/vcd_pal.mpg' </dev/null",
                            testcmd::Stderr::Captured);
    EXPECT_EQ(r.status, 0) << r.output;
    // Both lines in this order: the sleep and idle lock was taken with these values and then let
    // go when the job ended.
    EXPECT_TRUE(bus.Recorded("Inhibit what=sleep:idle who=Pellam why=Burning a disc mode=block\n"
                             "Inhibit released\n"))
        << bus.Record();
    // A terminal user sees the end: no notification.
    EXPECT_EQ(bus.Record().find("Notify"), std::string::npos) << bus.Record();
}

} // namespace

#endif
