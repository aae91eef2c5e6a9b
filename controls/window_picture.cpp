/*
 * Runs the Qt event loop for a set time so shown widgets get painted, then grabs one widget into a
 * PNG file.
 */
#include "controls/window_picture.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPixmap>
#include <QThread>
#include <QWidget>

namespace controls {

void SettleEvents(int ms) {
    QDeadlineTimer until(ms);
    while (!until.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

bool SaveWindowPicture(QWidget& window, const QString& path) {
    SettleEvents(300);
    return window.grab().save(path, "PNG");
}

} // namespace controls
