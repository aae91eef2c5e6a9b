// Both programs' windows under the skin and a light or a dark desktop palette: every label,
// radio button, check box, toolbar caption and launcher button keeps a readable contrast against
// what lies behind it, as rendered.
#include "qt_test_app.h"

#include "burner/app/burner_startup.h"
#include "burner/app/invalid_file_view.h"
#include "burner/app/qt/about_dlg.h"
#include "burner/app/qt/burner_dlg.h"
#include "burner/app/qt/check_windows.h"
#include "burner/app/qt/invalid_file_dlg.h"
#include "burner/app/qt/start_burning_dlg.h"
#include "controls/icon_button.h"
#include "controls/legible_colour.h"
#include "engines/cd/fake_cd_engine.h"
#include "engines/dvd/fake_dvd_engine.h"
#include "engines/dvdauthor/fake_author_dvd.h"
#include "engines/mjpgtools/fake_mplex.h"
#include "engines/mpgtx/fake_mpgtx.h"
#include "launcher/launcher_wnd.h"
#include "platform/about_box.h"
#include "platform/drives.h"
#include "platform/message_boxes.h"
#include "platform/qt/qt_message_loop.h"
#include "platform/shell_open.h"
#include "skin/skin_engine.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// A dark desktop: light text on dark surfaces, as dark themes set it.
QPalette DarkPalette() {
    // Window and Button share one dark grey and every text role shares one near-white, so a widget
    // painted from either pair gets the same light-on-dark colours, while Base is darker still for
    // input fields.
    QPalette p;
    const QColor window(0x31, 0x36, 0x3b), base(0x23, 0x26, 0x29), text(0xef, 0xf0, 0xf1);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Light, QColor(0x4b, 0x52, 0x59));
    p.setColor(QPalette::Midlight, QColor(0x40, 0x46, 0x4c));
    p.setColor(QPalette::Mid, QColor(0x5c, 0x61, 0x66));
    p.setColor(QPalette::Dark, QColor(0x1b, 0x1e, 0x20));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
    p.setColor(QPalette::HighlightedText, QColor(0x10, 0x10, 0x10));
    p.setColor(QPalette::Link, QColor(0x1d, 0x99, 0xf3));
    p.setColor(QPalette::LinkVisited, QColor(0x9b, 0x59, 0xb6));
    p.setColor(QPalette::ToolTipBase, window);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(0xa0, 0xa0, 0xa0));
    return p;
}

// The worst contrast found, and where.
struct Finding {
    // Built by Texts as window name, slash, widget name and the quoted text, and printed by Expect
    // when the contrast is too low.
    std::string what;
    // The highest ratio RenderedContrast found in the widget's text area, or 0 when none of that
    // area lay inside the grabbed image.
    double contrast;
};

// The text's colour is the one that stands out most from the most common colour (the
// background) in the text's area.
double RenderedContrast(const QImage& image, const QRect& area) {
    // A histogram of pixel colours in the area; pixels outside the image are skipped, so an area
    // partly off the grab counts only its visible part.
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.rect().contains(x, y)) ++counts[image.pixel(x, y)];
    // An area wholly outside the image yields 0, which no threshold in Expect can pass.
    if (counts.empty()) return 0;
    // The search starts at the smallest QRgb key and only a strictly larger count replaces it, so
    // on a tie the lower colour value is taken as the background.
    QRgb background = counts.begin()->first;
    for (const auto& [colour, n] : counts)
        if (n > counts[background]) background = colour;
    // Starting at 1 means an area of one uniform colour reports 1 and never anything lower.
    double best = 1;
    // The maximum runs over every colour present, antialiased edge pixels included, so the
    // strongest pixel against the background decides; one stray high-contrast pixel in the area
    // also counts.
    for (const auto& [colour, n] : counts)
        best = std::max(best, ContrastRatio(QColor(colour), QColor(background)));
    return best;
}

// The area of the widget's text, in the window's coordinates.
QRect TextArea(QWidget& window, QWidget& widget) {
    // The default is the contents rectangle, which for a label is its area inside frame and
    // margins.
    QRect local = widget.contentsRect();
    // For radio buttons and check boxes the widget's own style gives the contents sub-element, so
    // the indicator circle or box is left out and cannot become the measured background or text
    // colour.
    if (auto* radio = qobject_cast<QRadioButton*>(&widget)) {
        QStyleOptionButton option;
        option.initFrom(radio);
        option.text = radio->text();
        local = radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio);
    } else if (auto* check = qobject_cast<QCheckBox*>(&widget)) {
        QStyleOptionButton option;
        option.initFrom(check);
        option.text = check->text();
        local = check->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, check);
    } else if (auto* button = qobject_cast<CIconButton*>(&widget)) {
        // The icon button's layout plan gives the rectangle its caption is drawn in.
        local = button->CurrentPlan().caption;
    } else if (auto* button = qobject_cast<skin::SkinButton*>(&widget)) {
        // Right of the icon, which the skin puts at the button's left.
        local = button->rect().adjusted(button->iconSize().width() + 18, 4, -4, -4);
    }
    // mapTo moves only the top-left corner into window coordinates; the size stays unchanged
    // because mapping is a pure translation.
    return QRect(widget.mapTo(&window, local.topLeft()), local.size());
}

// Every shown, enabled text of the window (disabled texts have no contrast to keep).
std::vector<Finding> Texts(QWidget& window) {
    // The window must be shown, exposed and its pending events processed before the grab, or the
    // image would hold an unlaid-out or unpainted window.
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
    // RGB32 makes every pixel opaque, so equal colours give equal QRgb keys in RenderedContrast's
    // histogram.
    const QImage image = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    std::vector<Finding> found;
    // findChildren searches recursively, so widgets nested inside group boxes and frames are found
    // too.
    for (QWidget* w : window.findChildren<QWidget*>()) {
        // A child whose window() is another top-level window, such as a dialog parented to this
        // one, is skipped because its pixels are not in this grab.
        if (!w->isVisible() || !w->isEnabled() || w->window() != &window) continue;
        QString text;
        // Only labels and the four button kinds are read; every other widget keeps an empty text
        // and is dropped by the check below.
        if (auto* label = qobject_cast<QLabel*>(w))
            text = label->text();
        else if (qobject_cast<QRadioButton*>(w) || qobject_cast<QCheckBox*>(w) ||
                 qobject_cast<CIconButton*>(w) || qobject_cast<skin::SkinButton*>(w))
            text = static_cast<QAbstractButton*>(w)->text();
        // Texts made only of whitespace have nothing to read and are not measured.
        if (text.trimmed().isEmpty()) continue;
        found.push_back({window.objectName().toStdString() + "/" + w->objectName().toStdString() +
                             " \"" + text.toStdString() + "\"",
                         RenderedContrast(image, TextArea(window, *w))});
    }
    return found;
}

// The desktop's palette: the style's own light one, or a dark one.
class DarkDesktop : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        // The application palette is saved before it is replaced, so TearDown can restore it and
        // later suites see the original.
        QtTestApp();
        saved = QApplication::palette();
        // The parameter false uses the style's standard light palette, true the dark one.
        QApplication::setPalette(GetParam() ? DarkPalette()
                                            : QApplication::style()->standardPalette());
        // The skin engine is started and the dialog skin chosen before any window is built, so
        // every window in the test bodies is drawn skinned; each call must return 1, and a failed
        // ASSERT here stops the test before its body runs.
        ASSERT_EQ(skin::StartEngine(nullptr, "Vandrel"), 1);
        ASSERT_EQ(skin::LoadSkinFromResource(nullptr, 129, skin::kSkinResourceType), 1);
        ASSERT_EQ(skin::SetDialogSkinName("Dialog"), 1);
    }
    void TearDown() override {
        // Undoes SetUp in reverse order: skin engine first, palette last.
        skin::ShutdownEngine();
        QApplication::setPalette(saved);
    }
    void Expect(const std::vector<Finding>& found) {
        // An empty list fails, so a window whose texts were all hidden, disabled or blank cannot
        // pass with nothing checked.
        EXPECT_FALSE(found.empty());
        for (const Finding& f : found)
            EXPECT_GE(f.contrast, kTextContrastRatio) << f.what;
    }
    QPalette saved;
};

// Returns SE_OK for every open or start without doing anything, so nothing is launched from the
// dialogs.
class NullShell : public platform::Shell {
  public:
    std::intptr_t Open(const std::string&) override { return platform::SE_OK; }
    std::intptr_t Start(const std::string&, const std::vector<std::string>&) override {
        return platform::SE_OK;
    }
};

// Refuses every start with a reason, so the launcher can be built and shown without spawning a
// process.
class NoProcess : public BurnerProcess {
  public:
    bool Start(const std::string&, const std::string&, std::function<void()>,
               std::string& whyNot) override {
        whyNot = "not in this test";
        return false;
    }
};

// Logs nothing and refuses to move anything to the trash, giving a reason.
class NoFolders : public CJobFolderHost {
  public:
    void Log(const std::string&) override {}
    bool MoveToTrash(const std::string&, std::string& why) override {
        why = "no trash in this test";
        return false;
    }
};

TEST_P(DarkDesktop, TheBurnersWindowsStayLegible) {
    platform::QtMessageLoop loop;
    platform::RecordingMessageBoxes boxes;
    NullShell shell;
    engines::FakeCdEngine cd;
    engines::FakeMpgtx mpgtx;
    // Each disc mode gets its own services and main dialog, built and measured in turn.
    for (int mode : {DISC_VCD, DISC_DVD}) {
        BurnerDlgServices s{mode, TitleForDiscMode(mode), boxes, shell, loop};
        s.cdEngine = &cd;
        s.mpgtx = &mpgtx;
        // File choice always answers one fixed path, so OnAddFiles goes ahead without a file
        // dialog.
        s.chooseFiles = [](QWidget*, const FileOpenRequest&) {
            return std::vector<std::string>{"/tmp/clip.mpg"};
        };
        // A modal dialog the logic opens returns at once instead of blocking the test.
        s.runModal = [](QDialog&) {};
        CBurnerDlg main(std::move(s));
        Expect(Texts(main));
        // The list's row and the wait window while a file is checked.
        main.Logic().OnAddFiles();
        // In DVD mode the loading window is the one shown; in VCD mode it is the scanning window.
        QWidget& wait = mode == DISC_DVD ? static_cast<QWidget&>(main.LoadingWindow())
                                         : static_cast<QWidget&>(main.ScanningWindow());
        // qWaitFor processes events while polling until the window shows or its timeout passes;
        // the ASSERT stops the test if it never shows.
        ASSERT_TRUE(QTest::qWaitFor([&] { return wait.isVisible(); }));
        Expect(Texts(wait));

        // Both dialogs are parented to the main dialog but are grabbed and measured as windows of
        // their own.
        CInvalidFileDlg invalid(MakeInvalidFileView(mode, "/tmp/clip.mpg", "No video."), &main);
        Expect(Texts(invalid));
        CAboutDlg about(MakeAboutView(TitleForDiscMode(mode), "/nowhere/"), &main);
        Expect(Texts(about));
    }

    // The Start Burning window of a DVD job, whose radio buttons are in use.
    CBurnClock clock;
    NoFolders folders;
    BurnSettings settings;
    engines::FakeCdEngine burnCd;
    engines::FakeDvdEngine dvd;
    engines::FakeMpgtx checker;
    engines::FakeMplex mplex;
    engines::FakeDvdAuthor author;
    // A DVD job with one file, given every fake engine the window may use.
    StartBurningServices services{clock, boxes, folders, settings, DISC_DVD, {"/tmp/clip.mpg"}};
    services.cdEngine = &burnCd;
    services.dvdEngine = &dvd;
    services.mpgtx = &checker;
    services.multiplexer = &mplex;
    services.author = &author;
    CStartBurningDlg start(std::move(services), &loop);
    // InitDialog with an empty argument and then Render fill the window before it is measured.
    start.InitDialog({});
    start.Render();
    Expect(Texts(start));
}

TEST_P(DarkDesktop, TheLaunchersWindowsStayLegible) {
    NoProcess process;
    CLauncherDlg launcher(process, "/nowhere/");
    Expect(Texts(launcher));
    CLauncherAboutDlg about("/nowhere/", &launcher);
    Expect(Texts(about));
}

// Every test runs once with false and once with true, and the name generator labels those runs
// Light and Dark.
INSTANTIATE_TEST_SUITE_P(Palettes, DarkDesktop, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Dark" : "Light"; });

} // namespace
