// A private connection to the system or the session bus, found the way libdbus finds them but
// without ever starting a bus: a program with no desktop session simply has none.
#pragma once

#include <QDBusConnection>
#include <QString>

#include <string>

namespace platform::dbus {

enum class Bus { System, Session };

// DBUS_SYSTEM_BUS_ADDRESS or the standard socket; DBUS_SESSION_BUS_ADDRESS or the user's
// $XDG_RUNTIME_DIR/bus when that exists; "" when there is no session bus to be had.
std::string BusAddress(Bus bus);

// Writes "<program>: <text>" to stderr the first time a given kind of trouble occurs in the
// process; the desktop's extras never stop the work they accompany.
enum class Trouble { Inhibit, Session, Count };
void TellOnce(Trouble kind, const std::string& text);

// Connects on construction, disconnects on destruction. Each object has a connection of its own,
// so that the bus sees it go (and drops what it held) when the object goes.
class BusConnection {
  public:
    explicit BusConnection(Bus bus);
    ~BusConnection();
    BusConnection(const BusConnection&) = delete;
    BusConnection& operator=(const BusConnection&) = delete;

    bool Connected() const { return connection_.isConnected(); }
    // Why it is not connected.
    std::string Error() const { return error_; }
    QDBusConnection& Get() { return connection_; }

  private:
    QString name_;
    QDBusConnection connection_;
    std::string error_;
    bool attempted_ = false;
};

} // namespace platform::dbus
