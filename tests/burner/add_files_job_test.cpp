/*
 * Drives the add-files flow of the burner dialog through a fake window, fake engines and a message
 * loop that is pumped by hand. In VCD and SVCD modes, each chosen or dropped file goes to the CD
 * engine's scanner one at a time. The scan-done event is acted on only once the loop is pumped, as
 * the window's own thread would do. In DVD mode, the chosen files go one after another to the MPEG
 * checker, whose completions also arrive through the loop. Files that arrive while a scan or check
 * runs wait in a queue, and each refused file becomes an invalid-file record on the host with a
 * reason. The host's file-dialog answers are scripted in `choices`; when nothing is scripted, the
 * dialog counts as cancelled.
 */
#include "burner/app/add_files_job.h"

#include "burner/app/burner_dlg_logic.h"
#include "burner/app/burner_startup.h"
#include "burner_dlg_fakes.h"
#include "engines/cd/fake_cd_engine.h"
#include "engines/mpgtx/fake_mpgtx.h"
#include "platform/manual_message_loop.h"
#include "platform/message_boxes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using burnertest::kMb;
using burnertest::MainWindow;

// ---- VCD and SVCD ----

TEST(AddFilesCd, StartsTheScanningProjectOfTheMode) {
    // Both CD modes set up the engine with the same calls in the same order, and differ only in
    // the number passed to CreateProject.
    for (int mode : {DISC_VCD, DISC_SVCD}) {
        MainWindow w(mode);
        EXPECT_EQ(w.cd.Calls(), std::vector<std::string>(
                                    {"Initialize(1)", "SetVideoScannerEventCallback",
                                     "SetVideoScanDoneEventCallback",
                                     mode == DISC_VCD ? "CreateProject(3)" : "CreateProject(4)"}));
    }
    // A DVD window makes no CD engine calls at all, not even Initialize.
    MainWindow dvd(DISC_DVD);
    EXPECT_TRUE(dvd.cd.Calls().empty());
}

TEST(AddFilesCd, ScansOneFileAndAddsItsRow) {
    MainWindow w(DISC_VCD);
    std::string file = w.dir.File("a.mpg", 3 * kMb);
    // Two paths are scripted, but the CD dialog takes a single file (multiple is false), so only
    // the first one is scanned.
    w.host.choices.push_back({file, w.dir.File("ignored.mpg", 1)});
    w.dlg->OnAddFiles();

    ASSERT_EQ(w.host.requests.size(), 1u);
    EXPECT_EQ(w.host.requests[0].title, "Add MPEG files");
    EXPECT_EQ(w.host.requests[0].filter, "MPEG files(*.mpeg,*.mpg)|*.mpeg;*.mpg;||");
    EXPECT_EQ(w.host.requests[0].bufferSize, 1024);
    EXPECT_FALSE(w.host.requests[0].multiple);
    // The engine gets the chosen path with target folder "\\" and flag 1. The scan window and the
    // checking flag go up at once, before any event arrives.
    ASSERT_EQ(w.cd.addedFiles.size(), 1u);
    EXPECT_STREQ(w.cd.addedFiles[0].sourcePath, file.c_str());
    EXPECT_STREQ(w.cd.addedFiles[0].targetFolder, "\\");
    EXPECT_EQ(w.cd.addedFiles[0].flag, 1);
    EXPECT_TRUE(w.dlg->View().checkWindows.scanVisible);
    EXPECT_TRUE(w.dlg->View().checking);

    // 42.7 percent shows as 42, so the progress is cut to a whole number rather than rounded.
    ASSERT_TRUE(w.cd.FireScanProgress(42.7f));
    w.loop.Pump();
    EXPECT_EQ(w.dlg->View().checkWindows.scanPercent, 42);
    ASSERT_TRUE(w.cd.FireScanDone(file, false, 352, 288, 1150000, 25.0));
    EXPECT_TRUE(w.Paths().empty()); // nothing before the window's own thread gets to it
    w.loop.Pump();

    // Once the scan result is handled, the window hides, its percent goes back to 0 and checking
    // ends.
    EXPECT_FALSE(w.dlg->View().checkWindows.scanVisible);
    EXPECT_EQ(w.dlg->View().checkWindows.scanPercent, 0);
    EXPECT_FALSE(w.dlg->View().checking);
    EXPECT_EQ(w.Paths(), std::vector<std::string>({file}));
    const auto& row = w.dlg->List().Rows()[0].text;
    // A file of 3 * kMb bytes shows as 3.0 in the size column.
    EXPECT_EQ(row[1], "3.0");
    // 1150000 divided by 1024 is 1123.05, so the rate column reads 1123Kbits/s.
    EXPECT_EQ(row[4], "1123Kbits/s");
    // The first row added to an empty list becomes the current row, index 0.
    EXPECT_EQ(w.dlg->List().m_nSelected, 0);
    EXPECT_EQ(w.dlg->View().totalsText, " 1 file(s), Size: 3.0MB");
    EXPECT_TRUE(w.host.invalid.empty());
}

TEST(AddFilesCd, RefusedFileIsNamedWithTheTextsOfTheMode) {
    for (int mode : {DISC_VCD, DISC_SVCD}) {
        MainWindow w(mode);
        std::string file = w.dir.File("bad.mpg", kMb);
        w.host.choices.push_back({file});
        w.dlg->OnAddFiles();
        // A refusal flag of true with zero picture values stands for a file the scanner rejected.
        w.cd.FireScanDone(file, true, 0, 0, 0, 0);
        w.loop.Pump();
        EXPECT_TRUE(w.Paths().empty());
        ASSERT_EQ(w.host.invalid.size(), 1u);
        const char* kind = mode == DISC_VCD ? "VCD" : "SVCD";
        // The text names the mode's disc kind. The refused file is not listed, and the totals stay
        // at kEmptyTotals.
        EXPECT_EQ(w.host.invalid[0].text1062,
                  "The file: " + file + "\n is not a " + kind +
                      " compatible mpeg file,Can't burn it directly to video disc.");
        EXPECT_EQ(w.host.invalid[0].caption, "Invalid MPEG file");
        // A refusal beeps once, with the information icon.
        EXPECT_EQ(w.boxes.Beeps(), std::vector<unsigned>({platform::MB_ICONINFORMATION}));
        EXPECT_FALSE(w.dlg->View().checkWindows.scanVisible);
        EXPECT_EQ(w.dlg->View().totalsText, kEmptyTotals);
    }
}

// An engine that tells why; for engines that cannot, the reason stays empty.
struct TellingEngine {
    const char* ScanRefusalReason() const { return "Not MPEG-1."; }
};
struct NullTellingEngine {
    const char* ScanRefusalReason() const { return nullptr; }
};
struct StringTellingEngine {
    std::string ScanRefusalReason() const { return "Wrong picture size."; }
};
struct SilentEngine {};

// ScanRefusalReasonOf accepts an engine whose ScanRefusalReason returns either const char* or
// std::string. It turns a null pointer into an empty string, and gives an empty string for a type
// that has no ScanRefusalReason member at all.
TEST(AddFilesCd, RefusalReasonOfEnginesThatTellAndThatDoNot) {
    TellingEngine telling;
    NullTellingEngine nullTelling;
    StringTellingEngine stringTelling;
    SilentEngine silent;
    EXPECT_EQ(ScanRefusalReasonOf(telling), "Not MPEG-1.");
    EXPECT_EQ(ScanRefusalReasonOf(nullTelling), "");
    EXPECT_EQ(ScanRefusalReasonOf(stringTelling), "Wrong picture size.");
    EXPECT_EQ(ScanRefusalReasonOf(silent), "");
}

// The fake with a reason, where the engine's interface asks for one.
template <class Engine> constexpr bool kTellsReasons = requires(Engine& e) {
    e.ScanRefusalReason();
};
// Adds a settable reason to any fake engine base, so a test can drive the path where the engine
// explains a refusal.
template <class Base> struct ReasonedFake : Base {
    std::string reason;
    std::string ScanRefusalReason() const { return reason; }
};

TEST(AddFilesCd, ShowsTheEnginesReasonWhenItGivesOne) {
    // The test checks the real engines::CdEngine interface, not the fake. It runs only when that
    // interface can supply a reason, and is skipped otherwise.
    if constexpr (!kTellsReasons<engines::CdEngine>) {
        GTEST_SKIP() << "this CD engine gives no refusal reasons";
    } else {
        ReasonedFake<engines::FakeCdEngine> engine;
        engine.reason = "The video is not MPEG-1.";
        platform::ManualMessageLoop loop;
        burnertest::RecordingDlgHost host;
        platform::RecordingMessageBoxes boxes;
        burnertest::RecordingShell shell;
        // The dialog is built by hand here instead of through MainWindow, so that the engine
        // handed to it is the reasoned fake.
        CBurnerDlgLogic dlg({DISC_VCD, "Pellam ", host, boxes, shell, &engine, nullptr, "/", {}});
        dlg.AttachLoop(&loop);
        dlg.OnInitDialog();
        host.choices.push_back({"/m/x.mpg"});
        dlg.OnAddFiles();
        // The refused scan's reason is read from the engine and copied into the invalid-file
        // record.
        engine.FireScanDone("/m/x.mpg", true, 0, 0, 0, 0);
        loop.Pump();
        ASSERT_EQ(host.invalid.size(), 1u);
        EXPECT_EQ(host.invalid[0].reason, "The video is not MPEG-1.");
    }
}

// Cancel on an empty list leaves no current row (-1) and sends nothing to the engine. A later
// accepted file still selects row 0.
TEST(AddFilesCd, CancelOnAnEmptyListLeavesNoCurrentRow) {
    MainWindow w(DISC_SVCD);
    w.dlg->OnAddFiles(); // no answer scripted: cancelled
    EXPECT_EQ(w.dlg->List().m_nSelected, -1);
    EXPECT_EQ(w.cd.addedFiles.size(), 0u);
    EXPECT_FALSE(w.dlg->View().checkWindows.scanVisible);

    std::string file = w.dir.File("a.mpg", kMb);
    w.host.choices.push_back({file});
    w.dlg->OnAddFiles();
    w.cd.FireScanDone(file, false, 480, 576, 2500000, 25.0);
    w.loop.Pump();
    EXPECT_EQ(w.dlg->List().m_nSelected, 0);
    // The list control's own selection agrees with m_nSelected.
    EXPECT_EQ(w.dlg->List().ListSelection(), 0);
}

TEST(AddFilesCd, EngineRefusingTheFileShowsItsTextAndHidesTheWindow) {
    MainWindow w(DISC_VCD);
    // The fake's AddFile fails with code 7, whose engine text is scripted. The box shows that text
    // after "error: ", and the scan window does not stay up.
    w.cd.failures["AddFile"] = 7;
    w.cd.texts[7] = "Scanner busy";
    w.host.choices.push_back({w.dir.File("a.mpg", kMb)});
    w.dlg->OnAddFiles();
    EXPECT_EQ(w.boxes.Texts(), std::vector<std::string>({"error: Scanner busy"}));
    EXPECT_FALSE(w.dlg->View().checkWindows.scanVisible);
    EXPECT_FALSE(w.dlg->View().checking);
    // A scan-done event nobody asked for adds nothing.
    w.cd.FireScanDone("/elsewhere.mpg", false, 352, 288, 1150000, 25.0);
    w.loop.Pump();
    EXPECT_TRUE(w.Paths().empty());
}

// One file from the dialog starts a scan. The two files dropped during it are queued, and each
// reaches the engine only after the previous scan-done event has been pumped.
TEST(AddFilesCd, FilesAddedDuringAScanWaitForIt) {
    MainWindow w(DISC_VCD);
    std::string a = w.dir.File("a.mpg", kMb);
    std::string b = w.dir.File("b.mpg", 2 * kMb);
    std::string c = w.dir.File("c.mpg", 3 * kMb);
    w.host.choices.push_back({a});
    w.dlg->OnAddFiles();
    w.dlg->OnDropFiles({b, c});
    ASSERT_EQ(w.cd.addedFiles.size(), 1u); // b waits for a's scan
    w.cd.FireScanDone(a, false, 352, 288, 1150000, 25.0);
    w.loop.Pump();
    ASSERT_EQ(w.cd.addedFiles.size(), 2u);
    EXPECT_STREQ(w.cd.addedFiles[1].sourcePath, b.c_str());
    EXPECT_TRUE(w.dlg->View().checkWindows.scanVisible);
    // Refusing b does not stall the queue: c is handed to the engine straight after.
    w.cd.FireScanDone(b, true, 0, 0, 0, 0);
    w.loop.Pump();
    ASSERT_EQ(w.cd.addedFiles.size(), 3u);
    w.cd.FireScanDone(c, false, 352, 288, 1150000, 25.0);
    w.loop.Pump();
    EXPECT_EQ(w.Paths(), std::vector<std::string>({a, c}));
    EXPECT_EQ(w.host.InvalidFiles(), std::vector<std::string>({b}));
    // The totals count only the accepted a and c: 1 + 3 = 4.0MB.
    EXPECT_EQ(w.dlg->View().totalsText, " 2 file(s), Size: 4.0MB");
    EXPECT_FALSE(w.dlg->View().checking);
}

TEST(AddFilesCd, PathTooLongForTheEnginesRecordIsRefusedUnscanned) {
    MainWindow w(DISC_VCD);
    // A path of 305 characters is refused before any AddFile call, with kPathTooLongReason, and
    // checking never starts.
    std::string longPath = "/" + std::string(300, 'x') + ".mpg";
    w.host.choices.push_back({longPath});
    w.dlg->OnAddFiles();
    EXPECT_TRUE(w.cd.addedFiles.empty());
    ASSERT_EQ(w.host.invalid.size(), 1u);
    EXPECT_EQ(w.host.invalid[0].m_strFile, longPath);
    EXPECT_EQ(w.host.invalid[0].reason, kPathTooLongReason);
    EXPECT_FALSE(w.dlg->View().checking);
}

// A CD has tracks for 98 MPEG files; the 99th is refused before the engine sees it.
TEST(AddFilesCd, AFullDiscRefusesTheNextFileNamingTheLimit) {
    // The same 1-byte file is dropped 98 times, so duplicates are accepted. Each drop is scanned
    // and pumped before the next, so none waits in the queue.
    for (int mode : {DISC_VCD, DISC_SVCD}) {
        MainWindow w(mode);
        std::string file = w.dir.File("a.mpg", 1);
        for (int i = 0; i < 98; ++i) {
            w.dlg->OnDropFiles({file});
            ASSERT_TRUE(w.cd.FireScanDone(file, false, 352, 288, 1150000, 25.0));
            w.loop.Pump();
        }
        ASSERT_EQ(w.Paths().size(), 98u);
        // The 99th drop is refused without an AddFile call. The text names the mode's article and
        // disc kind.
        w.dlg->OnDropFiles({file});
        EXPECT_EQ(w.cd.addedFiles.size(), 98u);
        EXPECT_EQ(w.Paths().size(), 98u);
        ASSERT_EQ(w.host.invalid.size(), 1u);
        EXPECT_EQ(w.host.invalid[0].reason,
                  std::string("The list already holds 98 files, and ") +
                      (mode == DISC_VCD ? "a VCD" : "an SVCD") +
                      " has tracks for at most 98 (tracks 2 to 99 of the CD).");
        EXPECT_FALSE(w.dlg->View().checking);
    }
}

// ---- DVD ----

TEST(AddFilesDvd, ChecksTheChosenFilesOneAfterAnother) {
    // Each run is made twice, once with the fake checker sending its completion and once with it
    // posting it; the outcome must be the same.
    for (bool sent : {false, true}) {
        SCOPED_TRACE(sent ? "checker sends" : "checker posts");
        MainWindow w(DISC_DVD);
        w.mpgtx.sendMessages = sent;
        w.host.choices.push_back({"/m/one.mpg", "/m/two.mpg", "/m/three.mpg"});
        w.dlg->OnAddFiles();

        ASSERT_EQ(w.host.requests.size(), 1u);
        EXPECT_EQ(w.host.requests[0].title, "Add MPEG-2 files");
        EXPECT_TRUE(w.host.requests[0].multiple);
        EXPECT_TRUE(w.host.requests[0].mustExist);
        EXPECT_TRUE(w.dlg->View().checkWindows.loadVisible);
        // Only the first of the three files is checked at once; the others wait.
        ASSERT_EQ(w.mpgtx.checkedPaths, std::vector<std::string>({"/m/one.mpg"}));
        // The check record names the dialog as its window and 2025 as the completion message.
        const engines::_mpgtx_check_param_& rec = w.dlg->AddFiles().CheckRecord();
        EXPECT_EQ(rec.window, w.dlg.get());
        EXPECT_EQ(rec.message, 2025);

        // The completion for the first file (5 * 1024 * kMb bytes, 90 s, 720 by 576 at 25) starts
        // the check of the second file once it is pumped.
        ASSERT_TRUE(w.mpgtx.CompleteCheck(false, 5LL * 1024 * kMb, 90.0f, 720, 576, 25.0f));
        w.loop.Pump();
        ASSERT_EQ(w.mpgtx.checkedPaths.size(), 2u);
        EXPECT_EQ(w.mpgtx.checkedPaths[1], "/m/two.mpg");
        // Each check starts on a zeroed record.
        EXPECT_EQ(std::int64_t{rec.fileSize}, 0); // a copy: the packed field is not aligned
        // The refused check carries a reason, which is copied into the invalid record; the text
        // names DVD.
        ASSERT_TRUE(w.mpgtx.CompleteCheck(true, 0, 0, 0, 0, 0, "Not a program stream."));
        w.loop.Pump();
        ASSERT_TRUE(w.mpgtx.CompleteCheck(false, 100 * kMb, 3725.46f, 720, 480, 29.97f));
        w.loop.Pump();

        EXPECT_EQ(w.Paths(), std::vector<std::string>({"/m/one.mpg", "/m/three.mpg"}));
        ASSERT_EQ(w.host.InvalidFiles(), std::vector<std::string>({"/m/two.mpg"}));
        EXPECT_EQ(w.host.invalid[0].reason, "Not a program stream.");
        EXPECT_NE(w.host.invalid[0].text1062.find("not a DVD compatible"), std::string::npos);
        const auto& first = w.dlg->List().Rows()[0].text;
        // A file of 5 * 1024 * kMb bytes shows as 5120.0, and 90 s as 00:01:30.0.
        EXPECT_EQ(first[1], "5120.0");
        EXPECT_EQ(first[4], "00:01:30.0");
        // 3725.46 s is 1 h 2 min 5.46 s. The expected 01:02:05.4 shows that tenths are cut, not
        // rounded.
        EXPECT_EQ(w.dlg->List().Rows()[1].text[4], "01:02:05.4");
        // 5120.0 + 100.0 gives 5220.0MB for the two accepted files.
        EXPECT_EQ(w.dlg->View().totalsText, " 2 file(s), Size: 5220.0MB");
        EXPECT_FALSE(w.dlg->View().checkWindows.loadVisible);
        EXPECT_FALSE(w.dlg->View().checking);
        // With the queue empty, the fake has no running check left to complete.
        EXPECT_FALSE(w.mpgtx.CompleteCheck(false));
    }
}

// Cancel starts no check and leaves no current row. After a refused first file, the next accepted
// file still becomes row 0.
TEST(AddFilesDvd, CancelAndRefusedFirstFile) {
    MainWindow w(DISC_DVD);
    w.dlg->OnAddFiles();
    EXPECT_EQ(w.dlg->List().m_nSelected, -1);
    EXPECT_TRUE(w.mpgtx.checkedPaths.empty());
    EXPECT_FALSE(w.dlg->View().checkWindows.loadVisible);

    w.host.choices.push_back({"/m/bad.mpg", "/m/good.mpg"});
    w.dlg->OnAddFiles();
    w.mpgtx.CompleteCheck(true); // no reason in the record
    w.loop.Pump();
    EXPECT_EQ(w.host.invalid.at(0).reason, "");
    w.mpgtx.CompleteCheck(false, kMb, 10, 720, 576, 25);
    w.loop.Pump();
    EXPECT_EQ(w.dlg->List().m_nSelected, 0);
    EXPECT_EQ(w.dlg->List().ListSelection(), 0);
}

// Files chosen while a check runs are queued behind it. The running record still names a.mpg, and
// only one check has started.
TEST(AddFilesDvd, LaterFilesJoinARunningCheckWithoutTouchingItsRecord) {
    MainWindow w(DISC_DVD);
    w.host.choices.push_back({"/m/a.mpg", "/m/b.mpg"});
    w.dlg->OnAddFiles();
    w.host.choices.push_back({"/m/c.mpg"});
    w.dlg->OnAddFiles();
    EXPECT_STREQ(w.dlg->AddFiles().CheckRecord().path, "/m/a.mpg");
    EXPECT_EQ(w.mpgtx.checkedPaths.size(), 1u);
    // A drop while the invalid-file dialog of b is up joins the queue as well.
    w.host.duringInvalidDialog = [&] { w.dlg->OnDropFiles({"/m/d.mpg"}); };
    w.mpgtx.CompleteCheck(false, kMb, 1, 720, 576, 25);
    w.loop.Pump();
    w.mpgtx.CompleteCheck(true);
    w.loop.Pump();
    w.mpgtx.CompleteCheck(false, kMb, 1, 720, 576, 25);
    w.loop.Pump();
    w.mpgtx.CompleteCheck(false, kMb, 1, 720, 576, 25);
    w.loop.Pump();
    // The checks run in the order a, b, c, d: d, dropped while b's refusal dialog was open, joins
    // after c.
    EXPECT_EQ(w.mpgtx.checkedPaths,
              std::vector<std::string>({"/m/a.mpg", "/m/b.mpg", "/m/c.mpg", "/m/d.mpg"}));
    EXPECT_EQ(w.Paths(), std::vector<std::string>({"/m/a.mpg", "/m/c.mpg", "/m/d.mpg"}));
    EXPECT_FALSE(w.dlg->View().checking);
    // A report nobody waits for adds nothing.
    w.dlg->OnMessage(engines::WM_CHECK_DONE, 0, 0);
    EXPECT_EQ(w.Paths().size(), 3u);
}

// One DVD title set: every file must have the TV system, aspect and audio streams of the files
// already listed. Each case adds a file of the first format, then one of the second.
TEST(AddFilesDvd, AFileWhoseFormatDiffersFromTheListsIsRefusedNamingBoth) {
    using engines::AudioCodec;
    using engines::DisplayAspect;
    using engines::DvdFormat;
    using engines::TvSystem;
    // Three audio formats at 48000 Hz: MPEG stereo, AC-3 with 6 channels, and 16-bit LPCM stereo.
    // Only the LPCM message names the sample bits.
    const engines::AudioFormat mp2{AudioCodec::Mpeg, 48000, 2, 0};
    const engines::AudioFormat ac3{AudioCodec::Ac3, 48000, 6, 0};
    const engines::AudioFormat lpcm{AudioCodec::Lpcm, 48000, 2, 16};
    const DvdFormat palStd{TvSystem::Pal, DisplayAspect::Standard, {mp2}};
    const DvdFormat palWide{TvSystem::Pal, DisplayAspect::Wide, {mp2}};
    const DvdFormat ntscStd{TvSystem::Ntsc, DisplayAspect::Standard, {mp2}};
    const DvdFormat palTwo{TvSystem::Pal, DisplayAspect::Standard, {mp2, ac3}};
    const DvdFormat palAc3{TvSystem::Pal, DisplayAspect::Standard, {ac3}};
    const DvdFormat palLpcm{TvSystem::Pal, DisplayAspect::Standard, {lpcm}};
    // A default DvdFormat stands for a checker that reported no format; such a file is accepted
    // against any list.
    const DvdFormat unknown{};
    const struct {
        const char* name;
        DvdFormat first, second;
        std::string reason; // empty: both are listed
    } cases[] = {
        {"same format", palTwo, palTwo, ""},
        {"LPCM alike", palLpcm, palLpcm, ""},
        {"a checker that tells no format", palStd, unknown, ""},
        {"PAL then NTSC", palStd, ntscStd,
         "The file is NTSC video, but the list holds PAL files; one DVD takes one TV system."},
        {"4:3 then 16:9", palStd, palWide,
         "The file is 16:9 video, but the list holds 4:3 files; one DVD takes one display "
         "aspect."},
        {"stream count", palStd, palTwo,
         "The file has 2 audio streams, but the list's files have 1 audio stream; every file of "
         "a DVD needs the same audio streams."},
        {"codec", palStd, palAc3,
         "The file's audio stream 1 is AC-3 48 kHz 6 channels, but the list's files have MPEG "
         "audio 48 kHz 2 channels there; every file of a DVD needs the same audio streams."},
        {"LPCM against MPEG audio", palStd, palLpcm,
         "The file's audio stream 1 is LPCM 16-bit 48 kHz 2 channels, but the list's files have "
         "MPEG audio 48 kHz 2 channels there; every file of a DVD needs the same audio "
         "streams."},
    };
    // The first file always passes because the list is empty; the second is compared with the
    // format the first one set.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindow w(DISC_DVD);
        w.host.choices.push_back({"/m/first.mpg", "/m/second.mpg"});
        w.dlg->OnAddFiles();
        ASSERT_TRUE(w.mpgtx.CompleteCheck(false, kMb, 10, 720, 576, 25, "", c.first));
        w.loop.Pump();
        ASSERT_TRUE(w.mpgtx.CompleteCheck(false, kMb, 10, 720, 576, 25, "", c.second));
        w.loop.Pump();
        if (c.reason.empty()) {
            EXPECT_EQ(w.Paths(), std::vector<std::string>({"/m/first.mpg", "/m/second.mpg"}));
            EXPECT_TRUE(w.host.invalid.empty());
            continue;
        }
        EXPECT_EQ(w.Paths(), std::vector<std::string>({"/m/first.mpg"}));
        ASSERT_EQ(w.host.InvalidFiles(), std::vector<std::string>({"/m/second.mpg"}));
        EXPECT_EQ(w.host.invalid[0].reason, c.reason);
        // After a refusal, the totals count only the first 1.0MB file.
        EXPECT_EQ(w.dlg->View().totalsText, " 1 file(s), Size: 1.0MB");
    }
}

// Removing every file clears the list's format, so an NTSC file is taken after a PAL one was
// listed.
TEST(AddFilesDvd, AfterTheOnlyFileOfAFormatIsRemovedTheOtherFormatIsTaken) {
    const engines::DvdFormat pal{engines::TvSystem::Pal, engines::DisplayAspect::Standard, {}};
    const engines::DvdFormat ntsc{engines::TvSystem::Ntsc, engines::DisplayAspect::Standard, {}};
    MainWindow w(DISC_DVD);
    w.host.choices.push_back({"/m/pal.mpg"});
    w.dlg->OnAddFiles();
    w.mpgtx.CompleteCheck(false, kMb, 10, 720, 576, 25, "", pal);
    w.loop.Pump();
    EXPECT_EQ(w.dlg->List().DvdListFormat().tv, engines::TvSystem::Pal);
    w.dlg->OnRemoveAll();
    w.host.choices.push_back({"/m/ntsc.mpg"});
    w.dlg->OnAddFiles();
    w.mpgtx.CompleteCheck(false, kMb, 10, 720, 480, 29.97f, "", ntsc);
    w.loop.Pump();
    EXPECT_EQ(w.Paths(), std::vector<std::string>({"/m/ntsc.mpg"}));
    EXPECT_EQ(w.dlg->List().DvdListFormat().tv, engines::TvSystem::Ntsc);
}

TEST(AddFilesDvd, PathTooLongForTheRecordIsRefusedUnchecked) {
    MainWindow w(DISC_DVD);
    // A path of 1100 characters plus the slash and suffix is refused unchecked. The next file in
    // the same choice still reaches the checker.
    std::string longPath = "/" + std::string(1100, 'y') + ".mpg";
    w.host.choices.push_back({longPath, "/m/ok.mpg"});
    w.dlg->OnAddFiles();
    EXPECT_EQ(w.mpgtx.checkedPaths, std::vector<std::string>({"/m/ok.mpg"}));
    ASSERT_EQ(w.host.invalid.size(), 1u);
    EXPECT_EQ(w.host.invalid[0].reason, kPathTooLongReason);
}

// A named pipe given as an MPEG file would leave the check waiting for a writer for ever, and
// Exit waiting for the check: it is refused before any engine sees it, in every mode.
TEST(AddFiles, APipeOrADeviceIsRefusedAtOnceInEveryMode) {
    // The FIFO is made inside the test's own folder; /dev/zero serves as a character device.
    for (int mode : {DISC_VCD, DISC_SVCD, DISC_DVD}) {
        SCOPED_TRACE(mode);
        MainWindow w(mode);
        const std::string fifo = w.dir.Path() + "/movie.mpg";
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        const std::string good = w.dir.File("good.mpg", kMb);
        // DVD takes several files at once, so all three are chosen together. A CD mode takes one,
        // so /dev/zero is dropped afterwards instead.
        w.host.choices.push_back(mode == DISC_DVD
                                     ? std::vector<std::string>{fifo, "/dev/zero", good}
                                     : std::vector<std::string>{fifo});
        w.dlg->OnAddFiles();
        if (mode == DISC_DVD) {
            // Only the regular file reaches the checker.
            EXPECT_EQ(w.mpgtx.checkedPaths, std::vector<std::string>({good}));
        } else {
            w.dlg->OnDropFiles({"/dev/zero"});
            EXPECT_TRUE(w.cd.addedFiles.empty());
            EXPECT_FALSE(w.dlg->View().checking);
        }
        // Both files are refused in the order they came, and each reason names its file type.
        EXPECT_EQ(w.host.InvalidFiles(), std::vector<std::string>({fifo, "/dev/zero"}));
        ASSERT_GE(w.host.invalid.size(), 2u);
        EXPECT_EQ(w.host.invalid[0].reason, "The file is a named pipe (FIFO), not a regular file.");
        EXPECT_EQ(w.host.invalid[1].reason, "The file is a character device, not a regular file.");
        EXPECT_FALSE(w.dlg->View().checkWindows.scanVisible);
    }
}

// The odd height 101 pins down the rounding: 50 + 400/2 - 101/2 in whole numbers gives the
// expected 200, where halving 400 - 101 = 299 would give 199.
TEST(CheckWindows, CentredOverTheMainWindow) {
    WindowOrigin o = CenterOver(100, 50, 600, 400, 300, 101);
    EXPECT_EQ(o.x, 250);
    EXPECT_EQ(o.y, 200);
}

} // namespace
