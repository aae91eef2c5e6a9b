// Built only where Qt is installed.
#if __has_include(<QCoreApplication>)

#include "platform/qt/qt_message_boxes.h"
#include "qt_test_app.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Drives the Qt message boxes through their Windows-style type flags and checks the box they show
// and the answer they return. Show blocks in a modal box, so each test has timer code on the
// application thread find the active modal box, record its text, title, buttons and icon, and
// click a chosen button. The second test calls Show from a worker thread while the main thread
// pumps events, to see where the box is made and whether the worker waits for the click.
QApplication& App() {
    return QtTestApp();
}

// Clicks a button of the box that is about to show, noting what it showed.
struct Clicker {
    QMessageBox::StandardButton button = QMessageBox::Ok;
    QString text, title;
    int buttons = 0;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    void Arm() {
        // A zero-time single shot fires once Show's modal loop starts handling events, so Arm must
        // come before Show; with no box found nothing is clicked and Show keeps waiting.
        QTimer::singleShot(0, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            text = box->text();
            title = box->windowTitle();
            // Kept as an int so the flags compare as a plain number with the expected set.
            buttons = static_cast<int>(box->standardButtons());
            icon = box->icon();
            box->button(button)->click();
        });
    }
};

TEST(QtMessageBoxes, ShowsTheTextAndButtonsAndReturnsTheAnswer) {
    App();
    platform::QtMessageBoxes boxes;
    struct Case {
        unsigned type;
        QMessageBox::StandardButton click;
        int answer;
        QMessageBox::StandardButtons buttons;
        QMessageBox::Icon icon;
    } cases[] = {
        {platform::MB_OK, QMessageBox::Ok, platform::IDOK, QMessageBox::Ok, QMessageBox::NoIcon},
        {platform::MB_YESNO | platform::MB_ICONQUESTION, QMessageBox::No, platform::IDNO,
         QMessageBox::Yes | QMessageBox::No, QMessageBox::Question},
        {platform::MB_OKCANCEL | platform::MB_ICONERROR, QMessageBox::Cancel, platform::IDCANCEL,
         QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Critical},
    };
    // Each type combines button and icon bits: MB_YESNO | MB_ICONQUESTION must show Yes and No
    // with the question icon, and clicking No returns IDNO.
    for (const Case& c : cases) {
        Clicker clicker;
        clicker.button = c.click;
        clicker.Arm();
        EXPECT_EQ(boxes.Show("Can't load mplex DLL!", "Vandrel", c.type), c.answer);
        EXPECT_EQ(clicker.text, "Can't load mplex DLL!");
        EXPECT_EQ(clicker.title, "Vandrel");
        EXPECT_EQ(clicker.buttons, static_cast<int>(c.buttons));
        EXPECT_EQ(clicker.icon, c.icon);
    }
    boxes.Beep(platform::MB_ICONWARNING); // must not block or crash without a sound device
}

// A worker's box is made on the application's thread, where Qt allows widgets: a question waits
// there for its answer, a box with only OK lets the worker go on at once.
TEST(QtMessageBoxes, FromAnotherThreadTheBoxShowsOnTheApplicationThread) {
    App();
    platform::QtMessageBoxes boxes;
    struct Case {
        unsigned type;
        QMessageBox::StandardButton click;
        int answer;
        bool waits;
    } cases[] = {
        {platform::MB_YESNO, QMessageBox::No, platform::IDNO, true},
        {platform::MB_OK, QMessageBox::Ok, platform::IDOK, false},
    };
    for (const Case& c : cases) {
        // -1 marks that Show has not yet returned on the worker.
        std::atomic<int> answer{-1};
        bool onAppThread = false, answeredBeforeClick = false;
        QString text;
        QTimer watch;
        // Polls every 10 ms because the worker's box appears at a moment the test can't know; the
        // text check makes only the first box found get clicked.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !text.isEmpty()) return;
            text = box->text();
            onAppThread = box->thread() == QThread::currentThread();
            // Records whether Show on the worker had returned before the click: expected for OK
            // alone, not for a question.
            answeredBeforeClick = answer != -1;
            box->button(c.click)->click();
        });
        watch.start(10);
        std::thread worker([&] {
            answer = boxes.Show("Writting failed!", "Vandrel", c.type);
            boxes.Beep(platform::MB_OK);
        });
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // The main thread pumps events itself, since the worker's box can only appear and be
        // clicked through them; it waits up to 5 s for both the box and the answer.
        while ((text.isEmpty() || answer == -1) && std::chrono::steady_clock::now() < end) {
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The assertion comes after join and stop, because an early return from ASSERT would
        // destroy a joinable std::thread, which terminates the program.
        bool shown = !text.isEmpty() && answer != -1;
        worker.join();
        watch.stop();
        ASSERT_TRUE(shown) << c.type;
        EXPECT_EQ(text, "Writting failed!");
        EXPECT_TRUE(onAppThread);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(answeredBeforeClick, !c.waits);
    }
}

} // namespace

#endif
