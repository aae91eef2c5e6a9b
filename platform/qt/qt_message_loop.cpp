/*
 * Carries window messages to and from the thread of a Qt object. Post wraps a message in a queued
 * event. SendAcross queues a call and blocks on a condition variable until the loop's thread has
 * run it. Timers are QTimers keyed by window and id. The mutex guards the adopted windows and the
 * pending sends, while the timer map is touched only on the loop's thread. Deliver checks adoption
 * again, so a window forgotten while its message was in flight gets nothing, and Forget releases
 * that window's waiting senders with result 0.
 */
#include "platform/qt/qt_message_loop.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

namespace platform {

namespace {

// The event type varies with the message number, so event() recognises this class by dynamic_cast
// rather than by its type.
class MessageEvent : public QEvent {
  public:
    MessageEvent(HWND window, unsigned message, WPARAM wParam, LPARAM lParam)
        : QEvent(QtMessageLoop::EventTypeOf(message)), window(window), message(message),
          wParam(wParam), lParam(lParam) {}
    HWND window;
    unsigned message;
    WPARAM wParam;
    LPARAM lParam;
};

} // namespace

QEvent::Type QtMessageLoop::EventTypeOf(unsigned message) {
    // A number inside Qt's user range travels as itself, e.g. 0x8001 stays 0x8001. Every other
    // number shares one type, registered on the first call.
    if (message >= QEvent::User && message <= QEvent::MaxUser)
        return static_cast<QEvent::Type>(message);
    static const QEvent::Type other = static_cast<QEvent::Type>(QEvent::registerEventType());
    return other;
}

QtMessageLoop::QtMessageLoop(QObject* parent) : QObject(parent) {}

QtMessageLoop::~QtMessageLoop() {
    // The set is copied under the lock, and the windows are detached after the lock is released,
    // so the lock is not held while calling into each window.
    std::set<HWND> windows;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        windows = m_windows;
    }
    for (HWND w : windows)
        w->AttachLoop(nullptr);
}

bool QtMessageLoop::IsLoopThread() const {
    return QThread::currentThread() == thread();
}

void QtMessageLoop::Adopt(HWND window) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_windows.insert(window);
}

void QtMessageLoop::Forget(HWND window) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_windows.erase(window);
        // Its senders stop waiting: whoever forgets a window may be about to wait for them.
        for (auto it = m_sends.begin(); it != m_sends.end();) {
            if ((*it)->window == window) {
                (*it)->done = true;
                it = m_sends.erase(it);
            } else {
                ++it;
            }
        }
    }
    m_sent.notify_all();
    // Timer deletion has to happen on the loop's thread, because the timer map is touched only
    // there.
    auto drop = [this, window] {
        for (auto it = m_timers.begin(); it != m_timers.end();) {
            if (it->first.first == window) {
                delete it->second;
                it = m_timers.erase(it);
            } else {
                ++it;
            }
        }
    };
    // From another thread the timers go later: they deliver nothing meanwhile, and waiting for
    // the loop's thread here could deadlock against it.
    if (IsLoopThread())
        drop();
    else
        QMetaObject::invokeMethod(this, drop, Qt::QueuedConnection);
}

LRESULT QtMessageLoop::Deliver(HWND window, unsigned message, WPARAM wParam, LPARAM lParam) {
    {
        // A window that went away while its message was on the way gets nothing.
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_windows.count(window)) return 0;
    }
    // OnMessage runs without the lock, so a handler may Post, Send or Forget without deadlocking
    // on it.
    return window->OnMessage(message, wParam, lParam);
}

bool QtMessageLoop::Post(HWND window, unsigned message, WPARAM wParam, LPARAM lParam) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_windows.count(window)) return false;
    }
    // postEvent takes ownership of the event, and it is deleted after event() has handled it.
    QCoreApplication::postEvent(this, new MessageEvent(window, message, wParam, lParam));
    return true;
}

LRESULT QtMessageLoop::SendAcross(HWND window, unsigned message, WPARAM wParam, LPARAM lParam) {
    // On the loop's own thread the message is delivered directly; queuing it and then waiting
    // would block forever.
    if (IsLoopThread()) return Deliver(window, message, wParam, lParam);
    // The shared pointer keeps the record alive for both the waiter and the queued call, whichever
    // of them finishes last.
    auto send = std::make_shared<PendingSend>();
    send->window = window;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_windows.count(window)) return 0;
        // The send is registered before it is queued, so a Forget in between still finds it and
        // releases the waiter.
        m_sends.insert(send);
    }
    QMetaObject::invokeMethod(
        this,
        [this, send, message, wParam, lParam] {
            {
                std::lock_guard<std::mutex> guard(m_lock);
                if (send->done) return; // its window was forgotten meanwhile
            }
            LRESULT result = Deliver(send->window, message, wParam, lParam);
            {
                std::lock_guard<std::mutex> guard(m_lock);
                send->done = true;
                send->result = result;
                m_sends.erase(send);
            }
            m_sent.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock<std::mutex> guard(m_lock);
    // The predicate guards against spurious wakeups. A wakeup comes either from the queued call or
    // from Forget.
    m_sent.wait(guard, [&] { return send->done; });
    return send->result;
}

bool QtMessageLoop::event(QEvent* e) {
    if (auto* m = dynamic_cast<MessageEvent*>(e)) {
        Deliver(m->window, m->message, m->wParam, m->lParam);
        return true;
    }
    return QObject::event(e);
}

bool QtMessageLoop::StartTimer(HWND window, UINT_PTR id, unsigned milliseconds) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_windows.count(window)) return false;
    }
    // For a new key, operator[] inserts a null entry, so a timer is created only once per pair.
    // SetTimer(w, 1, 500) followed by SetTimer(w, 1, 200) restarts the same QTimer at 200 ms.
    QTimer*& timer = m_timers[{window, id}];
    if (!timer) {
        timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this,
                [this, window, id] { Deliver(window, WM_TIMER, id, 0); });
    }
    timer->start(static_cast<int>(milliseconds));
    return true;
}

bool QtMessageLoop::StopTimer(HWND window, UINT_PTR id) {
    // The pair is looked up without checking adoption; an unknown pair returns false.
    auto it = m_timers.find({window, id});
    if (it == m_timers.end()) return false;
    delete it->second;
    m_timers.erase(it);
    return true;
}

bool QtMessageLoop::SetTimer(HWND window, UINT_PTR id, unsigned milliseconds) {
    if (IsLoopThread()) return StartTimer(window, id, milliseconds);
    // Queued, not waited for: a thread that the loop's thread waits for may set timers too.
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // This check answers the caller now, and StartTimer checks again when the queued call
        // runs.
        if (!m_windows.count(window)) return false;
    }
    QMetaObject::invokeMethod(
        this, [this, window, id, milliseconds] { StartTimer(window, id, milliseconds); },
        Qt::QueuedConnection);
    return true;
}

bool QtMessageLoop::KillTimer(HWND window, UINT_PTR id) {
    if (IsLoopThread()) return StopTimer(window, id);
    QMetaObject::invokeMethod(
        this, [this, window, id] { StopTimer(window, id); }, Qt::QueuedConnection);
    // The caller gets true without knowing whether such a timer existed.
    return true;
}

} // namespace platform
