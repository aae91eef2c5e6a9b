/*
 * Carries out each desktop request as a task on the session's own worker, so the caller returns at
 * once and the bus is used from one thread. The session bus is connected once, by the first task
 * that needs it; a failure is kept, so later tasks skip quietly. The sleep lock is an inhibitor
 * made and dropped by tasks. SleepHolder and the destructor post a task and then wait for the
 * worker to go idle, which is how they see, or finish, everything queued before them.
 */
#include "platform/dbus/dbus_desktop_session.h"

#include "platform/dbus/bus_connection.h"
#include "platform/dbus/sleep_inhibitor.h"

#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

#include <algorithm>
#include <utility>

namespace platform {

namespace {

constexpr char kLauncherEntryPath[] = "/com/canonical/unity/launcherentry/pellam";
constexpr char kLauncherEntryInterface[] = "com.canonical.Unity.LauncherEntry";

constexpr char kNotificationsService[] = "org.freedesktop.Notifications";
constexpr char kNotificationsPath[] = "/org/freedesktop/Notifications";
constexpr char kNotificationsInterface[] = "org.freedesktop.Notifications";
constexpr int kNotificationServerTimeout = -1; // the server's own

} // namespace

DBusDesktopSession::DBusDesktopSession(std::string desktopId, std::string icon)
    : desktopId_(std::move(desktopId)), icon_(std::move(icon)) {}

DBusDesktopSession::~DBusDesktopSession() {
    // The connections end on the thread that made them, after everything asked of them.
    Post([this] {
        inhibitor_.reset();
        session_.reset();
    });
    // The wait must come before returning, or the members the queued tasks use would be destroyed
    // while those tasks still run.
    worker_.WaitIdle();
}

void DBusDesktopSession::Post(std::function<void()> task) {
    // A task the worker does not take runs at once on the caller's thread, so no request is lost;
    // the caller then waits as long as the bus takes.
    if (worker_.Post(task) != WorkerResult::kPosted) task();
}

void DBusDesktopSession::InhibitSleep(const std::string& why) {
    Post([this, why] {
        // A second call while an inhibitor exists keeps the first reason. The object is kept even
        // when no lock was taken, so a new attempt needs ReleaseSleep first.
        if (!inhibitor_) inhibitor_ = std::make_unique<SleepInhibitor>(why);
    });
}

void DBusDesktopSession::ReleaseSleep() {
    Post([this] { inhibitor_.reset(); });
}

SleepInhibitor::Holder DBusDesktopSession::SleepHolder() {
    SleepInhibitor::Holder holder = SleepInhibitor::Holder::None;
    // holder is captured by reference, which is why the wait below has to come before it is read
    // and returned.
    Post([this, &holder] {
        holder = inhibitor_ ? inhibitor_->HeldBy() : SleepInhibitor::Holder::None;
    });
    worker_.WaitIdle();
    return holder;
}

dbus::BusConnection* DBusDesktopSession::Session() {
    // The attempt is made once per session: after a failure each later call returns null without
    // trying again, and TellOnce prints the trouble at most once per process.
    if (!sessionTried_) {
        sessionTried_ = true;
        auto bus = std::make_unique<dbus::BusConnection>(dbus::Bus::Session);
        if (bus->Connected())
            session_ = std::move(bus);
        else
            dbus::TellOnce(dbus::Trouble::Session,
                           "no taskbar progress and no notifications: " + bus->Error());
    }
    return session_.get();
}

void DBusDesktopSession::ShowProgress(double fraction, bool visible) {
    Post([this, fraction, visible] {
        dbus::BusConnection* bus = Session();
        if (!bus) return;
        QDBusMessage signal =
            QDBusMessage::createSignal(kLauncherEntryPath, kLauncherEntryInterface, "Update");
        QVariantMap properties;
        // Out-of-range fractions are clamped: 1.3 is sent as 1.0 and -0.2 as 0.0.
        properties.insert("progress", std::clamp(fraction, 0.0, 1.0));
        properties.insert("progress-visible", visible);
        signal << QString::fromStdString("application://" + desktopId_ + ".desktop") << properties;
        bus->Get().send(signal);
    });
}

void DBusDesktopSession::Notify(const std::string& summary, const std::string& body) {
    Post([this, summary, body] {
        dbus::BusConnection* bus = Session();
        if (!bus) return;
        QDBusMessage call = QDBusMessage::createMethodCall(
            kNotificationsService, kNotificationsPath, kNotificationsInterface, "Notify");
        // The arguments follow the Notify signature: app name, 0 for a new notification rather
        // than a replacement, icon, summary, body, no actions, hints and timeout.
        QVariantMap hints;
        hints.insert("desktop-entry", QString::fromStdString(desktopId_));
        // Servers may read the body as markup: a path with "&" or "<" in it must stay as it is.
        call << QString(kNotificationAppName) << 0u << QString::fromStdString(icon_)
             << QString::fromStdString(summary) << QString::fromStdString(body).toHtmlEscaped()
             << QStringList() << hints << kNotificationServerTimeout;
        // The reply (the notification's number) is of no use: nothing waits for it.
        bus->Get().send(call);
    });
}

} // namespace platform
