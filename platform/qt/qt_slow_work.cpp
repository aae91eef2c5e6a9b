#include "platform/qt/qt_slow_work.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

namespace platform {

void QtSlowWork::RunAndWait(const std::function<void()>& work) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        work();
        return;
    }
    QEventLoop loop;
    WorkerResult posted = worker_.Post([&] {
        work();
        // Queued, so that it also ends a loop that has not started yet.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    if (posted != WorkerResult::kPosted) {
        work(); // no thread to be had: the window waits without painting
        return;
    }
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker_.WaitIdle();
}

} // namespace platform
