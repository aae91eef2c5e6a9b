#include "platform/qt/qt_message_boxes.h"

#include "platform/qt/ui_language.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <vector>

namespace platform {

namespace {

// The boxes this process has open on the window's thread, innermost last.
std::vector<QPointer<QMessageBox>>& OpenBoxes() {
    static std::vector<QPointer<QMessageBox>> boxes;
    return boxes;
}

int ShowHere(const std::string& text, const std::string& caption, unsigned type) {
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton preferred;
    switch (type & MB_BUTTONS_MASK) {
    case MB_OKCANCEL:
        buttons = QMessageBox::Ok | QMessageBox::Cancel;
        preferred = QMessageBox::Ok;
        break;
    case MB_YESNOCANCEL:
        buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        preferred = QMessageBox::Yes;
        break;
    case MB_YESNO:
        buttons = QMessageBox::Yes | QMessageBox::No;
        preferred = QMessageBox::Yes;
        break;
    case MB_RETRYCANCEL:
        buttons = QMessageBox::Retry | QMessageBox::Cancel;
        preferred = QMessageBox::Retry;
        break;
    default:
        buttons = QMessageBox::Ok;
        preferred = QMessageBox::Ok;
        break;
    }
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (type & MB_ICON_MASK) {
    case MB_ICONERROR:
        icon = QMessageBox::Critical;
        break;
    case MB_ICONQUESTION:
        icon = QMessageBox::Question;
        break;
    case MB_ICONWARNING:
        icon = QMessageBox::Warning;
        break;
    case MB_ICONINFORMATION:
        icon = QMessageBox::Information;
        break;
    default:
        break;
    }
    // The logic speaks English; the box speaks the user's language.
    QString title = caption.empty() ? QApplication::applicationDisplayName() : TrText(caption);
    QMessageBox box(icon, title, TrText(text), buttons, QApplication::activeWindow());
    box.setDefaultButton(preferred);
    OpenBoxes().push_back(&box);
    const int answer = box.exec();
    std::erase_if(OpenBoxes(), [&](const QPointer<QMessageBox>& b) { return !b || b == &box; });
    switch (answer) {
    case QMessageBox::Ok:
        return IDOK;
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    case QMessageBox::Retry:
        return IDRETRY;
    default:
        return IDCANCEL; // also the window's close button
    }
}

bool OffTheWindowThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() != app->thread();
}

} // namespace

int QtMessageBoxes::Show(const std::string& text, const std::string& caption, unsigned type) {
    if (!OffTheWindowThread()) return ShowHere(text, caption, type);
    // A writer's thread reports a failure: widgets live on the window's thread only. A box with
    // nothing to choose is shown there and the thread goes on, so that it never waits for a
    // window that may be waiting for it; a question waits for its answer.
    QCoreApplication* app = QCoreApplication::instance();
    if ((type & MB_BUTTONS_MASK) == MB_OK) {
        QMetaObject::invokeMethod(
            app, [text, caption, type] { ShowHere(text, caption, type); }, Qt::QueuedConnection);
        return IDOK;
    }
    int answer = IDCANCEL;
    QMetaObject::invokeMethod(
        app, [&] { answer = ShowHere(text, caption, type); }, Qt::BlockingQueuedConnection);
    return answer;
}

void QtMessageBoxes::CloseOpenBoxes() {
    if (OffTheWindowThread()) return;
    for (const QPointer<QMessageBox>& box : OpenBoxes())
        if (box) box->done(QMessageBox::Cancel);
}

void QtMessageBoxes::Beep(unsigned) {
    if (OffTheWindowThread())
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QApplication::beep(); });
    else
        QApplication::beep();
}

} // namespace platform
