/*
 * Exercises the burner dialog logic through the MainWindow harness of fakes. Each test builds the
 * dialog for one disc mode and adds rows, with AddCdFile taking real scratch files and AddDvdFile
 * taking a declared size that needs no file. It then calls handlers such as OnRemove, OnMoveDown,
 * OnBurn, OnPlay and OnAbout. Results are read from View() texts, the bar and the list, and from
 * what the fakes recorded: the scanning project's calls in w.cd, the message boxes, the shell's
 * opened and started lists, and the host's counters. A box's answer must be queued with Answer
 * before the handler that asks.
 */
#include "burner/app/burner_dlg_logic.h"

#include "burner/app/burner_startup.h"
#include "burner_dlg_fakes.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

using burnertest::AddCdFile;
using burnertest::AddDvdFile;
using burnertest::kMb;
using burnertest::MainWindow;

// Goes through the list's click handler, so the selection is set as a user's click sets it rather
// than by writing m_nSelected.
void Select(MainWindow& w, int row) {
    w.dlg->OnListClick(row);
}

// A fresh window shows its mode's texts, an empty total and no selection, with the bar scaled to
// 750 for both CD modes and 4800 for DVD.
TEST(BurnerDlg, ModeTextsAndScale) {
    struct Case {
        int mode;
        const char* type;
        const char* hint;
        int max;
    };
    const Case cases[] = {
        {DISC_VCD, " Disc Type: VCD", " Please add VCD compatible MPEG-1 files ...", 750},
        {DISC_SVCD, " Disc Type: SVCD", " Please add SVCD compatible MPEG-2 files ... ", 750},
        {DISC_DVD, " Disc Type: DVD", " Please add DVD compatible MPEG-2 files ... ", 4800},
    };
    for (const Case& c : cases) {
        MainWindow w(c.mode);
        BurnerDlgView v = w.dlg->View();
        EXPECT_EQ(v.caption, "Pellam ");
        EXPECT_EQ(v.discTypeText, c.type);
        EXPECT_EQ(v.hintText, c.hint);
        EXPECT_EQ(v.totalsText, " 0 file(s), Size: 0.0MB");
        EXPECT_EQ(w.dlg->Bar().Max(), c.max);
        EXPECT_EQ(w.dlg->List().m_nSelected, -1);
    }
}

// The size a row was added with is what its removal takes off, even when the file has changed
// or gone since: the totals must never drift or go negative.
TEST(BurnerDlgRemove, TakesOffTheSizeTheRowWasAddedWith) {
    MainWindow w(DISC_VCD);
    std::string a = w.dir.File("a.mpg", 10 * kMb);
    std::string b = w.dir.File("b.mpg", 20 * kMb);
    AddCdFile(w, a);
    AddCdFile(w, b);
    EXPECT_EQ(w.dlg->View().totalsText, " 2 file(s), Size: 30.0MB");
    // a shrinks to nothing, b grows: neither changes what their rows stand for.
    std::filesystem::resize_file(a, 0);
    std::filesystem::resize_file(b, 500 * kMb);
    // Row 0 is a. Removing it takes off the 10 MB it was added with, not the 0 bytes now on disk,
    // so 30.0MB becomes 20.0MB and the bar, counted in whole MB, reads 20.
    Select(w, 0);
    w.dlg->OnRemove();
    EXPECT_EQ(w.dlg->View().totalsText, " 1 file(s), Size: 20.0MB");
    EXPECT_EQ(w.dlg->View().barValue, 20);
    // b vanishes before its removal.
    std::filesystem::remove(b);
    // There is no new Select here: the delete key acts on the selection left after the first
    // removal, which is b's row. It still takes off the recorded 20 MB although the file is gone.
    w.dlg->OnDeleteKey();
    EXPECT_EQ(w.dlg->View().totalsText, " 0 file(s), Size: 0.0MB");
    EXPECT_EQ(w.dlg->View().barValue, 0);
    EXPECT_EQ(w.dlg->List().TotalBytes(), 0.0);
    EXPECT_EQ(w.dlg->List().m_nSelected, -1);
    // Each removal clears the scanning project; its answer is not shown.
    std::vector<std::string> calls = w.cd.Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ClearAll"), 2);
}

// 5 x 1024 MB plus 3 MB gives the 5123.0MB total. The row's byte count is larger than a 32-bit int
// can hold, and all of it must come off.
TEST(BurnerDlgRemove, DvdRowOfFiveGibibytesTakesItsFullSizeOff) {
    MainWindow w(DISC_DVD);
    AddDvdFile(w, "/m/big.mpg", 5LL * 1024 * kMb); // no such file on disk at all
    AddDvdFile(w, "/m/small.mpg", 3 * kMb);
    EXPECT_EQ(w.dlg->View().totalsText, " 2 file(s), Size: 5123.0MB");
    Select(w, 0);
    w.dlg->OnRemove();
    EXPECT_EQ(w.dlg->View().totalsText, " 1 file(s), Size: 3.0MB");
    // In DVD mode neither adding nor removing rows calls the scanning project.
    EXPECT_TRUE(w.cd.Calls().empty());
}

TEST(BurnerDlgRemove, NothingSelectedRemovesNothing) {
    MainWindow w(DISC_VCD);
    w.dlg->OnRemove();
    std::vector<std::string> calls = w.cd.Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ClearAll"), 0);
    AddCdFile(w, w.dir.File("a.mpg", kMb));
    // Clearing the selection with -1 turns OnRemove into a no-op even with a row present.
    w.dlg->OnListSelectionChanged(-1);
    w.dlg->OnRemove();
    EXPECT_EQ(w.dlg->List().FileCount(), 1);
}

// Remove-all asks a Yes/No question only when there are rows. On Yes it empties the list,
// selection and totals, and ends with ClearAll on the project.
TEST(BurnerDlgRemoveAll, AsksAndClearsTheProject) {
    MainWindow w(DISC_SVCD);
    w.dlg->OnRemoveAll(); // empty list: no question
    EXPECT_TRUE(w.boxes.Texts().empty());
    AddCdFile(w, w.dir.File("a.mpg", 2 * kMb));
    AddCdFile(w, w.dir.File("b.mpg", 3 * kMb));

    // The queued No serves only the next question, so this call keeps both rows.
    w.boxes.Answer(platform::IDNO);
    w.dlg->OnRemoveAll();
    EXPECT_EQ(w.dlg->List().FileCount(), 2);
    w.dlg->OnRemoveAll(); // answered Yes
    ASSERT_EQ(w.boxes.Boxes().size(), 2u);
    EXPECT_EQ(w.boxes.Boxes()[0].text, "Do you want to remove all files from list?");
    EXPECT_EQ(w.boxes.Boxes()[0].type & platform::MB_BUTTONS_MASK, platform::MB_YESNO);
    EXPECT_TRUE(w.dlg->GetListPaths().empty());
    EXPECT_EQ(w.dlg->List().m_nSelected, -1);
    EXPECT_EQ(w.dlg->View().totalsText, " 0 file(s), Size: 0.0MB");
    EXPECT_EQ(w.cd.Calls().back(), "ClearAll");
    // Its failure is shown.
    AddCdFile(w, w.dir.File("c.mpg", kMb));
    // ClearAll now fails with code 9, and texts maps that same code to a message. The box
    // therefore reads "error: " followed by that message.
    w.cd.failures["ClearAll"] = 9;
    w.cd.texts[9] = "No project";
    w.dlg->OnRemoveAll();
    EXPECT_EQ(w.boxes.Texts().back(), "error: No project");
}

// A move reorders the paths and carries the selection with the moved row. It changes neither the
// totals nor the project's call log.
TEST(BurnerDlgMove, ReordersWithoutTouchingTotalsOrTheProject) {
    MainWindow w(DISC_VCD);
    std::string a = w.dir.File("a.mpg", kMb);
    std::string b = w.dir.File("b.mpg", 2 * kMb);
    AddCdFile(w, a);
    AddCdFile(w, b);
    std::size_t calls = w.cd.Calls().size();
    MpegListMenuState first = w.dlg->OnListContextMenu(0);
    EXPECT_FALSE(first.moveUp);
    EXPECT_TRUE(first.moveDown);
    w.dlg->OnMoveUp(); // row 0: nothing
    EXPECT_EQ(w.dlg->GetListPaths(), std::vector<std::string>({a, b}));
    w.dlg->OnMoveDown();
    EXPECT_EQ(w.dlg->GetListPaths(), std::vector<std::string>({b, a}));
    EXPECT_EQ(w.dlg->List().m_nSelected, 1);
    MpegListMenuState last = w.dlg->OnListContextMenu(-1); // empty space keeps row 1
    EXPECT_FALSE(last.moveDown);
    EXPECT_TRUE(last.moveUp);
    w.dlg->OnMoveDown(); // the last row: nothing
    EXPECT_EQ(w.dlg->GetListPaths(), std::vector<std::string>({b, a}));
    EXPECT_EQ(w.dlg->View().totalsText, " 2 file(s), Size: 3.0MB");
    EXPECT_EQ(w.cd.Calls().size(), calls);
}

// Describes one OnBurn scenario: the byte size of its single row, whether the size question should
// appear, the answer queued for it, what the host's burn dialog reports, and the decision OnBurn
// must return.
struct BurnCase {
    int mode;
    std::int64_t totalBytes;
    bool asks;
    int answer; // to the size question
    bool burned;
    BurnDecision decision;
};

// gtest uses this to print a case in failure messages, so a failing boundary is named by its mode,
// size and answer.
void PrintTo(const BurnCase& c, std::ostream* os) {
    *os << "mode " << c.mode << ", " << c.totalBytes << " bytes, answer " << c.answer
        << (c.burned ? ", burned" : "");
}

class BurnerDlgBurn : public testing::TestWithParam<BurnCase> {};

TEST_P(BurnerDlgBurn, SizeQuestionAndDecision) {
    const BurnCase& c = GetParam();
    MainWindow w(c.mode);
    const bool dvd = c.mode == DISC_DVD;
    if (dvd)
        AddDvdFile(w, "/m/a.mpg", c.totalBytes);
    else
        AddCdFile(w, w.dir.File("a.mpg", static_cast<std::uintmax_t>(c.totalBytes)));
    // Adding the row may call the project, so only the calls made after this point are compared.
    std::size_t callsBefore = w.cd.Calls().size();
    w.host.burned = c.burned;
    if (c.asks) w.boxes.Answer(c.answer);

    EXPECT_EQ(w.dlg->OnBurn(), c.decision);

    if (c.asks) {
        ASSERT_EQ(w.boxes.Texts().size(), 1u);
        EXPECT_EQ(w.boxes.Texts()[0], dvd ? kDvdTooLargeQuestion : kCdTooLargeQuestion);
        EXPECT_EQ(w.boxes.Boxes()[0].type & platform::MB_BUTTONS_MASK, platform::MB_YESNO);
    } else {
        EXPECT_TRUE(w.boxes.Texts().empty());
    }
    bool ran = c.decision == BurnDecision::Burned || c.decision == BurnDecision::Returned;
    EXPECT_EQ(w.host.burnDialogs, ran ? 1 : 0);
    EXPECT_EQ(w.host.closed, c.decision == BurnDecision::Burned);
    std::vector<std::string> all = w.cd.Calls();
    std::vector<std::string> calls(all.begin() + static_cast<std::ptrdiff_t>(callsBefore),
                                   all.end());
    std::vector<std::string> expected;
    // The CD modes delete the project before opening the burn dialog. When the dialog returns
    // without burning, the project is deleted again and recreated with the mode's argument. DVD
    // mode adds no calls.
    if (!dvd && ran) expected.push_back("DeleteProject");
    if (!dvd && c.decision == BurnDecision::Returned) {
        expected.push_back("DeleteProject");
        expected.push_back(c.mode == DISC_VCD ? "CreateProject(3)" : "CreateProject(4)");
    }
    EXPECT_EQ(calls, expected);
}

constexpr std::int64_t k7009 = 734948966; // 700.9 MB: the bar shows 700
// Each pair of cases straddles a threshold. A VCD total of 700.9 MB raises no question, but 701 MB
// does. For DVD, one byte under 4301 MB raises none, but 4301 MB does. Answering No stops before
// the burn dialog; Yes goes on to it.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, BurnerDlgBurn,
    testing::Values(
        BurnCase{DISC_VCD, k7009, false, 0, false, BurnDecision::Returned},
        BurnCase{DISC_VCD, 701 * kMb, true, platform::IDNO, false, BurnDecision::Declined},
        BurnCase{DISC_SVCD, 701 * kMb, true, platform::IDYES, true, BurnDecision::Burned},
        BurnCase{DISC_SVCD, 100 * kMb, false, 0, true, BurnDecision::Burned},
        BurnCase{DISC_DVD, 4300 * kMb + kMb - 1, false, 0, false, BurnDecision::Returned},
        BurnCase{DISC_DVD, 4301 * kMb, true, platform::IDNO, false, BurnDecision::Declined},
        BurnCase{DISC_DVD, 4301 * kMb, true, platform::IDYES, true, BurnDecision::Burned}));

// With no rows, OnBurn returns NoFiles and shows a box. With a row whose scan is still pending, it
// returns Busy, tells the user why and opens no burn dialog.
TEST(BurnerDlgBurn, EmptyListAndRunningCheck) {
    MainWindow w(DISC_VCD);
    EXPECT_EQ(w.dlg->OnBurn(), BurnDecision::NoFiles);
    EXPECT_EQ(w.boxes.Texts(), std::vector<std::string>({"Plase add a mpeg file at least!"}));
    AddCdFile(w, w.dir.File("a.mpg", kMb));
    // This is the host's next file-picker answer. OnAddFiles takes it and starts a scan that is
    // never completed here.
    w.host.choices.push_back({w.dir.File("b.mpg", kMb)});
    w.dlg->OnAddFiles(); // b is being scanned
    EXPECT_EQ(w.dlg->OnBurn(), BurnDecision::Busy);
    EXPECT_EQ(w.host.burnDialogs, 0);
    // The user is told why nothing happened.
    EXPECT_EQ(w.boxes.Texts(), std::vector<std::string>({kNoFilesMessage, kChecksRunningMessage}));
}

// OnPlay opens the current row's file through the shell. Only when the shell reports no
// association does it start the player with that path.
TEST(BurnerDlgPlay, ShellFirstThenThePlayer) {
    MainWindow w(DISC_VCD);
    w.dlg->OnPlay(); // no current row
    EXPECT_TRUE(w.shell.opened.empty());
    std::string a = w.dir.File("a.mpg", kMb);
    AddCdFile(w, a);
    w.dlg->OnPlay();
    EXPECT_EQ(w.shell.opened, std::vector<std::string>({a}));
    EXPECT_TRUE(w.shell.started.empty());
    w.shell.openResult = platform::SE_ERR_NOASSOC;
    w.dlg->OnPlay();
    ASSERT_EQ(w.shell.started.size(), 1u);
    EXPECT_EQ(w.shell.started[0], std::vector<std::string>({"/usr/bin/mpv", a}));
    w.dlg->OnListSelectionChanged(-1);
    w.dlg->OnPlay(); // nothing selected
    EXPECT_EQ(w.shell.opened.size(), 2u);
}

// The dialog is built by hand so its final callable can return an empty string. With that, a
// failed open starts nothing and shows no box.
TEST(BurnerDlgPlay, NoPlayerInstalled) {
    platform::ManualMessageLoop loop;
    burnertest::RecordingDlgHost host;
    platform::RecordingMessageBoxes boxes;
    burnertest::RecordingShell shell;
    engines::FakeMpgtx mpgtx;
    CBurnerDlgLogic dlg({DISC_DVD, "Pellam ", host, boxes, shell, nullptr, &mpgtx, "/",
                         [] { return std::string(); }});
    dlg.AttachLoop(&loop);
    dlg.OnInitDialog();
    host.choices.push_back({"/m/a.mpg"});
    dlg.OnAddFiles();
    // Finishes the scan that OnAddFiles started, and Pump delivers the result, so the row exists
    // before OnPlay.
    mpgtx.CompleteCheck(false, kMb, 1, 720, 576, 25);
    loop.Pump();
    shell.openResult = platform::SE_ERR_FNF;
    dlg.OnPlay();
    EXPECT_EQ(shell.opened.size(), 1u);
    EXPECT_TRUE(shell.started.empty());
    EXPECT_TRUE(boxes.Texts().empty());
}

// The About texts come from app.ini in the dialog's folder, which is read on each call. Without
// that file, the version text is the caption's name alone.
TEST(BurnerDlgAbout, TextsHomeAndHelp) {
    MainWindow w(DISC_DVD);
    testfiles::WriteAll(w.dir.Path() + "/app.ini", "[main]\r\nAppVer=6.0.7.10 beta\r\n");
    w.dlg->OnAbout();
    ASSERT_EQ(w.host.abouts.size(), 1u);
    EXPECT_EQ(w.host.abouts[0].caption, "About Pellam ");
    EXPECT_EQ(w.host.abouts[0].versionText, "Pellam 6.0.7.10 "); // nine characters of AppVer
    EXPECT_EQ(w.host.abouts[0].supportUrl.rfind("mailto:", 0), 0u);

    std::filesystem::remove(w.dir.Path() + "/app.ini");
    w.dlg->OnAbout();
    EXPECT_EQ(w.host.abouts[1].versionText, "Pellam ");

    // OnHome opens the home page first. The help file is created only before OnHelp, so the shell
    // receives the two paths in that order.
    w.dlg->OnHome();
    std::filesystem::create_directory(w.dir.Path() + "/help");
    testfiles::WriteAll(w.dir.Path() + "/help/index.html", "<html></html>");
    w.dlg->OnHelp();
    EXPECT_EQ(w.shell.opened,
              std::vector<std::string>({kHomePageUrl, w.dir.Path() + "/help/index.html"}));
}

// In an installed layout the data sits in a share folder reached from bin through "..". A short
// AppVer is kept whole, and the help path keeps its ".." segments unresolved.
TEST(BurnerDlgAbout, InstalledLayoutFindsShareFolder) {
    burnertest::ScratchFolder prefix;
    std::filesystem::create_directories(prefix.Path() + "/bin");
    std::filesystem::create_directories(prefix.Path() + "/share/pellam/help");
    testfiles::WriteAll(prefix.Path() + "/share/pellam/app.ini", "[main]\nAppVer=2.1\n");
    testfiles::WriteAll(prefix.Path() + "/share/pellam/help/index.html", "");
    std::string bin = prefix.Path() + "/bin/";
    EXPECT_EQ(MakeAboutView("Pellam ", bin).versionText, "Pellam 2.1");
    EXPECT_EQ(HelpIndexPath(bin), bin + "../share/pellam/help/index.html");
}

} // namespace
