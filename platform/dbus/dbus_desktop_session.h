// The desktop session on D-Bus: sleep held off with SleepInhibitor, the progress on the taskbar
// entry with the com.canonical.Unity.LauncherEntry signal that KDE's and GNOME's docks read, and
// notifications through org.freedesktop.Notifications.
//
// A bus can be slow or silent (connecting alone may wait for it): every call is carried out in
// order on a thread the session owns and returns at once, so that the window never waits for the
// desktop. The end of the session carries out what was asked (the lock given back, the progress
// taken off, the last notification) before it returns.
#pragma once

#include "platform/dbus/sleep_inhibitor.h"
#include "platform/desktop_session.h"
#include "platform/worker.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {

namespace dbus {
class BusConnection;
}

// The name notifications carry as their sender.
inline constexpr char kNotificationAppName[] = "Pellam";

class DBusDesktopSession : public DesktopSession {
  public:
    // desktopId: the program's desktop file ID without ".desktop"; icon: its icon name.
    DBusDesktopSession(std::string desktopId, std::string icon);
    ~DBusDesktopSession() override;

    void InhibitSleep(const std::string& why) override;
    void ReleaseSleep() override;
    void ShowProgress(double fraction, bool visible) override;
    void Notify(const std::string& summary, const std::string& body) override;

    // Who holds the sleep lock once every call made so far has been carried out.
    SleepInhibitor::Holder SleepHolder();

  private:
    // Runs on the session's thread (on the caller's only when the system gives no thread).
    void Post(std::function<void()> task);
    // The session bus, connected on first use; null when there is none. On the session's thread.
    dbus::BusConnection* Session();

    // Used on the session's thread only.
    std::string desktopId_, icon_;
    std::unique_ptr<SleepInhibitor> inhibitor_;
    std::unique_ptr<dbus::BusConnection> session_;
    bool sessionTried_ = false;
    // Last: its thread ends before what its tasks use goes.
    Worker worker_;
};

} // namespace platform
