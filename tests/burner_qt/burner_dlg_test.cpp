// The main window through its widgets: adding with the real checks on the fixtures, the list's
// buttons, keys and menu, the totals and the bar, Burn's questions, About and dropped files.

#include "burner_window_support.h"

#include "burner/app/qt/check_windows.h"
#include "burner/app/qt/size_bar_setup.h"
#include "controls/icon_button.h"
#include "engines/cd/fake_cd_engine.h"
#include "engines/mpgtx/fake_mpgtx.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QTableWidget>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <fstream>

using namespace burnerqt;

namespace {

// One megabyte as the window counts it: 1024 × 1024 bytes.
constexpr std::int64_t kMb = 1048576;

// Any mode other than DVD or SVCD is named VCD.
const char* ModeName(int mode) {
    return mode == DISC_DVD ? "DVD" : mode == DISC_SVCD ? "SVCD" : "VCD";
}

struct RealCheckCase {
    int mode;
    const char* file;
    bool valid;
};

// Instantiated below with six cases: one accepted and one refused fixture for each disc mode.
class RealChecks : public ::testing::TestWithParam<RealCheckCase> {};

// The machine's own scanner and checker decide; the window shows a row or the invalid-file
// dialog with its texts and the refusal reason.
TEST_P(RealChecks, AddShowsRowOrRefusal) {
    const RealCheckCase c = GetParam();
    // The second argument is true only in the tests that run the real checks on fixtures.
    BurnerWindow w(c.mode, true);
    const std::string path = Fixture(c.file);
    w.Add({path});
    ASSERT_EQ(w.requests.size(), 1u);
    // The file request allows several files only in DVD mode.
    EXPECT_EQ(w.requests[0].multiple, c.mode == DISC_DVD);
    // No message box may have appeared; if one did, the streamed text shows it.
    EXPECT_TRUE(w.boxes.Texts().empty()) << w.boxes.Texts().front();
    EXPECT_FALSE(w.dlg->ScanningWindow().isVisible());
    EXPECT_FALSE(w.dlg->LoadingWindow().isVisible());
    if (c.valid) {
        EXPECT_TRUE(w.dialogs.empty());
        ASSERT_EQ(w.Column(0), std::vector<std::string>{path});
        // The totals line for one row equals FormatTotals of one file and its byte size on disk.
        EXPECT_EQ(w.Text("1019"),
                  FormatTotals(1, static_cast<double>(std::filesystem::file_size(path))));
        // Column 2 holds a resolution with an X, column 3 a frame rate ending in fps, and column 4
        // a duration in DVD mode or a bitrate otherwise.
        EXPECT_NE(w.Column(2)[0].find('X'), std::string::npos);
        EXPECT_NE(w.Column(3)[0].find("fps"), std::string::npos);
        if (c.mode == DISC_DVD)
            EXPECT_EQ(w.Column(4)[0].substr(0, 6), "00:00:");
        else
            EXPECT_NE(w.Column(4)[0].find("Kbits/s"), std::string::npos);
    } else {
        EXPECT_EQ(w.dlg->List().rowCount(), 0);
        ASSERT_EQ(w.dialogs.size(), 1u);
        const ShownDialog& d = w.dialogs[0];
        EXPECT_EQ(d.id, "156");
        EXPECT_EQ(d.caption, "Invalid MPEG file");
        // The texts must match exactly, including the missing space after the comma.
        EXPECT_EQ(d.texts.at("1062"), "The file: " + path + "\n is not a " + ModeName(c.mode) +
                                          " compatible mpeg file,Can't burn it directly to "
                                          "video disc.");
        EXPECT_NE(d.texts.at("1063").find(std::string("convert it to ") + ModeName(c.mode)),
                  std::string::npos);
        // The refusal reason must be visible and hold text.
        EXPECT_TRUE(d.visibleReason);
        EXPECT_FALSE(d.texts.at("1064").empty());
        // A refused file adds nothing to the totals.
        EXPECT_EQ(w.Text("1019"), kEmptyTotals);
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RealChecks,
                         ::testing::Values(RealCheckCase{DISC_VCD, "vcd_pal.mpg", true},
                                           RealCheckCase{DISC_VCD, "svcd_pal.mpg", false},
                                           RealCheckCase{DISC_SVCD, "svcd_ntsc.mpg", true},
                                           RealCheckCase{DISC_SVCD, "not_mpeg.bin", false},
                                           RealCheckCase{DISC_DVD, "dvd_pal_mpa.mpg", true},
                                           RealCheckCase{DISC_DVD, "vcd_ntsc.mpg", false}));

// For each mode, a fresh window shows its texts, five columns with whole headers, an empty size
// bar with the mode's range, and its buttons.
TEST(BurnerWindow, ModeTextsColumnsAndEmptyStart) {
    for (int mode : {DISC_VCD, DISC_SVCD, DISC_DVD}) {
        BurnerWindow w(mode, false);
        EXPECT_EQ(w.dlg->windowTitle().toStdString(), TitleForDiscMode(mode));
        EXPECT_EQ(w.Text("1017"), DiscTypeText(mode));
        EXPECT_EQ(w.Text("1018"), DiscHintText(mode));
        EXPECT_EQ(w.Text("1019"), kEmptyTotals);
        QTableWidget& list = w.dlg->List();
        ASSERT_EQ(list.columnCount(), 5);
        // Only the fifth column's header depends on the mode.
        EXPECT_EQ(list.horizontalHeaderItem(4)->text().toStdString(),
                  mode == DISC_DVD ? " Duration" : " Bitrate");
        EXPECT_EQ(list.columnWidth(0), 320);
        for (int i = 0; i < 5; ++i)
            EXPECT_GE(list.columnWidth(i), list.horizontalHeader()->sectionSizeHint(i))
                << "header of column " << i << " cut";
        QWidget* bar = w.Child<QWidget>("1008");
        ASSERT_NE(bar, nullptr);
        // The bar's maximum is 4800 in DVD mode and 750 in both CD modes.
        EXPECT_EQ(SizeBarMax(*bar), mode == DISC_DVD ? 4800 : 750);
        EXPECT_EQ(SizeBarValue(*bar), 0);
        // Each of these thirteen buttons must be visible, not hovered, and have a tooltip and a
        // valid icon size; 1009 alone starts hidden.
        for (const char* id : {"1000", "1001", "1002", "1003", "1004", "1005", "1006", "1011",
                               "1012", "1013", "1014", "1015", "1016"}) {
            auto* button = w.Child<CIconButton>(id);
            ASSERT_NE(button, nullptr) << id;
            EXPECT_FALSE(button->IsHovered());
            EXPECT_TRUE(button->isVisible()) << id;
            EXPECT_FALSE(button->TooltipText().isEmpty()) << id;
            EXPECT_TRUE(button->IconSize().isValid()) << id;
        }
        EXPECT_FALSE(w.Child<CIconButton>("1009")->isVisible());
    }
}

// Three files added through the scripted scanner; the buttons, the Delete key and the menu work
// on the current row, and the totals and the bar follow.
TEST(BurnerWindow, ListOperationsAndTotals) {
    BurnerWindow w(DISC_VCD, false);
    auto& cd = static_cast<engines::FakeCdEngine&>(*w.cd);
    // The scan events carry no size, so the size column comes from the bytes of these files.
    std::vector<std::string> files = {w.dir.File("a.mpg", 100 * kMb),
                                      w.dir.File("b.mpg", 200 * kMb),
                                      w.dir.File("c.mpg", 300 * kMb + kMb / 2)};
    for (const std::string& f : files) {
        w.choices.push_back({f});
        w.Click("1011");
        // The scanning window must be up before the scripted events fire, so that the progress
        // reaches it.
        ASSERT_TRUE(WaitFor([&] { return w.dlg->ScanningWindow().isVisible(); }));
        ASSERT_TRUE(cd.FireScanProgress(42.7f));
        // 42.7 percent shows as 42, because the fraction is dropped, not rounded.
        ASSERT_TRUE(WaitFor([&] { return w.dlg->ScanningWindow().Percent() == 42; }));
        // 1150000 shows as 1123Kbits/s: 1150000 / 1024 = 1123.05, so kilobits here are 1024 bits
        // and the fraction is dropped.
        ASSERT_TRUE(cd.FireScanDone(f, false, 352, 288, 1150000, 25.0));
        // Each add must be finished before the next file is chosen.
        ASSERT_TRUE(WaitFor([&] { return w.Idle() && !w.dlg->ScanningWindow().isVisible(); }));
    }
    EXPECT_EQ(w.Column(0), files);
    // Sizes show in megabytes with one decimal: 300 * kMb + kMb / 2 gives 300.5.
    EXPECT_EQ(w.Column(1), (std::vector<std::string>{"100.0", "200.0", "300.5"}));
    EXPECT_EQ(w.Column(2)[0], "352X288");
    EXPECT_EQ(w.Column(3)[0], "25.00fps");
    EXPECT_EQ(w.Column(4)[0], "1123Kbits/s");
    EXPECT_EQ(w.Text("1019"), " 3 file(s), Size: 600.5MB");
    // The bar counts whole megabytes, so 600.5 MB gives 600.
    EXPECT_EQ(SizeBarValue(*w.Child<QWidget>("1008")), 600);
    QTableWidget& list = w.dlg->List();
    EXPECT_EQ(list.selectedItems().front()->row(), 0); // the first file's row stays current

    // Move row 0 down twice, then up once: b, a, c.
    w.Click("1016");
    w.Click("1016");
    w.Click("1015");
    // Trace: a,b,c with row 0 current → b,a,c (row 1) → b,c,a (row 2) → b,a,c (row 1); the current
    // row follows the moved file.
    EXPECT_EQ(w.Column(0), (std::vector<std::string>{files[1], files[0], files[2]}));
    EXPECT_EQ(list.selectedItems().front()->row(), 1);

    // The menu on the last row greys Move Down only; on empty space nothing is current.
    QContextMenuEvent onLast(QContextMenuEvent::Mouse,
                             list.visualItemRect(list.item(2, 0)).center(), QPoint(),
                             Qt::NoModifier);
    // The event goes to the viewport at the centre of row 2, column 0, which makes that row
    // current before the menu is recorded.
    QApplication::sendEvent(list.viewport(), &onLast);
    ASSERT_EQ(w.menus.size(), 1u);
    // Each recorded menu maps item ids to their enabled state; on the last row only Move Down is
    // off.
    EXPECT_FALSE(w.menus[0].at("32778"));
    EXPECT_TRUE(w.menus[0].at("32777"));
    EXPECT_TRUE(w.menus[0].at("32775"));
    EXPECT_EQ(list.selectedItems().front()->row(), 2);

    // Delete on the list removes the current row and takes its size off.
    list.setFocus();
    // Deleting row 2 removes c (300.5 MB) and leaves 200.0 + 100.0 = 300.0 MB; the current row
    // becomes row 1, the new last row.
    QTest::keyClick(&list, Qt::Key_Delete);
    EXPECT_EQ(w.Column(0), (std::vector<std::string>{files[1], files[0]}));
    EXPECT_EQ(w.Text("1019"), " 2 file(s), Size: 300.0MB");
    EXPECT_EQ(list.selectedItems().front()->row(), 1);

    // Remove All asks; No keeps the list, Yes empties it.
    w.boxes.Answer(platform::IDNO);
    w.boxes.Answer(platform::IDYES);
    w.Click("1013");
    EXPECT_EQ(list.rowCount(), 2);
    w.Click("1013");
    EXPECT_EQ(list.rowCount(), 0);
    // Both clicks asked the same question.
    EXPECT_EQ(w.boxes.Texts(), (std::vector<std::string>{kRemoveAllQuestion, kRemoveAllQuestion}));
    EXPECT_EQ(w.Text("1019"), kEmptyTotals);
    EXPECT_EQ(SizeBarValue(*w.Child<QWidget>("1008")), 0);

    // A point near the top-left corner of the now empty list hits no row.
    QContextMenuEvent onEmpty(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(), Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &onEmpty);
    ASSERT_EQ(w.menus.size(), 2u);
    // With no current row, these five items are off and only 32771 stays on.
    for (const char* id : {"32773", "32774", "32775", "32777", "32778"})
        EXPECT_FALSE(w.menus[1].at(id)) << id;
    EXPECT_TRUE(w.menus[1].at("32771"));
}

TEST(BurnerWindow, RemovingTheOnlyRowLeavesNoCurrentRow) {
    // DVD mode adds through the mpgtx checker and its loading window instead of the CD scanner.
    BurnerWindow w(DISC_DVD, false);
    auto& mpgtx = static_cast<engines::FakeMpgtx&>(*w.mpgtx);
    std::string f = w.dir.File("only.mpg", 5 * 1024 * kMb);
    w.choices.push_back({f});
    w.Click("1000");
    ASSERT_TRUE(WaitFor([&] { return w.dlg->LoadingWindow().isVisible(); }));
    // 5 * 1024 MB shows as 5120.0, and 90 shows as the duration 00:01:30.0.
    ASSERT_TRUE(mpgtx.CompleteCheck(false, 5 * 1024 * kMb, 90, 720, 576, 25));
    ASSERT_TRUE(WaitFor([&] { return w.Idle() && !w.dlg->LoadingWindow().isVisible(); }));
    EXPECT_EQ(w.Column(1), std::vector<std::string>{"5120.0"});
    EXPECT_EQ(w.Column(4), std::vector<std::string>{"00:01:30.0"});
    w.Click("1001");
    EXPECT_EQ(w.dlg->List().rowCount(), 0);
    EXPECT_EQ(w.Text("1019"), kEmptyTotals);
    // With no rows left, the logic's selection index is -1 rather than a row that no longer
    // exists.
    EXPECT_EQ(w.dlg->Logic().List().m_nSelected, -1);
}

struct BurnCase {
    int mode;
    std::int64_t bytes;
    bool asks;
};

// Burn asks about the size only above the disc's limit in whole megabytes, and a burn that
// was started closes the window.
TEST(BurnerWindow, BurnSizeQuestions) {
    // 700.9 MB does not ask while 701 does, and 4300 MB plus kMb - 1 bytes does not ask while 4301
    // does. So sizes are cut to whole megabytes before they are compared with 700 and 4300.
    const BurnCase cases[] = {
        {DISC_VCD, 700 * kMb + 9 * kMb / 10, false},
        {DISC_SVCD, 701 * kMb, true},
        {DISC_DVD, 4300 * kMb + kMb - 1, false},
        {DISC_DVD, 4301 * kMb, true},
    };
    for (const BurnCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << ModeName(c.mode) << " " << c.bytes);
        BurnerWindow w(c.mode, false);
        std::string f = w.dir.File("big.mpg", static_cast<std::uintmax_t>(c.bytes));
        w.choices.push_back({f});
        w.Click("1000");
        // DVD files are finished by the mpgtx check, CD files by the scanner's done event.
        if (c.mode == DISC_DVD)
            ASSERT_TRUE(static_cast<engines::FakeMpgtx&>(*w.mpgtx).CompleteCheck(false, c.bytes, 60,
                                                                                 720, 576, 25));
        else
            ASSERT_TRUE(static_cast<engines::FakeCdEngine&>(*w.cd).FireScanDone(f, false, 480, 576,
                                                                                2500000, 25.0));
        ASSERT_TRUE(WaitFor([&] { return w.Idle() && w.dlg->List().rowCount() == 1; }));

        const std::string question =
            c.mode == DISC_DVD ? kDvdTooLargeQuestion : kCdTooLargeQuestion;
        // When the size question comes, a No stops Burn before any burn starts; Yes is then queued
        // for the next click.
        if (c.asks) {
            w.boxes.Answer(platform::IDNO);
            w.Click("1002");
            EXPECT_EQ(w.boxes.Texts(), std::vector<std::string>{question});
            EXPECT_TRUE(w.burns.empty());
            w.boxes.Answer(platform::IDYES);
        }
        // burnAnswer is still false, so the burn reports that it did not start and the window
        // stays open.
        w.Click("1002"); // returns without a burn: the window stays
        ASSERT_EQ(w.burns.size(), 1u);
        EXPECT_EQ(w.burns[0], std::vector<std::string>{f});
        EXPECT_TRUE(w.dlg->isVisible());
        // Now the burn reports that it started, which accepts and closes the dialog.
        w.burnAnswer = true;
        if (c.asks) w.boxes.Answer(platform::IDYES);
        w.Click("1002");
        EXPECT_EQ(w.burns.size(), 2u);
        EXPECT_FALSE(w.dlg->isVisible());
        EXPECT_EQ(w.dlg->result(), QDialog::Accepted);
        // With the question, the first No and the two Yes answers make three boxes; without it
        // there are none.
        EXPECT_EQ(w.boxes.Texts().size(), c.asks ? 3u : 0u);
    }
}

// On an empty list, Burn shows only the no-files message and neither burns nor closes the window.
TEST(BurnerWindow, BurnOnAnEmptyListOnlyTells) {
    BurnerWindow w(DISC_SVCD, false);
    w.Click("1002");
    EXPECT_EQ(w.boxes.Texts(), std::vector<std::string>{kNoFilesMessage});
    EXPECT_TRUE(w.burns.empty());
    EXPECT_TRUE(w.dlg->isVisible());
}

// Dropped files go through the DVD checker one after another, as the Add command's would.
TEST(BurnerWindow, DroppedFilesAreChecked) {
    BurnerWindow w(DISC_DVD, true);
    const std::string good = Fixture("dvd_ntsc_ac3.mpg");
    const std::string bad = Fixture("zeros.mpg");
    const std::string good2 = Fixture("dvd_ntsc_ac3.mpg"); // one disc takes one TV system
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(good)),
                  QUrl::fromLocalFile(QString::fromStdString(bad)),
                  QUrl::fromLocalFile(QString::fromStdString(good2))});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // The drag is accepted because the data carries file URLs.
    QApplication::sendEvent(w.dlg.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.dlg.get(), &drop);
    // The three files are checked one after another; Idle waits until all three are done.
    ASSERT_TRUE(WaitFor([&] { return w.Idle(); }));
    // The same fixture dropped twice fills two rows, so the list keeps duplicate paths.
    EXPECT_EQ(w.Column(0), (std::vector<std::string>{good, good2}));
    // Only the middle file is refused, with one dialog that names it.
    ASSERT_EQ(w.dialogs.size(), 1u);
    EXPECT_NE(w.dialogs[0].texts.at("1062").find(bad), std::string::npos);

    // Text without files is not taken.
    QMimeData text;
    text.setText("hello");
    QDragEnterEvent other(QPoint(50, 50), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    // Starting as not accepted means that only the window's handler could turn it to accepted.
    other.setAccepted(false);
    QApplication::sendEvent(w.dlg.get(), &other);
    EXPECT_FALSE(other.isAccepted());
}

TEST(BurnerWindow, AboutHomeAndHelp) {
    BurnerWindow w(DISC_DVD, false);
    {
        std::ofstream ini(w.dir.Path() + "/app.ini", std::ios::binary);
        ini << "[main]\r\nAppVer=2.1.0.1234567\r\n";
    }
    w.Click("1003");
    ASSERT_EQ(w.dialogs.size(), 1u);
    EXPECT_EQ(w.dialogs[0].id, "100");
    EXPECT_EQ(w.dialogs[0].caption, "About Pellam ");
    // The version keeps its first three parts and cuts the fourth to its first three digits:
    // 1234567 gives 123.
    EXPECT_EQ(w.dialogs[0].texts.at("1021"), "Pellam 2.1.0.123");
    EXPECT_EQ(w.dialogs[0].texts.at("1017"), kHomePageLinkText);
    EXPECT_EQ(w.dialogs[0].texts.at("1019"), kSupportLinkText);
    w.Click("1004");
    w.Click("1005");
    // 1004 and 1005 each open one page through the shell: first the home page, then one whose
    // address contains index.html.
    ASSERT_EQ(w.shell.opened.size(), 2u);
    EXPECT_EQ(w.shell.opened[0], kHomePageUrl);
    EXPECT_NE(w.shell.opened[1].find("index.html"), std::string::npos);
    w.Click("1006");
    EXPECT_FALSE(w.dlg->isVisible());
    // Exit closes with Rejected, unlike a started burn, which accepts.
    EXPECT_EQ(w.dlg->result(), QDialog::Rejected);
}

// Adds one file through the scripted scanner and waits until its row shows.
void AddScanned(BurnerWindow& w, const std::string& path) {
    // The scan result is fired right after the click, without waiting for the scanning window.
    w.choices.push_back({path});
    w.Click("1000");
    ASSERT_TRUE(static_cast<engines::FakeCdEngine&>(*w.cd).FireScanDone(path, false, 352, 288,
                                                                        1150000, 25.0));
    ASSERT_TRUE(WaitFor([&] { return w.Idle(); }));
}

// A file manager offering a move (Shift held) is answered with a copy, at every step of the drag,
// so that it never deletes the user's originals; a drag that only offers a move is refused.
TEST(BurnerWindow, DropsAreTakenAsCopiesNeverAsMoves) {
    BurnerWindow w(DISC_VCD, false);
    const std::string f = w.dir.File("dropped.mpg", kMb);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(f))});
    const Qt::DropActions both = Qt::MoveAction | Qt::CopyAction;

    QDragEnterEvent enter(QPoint(50, 50), both, &mime, Qt::LeftButton, Qt::ShiftModifier);
    // With Shift held and both actions allowed, the proposal really is a move, so the test covers
    // that case.
    ASSERT_EQ(enter.proposedAction(), Qt::MoveAction);
    QApplication::sendEvent(w.dlg.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    // The window answers with a copy on enter, move and drop alike.
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    QDragMoveEvent move(QPoint(60, 60), both, &mime, Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(w.dlg.get(), &move);
    EXPECT_TRUE(move.isAccepted());
    EXPECT_EQ(move.dropAction(), Qt::CopyAction);
    QDropEvent drop(QPointF(60, 60), both, &mime, Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_EQ(drop.proposedAction(), Qt::MoveAction);
    QApplication::sendEvent(w.dlg.get(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    // The accepted drop starts a scan like Add does, and firing its result adds the row.
    ASSERT_TRUE(
        static_cast<engines::FakeCdEngine&>(*w.cd).FireScanDone(f, false, 352, 288, 1150000, 25.0));
    ASSERT_TRUE(WaitFor([&] { return w.Idle() && w.dlg->List().rowCount() == 1; }));

    QDropEvent moveOnly(QPointF(60, 60), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.dlg.get(), &moveOnly);
    // A drag that allows only a move is refused outright and starts no check.
    EXPECT_FALSE(moveOnly.isAccepted());
    EXPECT_TRUE(w.Idle()) << "no check started for a move";
}

// Escape would throw the collected list away; only Exit closes a window that holds files.
TEST(BurnerWindow, EscapeClosesOnlyAnEmptyWindow) {
    BurnerWindow w(DISC_VCD, false);
    AddScanned(w, w.dir.File("a.mpg", kMb));
    for (QWidget* focus :
         {static_cast<QWidget*>(w.dlg.get()), static_cast<QWidget*>(&w.dlg->List())}) {
        // Escape pressed with focus on the dialog and then on the list leaves the window open
        // while it holds a file.
        QTest::keyClick(focus, Qt::Key_Escape);
        EXPECT_TRUE(w.dlg->isVisible());
    }
    w.Click("1001");
    ASSERT_EQ(w.dlg->List().rowCount(), 0);
    // Once the list is empty, Escape closes the window.
    QTest::keyClick(w.dlg.get(), Qt::Key_Escape);
    EXPECT_FALSE(w.dlg->isVisible());

    BurnerWindow full(DISC_VCD, false);
    AddScanned(full, full.dir.File("b.mpg", kMb));
    // Exit closes even with a file listed, and the result is Rejected.
    full.Click("1006");
    EXPECT_FALSE(full.dlg->isVisible());
    EXPECT_EQ(full.dlg->result(), QDialog::Rejected);
}

// A path longer than its column loses its middle, not its file name, and shows whole as the
// tooltip; the headers keep their whole text under the programs' skin.
TEST(BurnerWindow, LongPathsAreElidedInTheMiddleAndHeadersAreWhole) {
    // The headers must still fit with the skin loaded, since it may change fonts and spacing.
    ScopedSkin skin;
    ASSERT_TRUE(skin.Loaded());
    for (int mode : {DISC_VCD, DISC_DVD}) {
        BurnerWindow w(mode, false);
        QTableWidget& list = w.dlg->List();
        QHeaderView& header = *list.horizontalHeader();
        for (int i = 0; i < list.columnCount(); ++i)
            EXPECT_GE(header.sectionSize(i), header.sectionSizeHint(i))
                << ModeName(mode) << ": header of column " << i << " cut";
        // Only VCD mode goes on to the long-path check.
        if (mode != DISC_VCD) continue;
        // 120 d's in one folder name make the path wider than the 320-pixel first column.
        const std::string deep = w.dir.Path() + "/" + std::string(120, 'd');
        std::filesystem::create_directories(deep);
        const std::string path = deep + "/the_file_name.mpg";
        // File takes a name relative to the temporary folder, so the folder prefix and its slash
        // are cut off; the file gets kMb bytes.
        AddScanned(w, w.dir.File(path.substr(w.dir.Path().size() + 1), kMb));
        QTableWidgetItem* item = list.item(0, 0);
        ASSERT_NE(item, nullptr);
        // The item holds the whole path; the shortening is left to the view's middle elision, and
        // the tooltip shows the path whole.
        EXPECT_EQ(item->text().toStdString(), path);
        EXPECT_EQ(item->toolTip().toStdString(), path);
        EXPECT_EQ(list.textElideMode(), Qt::ElideMiddle);
        // If the path fitted its column, nothing would be elided and the checks above would prove
        // nothing.
        EXPECT_GT(list.fontMetrics().horizontalAdvance(item->text()), list.columnWidth(0))
            << "the path fits and would show whole anyway";
    }
}

} // namespace
