#include "platform/dbus/sleep_inhibitor.h"

#include "platform/dbus/bus_connection.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QVariantMap>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

// A bus that does not answer must not hold up the burn for long.
constexpr int kInhibitReplyTimeoutMs = 3000;

constexpr char kLogindService[] = "org.freedesktop.login1";
constexpr char kLogindPath[] = "/org/freedesktop/login1";
constexpr char kLogindManager[] = "org.freedesktop.login1.Manager";
// Suspend and hibernate ("sleep") and the idle timer; the burn is not stopped by either.
constexpr char kLogindWhat[] = "sleep:idle";
constexpr char kLogindMode[] = "block";

constexpr char kPortalService[] = "org.freedesktop.portal.Desktop";
constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";
constexpr char kPortalInhibit[] = "org.freedesktop.portal.Inhibit";
constexpr char kPortalRequest[] = "org.freedesktop.portal.Request";
constexpr unsigned kPortalSuspend = 4;
constexpr unsigned kPortalIdle = 8;

std::string ErrorOf(const QDBusMessage& reply) {
    return reply.errorName().toStdString() + ": " + reply.errorMessage().toStdString();
}

} // namespace

struct SleepInhibitor::Portal {
    dbus::BusConnection bus{dbus::Bus::Session};
    QString request;
};

SleepInhibitor::SleepInhibitor(const std::string& why) {
    std::string logindError, portalError;
    if (AskLogind(why, logindError)) {
        holder_ = Holder::Logind;
        return;
    }
    if (AskPortal(why, portalError)) {
        holder_ = Holder::Portal;
        return;
    }
    // With no bus at all there is neither a logind nor a desktop that could put the machine to
    // sleep (a server, a container): nothing to warn about.
    if (!reachedBus_) return;
    dbus::TellOnce(dbus::Trouble::Inhibit, "the machine may go to sleep during the burn: logind (" +
                                               logindError + ") and the desktop portal (" +
                                               portalError + ") did not take the lock");
}

SleepInhibitor::~SleepInhibitor() {
    Release();
}

bool SleepInhibitor::AskLogind(const std::string& why, std::string& error) {
    dbus::BusConnection bus(dbus::Bus::System);
    if (!bus.Connected()) {
        error = bus.Error();
        return false;
    }
    reachedBus_ = true;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kLogindService, kLogindPath, kLogindManager, "Inhibit");
    call << QString(kLogindWhat) << QString(kInhibitWho) << QString::fromStdString(why)
         << QString(kLogindMode);
    const QDBusMessage reply = bus.Get().call(call, QDBus::Block, kInhibitReplyTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        error = ErrorOf(reply);
        return false;
    }
    const QList<QVariant> args = reply.arguments();
    const QDBusUnixFileDescriptor fd =
        args.isEmpty() ? QDBusUnixFileDescriptor() : args[0].value<QDBusUnixFileDescriptor>();
    // Our own copy, closed on exec: a program the burn starts must not keep the lock alive.
    fd_ = fd.isValid() ? ::fcntl(fd.fileDescriptor(), F_DUPFD_CLOEXEC, 0) : -1;
    if (fd_ < 0) error = "no lock in the reply";
    return fd_ >= 0;
}

bool SleepInhibitor::AskPortal(const std::string& why, std::string& error) {
    auto portal = std::make_unique<Portal>();
    if (!portal->bus.Connected()) {
        error = portal->bus.Error();
        return false;
    }
    reachedBus_ = true;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kPortalService, kPortalPath, kPortalInhibit, "Inhibit");
    QVariantMap options;
    options.insert("reason", QString::fromStdString(why));
    call << QString() << (kPortalSuspend | kPortalIdle) << options;
    const QDBusMessage reply = portal->bus.Get().call(call, QDBus::Block, kInhibitReplyTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        error = ErrorOf(reply);
        return false;
    }
    portal->request = reply.arguments()[0].value<QDBusObjectPath>().path();
    if (portal->request.isEmpty()) {
        error = "no request in the reply";
        return false;
    }
    portal_ = std::move(portal);
    return true;
}

void SleepInhibitor::Release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (portal_) {
        // Closing the request ends the lock; so would the connection's end, which follows.
        portal_->bus.Get().call(QDBusMessage::createMethodCall(kPortalService, portal_->request,
                                                               kPortalRequest, "Close"),
                                QDBus::Block, kInhibitReplyTimeoutMs);
        portal_.reset();
    }
    holder_ = Holder::None;
}

} // namespace platform
