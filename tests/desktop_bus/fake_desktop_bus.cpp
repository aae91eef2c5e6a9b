// A stand-in for the desktop's services on a private session bus (run it under dbus-run-session):
// logind's Inhibit, the desktop portal's Inhibit, org.freedesktop.Notifications, and a listener
// for the taskbar's LauncherEntry signal. Every call, and the end of each lock it handed out, is
// appended to the record file as one line the moment it happens.
//
// Usage: fake_desktop_bus --record FILE --ready FILE [--no-logind] [--hold FILE]
// The ready file is written, holding the bus address, once every name is owned. It runs until
// it is killed. With --hold the services are a desktop that does not answer: every reply waits
// until the held file exists ("Answered MEMBER" is recorded as each goes).
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDBusVirtualObject>
#include <QFile>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include <unistd.h>

namespace {

QString g_recordPath;
QString g_holdPath;

void Record(const QString& line) {
    QFile file(g_recordPath);
    if (!file.open(QIODevice::Append | QIODevice::Text)) return;
    file.write((line + "\n").toUtf8());
}

QString Text(const QVariant& v) {
    if (v.metaType().id() == QMetaType::Bool) return v.toBool() ? "true" : "false";
    return v.toString();
}

class Services : public QDBusVirtualObject {
    Q_OBJECT
    struct Held {
        QString bus, member;
        QDBusMessage reply;
    };
    QList<Held> held_;

    void Answer(const QDBusConnection& bus, const QDBusMessage& call, const QDBusMessage& reply) {
        if (g_holdPath.isEmpty()) {
            bus.send(reply);
            return;
        }
        held_.append({bus.name(), call.member(), reply});
        AnswerWhenLetGo();
    }

  public:
    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& m, const QDBusConnection& bus) override {
        const QString call = m.interface() + "." + m.member();
        const QList<QVariant> a = m.arguments();
        if (call == "org.freedesktop.login1.Manager.Inhibit" && a.size() == 4) {
            Record(QString("Inhibit what=%1 who=%2 why=%3 mode=%4")
                       .arg(a[0].toString(), a[1].toString(), a[2].toString(), a[3].toString()));
            int ends[2];
            if (::pipe(ends) != 0) return false;
            Answer(bus, m, m.createReply(QVariant::fromValue(QDBusUnixFileDescriptor(ends[1]))));
            ::close(ends[1]); // the reply holds its own copy; the caller's is the last one
            auto* watch = new QSocketNotifier(ends[0], QSocketNotifier::Read, this);
            connect(watch, &QSocketNotifier::activated, this, [watch, fd = ends[0]] {
                char byte;
                if (::read(fd, &byte, 1) > 0) return;
                Record("Inhibit released");
                watch->setEnabled(false);
                ::close(fd);
            });
            return true;
        }
        if (call == "org.freedesktop.portal.Inhibit.Inhibit" && a.size() == 3) {
            const QVariantMap options = qdbus_cast<QVariantMap>(a[2]);
            Record(QString("PortalInhibit flags=%1 reason=%2")
                       .arg(a[1].toUInt())
                       .arg(options.value("reason").toString()));
            Answer(bus, m,
                   m.createReply(QVariant::fromValue(
                       QDBusObjectPath("/org/freedesktop/portal/desktop/request/1/pellam"))));
            return true;
        }
        if (call == "org.freedesktop.portal.Request.Close") {
            Record("PortalClose " + m.path());
            Answer(bus, m, m.createReply());
            return true;
        }
        if (call == "org.freedesktop.Notifications.Notify" && a.size() == 8) {
            const QVariantMap hints = qdbus_cast<QVariantMap>(a[6]);
            Record(QString("Notify app=%1 icon=%2 summary=%3 body=%4 desktop-entry=%5")
                       .arg(a[0].toString(), a[2].toString(), a[3].toString(), a[4].toString(),
                            hints.value("desktop-entry").toString()));
            Answer(bus, m, m.createReply(QVariant::fromValue(1u)));
            return true;
        }
        return false;
    }

    // Sends the replies held so far once the held file exists.
    void AnswerWhenLetGo() {
        if (held_.isEmpty() || !QFile::exists(g_holdPath)) return;
        for (const auto& [bus, member, reply] : held_) {
            QDBusConnection(bus).send(reply);
            Record("Answered " + member);
        }
        held_.clear();
    }

  public slots:
    void OnUpdate(const QDBusMessage& m) {
        const QList<QVariant> a = m.arguments();
        if (a.size() != 2) return;
        const QVariantMap p = qdbus_cast<QVariantMap>(a[1]);
        Record(QString("Update %1 progress=%2 visible=%3")
                   .arg(a[0].toString(), Text(p.value("progress")),
                        Text(p.value("progress-visible"))));
    }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString ready;
    bool logind = true;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--record" && i + 1 < args.size()) g_recordPath = args[++i];
        if (args[i] == "--ready" && i + 1 < args.size()) ready = args[++i];
        if (args[i] == "--no-logind") logind = false;
        if (args[i] == "--hold" && i + 1 < args.size()) g_holdPath = args[++i];
    }
    if (g_recordPath.isEmpty() || ready.isEmpty()) return 2;

    QDBusConnection bus = QDBusConnection::sessionBus();
    Services services;
    QTimer letGo;
    QObject::connect(&letGo, &QTimer::timeout, &services,
                     [&services] { services.AnswerWhenLetGo(); });
    if (!g_holdPath.isEmpty()) letGo.start(20);
    if (!bus.registerVirtualObject("/", &services, QDBusConnection::SubPath)) return 1;
    bus.connect(QString(), QString(), "com.canonical.Unity.LauncherEntry", "Update", &services,
                SLOT(OnUpdate(QDBusMessage)));
    QStringList names{"org.freedesktop.Notifications", "org.freedesktop.portal.Desktop"};
    if (logind) names << "org.freedesktop.login1";
    for (const QString& name : names)
        if (!bus.registerService(name)) return 1;

    // Whole or not at all: the test reads it as soon as it is there.
    QFile file(ready + ".part");
    if (!file.open(QIODevice::WriteOnly)) return 1;
    file.write(qgetenv("DBUS_SESSION_BUS_ADDRESS"));
    file.close();
    if (!file.rename(ready)) return 1;
    return app.exec();
}

#include "fake_desktop_bus.moc"
