// The launcher's logic with a scripted window and process, and its real window on the offscreen
// platform with the skin "MainWnd".
#include "launcher/launcher_logic.h"
#include "launcher/launcher_wnd.h"
#include "platform/shell_open.h"
#include "qt_test_app.h"
#include "skin/skin_engine.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

QApplication& App() {
    return QtTestApp();
}

// Each Start is recorded in runs, even one that fails. A failing Start fills whyNot and keeps no
// callback.
class FakeProcess : public BurnerProcess {
  public:
    struct Run {
        std::string program, argument;
    };
    std::vector<Run> runs;
    std::function<void()> onEnded;
    bool startable = true;
    bool Start(const std::string& program, const std::string& argument, std::function<void()> ended,
               std::string& whyNot) override {
        runs.push_back({program, argument});
        if (!startable) {
            whyNot = "Permission denied";
            return false;
        }
        // The ended callback is stored only when the start succeeds.
        onEnded = std::move(ended);
        return true;
    }
    // exchange empties onEnded before the callback runs, so a Start made from inside the callback
    // keeps its own callback. End must follow a successful Start; otherwise the empty
    // std::function is called and throws std::bad_function_call.
    void End() { std::exchange(onEnded, nullptr)(); }
};

// Each call is recorded as a string, for example ShowPicture(134) as "picture 134". OpenHelp and
// OpenHome return openResult, so a test chooses the shell's answer.
class FakeHost : public LauncherHost {
  public:
    std::vector<std::string> calls;
    std::intptr_t openResult = platform::SE_OK; // what the shell answers
    void HideWindow() override { calls.push_back("hide"); }
    void ShowWindow() override { calls.push_back("show"); }
    void ShowPicture(int bitmap) override { calls.push_back("picture " + std::to_string(bitmap)); }
    void ShowAbout() override { calls.push_back("about"); }
    std::intptr_t OpenHelp(const std::string& path) override {
        calls.push_back("help " + path);
        return openResult;
    }
    std::intptr_t OpenHome(const std::string& url) override {
        calls.push_back("home " + url);
        return openResult;
    }
};

// host, process and boxes are declared before logic, so they already exist when logic is built
// with them and the bin folder. The burner path is derived from that folder, for example
// "/opt/pellam/bin/Vandrel".
struct LogicTest : ::testing::Test {
    FakeHost host;
    FakeProcess process;
    platform::RecordingMessageBoxes boxes;
    CLauncherLogic logic{host, process, boxes, "/opt/pellam/bin/"};
    std::map<std::string, int> states; // absent: the call fails
    // The reader passed to OnPreviewTick looks the button name up in states. An absent name
    // returns false and leaves *state as it was.
    void Tick() {
        logic.OnPreviewTick([&](const char* name, int* state) {
            auto it = states.find(name);
            if (it == states.end()) return false;
            *state = it->second;
            return true;
        });
    }
};

TEST_F(LogicTest, PictureFollowsTheHoveredButtonInPriorityOrder) {
    // A state of 0 counts as hovered, while 2 and 3 do not. With several at 0, DVD wins over VCD
    // and VCD over SVCD, so all three at 0 gives the DVD picture. With none at 0 there is no
    // picture.
    struct Case {
        std::map<std::string, int> states;
        int picture;
    } cases[] = {
        {{{"DVD-Burner", 3}, {"VCD-Burner", 0}, {"SVCD-Burner", 3}}, kPictureVcd},
        {{{"DVD-Burner", 0}, {"VCD-Burner", 3}, {"SVCD-Burner", 3}}, kPictureDvd},
        {{{"DVD-Burner", 0}, {"VCD-Burner", 0}, {"SVCD-Burner", 0}}, kPictureDvd},
        {{{"DVD-Burner", 3}, {"VCD-Burner", 3}, {"SVCD-Burner", 0}}, kPictureSvcd},
        {{{"DVD-Burner", 2}, {"VCD-Burner", 3}, {"SVCD-Burner", 3}}, kPictureNone},
    };
    EXPECT_EQ(logic.Picture(), kPictureNone);
    for (const Case& c : cases) {
        states = c.states;
        Tick();
        EXPECT_EQ(logic.Picture(), c.picture);
    }
    // The picture is set only when the choice changes.
    host.calls.clear();
    Tick();
    Tick();
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(LogicTest, AFailedStateReadKeepsTheLastValue) {
    states = {{"VCD-Burner", 0}};
    Tick();
    EXPECT_EQ(logic.Picture(), kPictureVcd);
    states.clear(); // every read fails: VCD stays hovered
    Tick();
    EXPECT_EQ(logic.Picture(), kPictureVcd);
    states = {{"VCD-Burner", 3}};
    Tick();
    EXPECT_EQ(logic.Picture(), kPictureNone);
    // ShowPicture is called with 134 when VCD becomes hovered and with 132 when nothing is. The
    // failed read between them calls nothing.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"picture 134", "picture 132"}));
}

TEST_F(LogicTest, BurnerCommandsStartVandrelHiddenUntilItEnds) {
    struct Case {
        int command;
        const char* argument;
    } cases[] = {{kCmdDvdBurner, "#D"}, {kCmdVcdBurner, "#V"}, {kCmdSvcdBurner, "#S"}};
    for (const Case& c : cases) {
        host.calls.clear();
        // Each command starts Vandrel with its disc argument: DVD gets "#D", VCD "#V" and SVCD
        // "#S".
        logic.OnCommand(c.command);
        ASSERT_EQ(process.runs.size() > 0, true);
        EXPECT_EQ(process.runs.back().program, "/opt/pellam/bin/Vandrel");
        EXPECT_EQ(process.runs.back().argument, c.argument);
        EXPECT_EQ(host.calls, (std::vector<std::string>{"hide"}));
        EXPECT_TRUE(logic.BurnerRunning());
        // A queued second click while the burner runs starts nothing.
        logic.OnCommand(kCmdVcdBurner);
        // &c - cases is the index of the case, so the second case expects 2 runs. The extra click
        // is not even passed to Start.
        EXPECT_EQ(process.runs.size(), static_cast<std::size_t>(&c - cases + 1));
        // End runs the callback kept by Start, which shows the window again and clears
        // BurnerRunning.
        process.End();
        EXPECT_EQ(host.calls, (std::vector<std::string>{"hide", "show"}));
        EXPECT_FALSE(logic.BurnerRunning());
    }
}

TEST_F(LogicTest, ABurnerThatCannotStartIsToldInABoxOverTheWindow) {
    process.startable = false;
    logic.OnCommand(kCmdSvcdBurner);
    // A failed start hides the window and at once shows it again. The box text is the fixed line,
    // then the program path, then whyNot.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"hide", "show"}));
    EXPECT_FALSE(logic.BurnerRunning());
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text,
              "Can't start the burner:\n/opt/pellam/bin/Vandrel\nPermission denied");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Pellam");
    EXPECT_EQ(boxes.Boxes()[0].type, platform::MB_OK | platform::MB_ICONERROR);
    process.startable = true;
    logic.OnCommand(kCmdSvcdBurner);
    // The failed start was recorded too, so a successful retry makes 2 runs and adds no box.
    EXPECT_EQ(process.runs.size(), 2u);
    EXPECT_EQ(boxes.Boxes().size(), 1u);
}

TEST_F(LogicTest, AboutHelpAndHome) {
    // Of these six commands only three reach the host: the first and third recorded calls are
    // about, and the second is left unchecked. The rest, 9999 among them, reach neither the host
    // nor a box.
    for (int command : {kCmdAbout, 16, 31, 32, 15, 9999})
        logic.OnCommand(command);
    logic.OnCommand(kCmdHelp);
    logic.OnCommand(kCmdHome);
    ASSERT_EQ(host.calls.size(), 5u) << ::testing::PrintToString(host.calls);
    EXPECT_EQ(host.calls[0], "about");
    EXPECT_EQ(host.calls[2], "about");
    // The help path is absolute and names index.html.
    EXPECT_EQ(host.calls[3].rfind("help /", 0), 0u);
    EXPECT_NE(host.calls[3].find("index.html"), std::string::npos);
    EXPECT_EQ(host.calls[4], std::string("home ") + CLauncherLogic::HomeUrl());
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(LogicTest, AHelpOrHomePageThatCannotBeOpenedIsToldInABox) {
    host.openResult = platform::SE_ERR_NOASSOC;
    logic.OnCommand(kCmdHelp);
    logic.OnCommand(kCmdHome);
    ASSERT_EQ(boxes.Texts().size(), 2u);
    // For help the box names the path that failed to open. For the home page it names no URL, only
    // the shell's reason.
    EXPECT_EQ(boxes.Texts()[0], "Unable to open the help:\n" + logic.HelpPath() +
                                    "\nThere is no application associated\nwith the given "
                                    "filename extension.");
    EXPECT_EQ(boxes.Texts()[1], "Unable to open hyperlink:\nThere is no application "
                                "associated\nwith the given filename extension.");
}

TEST(LauncherInstance, OnlyTheFirstLauncherGetsTheLock) {
    // The lock is held as long as the returned pointer lives. A second acquire meanwhile gives
    // nullptr, and resetting the first lets a new acquire succeed.
    auto first = CLauncherLogic::AcquireInstance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(CLauncherLogic::AcquireInstance(), nullptr);
    first.reset();
    EXPECT_NE(CLauncherLogic::AcquireInstance(), nullptr);
}

struct WindowTest : ::testing::Test {
    FakeProcess process;
    platform::RecordingMessageBoxes boxes;
    std::unique_ptr<CLauncherDlg> window;
    // Each skin call must return 1 before the window is built with the fake process and shown.
    void SetUp() override {
        App();
        ASSERT_EQ(skin::StartEngine(nullptr, "test"), 1);
        ASSERT_EQ(skin::LoadSkinFromResource(nullptr, 129, skin::kSkinResourceType), 1);
        ASSERT_EQ(skin::SetDialogSkinName("Dialog"), 1);
        window = std::make_unique<CLauncherDlg>(process, "/opt/pellam/bin/", boxes);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override {
        // The window goes first, while the skin engine is still running. IsStarted covers a SetUp
        // that failed before the engine started.
        window.reset();
        if (skin::IsStarted()) skin::ShutdownEngine();
    }
    QPoint CenterOf(const char* name) {
        skin::SkinButton* b = skin::FindSkinButton(window.get(), name);
        // A missing button fails the test and gives a null point.
        EXPECT_NE(b, nullptr) << name;
        return b ? b->geometry().center() : QPoint();
    }
    // The picture switches on the preview timer, about 100 ms after the mouse moved.
    bool PictureBecomes(int bitmap) {
        // qWaitFor polls for up to 400 ms, room for several ticks of the preview timer.
        return QTest::qWaitFor([&] { return window->Picture() == bitmap; }, 400);
    }
};

TEST_F(WindowTest, HoveringANamedButtonSwitchesThePicture) {
    EXPECT_EQ(window->windowTitle(), "Pellam");
    EXPECT_EQ(window->property(skin::kSkinProperty).toString(), "MainWnd");
    // The label named "1012" shows the picture. Its pixmap with no button hovered is kept and
    // compared after each move.
    auto* picture = window->findChild<QLabel*>("1012");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(window->Picture(), kPictureNone);
    QImage before = picture->pixmap().toImage();
    EXPECT_FALSE(before.isNull());

    QTest::mouseMove(window.get(), CenterOf("VCD-Burner"));
    EXPECT_TRUE(PictureBecomes(kPictureVcd));
    EXPECT_NE(picture->pixmap().toImage(), before) << "the control shows another bitmap";
    QTest::mouseMove(window.get(), CenterOf("DVD-Burner"));
    EXPECT_TRUE(PictureBecomes(kPictureDvd));
    QTest::mouseMove(window.get(), CenterOf("SVCD-Burner"));
    EXPECT_TRUE(PictureBecomes(kPictureSvcd));
    // This point near the bottom-left corner lies on no named button, so the picture goes back to
    // none and shows the starting pixmap again.
    QTest::mouseMove(window.get(), QPoint(2, window->height() - 2));
    EXPECT_TRUE(PictureBecomes(kPictureNone));
    EXPECT_EQ(picture->pixmap().toImage(), before);
}

TEST_F(WindowTest, ClickingVcdBurnerStartsVandrelHiddenAndComesBack) {
    skin::SkinButton* vcd = skin::FindSkinButton(window.get(), "VCD-Burner");
    ASSERT_NE(vcd, nullptr);
    QTest::mouseClick(vcd, Qt::LeftButton);
    ASSERT_EQ(process.runs.size(), 1u);
    EXPECT_EQ(process.runs[0].program, "/opt/pellam/bin/Vandrel");
    EXPECT_EQ(process.runs[0].argument, "#V");
    EXPECT_FALSE(window->isVisible());
    process.End();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // The preview runs again once the window is back.
    QTest::mouseMove(window.get(), CenterOf("SVCD-Burner"));
    EXPECT_TRUE(PictureBecomes(kPictureSvcd));
}

TEST_F(WindowTest, TheButtonsAreReachedWithTabAndPressedWithSpaceOrReturn) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    const char* order[] = {"DVD-Burner", "VCD-Burner", "SVCD-Burner", "About", "Help", "Home"};
    skin::SkinButton* first = skin::FindSkinButton(window.get(), order[0]);
    ASSERT_NE(first, nullptr);
    first->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), first);
    // The loop presses Tab six times. i % 6 makes the last press expect order[0], so the focus has
    // gone round once.
    for (std::size_t i = 1; i <= std::size(order); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        const char* expected = order[i % std::size(order)]; // and round to the first again
        EXPECT_EQ(QApplication::focusWidget(), skin::FindSkinButton(window.get(), expected))
            << "after Tab: " << expected;
    }

    // The focus shows: the focused button looks different from the same button without it.
    skin::SkinButton* vcd = skin::FindSkinButton(window.get(), "VCD-Burner");
    vcd->setFocus(Qt::TabFocusReason);
    // The same button is grabbed with focus and then, once focus has moved to DVD-Burner, without
    // it. The two images must differ.
    const QImage focused = vcd->grab().toImage();
    first->setFocus(Qt::TabFocusReason);
    EXPECT_NE(vcd->grab().toImage(), focused);

    // Space, Return and Enter each press the focused button. After each run ends, the window is
    // activated again so the next key reaches it.
    struct Case {
        const char* button;
        Qt::Key key;
        const char* argument;
    } cases[] = {{"VCD-Burner", Qt::Key_Space, "#V"},
                 {"SVCD-Burner", Qt::Key_Return, "#S"},
                 {"DVD-Burner", Qt::Key_Enter, "#D"}};
    for (const Case& c : cases) {
        skin::SkinButton* button = skin::FindSkinButton(window.get(), c.button);
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, c.key);
        ASSERT_FALSE(process.runs.empty()) << c.button;
        EXPECT_EQ(process.runs.back().argument, c.argument);
        EXPECT_FALSE(window->isVisible());
        process.End();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    EXPECT_EQ(process.runs.size(), std::size(cases));
}

// A stand-in for Vandrel in a folder of its own: notes its arguments, runs a little while and
// notes that it ran to its end.
struct StandInBurner {
    // dir is declared before folder, so its path exists when folder is built with a trailing
    // slash. The script writes "$#:$1", for example "1:#D" for the single argument "#D", sleeps
    // 0.3 s and then writes "ended". If the script cannot be written, the constructor returns
    // early and Read gives empty results.
    QTemporaryDir dir;
    std::string folder = dir.path().toStdString() + "/";
    StandInBurner() {
        const std::string script = folder + kBurnerProgram;
        FILE* f = std::fopen(script.c_str(), "w");
        if (!f) return;
        std::fprintf(f, "#!/bin/sh\necho \"$#:$1\" > '%sargs'\nsleep 0.3\necho ended > '%sended'\n",
                     folder.c_str(), folder.c_str());
        std::fclose(f);
        // The script is readable and executable by its owner.
        QFile::setPermissions(QString::fromStdString(script), QFile::ReadOwner | QFile::ExeOwner);
    }
    QByteArray Read(const char* name) const {
        QFile file(QString::fromStdString(folder + name));
        // The content is trimmed of the newline that echo adds. A file that is missing or cannot
        // be read gives an empty array.
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
    }
};

TEST_F(WindowTest, TheLauncherLivesOnWhileItsBurnerRunsAndComesBackWhenItEnds) {
    StandInBurner burner;
    ASSERT_TRUE(burner.dir.isValid());
    QtBurnerProcess real;
    CLauncherDlg launcher(real, burner.folder, boxes);
    // Driven from the launcher's own loop, as the program runs it: click once the window shows,
    // then wait for it to come back and close it.
    bool clicked = false, hiddenAfterClick = false, back = false;
    QByteArray endedWhenBack;
    QTimer driver;
    // Every 20 ms: the first tick with the window visible clicks DVD-Burner and records whether
    // the window hid at once. The next visible tick after that marks the window as back, reads the
    // "ended" file at that moment and closes the window.
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (!clicked && launcher.isVisible()) {
            clicked = true;
            QTest::mouseClick(skin::FindSkinButton(&launcher, "DVD-Burner"), Qt::LeftButton);
            hiddenAfterClick = !launcher.isVisible();
        } else if (clicked && !back && launcher.isVisible()) {
            back = true;
            endedWhenBack = burner.Read("ended");
            launcher.close();
        }
    });
    driver.start(20);
    QTimer::singleShot(10000, &launcher, [&] { launcher.close(); }); // a failing run ends too
    // This blocks in the launcher's own loop, and only the timers above end it by closing the
    // window.
    RunLauncherWindow(launcher);
    driver.stop();

    EXPECT_TRUE(clicked);
    EXPECT_TRUE(hiddenAfterClick);
    EXPECT_TRUE(back) << "the launcher ended while its burner ran";
    // endedWhenBack was read when the window reappeared, so "ended" shows that the window waited
    // for the script's 0.3 s.
    EXPECT_EQ(endedWhenBack, "ended") << "the window came back before the burner ended";
    EXPECT_EQ(burner.Read("args"), "1:#D");
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(WindowTest, ABurnerOutlivesTheObjectThatStartedIt) {
    StandInBurner burner;
    ASSERT_TRUE(burner.dir.isValid());
    {
        QtBurnerProcess real;
        std::string whyNot;
        ASSERT_TRUE(real.Start(
            burner.folder + kBurnerProgram, "#V", [] {}, whyNot))
            << whyNot;
    }
    // The file is read right after the object is destroyed, with no wait of its own. "ended" is
    // there only if the destructor let the script run to its end rather than stopping it.
    EXPECT_EQ(burner.Read("ended"), "ended") << "the burner was ended with the object";
    EXPECT_EQ(burner.Read("args"), "1:#V");
}

TEST_F(WindowTest, AMissingBurnerIsToldInABoxAndTheWindowStays) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folder is empty, so no Vandrel can be started there. The window stays visible and the
    // box carries the reason given by the process.
    const std::string folder = dir.path().toStdString() + "/";
    QtBurnerProcess real;
    CLauncherDlg launcher(real, folder, boxes);
    launcher.show();
    QTest::mouseClick(skin::FindSkinButton(&launcher, "SVCD-Burner"), Qt::LeftButton);
    EXPECT_TRUE(launcher.isVisible());
    EXPECT_FALSE(launcher.Logic().BurnerRunning());
    ASSERT_EQ(boxes.Texts().size(), 1u);
    const std::string start = "Can't start the burner:\n" + folder + "Vandrel\n";
    EXPECT_EQ(boxes.Texts()[0].rfind(start, 0), 0u) << boxes.Texts()[0];
    EXPECT_GT(boxes.Texts()[0].size(), start.size()) << "a reason follows";
}

TEST_F(WindowTest, AboutShowsTheVersionOfAppIni) {
    struct Case {
        const char* ini;
        const char* line;
    } cases[] = {{"[main]\nAppVer=2.1.0\n", "Pellam 2.1.0"}, {"[main]\nOther=1\n", "Pellam "}};
    for (const Case& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        std::string folder = dir.path().toStdString() + "/";
        QFile ini(QString::fromStdString(folder + "app.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(c.ini);
        ini.close();
        CLauncherDlg launcher(process, folder, boxes);
        // &c == cases singles out the first case, which opens About through the skin command. The
        // second case opens it through the window menu's action.
        if (&c == cases) {
            launcher.OnSkinCommand(kCmdAbout);
        } else {
            // The window menu's item.
            auto* item = launcher.findChild<QAction*>("about");
            ASSERT_NE(item, nullptr);
            item->trigger();
        }
        // The About dialog is a child named "100". Its version is the label "1002", and the labels
        // "1003" and "1005" must exist too.
        auto* about = launcher.findChild<QDialog*>("100");
        ASSERT_NE(about, nullptr);
        EXPECT_EQ(about->windowTitle(), "About Pellam");
        auto* version = about->findChild<QLabel*>("1002");
        ASSERT_NE(version, nullptr);
        EXPECT_EQ(version->text(), c.line);
        EXPECT_NE(about->findChild<QLabel*>("1003"), nullptr);
        EXPECT_NE(about->findChild<QLabel*>("1005"), nullptr);
    }
}

} // namespace
