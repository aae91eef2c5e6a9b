// The Linux DVD engine driven by the burner's DVD writer: fake dvd+rw-mediainfo, dvd+rw-format
// and growisofs replaying recorded transcripts for the drive, real genisoimage for the Image
// Recorder, read back with isoinfo, udfinfo and lsdvd.
#include "burner/writers/dvd_writer.h"
#include "dvd_fake_tools_support.h"
#include "engines/dvd/dvd_image_recorder.h"
#include "engines/dvd/system_dvd_engine.h"
#include "engines/tools/tool_process.h"
#include "event_window.h"
#include "platform/manual_message_loop.h"
#include "test_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <regex>

using namespace engines;
using dvdtools::Sh;
using dvdtools::ShellQuote;
using dvdtools::TranscriptLines;
using testwindow::Event;
using testwindow::EventWindow;
namespace fs = std::filesystem;

namespace {

Event Burn(unsigned wParam, platform::LPARAM lParam = 0) {
    return {WM_DVD_BURN_EVENT, wParam, lParam};
}

// The kernel table with one DVD writer; sysfs is absent, so its address is the fallback one.
const char kInfo[] = "drive name:\t\tsr0\nCan read DVD:\t\t1\nCan write DVD-R:\t1\n";
const DvdDeviceAddress kDrive{0xFE, 0, 0, 0};

const char kNoDisc[] = "No disc in the writer. Please insert a writable dvd disc into the driver.";
const char kNotEmpty[] =
    "The inserted disc is not a empty dvd disc. Please insert a blank disc into the driver.";
const char kNotWritable[] = "The inserted disc is not a writable dvd disc. Please insert a "
                            "writable dvd disc into the driver.";

// Shell lines of a fake growisofs that take the image from the pipe it is given (-Z DEV=PIPE), as
// growisofs does, and drop it.
const char kTakeImage[] =
    "for a; do case \"$a\" in /dev/sr0=*) cat \"${a#/dev/sr0=}\" > /dev/null;; esac; done\n";
// How the calls name the writer and the pipe the image comes through (a private temporary one).
const char kToDrive[] = " -Z /dev/sr0=PIPE";

// Shell lines that overwrite a block of the title's VOB in the ISO image named by $variable.
std::string DamageTitleIn(const std::string& variable) {
    // The variable is expanded inside double quotes, so an image path that holds spaces stays one
    // word for both isoinfo and dd.
    const std::string file = "\"$" + variable + "\"";
    // isoinfo -l prints each file with its first block in brackets. sed keeps that number for
    // VTS_01_1.VOB. dd then writes one 2048-byte block of zeros at block at+1, the title's second
    // block. conv=notrunc keeps the image at its full length, so only the file's content changes
    // and verification has a difference to find.
    return "at=$(isoinfo -l -i " + file +
           " | sed -n 's/.*\\[ *\\([0-9]*\\) .*VTS_01_1.VOB.*/\\1/p')\n"
           "head -c 2048 /dev/zero | dd of=" +
           file + " bs=2048 seek=$((at + 1)) conv=notrunc 2>/dev/null\n";
}

// The lines of a transcript up to its first empty line (the first of several runs).
std::vector<std::string> FirstRun(const std::string& transcript) {
    // The empty line that ends the first run is not kept. A transcript without an empty line comes
    // back whole, and one that begins with an empty line gives an empty vector.
    std::vector<std::string> lines;
    for (const std::string& l : TranscriptLines(transcript)) {
        if (l.empty()) break;
        lines.push_back(l);
    }
    return lines;
}

// Each test gets a fresh bench of fake tools and files and a manual message loop that the window
// is attached to. It also gets a writer built over an engine pointed at the bench's files. Message
// boxes are recorded instead of shown, and the writer's log lines are collected under logLock.
class SystemDvdEngineTest : public ::testing::Test {
  protected:
    // Holds the fake tools, the outputs they replay and the call log that Calls reads; its scripts
    // see their data folder as $D.
    dvdtools::ToolBench bench;
    platform::ManualMessageLoop loop;
    EventWindow window;
    platform::RecordingMessageBoxes boxes;
    // The engine outlives the writer, which is built over a reference to it. Members are destroyed
    // in reverse order, so writer, declared below, goes first; UseEngine and TearDown also reset
    // it first.
    std::unique_ptr<DvdEngine> engine;
    std::unique_ptr<DvdWriter> writer;
    std::string dvd;         // the DVD folder, VIDEO_TS inside
    std::string genisoimage; // the real one
    // The log sink appends from whichever thread the writer logs on while the test reads through
    // Log, so both sides take this lock.
    std::mutex logLock;
    std::vector<std::string> log; // the writer's log lines

    // The window is attached to the loop before anything can post to it. The info and mounts files
    // are written before UseEngine because its ListDvdWriters call reads the drive table from the
    // bench.
    void SetUp() override {
        window.AttachLoop(&loop);
        testfiles::WriteAll(bench.Path("info"), kInfo);
        // A mounts table with only /proc, so no disc counts as mounted until a test rewrites this
        // file.
        testfiles::WriteAll(bench.Path("mounts"), "proc /proc proc rw 0 0\n");
        // The default options; tests that need time limits or another device folder build their
        // own engine later.
        UseEngine(Options());
        // The eject is best effort; a fake keeps the machine's drive out of it.
        bench.Script("eject", "exit 0\n");
        // The size of the image to come is the recorded one; anything else is genisoimage's.
        genisoimage = FindTool("genisoimage");
        // The real genisoimage is looked up on the line above, while no fake of that name exists
        // yet. The fake written next runs it by that path whenever it is not answering
        // -print-size.
        PrintSize(TranscriptLines("genisoimage-dvd-video-print-size.txt"));
        // A folder of stand-in files is no DVD-Video: it is made a plain ISO 9660 image.
        bench.Script("genisoimage",
                     "case \" $* \" in *' -print-size '*) cat \"$D/print-size.out\"; "
                     "exit 0;; esac\n"
                     "[ -f \"$D/plain-iso\" ] && for a; do shift; [ \"$a\" = -dvd-video ] || "
                     "set -- \"$@\" \"$a\"; done\nexec " +
                         ShellQuote(genisoimage) + " \"$@\"\n");
        // The folder is only named here; MakeFakeVideoTs or MakeRealVideoTs create it.
        dvd = bench.Path("DVD");
    }
    // Points the drive table, the sysfs tree and the mounts file at bench paths instead of the
    // machine's. These tests do not make sys/block, which is how the drive ends up with the
    // fallback address kDrive.
    SystemDvdEngineOptions Options() const {
        SystemDvdEngineOptions options;
        options.paths.cdromInfo = bench.Path("info");
        options.paths.sysBlock = bench.Path("sys/block");
        options.mountsFile = bench.Path("mounts");
        return options;
    }
    // The old writer is dropped before the engine is replaced, since it refers to that engine. The
    // new writer lists the drives once, and the combo it fills is thrown away. Its log lines go
    // into log, as in SetUp's engine.
    void UseEngine(const SystemDvdEngineOptions& options) {
        writer.reset();
        engine = MakeSystemDvdEngine(options);
        writer = std::make_unique<DvdWriter>(*engine, boxes);
        WriterCombo combo;
        writer->ListDvdWriters(combo);
        writer->SetLogSink([this](const std::string& line) {
            std::lock_guard<std::mutex> guard(logLock);
            log.push_back(line);
        });
    }
    // Stored with exit status 0; the fake genisoimage prints this file when it sees -print-size,
    // so the engine's size check reads these lines.
    void PrintSize(const std::vector<std::string>& lines) {
        bench.SetOutput("print-size", lines, 0);
    }
    // Returns a copy made under the lock, so callers can iterate while the writer's thread keeps
    // appending.
    std::vector<std::string> Log() {
        std::lock_guard<std::mutex> guard(logLock);
        return log;
    }
    // A whole-line match: a log line that only contains the text does not count.
    bool Logged(const std::string& line) {
        for (const std::string& l : Log())
            if (l == line) return true;
        return false;
    }
    // Ends the writer while the engine, loop, window and bench still exist.
    void TearDown() override { writer.reset(); }

    // The plain-iso marker makes the fake genisoimage drop -dvd-video before it runs the real
    // tool. Five files of 4096 'x' bytes have VIDEO_TS names but no DVD-Video structure. AUDIO_TS
    // is left empty.
    void MakeFakeVideoTs() {
        testfiles::WriteAll(bench.Path("plain-iso"), "");
        fs::create_directories(dvd + "/VIDEO_TS");
        fs::create_directories(dvd + "/AUDIO_TS");
        for (const char* name :
             {"VIDEO_TS.IFO", "VIDEO_TS.BUP", "VTS_01_0.IFO", "VTS_01_1.VOB", "VTS_01_0.BUP"})
            testfiles::WriteAll(dvd + "/VIDEO_TS/" + name, std::string(4096, 'x'));
    }
    // Later dvd+rw-mediainfo calls print the transcript and exit with status. Calling this again
    // replaces the answer for the next check.
    void MediaInfo(const std::string& transcript, int status) {
        bench.Replay("dvd+rw-mediainfo", TranscriptLines(transcript), status);
    }
    // Defaults to the fake drive. Any message box the writer shows during the check is appended to
    // boxes, which the callers count.
    DvdDiscInfo Check(const DvdDeviceAddress& a = kDrive) {
        DvdDiscInfo info;
        writer->GetInsertedDiscInfo(info, a.port, a.bus, a.targetId, a.lun);
        return info;
    }
    // Runs the loop until the window has seen message with that wParam, or 20 s pass. It returns
    // false on timeout, so ASSERT_TRUE stops the test instead of letting it hang.
    bool PumpUntil(unsigned message, platform::WPARAM wParam) {
        return window.PumpUntil(loop, message, wParam, std::chrono::seconds(20));
    }
    // The call returns before the write ends. The outcome arrives as WM_DVD_BURN_EVENT messages
    // posted to window.
    void StartBurn(const std::string& folder, const std::string& label,
                   const DvdDeviceAddress& a = kDrive) {
        writer->StartDvdBurn(&window, folder, label, a.port, a.bus, a.targetId, a.lun);
    }
    // Join waits for the writer's work to end. The Pump after it delivers whatever was posted
    // after the awaited event, so window.events is complete before it is compared.
    void Finish() {
        writer->Join();
        loop.Pump();
    }
    // A growisofs that takes the image and prints the lines.
    void ReplayGrowisofs(const std::vector<std::string>& lines, int status) {
        // The stored status is read back by the script, so one helper serves runs that succeed and
        // runs that fail. kTakeImage comes first, so the image is taken before the lines are
        // printed.
        bench.SetOutput("growisofs", lines, status);
        bench.Script("growisofs",
                     std::string(kTakeImage) +
                         "cat \"$D/growisofs.out\"\nexit $(cat \"$D/growisofs.status\")\n");
    }
    // The calls, with the pipe's temporary path as PIPE.
    std::vector<std::string> Calls() const {
        // Replaces each call's private pipe path with PIPE. For example, "growisofs -dvd-compat -Z
        // /dev/sr0=/tmp/q1/image.iso" becomes "growisofs -dvd-compat -Z /dev/sr0=PIPE", which is
        // the kToDrive spelling.
        std::vector<std::string> calls = bench.Calls();
        const std::regex pipe("=/[^ ]*/image\\.iso");
        for (std::string& c : calls)
            c = std::regex_replace(c, pipe, "=PIPE");
        return calls;
    }
    // Exact comparison with one whole call, arguments included.
    bool Called(const std::string& call) const {
        for (const std::string& c : Calls())
            if (c == call) return true;
        return false;
    }
    bool CalledTool(const std::string& tool) const {
        // rfind at position 0 is a prefix test. The added space keeps a tool from matching a
        // longer name that begins the same way.
        for (const std::string& c : Calls())
            if (c.rfind(tool + " ", 0) == 0) return true;
        return false;
    }
    // The error_code overload leaves the list empty when the discs folder does not exist yet,
    // instead of throwing. Sorting makes comparisons independent of directory order. Hidden part
    // files are listed too, which AbortAndFailureLeaveNoImage relies on.
    std::vector<std::string> Images() const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(bench.Home() + "/Pellam/discs", ec))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Each case replays one recorded dvd+rw-mediainfo run and compares the three flags the writer
// derives from it. At most one new message box may appear, with the exact text given.
TEST_F(SystemDvdEngineTest, DiscCheckFromTheRecordedMedia) {
    struct Case {
        const char* transcript;
        int status;
        DvdDiscInfo expected;
        const char* box; // nullptr: none
    };
    // Every case that expects a box expects all three flags at 0. The statuses are those each
    // recorded run ended with.
    const Case cases[] = {
        {"dvd+rw-mediainfo-dvd+r-blank-public.txt", 0, {1, 0, 1}, nullptr},
        {"dvd+rw-mediainfo-dvd-r-blank-public.txt", 0, {1, 0, 1}, nullptr},
        {"dvd+rw-mediainfo-dvd-rw-sequential-blank-public.txt", 0, {1, 1, 1}, nullptr},
        {"dvd+rw-mediainfo-dvd+rw-with-data-public.txt", 0, {1, 1, 0}, nullptr},
        {"dvd+rw-mediainfo-dvd-rw-sequential-appendable-public.txt", 0, {1, 1, 0}, nullptr},
        {"dvd+rw-mediainfo-dvd+r-complete-public.txt", 0, {0, 0, 0}, kNotEmpty},
        {"dvd+rw-mediainfo-dvd-r-appendable-public.txt", 0, {0, 0, 0}, kNotEmpty},
        {"dvd+rw-mediainfo-no-media-public.txt", 251, {0, 0, 0}, kNoDisc},
        // A drive that cannot be asked says why, not that it holds no disc.
        {"dvd+rw-mediainfo-no-device-node.txt",
         130,
         {0, 0, 0},
         "The disc in the writer cannot be checked: /dev/sr0: unable to open: No such file or "
         "directory"},
        {"dvd+rw-mediainfo-permission-denied-documented.txt",
         141,
         {0, 0, 0},
         "The disc in the writer cannot be checked: Cannot open the writer /dev/sr0: "
         "permission denied. The user needs read and write access to it; on a desktop the "
         "logged-in user has it, otherwise add the user to the cdrom group."},
    };
    // The same writer checks every case; MediaInfo replaces the fake's answer, so each Check asks
    // the drive again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.transcript);
        MediaInfo(c.transcript, c.status);
        // The count taken before the check keeps boxes from earlier cases out of this case's
        // comparison.
        std::size_t before = boxes.Texts().size();
        DvdDiscInfo info = Check();
        EXPECT_EQ(info.isWritableDvd, c.expected.isWritableDvd);
        EXPECT_EQ(info.isErasable, c.expected.isErasable);
        EXPECT_EQ(info.isBlank, c.expected.isBlank);
        std::vector<std::string> texts = boxes.Texts();
        if (c.box) {
            ASSERT_EQ(texts.size(), before + 1);
            EXPECT_EQ(texts.back(), c.box);
        } else {
            EXPECT_EQ(texts.size(), before);
        }
    }
    // The writer asks the node named in kInfo's table entry, sr0, under /dev.
    EXPECT_TRUE(Called("dvd+rw-mediainfo /dev/sr0"));

    // A CD in the drive is no writable DVD.
    bench.Replay("dvd+rw-mediainfo",
                 {"INQUIRY:                [HL-DT-ST][DVDRAM GSA-4040B][A304]",
                  "GET [CURRENT] CONFIGURATION:", ":-( non-DVD media mounted, exiting..."},
                 252);
    // Status 252 with the non-DVD media line gives the not-writable text, not the no-disc one.
    EXPECT_EQ(Check().isWritableDvd, 0);
    EXPECT_EQ(boxes.Texts().back(), kNotWritable);

    // Without dvd+rw-mediainfo the message names the package to install.
    const std::string path = std::getenv("PATH");
    // PATH points at a bench path these tests never create, and the bench's own fake is removed,
    // so no dvd+rw-mediainfo can be found. PATH is restored before the expectation, so a failing
    // comparison does not leave it changed.
    setenv("PATH", bench.Path("nothing").c_str(), 1);
    fs::remove(bench.Path("tools/dvd+rw-mediainfo"));
    Check();
    setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(boxes.Texts().back(),
              "The disc in the writer cannot be checked: dvd+rw-mediainfo cannot be run (is the "
              "Debian package dvd+rw-tools installed?): dvd+rw-mediainfo: program not found");
}

TEST_F(SystemDvdEngineTest, BurnsABlankDvdPlusRWithProgressAndClosing) {
    MakeFakeVideoTs();
    // Read as a blank DVD+R; the first case of DiscCheckFromTheRecordedMedia gives its flags.
    MediaInfo("dvd+rw-mediainfo-dvd+r-blank-public.txt", 0);
    // A run pieced together from recorded lines: the formatter's first '% done' line, then
    // growisofs' counters and its DVD+R closing sequence.
    std::vector<std::string> out = {
        "Executing 'genisoimage -dvd-video -input-charset utf-8 -V MYDISC " + dvd +
            " | builtin_dd of=/dev/sr0 obs=32k seek=0'",
        "The pad was 26 for file VIDEO_TS.IFO",
        "  0.41% done, estimate finish Fri Dec 11 13:43:12 2026",
        "/dev/sr0: \"Current Write Speed\" is 8.2x1352KBps."};
    // Its counters up to 96.4%, without the poster's elision and the line cut short.
    for (const std::string& l : TranscriptLines("growisofs-image-progress-ok-public.txt"))
        if (l.find("RBU 100.0% UBU") != std::string::npos) out.push_back(l);
    // The 100% line and the closing lines after it give the final progress event and
    // kDvdBurnFinalizing before kDvdBurnSucceeded.
    for (const char* l :
         {"1095487488/1095487488 (100.0%) @4.0x, remaining 0:00 RBU 0.0% UBU "
          "100.0%",
          "builtin_dd: 534906*2KB out @ average 3.9x1352KBps", "/dev/sr0: flushing cache",
          "/dev/sr0: closing track", "/dev/sr0: closing session", "/dev/sr0: reloading tray"})
        out.push_back(l);
    ReplayGrowisofs(out, 0);

    // Stops the test before any write if the replayed media does not read as blank.
    ASSERT_EQ(Check().isBlank, 1);
    // The VIDEO_TS folder itself, with a trailing slash; the next expectations show genisoimage
    // gets the folder above it.
    StartBurn(dvd + "/VIDEO_TS/", "MYDISC");
    ASSERT_TRUE(PumpUntil(WM_DVD_BURN_EVENT, kDvdBurnSucceeded));
    Finish();
    // 0.41% and 0.4% give 0, where the count starts, so the first percentage posted is 2.
    EXPECT_EQ(window.events,
              (std::vector<Event>{
                  Burn(kDvdBurnStarted), Burn(kDvdBurnWriting), Burn(kDvdBurnProgress, 2),
                  Burn(kDvdBurnProgress, 3), Burn(kDvdBurnProgress, 5), Burn(kDvdBurnProgress, 7),
                  Burn(kDvdBurnProgress, 8), Burn(kDvdBurnProgress, 10), Burn(kDvdBurnProgress, 12),
                  Burn(kDvdBurnProgress, 96), Burn(kDvdBurnProgress, 100), Burn(kDvdBurnFinalizing),
                  Burn(kDvdBurnSucceeded)}));
    EXPECT_TRUE(boxes.Texts().empty());
    // The folder handed over is the DVD folder that holds VIDEO_TS; growisofs learns the size
    // of what comes through the pipe from genisoimage -print-size.
    EXPECT_TRUE(Called("genisoimage -dvd-video -input-charset utf-8 -V MYDISC " + dvd));
    // 21222 is the size the recorded -print-size run reports, which SetUp loaded.
    EXPECT_TRUE(Called(std::string("growisofs -dvd-compat -use-the-force-luke=tracksize:21222") +
                       kToDrive));
    // The default write options end with an eject of the drive's node.
    EXPECT_TRUE(Called("eject /dev/sr0"));
}

// The fake reads only the image's first blocks and exits 133 after the recorded error lines. The
// burn has to end with kDvdBurnFailed and one message box.
TEST_F(SystemDvdEngineTest, AFailedWriteShowsGrowisofsErrorsAndDoesNotFinalize) {
    MakeFakeVideoTs();
    MediaInfo("dvd+rw-mediainfo-dvd-r-blank-public.txt", 0);
    // After the error growisofs still flushes the cache and closes the session. It has read the
    // first blocks of the image; the rest meets a pipe nobody reads, which must not end the
    // program that passes it on.
    bench.SetOutput("growisofs", FirstRun("growisofs-dvd-r-write-failure-public.txt"), 133);
    // head -c 32768 takes 16 blocks of 2048 bytes from the pipe and stops reading; the rest of the
    // image is left unread.
    bench.Script("growisofs", "for a; do case \"$a\" in /dev/sr0=*) head -c 32768 "
                              "\"${a#/dev/sr0=}\" > /dev/null;; esac; done\n"
                              "cat \"$D/growisofs.out\"; exit 133\n");
    StartBurn(dvd + "/", "MYDISC");
    ASSERT_TRUE(PumpUntil(WM_DVD_BURN_EVENT, kDvdBurnFailed));
    Finish();
    // The closing lines in the failed run are not reported as finalizing, and the burn does not
    // succeed.
    EXPECT_FALSE(window.Has(WM_DVD_BURN_EVENT, kDvdBurnFinalizing));
    EXPECT_FALSE(window.Has(WM_DVD_BURN_EVENT, kDvdBurnSucceeded));
    // The box carries exception 2, the tool's status 133 and its error lines joined by a newline,
    // exactly as shown.
    EXPECT_EQ(boxes.Texts(),
              (std::vector<std::string>{
                  "Writting failed!\n\n DVDVideoBurn:TrackAtOnceFromTree() exception 2, status "
                  "133, text ':-[ WRITE@LBA=10h failed with SK=5h/ASC=21h/ACQ=02h]: Invalid "
                  "argument\n:-( write failed: Invalid argument'\n"}));
    // The eject also runs after a failed write.
    EXPECT_TRUE(Called("eject /dev/sr0"));
    // The tool's own error lines reach the log as they come.
    EXPECT_TRUE(Logged("growisofs: :-( write failed: Invalid argument"));
}

// A sequential DVD-RW with data is erased with dvd+rw-format. The fake then changes what
// dvd+rw-mediainfo answers, so the next check reads a blank disc.
TEST_F(SystemDvdEngineTest, ErasesADvdRwWithDvdRwFormat) {
    MediaInfo("dvd+rw-mediainfo-dvd-rw-sequential-appendable-public.txt", 0);
    // The blanker rewrites its percentage with backspaces; when done the disc reads blank.
    bench.SetOutput("blank", TranscriptLines("dvd+rw-mediainfo-dvd-rw-sequential-blank-public.txt"),
                    0);
    // The fake writes its banner and progress to stderr, then copies the blank transcript over
    // dvd+rw-mediainfo's stored output. That copy is the erase's only effect on later checks.
    bench.Script("dvd+rw-format",
                 "echo '* BD/DVD\xb1RW/-RAM format utility by <appro@fy.chalmers.se>, version "
                 "7.1.' >&2\n"
                 "echo '* 4.7GB DVD-RW media in Sequential mode detected.' >&2\n"
                 "printf '* blanking 0.0%%\\b\\b\\b\\b50.0%%\\b\\b\\b\\b\\b100.0%%\\n' >&2\n"
                 "cp \"$D/blank.out\" \"$D/dvd+rw-mediainfo.out\"\n");
    // The appendable DVD-RW reads erasable and not blank, as in DiscCheckFromTheRecordedMedia.
    DvdDiscInfo before = Check();
    ASSERT_EQ(before.isErasable, 1);
    ASSERT_EQ(before.isBlank, 0);
    writer->StartDvdErase(&window, kDrive.port, kDrive.bus, kDrive.targetId, kDrive.lun);
    ASSERT_TRUE(PumpUntil(WM_DVD_ERASE_EVENT, kDvdEraseDone));
    Finish();
    // The full call: -gui and -blank with the drive's node.
    EXPECT_TRUE(Called("dvd+rw-format -gui -blank /dev/sr0"));
    EXPECT_EQ(Check().isBlank, 1);
    EXPECT_TRUE(boxes.Texts().empty());

    // dvd+rw-format exits 0 also when it fails; its ':-(' lines tell.
    bench.Replay("dvd+rw-format", FirstRun("dvd+rw-format-blank-full-dvd-rw-errors-public.txt"), 0);
    writer->StartDvdErase(&window, kDrive.port, kDrive.bus, kDrive.targetId, kDrive.lun);
    ASSERT_TRUE(PumpUntil(WM_DVD_ERASE_EVENT, kDvdEraseFailed));
    Finish();
    ASSERT_EQ(boxes.Texts().size(), 1u);
    // The status in the box is 0, the tool's exit code. The failure comes from the ':-(' text,
    // which follows the last blanking percentage on the same line.
    EXPECT_EQ(boxes.Texts()[0], "Erase DVD disc failed!\n\nBlank: Erase() failed, exception 2, "
                                "status 0, text '* blanking 9.4%:-( unable to TEST UNIT READY: "
                                "Input/output error'\n");
    // The tool's raw line is logged with its name as prefix, and the engine's conclusion is logged
    // as a separate line.
    EXPECT_TRUE(Logged("dvd+rw-format: * blanking 9.4%:-( unable to TEST UNIT READY: "
                       "Input/output error"));
    EXPECT_TRUE(Logged("The disc was not erased: * blanking 9.4%:-( unable to TEST UNIT READY: "
                       "Input/output error"));
}

// growisofs gets the whole pipe and exits 0, while genisoimage refuses the folder with status 255.
// The burn must still fail, with genisoimage's reason in the box.
TEST_F(SystemDvdEngineTest, AnImageThatCannotBeMadeFailsTheWriteWithItsReason) {
    MakeFakeVideoTs();
    MediaInfo("dvd+rw-mediainfo-dvd+r-blank-public.txt", 0);
    // growisofs takes the pipe to its end and ends well; genisoimage gave up on the folder.
    ReplayGrowisofs({"/dev/sr0: closing track"}, 0);
    bench.SetOutput("refused", TranscriptLines("genisoimage-dvd-video-error-no-video-ts.txt"), 255);
    // The -print-size answer of 16 blocks passes the size check, so the refusal only comes when
    // the image is made.
    bench.Script("genisoimage", "case \" $* \" in *' -print-size '*) echo 16; exit 0;; esac\n"
                                "cat \"$D/refused.out\" >&2; exit 255\n");
    StartBurn(dvd + "/", "MYDISC");
    ASSERT_TRUE(PumpUntil(WM_DVD_BURN_EVENT, kDvdBurnFailed));
    Finish();
    // growisofs was started, so the failure is found from genisoimage's status after the write,
    // not before it.
    EXPECT_TRUE(CalledTool("growisofs"));
    EXPECT_EQ(boxes.Texts(),
              (std::vector<std::string>{
                  "Writting failed!\n\n DVDVideoBurn:TrackAtOnceFromTree() exception 2, status "
                  "255, text 'genisoimage: Could not find correct 'VIDEO_TS' directory.\n"
                  "genisoimage: Unable to make a DVD-Video image.'\n"}));
}

// A DVD+RW that holds data is "erased" without any tool, then written over. growisofs must be told
// to ignore the file system it finds on the disc.
TEST_F(SystemDvdEngineTest, ADvdPlusRwWithDataIsWrittenOverOnceTheUserLetsItBeErased) {
    MakeFakeVideoTs();
    MediaInfo("dvd+rw-mediainfo-dvd+rw-with-data-public.txt", 0);
    ReplayGrowisofs({"builtin_dd: 832*2KB out @ average 2.4x1352KBps"}, 0);
    // If dvd+rw-format were run it would print this refusal; the expectation after the erase shows
    // it is not called at all.
    bench.Replay("dvd+rw-format", {":-( illegal command-line option for this media."}, 0);
    ASSERT_EQ(Check().isBlank, 0);
    writer->StartDvdErase(&window, kDrive.port, kDrive.bus, kDrive.targetId, kDrive.lun);
    ASSERT_TRUE(PumpUntil(WM_DVD_ERASE_EVENT, kDvdEraseDone));
    Finish();
    // DVD+RW has no blank state: nothing is run, and the disc now counts as blank.
    EXPECT_FALSE(CalledTool("dvd+rw-format"));
    // The replayed transcript still describes a disc with data, yet the check reads blank. The
    // blank state comes from the erase the writer remembers, not from the drive's answer.
    EXPECT_EQ(Check().isBlank, 1);

    StartBurn(dvd + "/", "MYDISC");
    ASSERT_TRUE(PumpUntil(WM_DVD_BURN_EVENT, kDvdBurnSucceeded));
    Finish();
    // Without a terminal growisofs would refuse a disc that carries a file system.
    EXPECT_TRUE(Called(std::string("growisofs -dvd-compat -use-the-force-luke=tty "
                                   "-use-the-force-luke=tracksize:21222") +
                       kToDrive));
    // A successful write goes through finalizing, as with a blank DVD+R.
    EXPECT_TRUE(window.Has(WM_DVD_BURN_EVENT, kDvdBurnFinalizing));
    EXPECT_TRUE(boxes.Texts().empty());
    // Once written the disc holds data again.
    EXPECT_EQ(Check().isBlank, 0);
}

// The fake prints one progress line and then waits 30 s. The abort comes after the first progress
// event, so growisofs is known to be running when it is stopped.
TEST_F(SystemDvdEngineTest, AbortStopsGrowisofsAndShowsNothing) {
    MakeFakeVideoTs();
    MediaInfo("dvd+rw-mediainfo-dvd+r-blank-public.txt", 0);
    bench.Script("growisofs",
                 "echo '   22413312/1095487488 ( 2.0%) @4.0x, remaining 7:10 RBU 100.0% UBU "
                 "100.0%'\nsleep 30 & wait\necho '/dev/sr0: flushing cache'\n");
    auto start = std::chrono::steady_clock::now();
    StartBurn(dvd + "/", "MYDISC");
    // Waiting for the first progress event guarantees that the write is under way before the
    // abort.
    ASSERT_TRUE(PumpUntil(WM_DVD_BURN_EVENT, kDvdBurnProgress));
    writer->AbortDvdBurn();
    ASSERT_TRUE(PumpUntil(WM_DVD_BURN_EVENT, kDvdBurnFailed));
    Finish();
    // Well under the fake's 30 s wait, which shows the abort stopped growisofs instead of waiting
    // for it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_FALSE(window.Has(WM_DVD_BURN_EVENT, kDvdBurnFinalizing));
    // An abort by the user shows no message box, though the burn reports kDvdBurnFailed.
    EXPECT_TRUE(boxes.Texts().empty());
}

// The disc has 2295104 free blocks. An image of 2295105 blocks is one block too many and is
// refused before growisofs runs. After a DVD+RW is erased, an image of exactly 2295104 blocks is
// accepted, so a size equal to the room fits.
TEST_F(SystemDvdEngineTest, AFolderLargerThanTheDiscIsRefusedBeforeWriting) {
    MakeFakeVideoTs();
    MediaInfo("dvd+rw-mediainfo-dvd+r-blank-public.txt", 0); // Free Blocks: 2295104*2KB
    // An empty run that exits 0; the first burn must never reach it.
    ReplayGrowisofs({}, 0);
    // The file system's own blocks count: the folder's files alone would fit.
    PrintSize({"2295105"});
    StartBurn(dvd + "/", "MYDISC");
    ASSERT_TRUE(PumpUntil(WM_DVD_BURN_EVENT, kDvdBurnFailed));
    Finish();
    EXPECT_FALSE(CalledTool("growisofs"));
    // The size comes from genisoimage's -print-size with -quiet and the same image options as the
    // write.
    EXPECT_TRUE(
        Called("genisoimage -print-size -quiet -dvd-video -input-charset utf-8 -V MYDISC " + dvd));
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_NE(boxes.Texts()[0].find("The DVD needs 2295105 blocks of 2048 bytes, but the disc has "
                                    "room for 2295104. Nothing was written."),
              std::string::npos)
        << boxes.Texts()[0];

    // An erased DVD+RW offers its whole track, though it reads no free blocks.
    MediaInfo("dvd+rw-mediainfo-dvd+rw-with-data-public.txt", 0);
    writer->StartDvdErase(&window, kDrive.port, kDrive.bus, kDrive.targetId, kDrive.lun);
    ASSERT_TRUE(PumpUntil(WM_DVD_ERASE_EVENT, kDvdEraseDone));
    Finish();
    PrintSize({"2295104"});
    StartBurn(dvd + "/", "MYDISC");
    ASSERT_TRUE(PumpUntil(WM_DVD_BURN_EVENT, kDvdBurnSucceeded));
    Finish();
}

// Each case sets the write options and checks that the matching switches are passed to growisofs,
// that there is an eject where it belongs, or that the write is refused. The same fake growisofs
// serves every case.
TEST_F(SystemDvdEngineTest, WriteOptionsReachGrowisofs) {
    MakeFakeVideoTs();
    ReplayGrowisofs({"/dev/sr0: flushing cache"}, 0);
    struct Case {
        const char* media;
        WriteOptions options;
        // ejected says whether "eject /dev/sr0" is among that case's calls.
        const char* switches; // between -dvd-compat and -Z; nullptr: refused
        bool ejected;
    };
    // Each WriteOptions changes one field from its defaults. The case list pairs them with media:
    // speed 4, a test write, and no eject.
    WriteOptions fast, test, kept;
    fast.speed = 4;
    test.simulate = true;
    kept.eject = false;
    const Case cases[] = {
        {"dvd+rw-mediainfo-dvd+r-blank-public.txt", {}, "", true},
        {"dvd+rw-mediainfo-dvd+r-blank-public.txt", fast, " -speed=4", true},
        {"dvd+rw-mediainfo-dvd+r-blank-public.txt", kept, "", false},
        {"dvd+rw-mediainfo-dvd-r-blank-public.txt", test, " -use-the-force-luke=dummy", true},
        {"dvd+rw-mediainfo-dvd-rw-sequential-blank-public.txt", test, " -use-the-force-luke=dummy",
         true},
        // DVD+R has no test write: refused, nothing run.
        {"dvd+rw-mediainfo-dvd+r-blank-public.txt", test, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.media) + (c.switches ? c.switches : " refused"));
        MediaInfo(c.media, 0);
        // A fresh call log per case, so Called and CalledTool see only this burn's calls.
        fs::remove(bench.Path("calls.log"));
        const std::size_t before = boxes.Texts().size();
        // The options stay set on the writer until the next case replaces them.
        writer->SetWriteOptions(c.options);
        StartBurn(dvd + "/", "MYDISC");
        // Refused cases end in kDvdBurnFailed; all others must succeed.
        ASSERT_TRUE(PumpUntil(WM_DVD_BURN_EVENT, c.switches ? kDvdBurnSucceeded : kDvdBurnFailed));
        Finish();
        const std::vector<std::string> texts = boxes.Texts();
        if (c.switches) {
            EXPECT_TRUE(Called(std::string("growisofs -dvd-compat") + c.switches +
                               " -use-the-force-luke=tracksize:21222" + kToDrive));
            EXPECT_EQ(texts.size(), before);
        } else {
            EXPECT_FALSE(CalledTool("growisofs"));
            ASSERT_EQ(texts.size(), before + 1);
            EXPECT_NE(texts.back().find("A test write is possible on DVD-R and DVD-RW discs "
                                        "only, not on this DVD+R. Nothing was written."),
                      std::string::npos);
        }
        // The refused DVD+R test write still ejects the disc; only the case with eject turned off
        // does not.
        EXPECT_EQ(Called("eject /dev/sr0"), c.ejected);
    }
    // Logged by the simulated DVD-R and DVD-RW cases, which use the dummy switch.
    EXPECT_TRUE(Logged("Simulation: the test write ended; nothing was written on the disc."));

    // The speeds the drive reports for the disc: "Write Speed #n: 8.0x1385=11080KB/s".
    MediaInfo("dvd+rw-mediainfo-dvd+r-blank-public.txt", 0);
    // Writer(0) is the one drive kInfo lists. Its speeds are read from the replayed transcript, as
    // the line format above shows.
    EXPECT_EQ(writer->WriteSpeeds(writer->Writer(0)), (std::vector<int>{3, 4, 6, 8}));
    // With no disc there is no speed to offer, so the list is empty rather than a default set.
    MediaInfo("dvd+rw-mediainfo-no-media-public.txt", 251);
    EXPECT_TRUE(writer->WriteSpeeds(writer->Writer(0)).empty());
}

// growisofs first fails and asks for -dvd-compat -dvd-compat. The burn must repeat with the switch
// doubled and succeed with no box. The tool's error and warning lines reach the log.
TEST_F(SystemDvdEngineTest, ADvdRwThatNeedsDiscAtOnceIsWrittenAgainSoAndWarningsAreLogged) {
    MakeFakeVideoTs();
    MediaInfo("dvd+rw-mediainfo-dvd-rw-sequential-blank-public.txt", 0);
    bench.SetOutput("dao", TranscriptLines("growisofs-dvd-rw-needs-dao-documented.txt"), 1);
    // The first run refuses before it reads the image; the second takes it.
    bench.Script("growisofs", "case \"$*\" in *'-dvd-compat -dvd-compat'*)\n"
                              "  echo ':-! WARNING: Power Calibration Area is almost full' >&2\n" +
                                  std::string(kTakeImage) +
                                  "  echo '/dev/sr0: closing track'; exit 0;;\n"
                                  "esac\ncat \"$D/dao.out\" >&2; exit 1\n");
    StartBurn(dvd + "/", "MYDISC");
    ASSERT_TRUE(PumpUntil(WM_DVD_BURN_EVENT, kDvdBurnSucceeded));
    Finish();
    EXPECT_TRUE(boxes.Texts().empty());
    const std::string rest = std::string(" -use-the-force-luke=tracksize:21222") + kToDrive;
    std::vector<std::string> growisofs;
    for (const std::string& c : Calls())
        if (c.rfind("growisofs ", 0) == 0) growisofs.push_back(c);
    // Exactly two growisofs calls, in this order; nothing else changes between them.
    EXPECT_EQ(growisofs, (std::vector<std::string>{"growisofs -dvd-compat" + rest,
                                                   "growisofs -dvd-compat -dvd-compat" + rest}));
    // Lines from stderr are logged with the tool's name as prefix, the same as stdout lines.
    EXPECT_TRUE(Logged("growisofs: :-( attempt to re-run with -dvd-compat -dvd-compat to engage "
                       "DAO or apply full blanking procedure"));
    EXPECT_TRUE(Logged("growisofs: :-! WARNING: Power Calibration Area is almost full"));
}

// Rounded to 16 blocks: (1000 + 15) / 16 * 16 = 1008, far below layer 0's 2086912, so a break of
// 1043472 is asked for. 2 × 1043472 = 2086944 passes the fake's check. 2086900 rounds to 2086912,
// equal to layer 0 and refused, so a break is needed there too. 2100000 exceeds layer 0 and goes
// as tracksize. On DVD-R DL, 2 × 1141760 = 2283520, one block past 2283519.
TEST_F(SystemDvdEngineTest, ADoubleLayerDiscTakesASmallRecordingPaddedToBothLayers) {
    MakeFakeVideoTs();
    // growisofs 7.1 as it treats a first recording: the size it holds against layer 0 is the
    // recording rounded up to 16 blocks, or twice a layer break given; no more than layer 0 is
    // refused, and a break that cannot hold the data is refused too.
    bench.SetOutput("refusal",
                    TranscriptLines("growisofs-dvd+r-dl-wasted-space-refusal-documented.txt"), 252);
    // The fake reads the planned size from print-size.out and layer 0's size from the layer0 file.
    // It rejects a break that is not a multiple of 16 or that, doubled, is smaller than the data.
    // It refuses any recording no larger than layer 0.
    bench.Script(
        "growisofs",
        "blocks=$(cat \"$D/print-size.out\"); layer0=$(cat \"$D/layer0\")\n"
        "brk=$(echo \"$*\" | sed -n 's/.*-use-the-force-luke=break:\\([0-9]*\\).*/\\1/p')\n"
        "size=$(( (blocks + 15) / 16 * 16 ))\n"
        "if [ -n \"$brk\" ]; then\n"
        "  if [ $((brk % 16)) -ne 0 ] || [ $((2 * brk)) -lt \"$blocks\" ]; then\n"
        "    echo ':-( insane Layer Break position with respect to dataset size' >&2; "
        "exit 252\n"
        "  fi\n"
        "  size=$((2 * brk))\n"
        "fi\n"
        "if [ \"$layer0\" -gt 0 ] && [ \"$size\" -le \"$layer0\" ]; then\n"
        "  cat \"$D/refusal.out\" >&2; exit 252\n"
        "fi\n"
        "[ \"$layer0\" -gt 0 ] && echo \"/dev/sr0: splitting layers at $((size / 2)) "
        "blocks\"\n"
        "echo '/dev/sr0: closing track'\n" +
            std::string(kTakeImage));
    struct Case {
        const char* media;
        const char* blocks;
        const char* layer0;     // what growisofs holds the recording against; 0: one layer
        const char* layerBreak; // nullptr: none asked for
    };
    // The single-layer case writes layer0 as 0, which skips the fake's refusal, so 1000 blocks go
    // as a plain tracksize.
    const Case cases[] = {
        {"dvd+rw-mediainfo-dvd+r-dl-blank-documented.txt", "1000", "2086912", "1043472"},
        // Rounded up to 16 blocks it fills layer 0 exactly, which growisofs still refuses.
        {"dvd+rw-mediainfo-dvd+r-dl-blank-documented.txt", "2086900", "2086912", "1043472"},
        {"dvd+rw-mediainfo-dvd+r-dl-blank-documented.txt", "2100000", "2086912", nullptr},
        // DVD-R DL: the layer-0 end address, 30000h past the size dvd+rw-mediainfo prints.
        {"dvd+rw-mediainfo-dvd-r-dl-blank-documented.txt", "1000", "2283519", "1141760"},
        {"dvd+rw-mediainfo-dvd-r-dl-blank-documented.txt", "2200000", "2283519", "1141760"},
        {"dvd+rw-mediainfo-dvd-r-dl-blank-documented.txt", "2300000", "2283519", nullptr},
        {"dvd+rw-mediainfo-dvd+r-blank-public.txt", "1000", "0", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.media) + " " + c.blocks);
        MediaInfo(c.media, 0);
        PrintSize({c.blocks});
        // Read by the fake on each run; it must be written before the burn starts.
        testfiles::WriteAll(bench.Path("layer0"), c.layer0);
        fs::remove(bench.Path("calls.log"));
        // Only log lines added during this case are searched for the double-layer note.
        const std::size_t logged = Log().size();
        StartBurn(dvd + "/", "MYDISC");
        // If the burn fails, the last box text is printed with the failed assertion.
        ASSERT_TRUE(PumpUntil(WM_DVD_BURN_EVENT, kDvdBurnSucceeded))
            << (boxes.Texts().empty() ? "" : boxes.Texts().back());
        Finish();
        // With a layer break growisofs takes twice the break as the size of the recording.
        const std::string switches =
            c.layerBreak ? std::string(" -use-the-force-luke=break:") + c.layerBreak
                         : std::string(" -use-the-force-luke=tracksize:") + c.blocks;
        EXPECT_TRUE(Called("growisofs -dvd-compat" + switches + kToDrive));
        const std::string padded = c.layerBreak
                                       ? std::string("The recording fits in the first layer of "
                                                     "this double-layer disc: it is padded to "
                                                     "both layers (layer break at ") +
                                             c.layerBreak + " blocks), so the write takes longer."
                                       : "";
        std::vector<std::string> notes;
        const std::vector<std::string> lines = Log();
        for (std::size_t i = logged; i < lines.size(); ++i)
            if (lines[i].find("double-layer") != std::string::npos) notes.push_back(lines[i]);
        // Exactly one note when a break is used and none otherwise; its text names the break in
        // blocks.
        EXPECT_EQ(notes,
                  c.layerBreak ? std::vector<std::string>{padded} : std::vector<std::string>{});
    }
    EXPECT_TRUE(boxes.Texts().empty());
}

// The mounts file lists the drive as mounted. Both udisksctl and umount fail with "target is
// busy", so the write is refused before growisofs runs, and the box quotes both tools' output.
TEST_F(SystemDvdEngineTest, AMountedDiscThatCannotBeUnmountedIsNotWritten) {
    MakeFakeVideoTs();
    MediaInfo("dvd+rw-mediainfo-dvd+r-blank-public.txt", 0);
    bench.Replay("growisofs", {"/dev/sr0: closing track"}, 0);
    // Rewrites the mounts file that SetUp created with only /proc, so the engine finds the drive's
    // node mounted.
    testfiles::WriteAll(bench.Path("mounts"), "/dev/sr0 /media/ann/MYDISC udf ro,nosuid 0 0\n");
    bench.Replay("udisksctl", {"Error unmounting /dev/sr0: target is busy"}, 1);
    bench.Replay("umount", {"umount: /media/ann/MYDISC: target is busy."}, 32);
    StartBurn(dvd + "/", "MYDISC");
    ASSERT_TRUE(PumpUntil(WM_DVD_BURN_EVENT, kDvdBurnFailed));
    Finish();
    // udisksctl is called without user interaction, so it cannot wait on a prompt.
    EXPECT_TRUE(Called("udisksctl unmount --no-user-interaction -b /dev/sr0"));
    EXPECT_TRUE(Called("umount /dev/sr0"));
    EXPECT_FALSE(CalledTool("growisofs"));
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_NE(boxes.Texts()[0].find(
                  "The disc in /dev/sr0 is mounted at /media/ann/MYDISC and cannot be unmounted "
                  "(udisksctl: Error unmounting /dev/sr0: target is busy; umount: umount: "
                  "/media/ann/MYDISC: target is busy.). Close what uses it, or unmount it, and "
                  "try again. Nothing was written."),
              std::string::npos)
        << boxes.Texts()[0];
}

// The 300 ms erase limit and a zero margin on the write limit make both hung fakes be stopped
// quickly. Both texts read "(1 s)", so the 300 ms erase limit is shown as 1 s as well.
TEST_F(SystemDvdEngineTest, AHungWriteOrEraseIsStoppedAtItsTimeLimit) {
    SystemDvdEngineOptions options = Options();
    options.eraseTimeLimit = std::chrono::milliseconds(300);
    options.writeTimeMargin = std::chrono::milliseconds(0); // a small image: a second at 1x
    UseEngine(options);
    MakeFakeVideoTs();
    // A 16-block image keeps the write's own allowance small; see the comment on the margin above.
    PrintSize({"16"});
    MediaInfo("dvd+rw-mediainfo-dvd+r-blank-public.txt", 0);
    bench.Script("growisofs", "echo '   22413312/1095487488 ( 2.0%) @4.0x, remaining 7:10 RBU "
                              "100.0% UBU 100.0%'\nsleep 30 & wait\n");
    StartBurn(dvd + "/", "MYDISC");
    ASSERT_TRUE(PumpUntil(WM_DVD_BURN_EVENT, kDvdBurnFailed));
    Finish();
    // The progress line was seen before the stop, so the limit cut off a running write, not one
    // that never started.
    EXPECT_TRUE(window.Has(WM_DVD_BURN_EVENT, kDvdBurnProgress));
    EXPECT_FALSE(window.Has(WM_DVD_BURN_EVENT, kDvdBurnFinalizing));

    MediaInfo("dvd+rw-mediainfo-dvd-rw-sequential-appendable-public.txt", 0);
    bench.Script("dvd+rw-format", "echo '* blanking 1.5%'\nsleep 30 & wait\n");
    writer->StartDvdErase(&window, kDrive.port, kDrive.bus, kDrive.targetId, kDrive.lun);
    ASSERT_TRUE(PumpUntil(WM_DVD_ERASE_EVENT, kDvdEraseFailed));
    Finish();
    // Both failures carry exception 6 and status -1, since the tool was stopped instead of ending
    // with its own exit code.
    EXPECT_EQ(boxes.Texts(),
              (std::vector<std::string>{
                  "Writting failed!\n\n DVDVideoBurn:TrackAtOnceFromTree() exception 6, status "
                  "-1, text 'growisofs did not end within its time limit (1 s) and was stopped'\n",
                  "Erase DVD disc failed!\n\nBlank: Erase() failed, exception 6, status -1, text "
                  "'dvd+rw-format did not end within its time limit (1 s) and was stopped'\n"}));
}

// This engine is built without a mounts file, unlike Options(). Its own writer on the stack shares
// boxes with the fixture, and the check blocks until dvd+rw-mediainfo is stopped after 300 ms.
TEST_F(SystemDvdEngineTest, ADriveThatDoesNotAnswerIsStoppedAtItsTimeLimit) {
    SystemDvdEngineOptions options;
    options.paths.cdromInfo = bench.Path("info");
    options.paths.sysBlock = bench.Path("sys/block");
    options.discInfoTimeLimit = std::chrono::milliseconds(300);
    auto slowEngine = MakeSystemDvdEngine(options);
    DvdWriter slowWriter(*slowEngine, boxes);
    WriterCombo combo;
    slowWriter.ListDvdWriters(combo);
    bench.Script("dvd+rw-mediainfo", "sleep 30 & wait\n");
    DvdDiscInfo info;
    slowWriter.GetInsertedDiscInfo(info, kDrive.port, kDrive.bus, kDrive.targetId, kDrive.lun);
    // A drive that does not answer counts as not writable, and one box with the timeout text
    // appears.
    EXPECT_EQ(info.isWritableDvd, 0);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{
                                 "The disc in the writer cannot be checked: dvd+rw-mediainfo did "
                                 "not end within its time limit (1 s) and was stopped"});
}

// --- the Image Recorder --------------------------------------------------------------------

class ImageRecorderTest : public SystemDvdEngineTest {
  protected:
    // A real VIDEO_TS folder of one title, authored from the PAL fixture.
    bool MakeRealVideoTs() {
        // ffmpeg copies the fixture's streams into a DVD program stream, dvdauthor makes one title
        // from it, and the -T run writes the table of contents with VIDEO_FORMAT=PAL. No plain-iso
        // marker is made, so the fake genisoimage passes -dvd-video through to the real tool.
        int status = 0;
        std::string log = Sh("cd " + ShellQuote(bench.Dir()) + " && ffmpeg -loglevel error -i " +
                                 ShellQuote(std::string(PELLAM_FIXTURES) + "/dvd_pal_mpa.mpg") +
                                 " -c copy -f dvd seg.mpg && dvdauthor -o DVD -t -v pal+4:3 "
                                 "seg.mpg && VIDEO_FORMAT=PAL dvdauthor -o DVD -T",
                             &status);
        EXPECT_EQ(status, 0) << log;
        // Fails on a nonzero status or a missing title VOB, so callers can ASSERT on the result;
        // the log is printed with the failed expectation.
        return status == 0 && fs::exists(dvd + "/VIDEO_TS/VTS_01_1.VOB");
    }
    // Where the Image Recorder's images are expected, under the bench's home folder.
    std::string Image(const std::string& name) const {
        return bench.Home() + "/Pellam/discs/" + name;
    }
};

// These tests skip, rather than fail, when the authoring or reading tools are missing.
TEST_F(ImageRecorderTest, RecordsARealDvdVideoImageAndNeverOverwritesOne) {
    for (const char* tool : {"ffmpeg", "dvdauthor", "genisoimage", "isoinfo", "udfinfo", "lsdvd"})
        if (FindTool(tool).empty()) GTEST_SKIP() << tool << " is not installed";
    ASSERT_TRUE(MakeRealVideoTs());

    // The recorder address reads as a writable, not erasable, blank disc with no drive to ask.
    DvdDiscInfo info = Check(kDvdRecorderAddress);
    EXPECT_EQ(info.isWritableDvd, 1);
    EXPECT_EQ(info.isErasable, 0);
    EXPECT_EQ(info.isBlank, 1);

    StartBurn(dvd + "/", "HOLIDAY 2026", kDvdRecorderAddress);
    ASSERT_TRUE(PumpUntil(WM_DVD_BURN_EVENT, kDvdBurnSucceeded));
    Finish();
    ASSERT_TRUE(boxes.Texts().empty()) << boxes.Texts()[0];
    // An image file gets a single progress event at 100, with no intermediate percentages.
    EXPECT_EQ(window.events,
              (std::vector<Event>{Burn(kDvdBurnStarted), Burn(kDvdBurnWriting),
                                  Burn(kDvdBurnProgress, 100), Burn(kDvdBurnFinalizing),
                                  Burn(kDvdBurnSucceeded)}));
    const std::string iso = Image("HOLIDAY 2026.iso");
    ASSERT_TRUE(fs::exists(iso));

    // isoinfo lists ISO 9660 names with their ";1" version suffix.
    std::string listing = Sh("isoinfo -l -i " + ShellQuote(iso));
    for (const char* name :
         {"VIDEO_TS.IFO;1", "VIDEO_TS.BUP;1", "VTS_01_0.IFO;1", "VTS_01_1.VOB;1", "VTS_01_0.BUP;1"})
        EXPECT_NE(listing.find(name), std::string::npos) << name << "\n" << listing;
    EXPECT_NE(listing.find("Directory listing of /AUDIO_TS/"), std::string::npos);
    // The UDF label keeps the space that the ISO 9660 name cannot hold.
    EXPECT_NE(Sh("udfinfo " + ShellQuote(iso)).find("\nlabel=HOLIDAY 2026\n"), std::string::npos);
    std::string titles = Sh("lsdvd " + ShellQuote(iso));
    // Exactly one title, as authored from the one segment.
    EXPECT_NE(titles.find("Title: 01,"), std::string::npos) << titles;
    EXPECT_EQ(titles.find("Title: 02,"), std::string::npos) << titles;
    // The ISO 9660 volume name, which lsdvd shows, holds d-characters only; UDF keeps the label.
    EXPECT_NE(titles.find("Disc Title: HOLIDAY_2026\n"), std::string::npos) << titles;
    EXPECT_NE(Sh("isoinfo -d -i " + ShellQuote(iso)).find("\nVolume id: HOLIDAY_2026\n"),
              std::string::npos);

    // The same label again makes a second image; a UTF-8 label longer than a volume name may
    // be is cut between characters and still reads back as written.
    auto size = fs::file_size(iso);
    window.events.clear();
    StartBurn(dvd + "/", "HOLIDAY 2026", kDvdRecorderAddress);
    ASSERT_TRUE(PumpUntil(WM_DVD_BURN_EVENT, kDvdBurnSucceeded));
    Finish();
    StartBurn(dvd + "/VIDEO_TS/", "Ünïcode Sommerferien am Meer 2026 Teil", kDvdRecorderAddress);
    ASSERT_TRUE(PumpUntil(WM_DVD_BURN_EVENT, kDvdBurnSucceeded));
    Finish();
    EXPECT_TRUE(boxes.Texts().empty());
    // The same label gets " (2)" instead of replacing the first file. The long label is cut to
    // "Ünïcode Sommerferien am Meer 2": 30 characters, or 32 bytes in UTF-8, since Ü and ï take
    // two bytes each.
    EXPECT_EQ(Images(), (std::vector<std::string>{"HOLIDAY 2026 (2).iso", "HOLIDAY 2026.iso",
                                                  "Ünïcode Sommerferien am Meer 2.iso"}));
    EXPECT_EQ(fs::file_size(iso), size);
    EXPECT_NE(Sh("udfinfo " + ShellQuote(Image("Ünïcode Sommerferien am Meer 2.iso")))
                  .find("\nlabel=Ünïcode Sommerferien am Meer 2\n"),
              std::string::npos);
    // The ISO 9660 volume id is the label in d-characters, 32 of them: UNICODE, SOMMERFERIEN, AM,
    // MEER and the cut 202, joined by underscores.
    EXPECT_NE(Sh("isoinfo -d -i " + ShellQuote(Image("Ünïcode Sommerferien am Meer 2.iso")))
                  .find("\nVolume id: UNICODE_SOMMERFERIEN_AM_MEER_202\n"),
              std::string::npos);
}

// The first burn verifies a good image and logs "Verify passed". Then a genisoimage that damages
// its output must fail verification and leave no image. Finally a simulation must keep nothing.
TEST_F(ImageRecorderTest, VerifyCatchesADamagedImageAndASimulationKeepsNone) {
    for (const char* tool : {"ffmpeg", "dvdauthor", "genisoimage", "isoinfo"})
        if (FindTool(tool).empty()) GTEST_SKIP() << tool << " is not installed";
    ASSERT_TRUE(MakeRealVideoTs());
    WriteOptions verify;
    verify.verify = true;
    verify.speed = 8; // means nothing to a file
    writer->SetWriteOptions(verify);
    StartBurn(dvd + "/", "CHECKED", kDvdRecorderAddress);
    ASSERT_TRUE(PumpUntil(WM_DVD_BURN_EVENT, kDvdBurnSucceeded));
    Finish();
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_EQ(Images(), std::vector<std::string>{"CHECKED.iso"});
    bool passed = false;
    for (const std::string& l : Log())
        passed = passed || l.rfind("Verify passed: 5 files of VIDEO_TS, ", 0) == 0;
    EXPECT_TRUE(passed);

    // A recording that comes out with two blocks of the title damaged.
    bench.Script("genisoimage",
                 ShellQuote(genisoimage) +
                     " \"$@\" || exit $?\n"
                     "while [ $# -gt 0 ]; do [ \"$1\" = -o ] && out=$2; shift; done\n" +
                     DamageTitleIn("out"));
    StartBurn(dvd + "/", "DAMAGED", kDvdRecorderAddress);
    ASSERT_TRUE(PumpUntil(WM_DVD_BURN_EVENT, kDvdBurnFailed));
    Finish();
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_NE(boxes.Texts()[0].find("Verify failed: VTS_01_1.VOB differs from the folder's file"),
              std::string::npos)
        << boxes.Texts()[0];
    // Only the earlier CHECKED image remains; the damaged one is removed after the failed verify.
    EXPECT_EQ(Images(), std::vector<std::string>{"CHECKED.iso"}); // no damaged image is kept

    // A simulation makes the image and keeps nothing.
    WriteOptions simulate;
    simulate.simulate = true;
    writer->SetWriteOptions(simulate);
    window.events.clear();
    StartBurn(dvd + "/", "SIMULATED", kDvdRecorderAddress);
    ASSERT_TRUE(PumpUntil(WM_DVD_BURN_EVENT, kDvdBurnSucceeded));
    Finish();
    // A simulation still goes through finalizing before kDvdBurnSucceeded.
    EXPECT_TRUE(window.Has(WM_DVD_BURN_EVENT, kDvdBurnFinalizing));
    EXPECT_EQ(Images(), std::vector<std::string>{"CHECKED.iso"});
    // No path is reported for a simulated recording.
    EXPECT_EQ(writer->RecordedPath(), "");
    EXPECT_TRUE(Logged("Simulation: the image was made and not kept; nothing was written."));
}

// Verify reads the drive's node back after growisofs wrote to it. A good copy passes. A damaged
// copy fails with one box, and each run logs its verdict.
TEST_F(ImageRecorderTest, VerifyReadsTheDiscBackAfterTheWrite) {
    for (const char* tool : {"ffmpeg", "dvdauthor", "genisoimage", "isoinfo"})
        if (FindTool(tool).empty()) GTEST_SKIP() << tool << " is not installed";
    ASSERT_TRUE(MakeRealVideoTs());
    // The drive's node is a file here: growisofs records the image into it, as onto a disc.
    SystemDvdEngineOptions options = Options();
    // Device nodes are looked for in the bench folder, so /dev/sr0 becomes the plain file sr0
    // there.
    options.paths.dev = bench.Dir();
    auto fileEngine = MakeSystemDvdEngine(options);
    DvdWriter fileWriter(*fileEngine, boxes);
    WriterCombo combo;
    fileWriter.ListDvdWriters(combo);
    fileWriter.SetLogSink([this](const std::string& line) {
        std::lock_guard<std::mutex> guard(logLock);
        log.push_back(line);
    });
    WriteOptions verify;
    verify.verify = true;
    fileWriter.SetWriteOptions(verify);
    MediaInfo("dvd+rw-mediainfo-dvd-r-blank-public.txt", 0);
    // For an argument of the form /node=/pipe, the part before the first '=' is the node and the
    // part after it is the pipe. The fake copies the pipe's content into the node file, as onto a
    // disc.
    const std::string record =
        "for a; do case \"$a\" in /*=/*) dev=${a%%=*}; cat \"${a#*=}\" > \"$dev\";; esac; done\n";
    // The damage lines then overwrite a title block in the node file, after the whole image is in
    // it.
    const std::string damage = DamageTitleIn("dev");
    for (bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "damaged" : "good");
        bench.Script("growisofs", record + (damaged ? damage : ""));
        window.events.clear();
        fileWriter.StartDvdBurn(&window, dvd + "/", "My Disc", kDrive.port, kDrive.bus,
                                kDrive.targetId, kDrive.lun);
        ASSERT_TRUE(PumpUntil(WM_DVD_BURN_EVENT, damaged ? kDvdBurnFailed : kDvdBurnSucceeded));
        fileWriter.Join();
        loop.Pump();
        // Only the good run is read back; the damaged run is checked through its box and its log
        // verdict.
        if (damaged) continue;
        // What reached the disc through the pipe: the ISO 9660 name in d-characters, the UDF
        // one as typed.
        const std::string disc = ShellQuote(bench.Path("sr0"));
        EXPECT_NE(Sh("isoinfo -d -i " + disc).find("\nVolume id: MY_DISC\n"), std::string::npos);
        // The UDF label is checked only where udfinfo exists; this test does not skip without it.
        if (!FindTool("udfinfo").empty()) {
            EXPECT_NE(Sh("udfinfo " + disc).find("\nlabel=My Disc\n"), std::string::npos);
        }
    }
    // One box, from the damaged run; the good run showed none.
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_NE(boxes.Texts()[0].find("Verify failed: VTS_01_1.VOB differs from the folder's file"),
              std::string::npos)
        << boxes.Texts()[0];
    std::vector<std::string> verdicts;
    for (const std::string& l : Log())
        if (l.rfind("Verify ", 0) == 0) verdicts.push_back(l.substr(0, l.find(':')));
    EXPECT_EQ(verdicts, (std::vector<std::string>{"Verify passed", "Verify failed"}));
}

// An aborted image and a refused image must both leave the discs folder empty. While the fake is
// running, the partial file has a hidden temporary name.
TEST_F(ImageRecorderTest, AbortAndFailureLeaveNoImage) {
    MakeFakeVideoTs();
    // A genisoimage that has written part of the image and works on.
    bench.Script("genisoimage",
                 "while [ $# -gt 0 ]; do [ \"$1\" = -o ] && out=$2; shift; done\n"
                 "head -c 100000 /dev/zero > \"$out\"\n"
                 "echo ' 23.57% done, estimate finish Fri Dec 11 13:39:36 2026' >&2\n"
                 "sleep 30 & wait\n");
    StartBurn(dvd + "/", "PARTIAL", kDvdRecorderAddress);
    ASSERT_TRUE(PumpUntil(WM_DVD_BURN_EVENT, kDvdBurnProgress));
    // While it is written the image has a temporary name, never one that looks like a disc.
    EXPECT_EQ(Images(), std::vector<std::string>{".pellam-part-" + std::to_string(getpid()) +
                                                 "-PARTIAL.iso"});
    writer->AbortDvdBurn();
    ASSERT_TRUE(PumpUntil(WM_DVD_BURN_EVENT, kDvdBurnFailed));
    Finish();
    EXPECT_TRUE(window.Has(WM_DVD_BURN_EVENT, kDvdBurnProgress));
    EXPECT_TRUE(boxes.Texts().empty());
    // The partial file is gone after the abort.
    EXPECT_TRUE(Images().empty());

    // genisoimage leaves an empty file behind when it refuses the folder.
    bench.SetOutput("genisoimage", TranscriptLines("genisoimage-dvd-video-error-no-video-ts.txt"),
                    255);
    // This fake creates an empty output file before it refuses the folder with status 255; that
    // empty file must not remain.
    bench.Script("genisoimage", "while [ $# -gt 0 ]; do [ \"$1\" = -o ] && out=$2; shift; done\n"
                                ": > \"$out\"\ncat \"$D/genisoimage.out\" >&2\nexit 255\n");
    window.events.clear();
    StartBurn(dvd + "/", "PARTIAL", kDvdRecorderAddress);
    ASSERT_TRUE(PumpUntil(WM_DVD_BURN_EVENT, kDvdBurnFailed));
    Finish();
    EXPECT_FALSE(window.Has(WM_DVD_BURN_EVENT, kDvdBurnFinalizing));
    EXPECT_EQ(boxes.Texts(),
              (std::vector<std::string>{
                  "Writting failed!\n\n DVDVideoBurn:TrackAtOnceFromTree() exception 2, status "
                  "255, text 'genisoimage: Could not find correct 'VIDEO_TS' directory.\n"
                  "genisoimage: Unable to make a DVD-Video image.'\n"}));
    // The empty file is removed after the failure.
    EXPECT_TRUE(Images().empty());
}

// Calls the engine directly, without the writer, in the order Create, TestUnitReady, Erase,
// ReleaseDevice. The progress callback must see the blanker's percentages as counts out of 1000.
TEST_F(SystemDvdEngineTest, EraseReportsTheBlankersProgress) {
    MediaInfo("dvd+rw-mediainfo-dvd-rw-sequential-appendable-public.txt", 0);
    bench.Script("dvd+rw-format", "echo '* blanking 1.5%'\nsleep 0.2\necho '* blanking 52.0%'\n"
                                  "echo '* blanking 100.0%'\n");
    struct Seen {
        std::vector<std::pair<std::uint64_t, std::uint64_t>> steps;
        // A static function, so it can be passed as a plain callback; the context pointer is cast
        // back to the Seen that collects the steps. Events other than kDvdWrittenEvent are
        // ignored.
        static void Fn(int event, void* context, std::uint64_t total, std::uint64_t done) {
            if (event == kDvdWrittenEvent)
                static_cast<Seen*>(context)->steps.push_back({total, done});
        }
    } seen;
    DvdCallContext ctx;
    DvdDevice* device = nullptr;
    // Opens the fake drive for writing and registers Seen::Fn with &seen as its context.
    ASSERT_EQ(engine->Create(&device, ctx, Seen::Fn, &seen, kDrive, kDvdCreateForWriting), 0u);
    ASSERT_EQ(engine->TestUnitReady(device, ctx), 0u);
    EXPECT_EQ(engine->Erase(device, ctx, 1), 0u);
    // Each percentage becomes tenths out of 1000: 1.5% gives 15, 52.0% gives 520, and 100.0% gives
    // 1000.
    EXPECT_EQ(seen.steps, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{
                              {1000, 15}, {1000, 520}, {1000, 1000}}));
    EXPECT_EQ(ctx.status, kDvdStatusPreset);
    engine->ReleaseDevice(&device);
    // ReleaseDevice takes the pointer's address and sets it to null, so the device cannot be used
    // after release.
    EXPECT_EQ(device, nullptr);
}

} // namespace
