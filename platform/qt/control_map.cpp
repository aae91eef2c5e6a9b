/*
 * Writes a JSON description of the visible top-level windows and their named controls to a file,
 * refreshing it on a timer. Describe walks every window through DescribeWindow, which adds
 * geometry and per-class content for each qualifying child. Update compares that text with the
 * last successful write and replaces the file only when it differs. StartControlMapFromEnvironment
 * picks a per-process file name inside the folder named by the environment variable.
 */
#include "platform/qt/control_map.h"

#include "platform/atomic_file.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

namespace platform {

namespace {

// Often enough that a test waiting for a window or a text sees it soon, seldom enough to cost
// nothing beside the program's own work.
constexpr int kUpdatePeriodMs = 100;

// Coordinates are global screen pixels of the widget's own top-left corner, and the size is the
// widget's own width and height, so window frames are not counted.
void PutGeometry(QJsonObject& out, const QWidget& widget) {
    const QPoint origin = widget.mapToGlobal(QPoint(0, 0));
    out["x"] = origin.x();
    out["y"] = origin.y();
    out["w"] = widget.width();
    out["h"] = widget.height();
}

// The class checks are exclusive and run in this order, and only the first match adds keys. A
// widget of none of these classes gets no content keys.
void PutContent(QJsonObject& out, const QWidget& widget) {
    if (auto* label = qobject_cast<const QLabel*>(&widget)) {
        out["text"] = label->text();
    } else if (auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
        out["text"] = button->text();
        if (button->isCheckable()) out["checked"] = button->isChecked();
    } else if (auto* edit = qobject_cast<const QLineEdit*>(&widget)) {
        out["text"] = edit->text();
    } else if (auto* combo = qobject_cast<const QComboBox*>(&widget)) {
        out["text"] = combo->currentText();
        QJsonArray items;
        for (int i = 0; i < combo->count(); ++i)
            items.append(combo->itemText(i));
        out["items"] = items;
    } else if (auto* plain = qobject_cast<const QPlainTextEdit*>(&widget)) {
        out["text"] = plain->toPlainText();
    } else if (auto* rich = qobject_cast<const QTextEdit*>(&widget)) {
        out["text"] = rich->toPlainText();
    } else if (auto* bar = qobject_cast<const QProgressBar*>(&widget)) {
        out["value"] = bar->value();
    } else if (auto* view = qobject_cast<const QAbstractItemView*>(&widget)) {
        // A view without a model gets no "rows"; otherwise only the top-level row count under the
        // root index is given.
        if (view->model()) out["rows"] = view->model()->rowCount(view->rootIndex());
    }
}

QJsonObject DescribeWindow(QWidget& window) {
    QJsonObject out;
    out["title"] = window.windowTitle();
    out["name"] = window.objectName();
    out["class"] = QString::fromLatin1(window.metaObject()->className());
    // The window id is written as a decimal string.
    out["id"] = QString::number(window.effectiveWinId());
    out["active"] = window.isActiveWindow();
    out["modal"] = window.isModal();
    if (auto* box = qobject_cast<QMessageBox*>(&window)) out["text"] = box->text();
    PutGeometry(out, window);
    QJsonArray controls;
    // findChildren searches recursively, so nested controls at any depth are listed flat under
    // their window.
    for (QWidget* child : window.findChildren<QWidget*>()) {
        // Qt's own inner parts carry names of their own ("qt_..."): not controls of ours.
        const QString name = child->objectName();
        if (name.isEmpty() || name.startsWith("qt_") || !child->isVisible()) continue;
        // window() is the nearest ancestor that is a window; without this check, a dialog parented
        // here would appear both under this window and on its own.
        if (child->window() != &window) continue; // a child window is listed on its own
        QJsonObject control;
        control["name"] = name;
        control["class"] = QString::fromLatin1(child->metaObject()->className());
        control["enabled"] = child->isEnabled();
        control["focus"] = child->hasFocus();
        PutGeometry(control, *child);
        PutContent(control, *child);
        controls.append(control);
    }
    out["controls"] = controls;
    return out;
}

} // namespace

ControlMap::ControlMap(QString path, QObject* parent) : QObject(parent), m_path(std::move(path)) {
    // The timer is parented to the map, so it is destroyed with it. The first Update runs
    // immediately, so the file exists before the first tick.
    m_timer = new QTimer(this);
    m_timer->setInterval(kUpdatePeriodMs);
    connect(m_timer, &QTimer::timeout, this, &ControlMap::Update);
    m_timer->start();
    Update();
}

ControlMap::~ControlMap() {
    QFile::remove(m_path);
}

QByteArray ControlMap::Describe() {
    QJsonArray windows;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && !window->isMinimized()) windows.append(DescribeWindow(*window));
    QJsonObject root;
    root["windows"] = windows;
    // The compact form gives the same bytes for the same state, which is what the byte comparison
    // in Update relies on.
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

void ControlMap::Update() {
    QByteArray now = Describe();
    // m_written advances only after a successful write, so a failed write is retried on the next
    // tick.
    if (now == m_written) return;
    if (WriteFileAtomically(m_path.toStdString(), std::string_view(now.constData(), now.size())))
        m_written = std::move(now);
}

std::unique_ptr<ControlMap> StartControlMapFromEnvironment() {
    const QString folder = qEnvironmentVariable(kControlMapVariable);
    // An unset or empty variable means no map at all.
    if (folder.isEmpty()) return nullptr;
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // For example, program "editor" with pid 4242 and folder "/tmp/maps" writes
    // "/tmp/maps/editor-4242.json".
    return std::make_unique<ControlMap>(QDir(folder).filePath(
        QString("%1-%2.json").arg(program).arg(QCoreApplication::applicationPid())));
}

} // namespace platform
