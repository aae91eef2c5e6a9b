// The desktop session on D-Bus: sleep held off with SleepInhibitor, the progress on the taskbar
// entry with the com.canonical.Unity.LauncherEntry signal that KDE's and GNOME's docks read, and
// notifications through org.freedesktop.Notifications. Calls on the thread that made it.
#pragma once

#include "platform/desktop_session.h"

#include <memory>
#include <string>

namespace platform {

class SleepInhibitor;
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

  private:
    // The session bus, connected on first use; null when there is none.
    dbus::BusConnection* Session();

    std::string desktopId_, icon_;
    std::unique_ptr<SleepInhibitor> inhibitor_;
    std::unique_ptr<dbus::BusConnection> session_;
    bool sessionTried_ = false;
};

} // namespace platform
