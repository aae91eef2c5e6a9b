// The CD engine on a drive, with a fake cdrdao replaying recorded transcripts.
#include "cd_engine_support.h"

#include "burner/writers/cd_writer.h"
#include "engines/cd/cd_error_codes.h"
#include "engines/cd/cdrdao_output.h"
#include "engines/cd/system_cd_engine.h"
#include "named_enums.h"
#include "platform/message_boxes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace engines;
using cdtest::TranscriptLines;

namespace {

// These are the lines cdrdao prints before the medium fields; a report that stops after the first
// of them is the cut-short case, answered with kCdErrDiskInfo.
const std::vector<std::string> kDiskInfoHead = {
    "Cdrdao version 1.2.4 - (C) Andreas Mueller <andreas@daneb.de>",
    "/dev/sr0: HL-DT-ST BD-RE WP50NB40       Rev: 1.03",
    "Using driver: Generic SCSI-3/MMC - Version 2.0 (options 0x0000)",
    "",
    "That data below may not reflect the real status of the inserted medium",
    "if a simulation run was performed before. Reload the medium in this case.",
    ""};

// No transcript of a recordable disc was found; these follow the field order and formats of
// cdrdao 1.2.4's disk-info.
std::vector<std::string> DiskInfo(bool rewritable, bool empty) {
    // Starts from the common head and adds the medium fields. rewritable picks the CD-RW answer,
    // and a disc that is not empty gets four more fields. DiskInfo(true, false) is the CD-RW with
    // data that reads back as status 1 and that Burn refuses with kCdNoBlankDiscA.
    std::vector<std::string> lines = kDiskInfoHead;
    lines.push_back(std::string("CD-RW                : ") + (rewritable ? "yes" : "no"));
    lines.push_back("Total Capacity       : 79:59:74 (359999 blocks, 703/807 MB)");
    lines.push_back("CD-R medium          : Ritek Co.");
    lines.push_back("                       Short Strategy Type, e.g. Phthalocyanine");
    lines.push_back("Recording Speed      : 4X - 10X");
    lines.push_back(std::string("CD-R empty           : ") + (empty ? "yes" : "no"));
    if (!empty) {
        lines.push_back("Toc Type             : CD-ROM XA");
        lines.push_back("Sessions             : 1");
        lines.push_back("Last Track           : 2");
        lines.push_back("Appendable           : no");
    }
    return lines;
}

// Records what the CdWriter reports to its window: the job state, whether the burn was marked
// done, and the logged lines.
class Host : public CdWriterHost {
  public:
    std::optional<JobState> state;
    bool burned = false;
    std::vector<std::string> log;
    void SetStateValue(JobState s) override { state = s; }
    void MarkBurned() override { burned = true; }
    void LogLine(const std::string& text) override { log.push_back(text); }
    // The events go to the engine test's own log, registered after FillCdWriterList.
    void OnCdProcess(float) override {}
    void OnCdFinalize() override {}
    void OnCdBurnDone(const char*) override {}
    void OnCdEraseDone(bool) override {}
};

class CdrdaoEngine : public ::testing::Test {
  protected:
    void SetUp() override {
        // This info file, set as cdromInfo below, names one drive sr0 that can write CD-R and
        // CD-RW, in tab-separated fields.
        std::ofstream(bench_.Path("info")) << "drive name:\tsr0\nCan write CD-R:\t1\n"
                                              "Can write CD-RW:\t1\n";
        config_.drives.cdromInfo = bench_.Path("info");
        config_.drives.sysBlock = bench_.Path("block");
        config_.drives.devDir = bench_.Path("dev");
        config_.abortGraceMs = 200;
        config_.mountsFile = bench_.Path("mounts");
        // The mounts file lists only /proc, so the drive starts out unmounted and no unmount tool
        // runs unless a test rewrites it.
        std::ofstream(config_.mountsFile) << "proc /proc proc rw 0 0\n";
        // No node is created at dev/sr0; the fake cdrdao uses only its base name to choose a
        // replay file.
        device_ = bench_.Path("dev/sr0");
        cue_ = bench_.Path("job/VideoCD.cue");
        std::filesystem::create_directories(bench_.Path("job"));
        // The cue sheet uses CRLF line ends and names the BIN beside it.
        std::ofstream(cue_) << "FILE \"VideoCD.bin\" BINARY\r\n  TRACK 01 MODE2/2352\r\n"
                               "    INDEX 01 00:00:00\r\n";
        // The BIN holds four raw sectors of 2352 bytes, 9408 zero bytes in all.
        std::ofstream(bench_.Path("job/VideoCD.bin")) << std::string(2352 * 4, '\0');
        engine_ = MakeSystemCdEngine(config_);
        // Letter D selects the drive at device_; Eject shows that E selects one without a tray.
        engine_->SetDevice('D');
    }
    void UseBurnProject() {
        ASSERT_EQ(engine_->CreateProject(kCdProjectBurnImage), 0);
        events_.Attach(*engine_);
        ASSERT_EQ(engine_->AddFile(MakeCdBurnRecord(cue_)), 0);
    }
    std::int32_t Medium(CdMediumInfo& info) {
        // Each query starts from the preset, so every case begins from the same fields.
        info = PresetCdMediumInfo();
        return engine_->GetMediumInformation(info);
    }
    std::string Text(std::int32_t code) {
        // size goes in as the buffer's capacity, and GetText leaves a zero-terminated text in the
        // buffer.
        char buffer[2048];
        std::int32_t size = sizeof buffer;
        engine_->GetText(code, buffer, size);
        return buffer;
    }
    // A burn with these options on a blank CD-R; the events once it is done.
    std::vector<std::string> BurnWith(const WriteOptions& options) {
        // Each burn replays a blank CD-R, so the disc check before the write passes whatever
        // earlier cases replayed.
        bench_.Replay("disk-info", "sr0", DiskInfo(false, true), 0);
        cdtest::EventLog events;
        // A fresh log is attached for this one burn, so the returned events start with it.
        events.Attach(*engine_);
        EXPECT_EQ(engine_->SetWriteOptions(options), 0);
        CdBurnOptions burn = PresetCdBurnOptions();
        // The current options are read first, so only this field changes before they are written
        // back.
        engine_->GetOptions(burn);
        burn.value405 = 1;
        engine_->SetOptions(burn);
        EXPECT_EQ(engine_->Burn(), 0);
        // Burn returns 0 at once and the write runs on the engine's thread; burn-done marks its
        // end.
        EXPECT_TRUE(events.WaitFor("burn-done"));
        return events.Events();
    }

    cdtest::CdToolBench bench_;
    SystemCdConfig config_;
    std::string device_, cue_;
    std::unique_ptr<CdEngine> engine_;
    cdtest::EventLog events_;
};

TEST_F(CdrdaoEngine, MediumOfTheDisc) {
    struct Case {
        const char* name;
        std::vector<std::string> output;
        int status;
        std::int32_t result;
        const char* type;
        std::int32_t discStatus;
        std::int32_t burn; // what Burn says of this disc; -1: not tried
    } cases[] = {
        {"blank CD-R", DiskInfo(false, true), 0, 0, "CD-R", 0, -1},
        {"blank CD-RW", DiskInfo(true, true), 0, 0, "CD-RW", 0, -1},
        {"CD-RW with data", DiskInfo(true, false), 0, 0, "CD-RW", 1, kCdNoBlankDiscA},
        {"CD-R with data", DiskInfo(false, false), 0, 0, "CD-R", 1, kCdNoBlankDiscA},
        {"pressed two-session CD",
         TranscriptLines("cdrdao-disk-info-pressed-multisession-cd-public.txt"), 0, 0, "CD-ROM", 1,
         kCdNoBlankDiscB},
        {"no disc", TranscriptLines("cdrdao-disk-info-no-disc-unit-not-ready-public.txt"), 1,
         kCdNoDisc, "BS_NDEF", -1, kCdNoDisc},
        {"no device node", TranscriptLines("cdrdao-disk-info-no-device-node.txt"), 1,
         kCdErrDeviceOpen, "BS_NDEF", -1, kCdErrDeviceOpen},
        {"a report cut short", {kDiskInfoHead[0]}, 0, kCdErrDiskInfo, "BS_NDEF", -1, -1},
    };
    // One image is added up front, so each Burn below reaches the disc check.
    ASSERT_EQ(engine_->CreateProject(kCdProjectBurnImage), 0);
    ASSERT_EQ(engine_->AddFile(MakeCdBurnRecord(cue_)), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.output.empty());
        bench_.Replay("disk-info", "sr0", c.output, c.status);
        CdMediumInfo info;
        EXPECT_EQ(Medium(info), c.result);
        EXPECT_STREQ(info.typeName, c.type);
        EXPECT_EQ(info.status, c.discStatus);
        // Burn is tried only where a refusal is expected; for a disc with data it returns the
        // not-blank code without writing, which the loop below checks.
        if (c.burn >= 0) {
            EXPECT_EQ(engine_->Burn(), c.burn);
        }
    }
    for (const std::string& call : bench_.Calls()) {
        // Only disk-info calls may appear, so no case started a write or a blank.
        EXPECT_EQ(call, "cdrdao disk-info --device " + device_); // nothing was written
    }
}

TEST_F(CdrdaoEngine, WithoutCdrdao) {
    // PATH points at an empty folder and the fake is removed, so no cdrdao can be found at all.
    cdtest::ScopedEnv path("PATH", bench_.Path("empty").c_str());
    std::filesystem::remove(bench_.Path("cdrdao"));
    CdMediumInfo info;
    EXPECT_EQ(Medium(info), kCdErrNoCdrdao);
    EXPECT_EQ(engine_->Erase(1), kCdErrNoCdrdao);
}

// The successful raw BIN/CUE write, with the progress counter as cdrdao prints it: rewritten in
// place with CR.
std::vector<std::string> WriteOk() {
    std::vector<std::string> lines;
    for (const std::string& line :
         TranscriptLines("cdrdao-write-generic-mmc-raw-bincue-ok-public.txt")) {
        // Lines of a sudo prompt are dropped from the transcript.
        if (line.rfind("[sudo]", 0) == 0) continue;
        // The single final counter becomes five counts joined by CR, as cdrdao rewrites them in
        // place. Out of 767 MB, the counts 192, 384 and 575 give 25.03, 50.07 and 74.97 percent,
        // shown as 25.0, 50.1 and 75.0.
        if (line == "Wrote 767 of 767 MB (Buffers 100% 100%).") {
            std::string counter;
            for (int mb : {0, 192, 384, 575, 767})
                counter += "Wrote " + std::to_string(mb) + " of 767 MB (Buffers 100% 100%).\r";
            lines.push_back(counter);
            continue;
        }
        lines.push_back(line);
    }
    return lines;
}

TEST_F(CdrdaoEngine, BurnThroughTheCdWriter) {
    bench_.Replay("disk-info", "sr0", DiskInfo(false, true), 0);
    bench_.Replay("write", "sr0", WriteOk(), 0);
    platform::RecordingMessageBoxes boxes;
    Host host;
    CdWriter writer(*engine_, boxes, host);
    WriterCombo list;
    writer.FillCdWriterList(list);
    ASSERT_EQ(list.rows.size(), 2u);
    EXPECT_EQ(list.selected, 1); // the last writer with a CD-R: the recorder
    events_.Attach(*engine_);
    ASSERT_EQ(writer.SelectCdWriter('D'), 0);
    // host.burned is already set when BurnCdImage returns, while the engine's events still arrive
    // on its thread.
    ASSERT_EQ(writer.BurnCdImage(cue_, "HOLIDAY"), 0);
    EXPECT_TRUE(host.burned);
    ASSERT_TRUE(events_.WaitFor("burn-done"));
    // finalize comes after 100 percent and before burn-done, whose empty text leaves a trailing
    // space.
    EXPECT_EQ(events_.Events(), (std::vector<std::string>{
                                    "process 0.0", "process 25.0", "process 50.1", "process 75.0",
                                    "process 100.0", "finalize", "burn-done "}));
    EXPECT_TRUE(boxes.Texts().empty());
    std::vector<std::string> calls = bench_.Calls();
    ASSERT_FALSE(calls.empty());
    // Byte 405 set by the burn ejects the disc at the end.
    EXPECT_EQ(calls.back(),
              "cdrdao write --device " + device_ + " --driver generic-mmc-raw --eject -n " + cue_);
}

TEST_F(CdrdaoEngine, FailedWrites) {
    struct Case {
        const char* transcript;
        std::string text;
        bool finalize;
    } cases[] = {
        // Refused at the lead-in with the raw driver: the way out is the cooked one.
        {"cdrdao-write-error-write-data-failed-public.txt",
         "Write data failed. Writing failed. The drive refused the raw driver at the lead-in; try "
         "the \"generic-mmc\" driver.",
         false},
        {"cdrdao-write-error-bin-not-found.txt",
         "Cannot open data file \"nosuch.bin\": No such file or directory "
         "/tmp/t/cd/missingbin.cue:6: Cannot determine length of track data specification.",
         false},
        {"cdrdao-write-error-bad-cue-syntax.txt", "/tmp/t/cd/badmode.cue:2: Unsupported track mode",
         false},
        {"cdrdao-write-error-track-shorter-than-4s.txt",
         "The toc check function detected at least one warning. If you record this toc the "
         "resulting CD might be unusable or the recording process might abort with error. Use "
         "option --force to ignore the warnings. Toc file \"/tmp/t/cd/odd.cue\" is inconsistent.",
         false},
    };
    bench_.Replay("disk-info", "sr0", DiskInfo(false, true), 0);
    UseBurnProject();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.transcript);
        cdtest::EventLog events;
        events.Attach(*engine_);
        // Each transcript is replayed with exit status 1, and the burn-done text is built from
        // cdrdao's error lines.
        bench_.Replay("write", "sr0", TranscriptLines(c.transcript), 1);
        // Burn still returns 0, because a failed write is reported through the burn-done text.
        ASSERT_EQ(engine_->Burn(), 0);
        ASSERT_TRUE(events.WaitFor("burn-done"));
        std::vector<std::string> got = events.Events();
        // Only the raw-driver refusal at the lead-in adds the hint to try generic-mmc;
        // ToolWarningsReachTheLog shows the same transcript without the hint under the cooked
        // driver.
        EXPECT_EQ(got.back(), "burn-done " + c.text);
        // None of these transcripts reaches the finalize point, so no finalize event may appear.
        EXPECT_EQ(std::count(got.begin(), got.end(), "finalize"), c.finalize ? 1 : 0);
    }
}

TEST_F(CdrdaoEngine, LeadOutFailureAfterFinalizing) {
    // Lines after the finalize point still count for the error text; the lead-out's own
    // "Wrote 15 of 15 MB." moves nothing.
    std::vector<std::string> lines = WriteOk();
    lines.pop_back(); // "Writing finished successfully."
    // The failure comes after the last counter, so 100 percent and finalize are both reported
    // before burn-done gives the error.
    lines.push_back("ERROR: Cannot flush cache.");
    bench_.Replay("disk-info", "sr0", DiskInfo(false, true), 0);
    bench_.Replay("write", "sr0", lines, 1);
    UseBurnProject();
    ASSERT_EQ(engine_->Burn(), 0);
    ASSERT_TRUE(events_.WaitFor("burn-done"));
    std::vector<std::string> got = events_.Events();
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got[got.size() - 3], "process 100.0");
    EXPECT_EQ(got[got.size() - 2], "finalize");
    EXPECT_EQ(got.back(), "burn-done Cannot flush cache.");
}

TEST_F(CdrdaoEngine, EraseThroughTheCdWriter) {
    platform::RecordingMessageBoxes boxes;
    Host host;
    CdWriter writer(*engine_, boxes, host);
    events_.Attach(*engine_);
    // A blank run that prints two lines and exits 0 is a successful erase.
    bench_.Replay(
        "blank", "sr0",
        {"Cdrdao version 1.2.4 - (C) Andreas Mueller <andreas@daneb.de>", "Blanking disk..."}, 0);
    ASSERT_EQ(writer.EraseCd(), 0);
    // The job state is Erasing as soon as EraseCd returns.
    EXPECT_EQ(host.state, JobState::Erasing);
    ASSERT_TRUE(events_.WaitFor("erase-done"));
    EXPECT_EQ(events_.Events(),
              (std::vector<std::string>{"process 0.0", "process 100.0", "erase-done"}));
    // EraseCd asks for the minimal blank mode.
    EXPECT_EQ(bench_.Calls().back(), "cdrdao blank --device " + device_ + " --blank-mode minimal");

    // A failed erase says so, after logging cdrdao's reason, and never reaches 100.
    cdtest::EventLog failed;
    failed.Attach(*engine_);
    // The failing transcript exits 1; its error lines are logged as one line prefixed with cdrdao
    // blank:, before erase-done failed.
    bench_.Replay("blank", "sr0", TranscriptLines("cdrdao-blank-no-device-node.txt"), 1);
    ASSERT_EQ(writer.EraseCd(), 0);
    ASSERT_TRUE(failed.WaitFor("erase-done"));
    EXPECT_EQ(failed.Events(),
              (std::vector<std::string>{"process 0.0",
                                        "log cdrdao blank: Unable to open SCSI device /dev/sr0: No "
                                        "such file or directory. Cannot setup device /dev/sr0.",
                                        "erase-done failed"}));
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(CdrdaoEngine, AbortStopsTheWrite) {
    struct Case {
        const char* name;
        const char* script;
    } cases[] = {
        // cdrdao's own clean stop: QUIT ends the write with an error.
        {"stops on QUIT", "trap 'echo \"ERROR: Writing failed.\" >&2; exit 1' QUIT\n"},
        // One that ignores QUIT and TERM (and so does its child) is killed.
        {"ignores QUIT and TERM", "trap '' QUIT TERM\n"},
    };
    bench_.Replay("disk-info", "sr0", DiskInfo(false, true), 0);
    UseBurnProject();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cdtest::EventLog events;
        events.Attach(*engine_);
        // The fake cdrdao sources write.sh before its replay, so this script decides the run. It
        // prints one progress line ending in CR, then waits on a background sleep with wait, a
        // builtin during which a trap can run. %% yields a single % under printf.
        bench_.Script("write.sh", std::string(c.script) +
                                      "printf 'Writing track 01 (mode MODE2_RAW/MODE2_RAW )...\\n"
                                      "Wrote 10 of 767 MB (Buffers 100%% 100%%).\\r' >&2\n"
                                      "sleep 30 & wait\nwait\nexit 0\n");
        ASSERT_EQ(engine_->Burn(), 0);
        // Waiting for a process event makes sure the write is running before the calls below.
        ASSERT_TRUE(events.WaitFor("process"));
        // A second Burn during the write is refused as busy.
        EXPECT_EQ(engine_->Burn(), kCdErrBusy);
        CdMediumInfo info;
        EXPECT_EQ(Medium(info), kCdErrBusy); // no disk-info beside a running write
        auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(engine_->Abort(), 0);
        ASSERT_TRUE(events.WaitFor("burn-done", std::chrono::seconds(5)));
        // Both cases must end within 3 seconds, including the one that ignores QUIT and TERM and
        // has to be killed.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
        // Whichever way the tool ended, the burn reports the same abort text.
        EXPECT_EQ(events.Events().back(), "burn-done The burn was aborted.");
    }
    std::filesystem::remove(bench_.Path("write.sh"));
    EXPECT_EQ(engine_->Abort(), 0); // nothing running: nothing to do
}

TEST_F(CdrdaoEngine, Eject) {
    // The fake eject is called with the drive's device path.
    EXPECT_EQ(engine_->EjectDevice(), 0);
    EXPECT_EQ(bench_.Calls(), std::vector<std::string>{"eject " + device_});
    ASSERT_EQ(engine_->SetDevice('E'), 0); // the Image Recorder has no tray
    EXPECT_EQ(engine_->EjectDevice(), 0);
    // The call log still holds only the first eject.
    EXPECT_EQ(bench_.Calls().size(), 1u);
}

TEST_F(CdrdaoEngine, CallsOutOfOrder) {
    struct Case {
        const char* name;
        std::function<std::int32_t(CdEngine&)> call;
        std::int32_t result;
    } cases[] = {
        {"AddFile without a project",
         [this](CdEngine& e) { return e.AddFile(MakeCdBurnRecord(cue_)); }, kCdErrNoProject},
        {"ClearAll without a project", [](CdEngine& e) { return e.ClearAll(); }, kCdErrNoProject},
        {"unknown project kind", [](CdEngine& e) { return e.CreateProject(2); },
         kCdErrBadProjectKind},
        {"a scan record in a burn project",
         [](CdEngine& e) {
             e.CreateProject(kCdProjectBurnImage);
             return e.AddFile(MakeCdScanRecord("/tmp/a.mpg"));
         },
         kCdErrWrongProject},
        {"a cue file in a scanning project",
         [this](CdEngine& e) {
             e.CreateProject(kCdProjectVideoCd);
             return e.AddFile(MakeCdBurnRecord(cue_));
         },
         kCdErrWrongProject},
        {"an empty path",
         [](CdEngine& e) {
             e.CreateProject(kCdProjectBurnImage);
             return e.AddFile(MakeCdBurnRecord(""));
         },
         kCdErrBadRecord},
        {"Prepare without an image",
         [](CdEngine& e) {
             e.CreateProject(kCdProjectBurnImage);
             return e.Prepare();
         },
         kCdErrNoImage},
        {"Prepare of a cue whose BIN is missing",
         [this](CdEngine& e) {
             std::filesystem::remove(bench_.Path("job/VideoCD.bin"));
             e.CreateProject(kCdProjectBurnImage);
             e.AddFile(MakeCdBurnRecord(cue_));
             return e.Prepare();
         },
         kCdErrBadCue},
        {"Burn of that cue",
         [this](CdEngine& e) {
             e.CreateProject(kCdProjectBurnImage);
             e.AddFile(MakeCdBurnRecord(cue_));
             return e.Burn();
         },
         kCdErrBadCue},
        {"Burn without a device",
         [this](CdEngine&) {
             // A fresh engine that was never given a drive letter; it is local to this case and
             // leaves engine_ alone.
             auto fresh = MakeSystemCdEngine(config_);
             fresh->CreateProject(kCdProjectBurnImage);
             fresh->AddFile(MakeCdBurnRecord(cue_));
             return fresh->Burn();
         },
         kCdErrNoDevice},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from no project. The BIN removed by one case stays removed for the
        // next, so Burn of that cue depends on their order.
        engine_->DeleteProject();
        EXPECT_EQ(c.call(*engine_), c.result);
    }
    // No case may get as far as running any fake tool.
    EXPECT_TRUE(bench_.Calls().empty());
}

TEST_F(CdrdaoEngine, DiscTestFailuresSayWhy) {
    // The local transcript, and the same line as cdrdao prints it for a node the user may not
    // open (strerror of EACCES).
    std::vector<std::string> denied = TranscriptLines("cdrdao-disk-info-no-device-node.txt");
    for (std::string& line : denied) {
        auto at = line.find("No such file or directory");
        // 25 is the length of "No such file or directory", so exactly that text is replaced.
        if (at != std::string::npos) line.replace(at, 25, "Permission denied");
    }
    struct Case {
        const char* name;
        std::vector<std::string> output;
        const char* reason;
    } cases[] = {
        {"no device node", TranscriptLines("cdrdao-disk-info-no-device-node.txt"),
         "(No such file or directory)"},
        {"no permission", denied, "(Permission denied)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bench_.Replay("disk-info", "sr0", c.output, 1);
        CdMediumInfo info;
        ASSERT_EQ(Medium(info), kCdErrDeviceOpen);
        const std::string text = Text(kCdErrDeviceOpen);
        // The reason in parentheses is the system's error text taken from cdrdao's output.
        EXPECT_EQ(text, "The writer " + device_ + " cannot be opened " + c.reason +
                            ". You need access to it: the user logged in at the desktop normally "
                            "has it, otherwise ask to be added to the group cdrom.");
    }
    EXPECT_NE(CdErrorText(kCdErrNoCdrdao).find("Debian package cdrdao"), std::string::npos);
    // A report cut short says what cdrdao said.
    bench_.Replay("disk-info", "sr0", {kDiskInfoHead[0], "ERROR: Cannot read disk toc."}, 1);
    CdMediumInfo info;
    ASSERT_EQ(Medium(info), kCdErrDiskInfo);
    EXPECT_EQ(Text(kCdErrDiskInfo), "The disc in the writer cannot be read. Cannot read disk toc.");
}

TEST_F(CdrdaoEngine, WriteOptionsReachCdrdao) {
    struct Case {
        const char* name;
        WriteOptions options;
        const char* args; // between the device and the cue sheet
    } cases[] = {
        {"defaults", {}, "--driver generic-mmc-raw --eject -n"},
        {"speed 8, simulated, no eject",
         {8, true, false, false, CdDriver::GenericMmcRaw},
         "--driver generic-mmc-raw --speed 8 --simulate -n"},
        {"the cooked driver",
         {0, false, true, false, CdDriver::GenericMmc},
         "--driver generic-mmc --eject -n"},
    };
    // In these cases WriteOptions is filled by position: speed (0 leaves --speed out), simulate,
    // eject, a fourth flag, and the driver. {} keeps the defaults, which give --eject.
    UseBurnProject();
    // One write replay serves every case, since replay files stay until they are overwritten.
    bench_.Replay("write", "sr0", WriteOk(), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> events = BurnWith(c.options);
        // A simulation ends like a burn; the job says that nothing was written.
        EXPECT_EQ(events.back(), "burn-done ");
        EXPECT_EQ(bench_.Calls().back(),
                  "cdrdao write --device " + device_ + " " + c.args + " " + cue_);
    }
    EXPECT_EQ(engine_->SetWriteOptions({-1, false, true, false, CdDriver::GenericMmcRaw}),
              kCdErrBadOptions);

    // cdrdao cannot simulate a blank: a simulated job leaves the disc alone and says so.
    WriteOptions simulate;
    simulate.simulate = true;
    // The simulate flag also reaches Erase, which returns 0 and reports its refusal through the
    // log and erase-done failed.
    ASSERT_EQ(engine_->SetWriteOptions(simulate), 0);
    cdtest::EventLog erase;
    erase.Attach(*engine_);
    ASSERT_EQ(engine_->Erase(1), 0);
    ASSERT_TRUE(erase.WaitFor("erase-done"));
    EXPECT_EQ(erase.Events(),
              (std::vector<std::string>{"log Simulation: the disc is not erased, and a disc that "
                                        "is not empty cannot be written, not even in a simulation.",
                                        "erase-done failed"}));
    // No blank command reached the fake cdrdao.
    for (const std::string& call : bench_.Calls())
        EXPECT_EQ(call.find("blank"), std::string::npos);
}

TEST_F(CdrdaoEngine, ToolWarningsReachTheLog) {
    // The lead-in failure with the cooked driver: no hint, and the warning before it is logged.
    UseBurnProject();
    bench_.Replay("write", "sr0",
                  TranscriptLines("cdrdao-write-error-write-data-failed-public.txt"), 1);
    std::vector<std::string> events = BurnWith({0, false, true, false, CdDriver::GenericMmc});
    EXPECT_EQ(events, (std::vector<std::string>{
                          "log cdrdao: WARNING: Cannot lock memory pages: Function not implemented",
                          "burn-done Write data failed. Writing failed."}));
}

TEST_F(CdrdaoEngine, MountedDiscIsUnmountedFirst) {
    const std::string mounted = device_ + " /media/ann/HOLIDAY iso9660 ro,nosuid 0 0\n";
    // udisksctl refuses (its own words); umount then does the work, as the mounts show.
    bench_.Script("udisksctl", "echo \"udisksctl $*\" >> \"$(dirname \"$0\")/calls.log\"\n"
                               "echo 'Error unmounting " +
                                   device_ + ": target is busy' >&2\nexit 1\n");
    bench_.Script("umount", "echo \"umount $*\" >> \"$(dirname \"$0\")/calls.log\"\n"
                            "[ -f \"$(dirname \"$0\")/umount.fails\" ] && "
                            "{ echo 'umount: /media/ann/HOLIDAY: target is busy.' >&2; exit 32; }\n"
                            "echo 'proc /proc proc rw 0 0' > " +
                                config_.mountsFile + "\n");
    UseBurnProject();
    bench_.Replay("write", "sr0", WriteOk(), 0);
    std::ofstream(config_.mountsFile) << mounted;
    EXPECT_EQ(BurnWith({}).back(), "burn-done ");
    std::vector<std::string> calls = bench_.Calls();
    ASSERT_GE(calls.size(), 3u);
    // udisksctl is tried first, umount follows after it fails, and then the write runs on the
    // unmounted disc.
    EXPECT_EQ(calls[calls.size() - 3], "udisksctl unmount --no-user-interaction -b " + device_);
    EXPECT_EQ(calls[calls.size() - 2], "umount " + device_);
    EXPECT_EQ(calls.back().rfind("cdrdao write", 0), 0u);

    // Neither can: nothing is written or blanked, and the message names the mount.
    std::ofstream(bench_.Path("umount.fails")) << "";
    // The successful umount left the mounts file with only /proc, so the mount line is written
    // again along with the failure flag.
    std::ofstream(config_.mountsFile) << mounted;
    const std::size_t before = bench_.Calls().size();
    EXPECT_EQ(engine_->Burn(), kCdErrUnmount);
    EXPECT_EQ(engine_->Erase(1), kCdErrUnmount);
    // The message names the mount point and quotes both tools' errors.
    EXPECT_EQ(Text(kCdErrUnmount),
              "The disc in " + device_ +
                  " is mounted at /media/ann/HOLIDAY and cannot be unmounted (udisksctl: Error "
                  "unmounting " +
                  device_ +
                  ": target is busy; umount: umount: /media/ann/HOLIDAY: target is busy.). Close "
                  "what uses it, or unmount it, and try again.");
    for (std::size_t i = before; i < bench_.Calls().size(); ++i)
        EXPECT_EQ(bench_.Calls()[i].rfind("cdrdao write", 0), std::string::npos);
}

TEST_F(CdrdaoEngine, TimeLimitsEndHungCalls) {
    const std::chrono::seconds second(1);
    // All four time limits are one second, and the engine is rebuilt so that it is made with this
    // config.
    config_.limits = {second, second, second, second};
    engine_ = MakeSystemCdEngine(config_);
    engine_->SetDevice('D');
    // The disc test.
    bench_.Script("disk-info.sh", "sleep 30 & wait\n");
    CdMediumInfo info;
    EXPECT_EQ(Medium(info), kCdErrToolTimedOut);
    EXPECT_EQ(Text(kCdErrToolTimedOut),
              "cdrdao disk-info did not finish within 1 second and was stopped; the drive may be "
              "hung.");
    std::filesystem::remove(bench_.Path("disk-info.sh"));

    // A blank: the erase fails, with the reason logged.
    bench_.Script("blank.sh", "sleep 30 & wait\n");
    // events_ is attached only now, so its events begin with this erase.
    events_.Attach(*engine_);
    ASSERT_EQ(engine_->Erase(1), 0);
    ASSERT_TRUE(events_.WaitFor("erase-done"));
    EXPECT_EQ(events_.Events(),
              (std::vector<std::string>{"process 0.0",
                                        "log cdrdao blank: cdrdao blank did not finish within 1 "
                                        "second and was stopped; the drive may be hung.",
                                        "erase-done failed"}));

    // A write hung in finalizing: Stop is refused with the reason, the limit still ends it.
    bench_.Script("write.sh", "echo 'Writing lead-out...' >&2\nsleep 30 & wait\n");
    UseBurnProject();
    cdtest::EventLog burn;
    burn.Attach(*engine_);
    // Burn checks the disc first, so a blank CD-R is replayed now that disk-info.sh is gone.
    bench_.Replay("disk-info", "sr0", DiskInfo(false, true), 0);
    ASSERT_EQ(engine_->Burn(), 0);
    ASSERT_TRUE(burn.WaitFor("finalize"));
    // Abort is refused while finalizing, and the one-second limit then ends the write.
    EXPECT_EQ(engine_->Abort(), kCdErrFinalizing);
    EXPECT_NE(Text(kCdErrFinalizing).find("half-finalized"), std::string::npos);
    ASSERT_TRUE(burn.WaitFor("burn-done"));
    EXPECT_EQ(burn.Events().back(),
              "burn-done cdrdao write did not finish within 1 second and was stopped; the drive "
              "may be hung.");
}

TEST_F(CdrdaoEngine, VerifyReadsTheDiscBack) {
    // The fake read-cd "reads" the disc: the image, with one byte of sector 2 changed when asked.
    const std::string bin = bench_.Path("job/VideoCD.bin");
    {
        std::ofstream out(bin, std::ios::binary);
        // Each of the four sectors is filled with its own letter, a to d, so a changed byte shows
        // which sector differs.
        for (int sector = 0; sector < 4; ++sector)
            out << std::string(2352, static_cast<char>('a' + sector));
    }
    // The script runs inside the fake cdrdao, where $dir is set and its own call is already the
    // last line of calls.log. From that line it takes the --datafile path and copies the image
    // there.
    bench_.Script("read-cd.sh", "set -- $(tail -n 1 \"$dir/calls.log\")\n"
                                "while [ $# -gt 0 ]; do [ \"$1\" = --datafile ] && data=$2; "
                                "shift; done\n"
                                "cp " +
                                    bin +
                                    " \"$data\"\n"
                                    "[ -f \"$dir/damage\" ] && printf X | dd of=\"$data\" bs=1 "
                                    "seek=5000 conv=notrunc 2>/dev/null\n"
                                    "exit 0\n");
    UseBurnProject();
    bench_.Replay("write", "sr0", WriteOk(), 0);
    WriteOptions verify;
    verify.verify = true;

    std::vector<std::string> events = BurnWith(verify);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2], "log Verify: the disc matches the image.");
    EXPECT_EQ(events.back(), "burn-done ");
    // The disc stays in for the read-back and comes out after it.
    std::vector<std::string> calls = bench_.Calls();
    ASSERT_GE(calls.size(), 3u);
    // With verify the write has no --eject, so the read-back finds the disc still in the drive,
    // and a separate eject follows it.
    EXPECT_EQ(calls[calls.size() - 3],
              "cdrdao write --device " + device_ + " --driver generic-mmc-raw -n " + cue_);
    EXPECT_EQ(calls[calls.size() - 2].rfind("cdrdao read-cd --read-raw --device " + device_, 0),
              0u);
    EXPECT_EQ(calls.back(), "eject " + device_);

    // The damage flag makes byte 5000 an X. 5000 / 2352 is 2.13, so the change lies in sector 2,
    // the one the log names.
    std::ofstream(bench_.Path("damage")) << "";
    events = BurnWith(verify);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2], "log Verify: track 1 differs from the image at sector 2.");
    EXPECT_EQ(events.back(), "burn-done The written disc does not match the image.");

    // A disc that cannot be read back is not called good, nor said to differ.
    std::filesystem::remove(bench_.Path("read-cd.sh"));
    // Without the script the replay answers read-cd, and its error means the disc could not be
    // read back.
    bench_.Replay("read-cd", "sr0", {"ERROR: Cannot read disk toc."}, 1);
    events = BurnWith(verify);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2],
              "log Verify: the disc cannot be read back: Cannot read disk toc.");
    EXPECT_EQ(events.back(), "burn-done The written disc could not be read back to verify it.");

    // A simulation is not read back.
    const std::size_t before = bench_.Calls().size();
    // The verify flag stays set, so only the simulation keeps the read-back from running.
    WriteOptions simulated = verify;
    simulated.simulate = true;
    EXPECT_EQ(BurnWith(simulated).back(), "burn-done ");
    for (std::size_t i = before; i < bench_.Calls().size(); ++i)
        EXPECT_EQ(bench_.Calls()[i].find("read-cd"), std::string::npos);
    // Nothing of the read-back is left beside the image.
    for (const auto& e : std::filesystem::directory_iterator(bench_.Path("job")))
        EXPECT_EQ(e.path().filename().string().find(".pellam-verify"), std::string::npos);
}

TEST(CdEngineTexts, EveryCodeHasAText) {
    auto engine = MakeSystemCdEngine(SystemCdConfig{});
    char buffer[2048];
    // Each listed code must have its own text rather than the unknown-code fallback.
    for (std::int32_t code :
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 21, 22, 23, 24}) {
        std::int32_t size = sizeof buffer;
        ASSERT_EQ(engine->GetText(code, buffer, size), 0);
        EXPECT_GT(size, 0);
        EXPECT_EQ(std::string(buffer).find("Unknown"), std::string::npos) << code;
    }
    std::int32_t size = sizeof buffer;
    engine->GetText(0, buffer, size);
    EXPECT_STREQ(buffer, "No error");
    size = sizeof buffer;
    engine->GetText(999, buffer, size);
    // An unknown code gets a text that contains the number.
    EXPECT_STREQ(buffer, "Unknown error (code 999).");
    // A short buffer gets the start of the text, zero-terminated.
    char small[8];
    // size goes in as 8 and comes back as 7, the characters copied before the terminator.
    size = sizeof small;
    ASSERT_EQ(engine->GetText(kCdNoDisc, small, size), 0);
    EXPECT_STREQ(small, "There i");
    EXPECT_EQ(size, 7);
}

TEST(CdrdaoOutput, ProgressLines) {
    // The percent is written over total times 100, so 384 of 768 gives 50.
    EXPECT_FLOAT_EQ(*ParseCdrdaoWriteProgress("Wrote 384 of 768 MB (Buffers 100%  98%)."), 50.0f);
    EXPECT_FLOAT_EQ(*ParseCdrdaoWriteProgress("Wrote 15 of 15 MB."), 100.0f);
    // A block count with no total, a zero total and a bare Wrote give no value.
    EXPECT_FALSE(ParseCdrdaoWriteProgress("Wrote 342360 blocks. Buffer fill min 100%/max 100%."));
    EXPECT_FALSE(ParseCdrdaoWriteProgress("Wrote 1 of 0 MB."));
    EXPECT_FALSE(ParseCdrdaoWriteProgress("Wrote"));
    // A count above the total is capped at 100.
    EXPECT_FLOAT_EQ(*ParseCdrdaoWriteProgress("Wrote 900 of 767 MB."), 100.0f); // overburn
}

} // namespace
