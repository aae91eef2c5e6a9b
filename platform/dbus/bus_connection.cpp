#include "platform/dbus/bus_connection.h"

#include <QDBusError>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace platform::dbus {

namespace {

constexpr char kDefaultSystemBus[] = "unix:path=/var/run/dbus/system_bus_socket";

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The socket of an address that names only one, "unix:path=<socket>[,key=value...]"; "" for any
// other form, which only the bus library can judge.
std::string SoleSocketPath(const std::string& address) {
    constexpr char kUnixPath[] = "unix:path=";
    if (address.rfind(kUnixPath, 0) != 0 || address.find(';') != std::string::npos) return "";
    const std::size_t start = sizeof kUnixPath - 1;
    return address.substr(start, address.find(',', start) - start);
}

} // namespace

std::string BusAddress(Bus bus) {
    if (bus == Bus::System) {
        const std::string address = Env("DBUS_SYSTEM_BUS_ADDRESS");
        return address.empty() ? kDefaultSystemBus : address;
    }
    std::string address = Env("DBUS_SESSION_BUS_ADDRESS");
    if (!address.empty()) return address;
    const std::string runtime = Env("XDG_RUNTIME_DIR");
    if (!runtime.empty() && ::access((runtime + "/bus").c_str(), F_OK) == 0)
        return "unix:path=" + runtime + "/bus";
    return "";
}

void TellOnce(Trouble kind, const std::string& text) {
    static std::atomic<bool> told[static_cast<int>(Trouble::Count)];
    if (told[static_cast<int>(kind)].exchange(true)) return;
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, text.c_str());
}

BusConnection::BusConnection(Bus bus)
    : name_(QStringLiteral("pellam-%1").arg(reinterpret_cast<quintptr>(this), 0, 16)),
      connection_(QString()) {
    const std::string address = BusAddress(bus);
    if (address.empty()) {
        error_ = "no session bus";
        return;
    }
    // Without a socket there is nothing to connect to; not asking spares starting the bus
    // library's thread in a process that will never use it.
    if (const std::string socket = SoleSocketPath(address);
        !socket.empty() && ::access(socket.c_str(), F_OK) != 0) {
        error_ = "no bus at " + socket;
        return;
    }
    attempted_ = true;
    connection_ = QDBusConnection::connectToBus(QString::fromStdString(address), name_);
    if (!connection_.isConnected()) {
        error_ = connection_.lastError().message().toStdString();
        if (error_.empty()) error_ = "cannot connect to " + address;
    }
}

BusConnection::~BusConnection() {
    // Even a failed attempt is registered under its name until it is taken off.
    if (attempted_) QDBusConnection::disconnectFromBus(name_);
}

} // namespace platform::dbus
