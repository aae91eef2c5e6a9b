/*
 * Tests the skin engine's calls on Qt widgets. The cases cover start and shutdown, loading skin
 * 129 from a resource or a skin folder, and skinning windows by object name. They also cover the
 * launcher's buttons and their command numbers, button states under the mouse, automatic skinning
 * of new dialogs, and the limit on the dialog skin name. SetUp obtains the one QApplication, and
 * TearDown shuts the engine down if a test left it running, so every test starts with the engine
 * stopped. The calls return 1 or 0, and failures are told apart through GetLastError.
 */
#include "skin/skin_engine.h"

#include "qt_test_app.h"

#include <QDialog>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// A window that records the commands of its skin's buttons.
class CommandWindow : public QDialog, public skin::CommandTarget {
  public:
    // Commands are stored in the order they arrive, so a test can compare them with the order of
    // its clicks.
    void OnSkinCommand(int command) override { commands.push_back(command); }
    std::vector<int> commands;
};

// A dialog that takes the engine's skin off itself before its own set-up, as the launcher's main
// window and the burner's wait windows do.
class UnskinnedDialog : public QDialog {
  public:
    // The skin is taken off in the constructor, before the dialog is first polished. The dialog
    // test expects this to leave the kSkinOff marker and an empty style sheet.
    UnskinnedDialog() { skin::RemoveWindowSkin(this); }
};

class SkinEngineTest : public ::testing::Test {
  protected:
    void SetUp() override { QtTestApp(); }
    void TearDown() override {
        // The IsStarted check skips the extra shutdown for tests that have already shut the engine
        // down themselves.
        if (skin::IsStarted()) skin::ShutdownEngine();
    }
    // Resource 129 of type RT_SKINMAGIC is the only pair the start-up test shows loading
    // successfully.
    static void StartWithSkin129() {
        ASSERT_EQ(skin::StartEngine(nullptr, "test"), 1);
        ASSERT_EQ(skin::LoadSkinFromResource(nullptr, 129, "RT_SKINMAGIC"), 1);
    }
};

// Renders the widget into a transparent ARGB32 image of its own size and reads one pixel. Any
// pixel the widget does not paint stays transparent.
QColor PixelOf(QWidget& widget, QPoint at) {
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget.render(&image);
    return image.pixelColor(at);
}

// Every call made before StartEngine must return 0 and leave things unchanged: the caller's state
// value, the window's sheet, its skin property and its children.
TEST_F(SkinEngineTest, CallsBeforeStartFailWithoutEffect) {
    CommandWindow window;
    window.setStyleSheet("QDialog { background: white; }");
    int state = 3;
    struct Call {
        const char* what;
        int result;
    } calls[] = {
        {"load", skin::LoadSkinFromResource(nullptr, 129, "RT_SKINMAGIC")},
        {"dialog name", skin::SetDialogSkinName("Dialog")},
        {"window skin", skin::SetWindowSkin(&window, "MainWnd")},
        {"remove", skin::RemoveWindowSkin(&window)},
        {"button state", skin::GetButtonState(&window, "DVD-Burner", &state)},
        {"shutdown", skin::ShutdownEngine()},
    };
    for (const Call& call : calls) {
        EXPECT_EQ(call.result, 0) << call.what;
    }
    // The braced list runs its calls in the order written, so this error comes from the last one,
    // ShutdownEngine.
    EXPECT_EQ(skin::GetLastError(), skin::SKIN_E_NOT_STARTED);
    EXPECT_EQ(state, 3);
    EXPECT_EQ(window.styleSheet(), "QDialog { background: white; }");
    EXPECT_FALSE(window.property(skin::kSkinProperty).isValid());
    EXPECT_TRUE(window.findChildren<QPushButton*>().isEmpty());
}

TEST_F(SkinEngineTest, StartsOnceLoadsOnlyItsOwnSkinResourceAndShutsDownOnce) {
    ASSERT_EQ(skin::StartEngine(nullptr, "test"), 1);
    // A second start fails and does not reset the already running engine.
    EXPECT_EQ(skin::StartEngine(nullptr, "test"), 0);
    EXPECT_EQ(skin::GetLastError(), skin::SKIN_E_ALREADY_STARTED);

    CommandWindow window;
    // Skinning a window needs a loaded skin, even while the engine runs.
    EXPECT_EQ(skin::SetWindowSkin(&window, "Dialog"), 0) << "no skin loaded yet";
    EXPECT_EQ(skin::GetLastError(), skin::SKIN_E_NO_SKIN);

    struct Case {
        int resource;
        const char* type;
        int result;
    } cases[] = {{129, "RT_BITMAP", 0},
                 {130, "RT_SKINMAGIC", 0},
                 {129, nullptr, 0},
                 {129, "RT_SKINMAGIC", 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(skin::LoadSkinFromResource(nullptr, c.resource, c.type), c.result)
            << c.resource << " " << (c.type ? c.type : "null");
        // A successful load resets the last error to SKIN_OK. The other cases, with a wrong type,
        // a wrong id or a null type, all report RESOURCE_NOT_FOUND.
        EXPECT_EQ(skin::GetLastError(),
                  c.result ? skin::SKIN_OK : int(skin::SKIN_E_RESOURCE_NOT_FOUND));
    }
    EXPECT_EQ(skin::SetWindowSkin(&window, "NoSuchObject"), 0);
    EXPECT_EQ(skin::GetLastError(), skin::SKIN_E_UNKNOWN_OBJECT);

    EXPECT_EQ(skin::ShutdownEngine(), 1);
    // Only the first shutdown succeeds; the second reports that the engine is not started.
    EXPECT_EQ(skin::ShutdownEngine(), 0);
    EXPECT_EQ(skin::GetLastError(), skin::SKIN_E_NOT_STARTED);
}

// Calls from a thread other than the one that started the engine are refused. The error code they
// set is seen only by that thread, so the main thread still reads SKIN_OK from its own last call.
TEST_F(SkinEngineTest, ErrorCodesBelongToTheCallingThreadAndOtherThreadsAreRefused) {
    StartWithSkin129();
    EXPECT_EQ(skin::SetDialogSkinName("Dialog"), 1);
    int result = -1, error = -1;
    std::thread other([&] {
        result = skin::SetDialogSkinName("MainWnd");
        error = skin::GetLastError();
    });
    // The thread is joined before result and error, which it wrote, are read.
    other.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(error, skin::SKIN_E_WRONG_THREAD);
    EXPECT_EQ(skin::GetLastError(), skin::SKIN_OK);
}

TEST_F(SkinEngineTest, TheLauncherWindowGetsItsNamedButtonsAndTheirCommands) {
    StartWithSkin129();
    CommandWindow window;
    // Removing the skin from a window that never had one still reports success.
    ASSERT_EQ(skin::RemoveWindowSkin(&window), 1);
    ASSERT_EQ(skin::SetWindowSkin(&window, "MainWnd"), 1);
    EXPECT_EQ(window.property(skin::kSkinProperty).toString(), "MainWnd");

    const struct {
        const char* name;
        int command;
    } buttons[] = {{"DVD-Burner", 6061}, {"VCD-Burner", 6062}, {"SVCD-Burner", 6063},
                   {"About", 7071},      {"Help", 7072},       {"Home", 7073}};
    std::vector<int> expected;
    for (const auto& b : buttons) {
        skin::SkinButton* button = skin::FindSkinButton(&window, b.name);
        ASSERT_NE(button, nullptr) << b.name;
        // Each click must reach OnSkinCommand with the button's number, for example 6061 for
        // DVD-Burner.
        button->click();
        expected.push_back(b.command);
    }
    EXPECT_EQ(window.commands, expected);

    // The buttons lie inside the window, clear of each other and of the picture control
    // (179 x 125 dialog units at 33, 45).
    const QRect picture = skin::DialogUnitsToPixels(QRect(33, 45, 179, 125), window.fontMetrics());
    const QRect client = window.rect();
    for (const auto& a : buttons) {
        QRect ra = skin::FindSkinButton(&window, a.name)->geometry();
        EXPECT_TRUE(client.contains(ra)) << a.name;
        EXPECT_FALSE(ra.intersects(picture)) << a.name;
        for (const auto& b : buttons) {
            // Names are compared as pointers into the same array, which are equal only when a and
            // b are the same entry.
            if (a.name == b.name) continue;
            EXPECT_FALSE(ra.intersects(skin::FindSkinButton(&window, b.name)->geometry()))
                << a.name << " and " << b.name;
        }
    }
}

TEST_F(SkinEngineTest, ButtonStatesFollowTheMouse) {
    StartWithSkin129();
    CommandWindow window;
    skin::RemoveWindowSkin(&window);
    skin::SetWindowSkin(&window, "MainWnd");
    window.show();
    // Waiting until the window is exposed lets the mouse moves below reach it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const char* names[] = {"DVD-Burner", "VCD-Burner", "SVCD-Burner"};
    auto states = [&] {
        std::vector<int> out;
        for (const char* name : names) {
            int state = 3;
            EXPECT_EQ(skin::GetButtonState(&window, name, &state), 1) << name;
            out.push_back(state);
        }
        return out;
    };
    EXPECT_EQ(states(), (std::vector<int>{3, 3, 3}));

    QTest::mouseMove(&window, skin::FindSkinButton(&window, "VCD-Burner")->geometry().center());
    // The button under the mouse must read 0 while the others keep 3.
    EXPECT_EQ(states(), (std::vector<int>{3, 0, 3}));
    QTest::mouseMove(&window, skin::FindSkinButton(&window, "DVD-Burner")->geometry().center());
    EXPECT_EQ(states(), (std::vector<int>{0, 3, 3}));
    // A point near the bottom-left corner, clear of every button, returns all three buttons to 3.
    QTest::mouseMove(&window, QPoint(2, window.height() - 2));
    EXPECT_EQ(states(), (std::vector<int>{3, 3, 3}));

    // Hidden while the mouse is over a button, as when the launcher starts a burner.
    QTest::mouseMove(&window, skin::FindSkinButton(&window, "SVCD-Burner")->geometry().center());
    EXPECT_EQ(states(), (std::vector<int>{3, 3, 0}));
    window.hide();
    // Hiding the window must reset the hovered button's state even though the mouse has not moved.
    EXPECT_EQ(states(), (std::vector<int>{3, 3, 3}));

    skin::FindSkinButton(&window, "DVD-Burner")->setEnabled(false);
    int state = 3;
    skin::GetButtonState(&window, "DVD-Burner", &state);
    EXPECT_EQ(state, skin::kButtonDisabled);

    // The sentinel 7 shows whether a failed lookup writes through the pointer.
    state = 7;
    EXPECT_EQ(skin::GetButtonState(&window, "Burner", &state), 0);
    EXPECT_EQ(skin::GetLastError(), skin::SKIN_E_UNKNOWN_BUTTON);
    EXPECT_EQ(state, 7) << "a failed call keeps the caller's value";
}

TEST_F(SkinEngineTest, DialogsCreatedAfterTheNameIsSetAreSkinnedUnlessTakenOff) {
    StartWithSkin129();
    ASSERT_EQ(skin::SetDialogSkinName("Dialog"), 1);

    QDialog skinned;
    skinned.resize(200, 100);
    // ensurePolished runs the polish step without showing the dialog; the skin must already be
    // applied by then.
    skinned.ensurePolished();
    EXPECT_EQ(skinned.property(skin::kSkinProperty).toString(), "Dialog");
    // The skin's surfaces are the desktop's.
    EXPECT_EQ(PixelOf(skinned, QPoint(3, 3)), QApplication::palette().color(QPalette::Window));

    UnskinnedDialog plain;
    plain.ensurePolished();
    EXPECT_EQ(plain.property(skin::kSkinProperty).toString(), skin::kSkinOff);
    EXPECT_TRUE(plain.styleSheet().isEmpty());

    // Taking the skin off a dialog that has it restores its own sheet.
    QDialog own;
    own.setStyleSheet("QDialog { background: #102030; }");
    own.ensurePolished();
    // While skinned, the dialog's own sheet is replaced by one that uses palette(window).
    EXPECT_TRUE(own.styleSheet().contains("palette(window)"));
    skin::RemoveWindowSkin(&own);
    // Removing the skin must restore the dialog's original sheet exactly.
    EXPECT_EQ(own.styleSheet(), "QDialog { background: #102030; }");

    QWidget notADialog;
    notADialog.ensurePolished();
    // Plain widgets that are not dialogs are never marked.
    EXPECT_FALSE(notADialog.property(skin::kSkinProperty).isValid());

    // An empty name stops new dialogs from being skinned.
    ASSERT_EQ(skin::SetDialogSkinName(""), 1);
    QDialog afterEmptyName;
    afterEmptyName.ensurePolished();
    EXPECT_FALSE(afterEmptyName.property(skin::kSkinProperty).isValid());
}

TEST_F(SkinEngineTest, ShutdownTakesTheSkinOffEveryWindow) {
    StartWithSkin129();
    CommandWindow window;
    window.setStyleSheet("QDialog { color: red; }");
    skin::SetWindowSkin(&window, "MainWnd");
    ASSERT_NE(skin::FindSkinButton(&window, "Home"), nullptr);
    // The launcher's band: the top of the window is the accent blue, not the dialog's surface.
    window.show();
    // The top-centre pixel must differ from the palette's window colour.
    EXPECT_NE(PixelOf(window, QPoint(window.width() / 2, 2)),
              QApplication::palette().color(QPalette::Window));
    EXPECT_EQ(skin::ShutdownEngine(), 1);
    // Shutdown must remove the buttons, restore the window's own sheet and clear the skin
    // property.
    EXPECT_EQ(skin::FindSkinButton(&window, "Home"), nullptr);
    EXPECT_EQ(window.styleSheet(), "QDialog { color: red; }");
    EXPECT_FALSE(window.property(skin::kSkinProperty).isValid());
}

// Builds a skin folder whose single object name is exactly kMaxSkinNameLength 'D' characters.
// Setting a name three characters longer still succeeds, and new dialogs get the cut-down name
// that matches the object.
TEST_F(SkinEngineTest, TheDialogSkinNameIsKeptUpToFiftyCharacters) {
    const QString fifty(skin::kMaxSkinNameLength, 'D');
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile json(dir.filePath("skin.json"));
    ASSERT_TRUE(json.open(QIODevice::WriteOnly));
    // The raw string keeps the JSON quotes unescaped, and %1 is filled with the long name.
    json.write(
        QString(R"({"objects": [{"name": "%1", "styleSheet": "s.qss"}]})").arg(fifty).toUtf8());
    json.close();
    QFile sheet(dir.filePath("s.qss"));
    ASSERT_TRUE(sheet.open(QIODevice::WriteOnly));
    sheet.write("QDialog { background: #123456; }");
    sheet.close();

    // StartEngine is called here with only the window argument, before loading from the folder.
    ASSERT_EQ(skin::StartEngine(nullptr), 1);
    ASSERT_EQ(skin::LoadSkinFromFolder(dir.path()), 1);
    ASSERT_EQ(skin::SetDialogSkinName((fifty + "XYZ").toUtf8().constData()), 1);
    QDialog dialog;
    dialog.ensurePolished();
    EXPECT_EQ(dialog.property(skin::kSkinProperty).toString(), fifty);
}

} // namespace
