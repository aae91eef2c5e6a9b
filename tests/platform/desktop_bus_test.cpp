// The desktop session against a private bus whose services record what they were asked.
#include "fake_desktop_bus.h"
#include "scoped_home.h"

#include "platform/dbus/bus_connection.h"
#include "platform/dbus/dbus_desktop_session.h"
#include "platform/dbus/sleep_inhibitor.h"
#include "platform/desktop_ids.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using platform::SleepInhibitor;

std::vector<std::string> LinesStarting(const std::string& text, const std::string& start) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(start, 0) == 0) lines.push_back(line);
    return lines;
}

struct DesktopBus : ::testing::Test {
    std::string folder = ::testing::TempDir() + "desktop-bus-" +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::optional<testbus::FakeDesktopBus> bus;
    std::optional<testenv::ScopedEnv> system, session;

    // Both buses are the fake's.
    void StartBus(bool logind, bool held = false) {
        bus.emplace(folder, logind, held);
        ASSERT_FALSE(bus->Address().empty()) << "the fake bus did not come up";
        system.emplace("DBUS_SYSTEM_BUS_ADDRESS", bus->Address().c_str());
        session.emplace("DBUS_SESSION_BUS_ADDRESS", bus->Address().c_str());
    }
};

TEST_F(DesktopBus, LogindHoldsTheLockUntilItsDescriptorIsClosed) {
    StartBus(true);
    std::optional<SleepInhibitor> awake(std::in_place, "Burning a disc");
    EXPECT_EQ(awake->HeldBy(), SleepInhibitor::Holder::Logind);
    EXPECT_TRUE(bus->Recorded("Inhibit what=sleep:idle who=Pellam why=Burning a disc mode=block"))
        << bus->Record();
    EXPECT_EQ(bus->Record().find("released"), std::string::npos);
    awake->Release();
    EXPECT_EQ(awake->HeldBy(), SleepInhibitor::Holder::None);
    EXPECT_TRUE(bus->Recorded("Inhibit released")) << bus->Record();
    awake.reset(); // a second release closes nothing more
}

TEST_F(DesktopBus, TheDestructorGivesTheLockBack) {
    StartBus(true);
    { SleepInhibitor awake("Burning a disc"); }
    EXPECT_TRUE(bus->Recorded("Inhibit released")) << bus->Record();
}

TEST_F(DesktopBus, WithoutLogindThePortalHoldsTheLock) {
    StartBus(false);
    SleepInhibitor awake("Burning a disc");
    EXPECT_EQ(awake.HeldBy(), SleepInhibitor::Holder::Portal);
    // Suspend (4) and idle (8).
    EXPECT_TRUE(bus->Recorded("PortalInhibit flags=12 reason=Burning a disc")) << bus->Record();
    awake.Release();
    EXPECT_TRUE(bus->Recorded("PortalClose /org/freedesktop/portal/desktop/request/1/pellam"))
        << bus->Record();
}

TEST_F(DesktopBus, NoBusAtAllLeavesTheWorkGoingOn) {
    testenv::ScopedEnv system("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + folder + "-none").c_str());
    testenv::ScopedEnv session("DBUS_SESSION_BUS_ADDRESS", nullptr);
    testenv::ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
    SleepInhibitor awake("Burning a disc");
    EXPECT_EQ(awake.HeldBy(), SleepInhibitor::Holder::None);
    platform::DBusDesktopSession desktop(platform::kBurnerDesktopId, "pellam-icon");
    desktop.InhibitSleep("Burning a disc");
    desktop.ShowProgress(0.5, true);
    desktop.Notify("Burn finished", "Done");
    desktop.ReleaseSleep();
}

// A socket that is not there is not asked for: the bus library and its thread stay unused.
TEST_F(DesktopBus, AnAddressWithoutItsSocketIsNotTried) {
    const std::string missing = folder + "-none";
    const struct {
        std::string address;
        std::string error;
    } cases[] = {
        {"unix:path=" + missing, "no bus at " + missing},
        {"unix:path=" + missing + ",guid=0123456789abcdef0123456789abcdef", "no bus at " + missing},
        // Other forms are the bus library's to judge.
        {"unix:abstract=" + missing, ""},
        {"unix:path=" + missing + ";unix:path=" + missing + "-too", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        testenv::ScopedEnv session("DBUS_SESSION_BUS_ADDRESS", c.address.c_str());
        platform::dbus::BusConnection bus(platform::dbus::Bus::Session);
        EXPECT_FALSE(bus.Connected());
        if (c.error.empty())
            EXPECT_EQ(bus.Error().rfind("no bus at ", 0), std::string::npos) << bus.Error();
        else
            EXPECT_EQ(bus.Error(), c.error);
    }
}

TEST_F(DesktopBus, TaskbarProgressAndNotificationReachTheDesktop) {
    StartBus(true);
    platform::DBusDesktopSession desktop(platform::kBurnerDesktopId, "pellam-icon");
    desktop.InhibitSleep("Burning a disc");
    desktop.ShowProgress(0.25, true);
    desktop.ShowProgress(1.5, true); // never past the end
    desktop.ShowProgress(0, false);
    desktop.ReleaseSleep();
    // A body that looks like markup is shown as it is written.
    desktop.Notify("Burn failed", "The disc was recorded into: /tmp/a&b <c>.bin");
    const std::string uri = "application://io.github.pellam.Vandrel.desktop";
    ASSERT_TRUE(bus->Recorded("visible=false")) << bus->Record();
    // The signals in the order they were sent; the lock's end comes by a way of its own.
    EXPECT_EQ(LinesStarting(bus->Record(), "Update "),
              (std::vector<std::string>{"Update " + uri + " progress=0.25 visible=true",
                                        "Update " + uri + " progress=1 visible=true",
                                        "Update " + uri + " progress=0 visible=false"}));
    EXPECT_TRUE(bus->Recorded("Notify app=Pellam icon=pellam-icon summary=Burn failed "
                              "body=The disc was recorded into: /tmp/a&amp;b &lt;c&gt;.bin "
                              "desktop-entry=io.github.pellam.Vandrel"))
        << bus->Record();
    EXPECT_TRUE(bus->Recorded("Inhibit released")) << bus->Record();
}

// A desktop that does not answer does not hold up the window: each call returns while the
// question is still unanswered, and the lock taken when the answer comes is kept until it is given
// back, the progress and the notification going out after it.
TEST_F(DesktopBus, CallsReturnWhileTheDesktopHasNotAnswered) {
    StartBus(true, true);
    platform::DBusDesktopSession desktop(platform::kBurnerDesktopId, "pellam-icon");
    desktop.InhibitSleep("Burning a disc");
    desktop.ShowProgress(0.5, true);
    desktop.Notify("Burn finished", "Done");
    ASSERT_TRUE(bus->Recorded("Inhibit what=sleep:idle")) << bus->Record();
    EXPECT_EQ(bus->Record().find("Answered"), std::string::npos) << bus->Record();

    bus->LetAnswer();
    EXPECT_EQ(desktop.SleepHolder(), SleepInhibitor::Holder::Logind) << bus->Record();
    EXPECT_TRUE(bus->Recorded("progress=0.5 visible=true")) << bus->Record();
    EXPECT_TRUE(bus->Recorded("Notify app=Pellam icon=pellam-icon summary=Burn finished body=Done"))
        << bus->Record();
    EXPECT_EQ(bus->Record().find("Inhibit released"), std::string::npos) << bus->Record();
    desktop.ReleaseSleep();
    EXPECT_EQ(desktop.SleepHolder(), SleepInhibitor::Holder::None);
    EXPECT_TRUE(bus->Recorded("Inhibit released")) << bus->Record();
}

// The end of the session carries out what was asked before it: the lock goes with it.
TEST_F(DesktopBus, TheEndOfTheSessionGivesTheLockBack) {
    StartBus(true);
    {
        platform::DBusDesktopSession desktop(platform::kBurnerDesktopId, "pellam-icon");
        desktop.InhibitSleep("Burning a disc");
        desktop.ShowProgress(0, false);
    }
    EXPECT_TRUE(bus->Recorded("Inhibit what=sleep:idle")) << bus->Record();
    EXPECT_TRUE(bus->Recorded("visible=false")) << bus->Record();
    EXPECT_TRUE(bus->Recorded("Inhibit released")) << bus->Record();
}

} // namespace
