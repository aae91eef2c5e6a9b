// Whole burn jobs through the Start Burning dialog's logic: the real image builder inside, the
// engines scripted, the message loop pumped by hand.
#include "burner/app/start_burning_job.h"
#include "burner/app/stop_request.h"
#include "named_enums.h"

#include "burner/app/burner_startup.h"
#include "engines/cd/fake_cd_engine.h"
#include "engines/dvd/fake_dvd_engine.h"
#include "engines/dvdauthor/fake_author_dvd.h"
#include "engines/mjpgtools/fake_mplex.h"
#include "engines/mpgtx/fake_mpgtx.h"
#include "platform/drives.h"
#include "platform/manual_message_loop.h"
#include "platform/message_boxes.h"
#include "tests/command_output.h"
#include "tests/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using platform::IDCANCEL;
using platform::IDNO;
using platform::IDOK;
using platform::IDYES;

namespace {

class FixedClock : public CBurnClock {
  public:
    TimeOfDay Now() const override { return {10, 20, 30}; }
    std::uint32_t TickMs() const override { return tick; }
    std::uint32_t tick = 5000;
};

// The dialog's side of the folder steps: boxes recorded, log lines into the job's log, the trash
// a folder of the test, free space as the test sets it.
class TestFolderHost : public CJobFolderHost {
  public:
    std::vector<std::string> messages;
    CBurnJob* job = nullptr;
    std::string trash;
    std::map<std::string, int> freeMb; // by root; absent: plenty
    bool oneDrive = false;
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void Log(const std::string& text) override {
        if (job) job->Log(text);
    }
    bool MoveToTrash(const std::string& path, std::string&) override {
        std::error_code ec;
        fs::rename(path, trash + "/" + fs::path(path).parent_path().filename().string(), ec);
        return !ec;
    }
    int FreeMegabytes(const std::string& root) override {
        auto it = freeMb.find(root);
        return it == freeMb.end() ? 100000 : it->second;
    }
    std::string DriveRootOf(const std::string& path) override {
        // Two pretend drives: the output folder's and the work folder's.
        if (oneDrive) return "out/";
        return path.find("/work") != std::string::npos ? "work/" : "out/";
    }
};

std::vector<std::string> LogTexts(const std::string& log) {
    std::vector<std::string> texts;
    std::size_t pos = 0;
    while (pos < log.size()) {
        std::size_t end = log.find("\r\n", pos);
        if (end == std::string::npos) break;
        std::string line = log.substr(pos, end - pos);
        EXPECT_EQ(line.substr(0, 10), "10:20:30  ");
        texts.push_back(line.substr(10));
        pos = end + 2;
    }
    return texts;
}

std::string Fixture(const char* name) {
    return std::string(PELLAM_FIXTURES) + "/" + name;
}

// Sees every message the dialog handles, so that no state in between goes unseen however many
// messages one pump takes.
struct WatchedJob : CStartBurningJob {
    using CStartBurningJob::CStartBurningJob;
    std::function<void()> watch;
    platform::LRESULT OnMessage(unsigned message, platform::WPARAM wParam,
                                platform::LPARAM lParam) override {
        platform::LRESULT r = CStartBurningJob::OnMessage(message, wParam, lParam);
        if (watch) watch();
        return r;
    }
};

// A stop question that does not hold the job: while it is open `meanwhile` moves the job on.
// Answers OK, or IDCANCEL once the job has closed it.
class OpenQuestion : public platform::RecordingMessageBoxes {
  public:
    std::function<void()> meanwhile;
    int closed = 0;
    int Show(const std::string& text, const std::string& caption, unsigned type) override {
        int answer = RecordingMessageBoxes::Show(text, caption, type);
        if (!meanwhile) return answer;
        auto during = std::move(meanwhile);
        meanwhile = nullptr;
        int closedBefore = closed;
        during();
        return closed > closedBefore ? platform::IDCANCEL : answer;
    }
    void CloseOpenBoxes() override { ++closed; }
};

struct JobTest : ::testing::Test {
    platform::ManualMessageLoop loop;
    FixedClock clock;
    OpenQuestion boxes;
    TestFolderHost host;
    BurnSettings settings;
    std::string root;
    engines::FakeCdEngine cd;
    engines::FakeDvdEngine dvdEngine;
    engines::FakeMpgtx mpgtx;
    engines::FakeMplex mplex;
    engines::FakeDvdAuthor author;
    engines::DvdFormat listFormat; // of the files given to Open
    std::unique_ptr<WatchedJob> job;
    int maxBar = 0;
    std::vector<std::string> statuses;

    void SetUp() override {
        root = ::testing::TempDir() + "startjob-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(root);
        fs::create_directories(root + "/out");
        fs::create_directories(root + "/trash");
        fs::create_directories(root + "/work");
        host.trash = root + "/trash";
        host.messages.clear();
        settings.SetOutputFolder(root + "/out/");
        settings.tvType = 1;
        settings.aspectRatio = 1;
        settings.letterBox = 1;
    }
    void TearDown() override {
        job.reset();
        fs::remove_all(root);
    }

    void Open(int mode, std::vector<std::string> files) {
        StartBurningServices s{clock, boxes, host, settings, mode, std::move(files)};
        s.listFormat = listFormat;
        s.cdEngine = &cd;
        s.dvdEngine = &dvdEngine;
        s.mpgtx = &mpgtx;
        s.multiplexer = &mplex;
        s.author = &author;
        job = std::make_unique<WatchedJob>(std::move(s));
        job->watch = [this] { Watch(); };
        host.job = &job->Job();
        job->AttachLoop(&loop);
        job->OnInitDialog({});
        // One temporary drive: the test's work folder.
        job->tempDrives.roots = {root + "/work/"};
        job->tempDrives.entries = {root + "/work/tmpPellam/      Free Space 100000 MB"};
        job->tempDrives.selected = 0;
    }

    void Pump() {
        loop.Pump();
        Watch();
    }
    void Watch() {
        maxBar = std::max(maxBar, job->View().bar);
        if (statuses.empty() || statuses.back() != job->View().status)
            statuses.push_back(job->View().status);
    }
    // Pumps (real time) until the condition holds; false after the time-out.
    bool PumpUntil(const std::function<bool()>& done, int seconds = 60) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            loop.PumpWait(std::chrono::milliseconds(20));
            Watch();
        }
        return true;
    }
    std::vector<std::string> Log() const { return LogTexts(job->View().log); }
    int Count(const std::string& call) const {
        auto calls = cd.Calls();
        return static_cast<int>(
            std::count_if(calls.begin(), calls.end(),
                          [&](const std::string& c) { return c.rfind(call, 0) == 0; }));
    }
};

// ---- VCD and SVCD ----

struct CdJobTest : JobTest {
    void Writer(const engines::FakeCdMedium& medium) {
        cd.devices = {{"E: PELLAM CDRW", engines::kCdWriterCapabilities, medium}};
    }
    // A blank CD-R in the writer, Start on four files, and the build has begun writing the image
    // (it is still running).
    void StartUpToTheImageWriting() {
        Writer(engines::FakeCdMedium::BlankCdR());
        Open(DISC_VCD, std::vector<std::string>(4, Fixture("vcd_pal.mpg")));
        job->OnStart();
        // The image is written under a temporary name until it is whole.
        auto writing = [&] {
            std::error_code ec;
            for (const auto& e : fs::directory_iterator(root + "/out/My VCD", ec)) {
                const std::string name = e.path().filename().string();
                if (name.rfind(".pellam-part-", 0) == 0 && name.size() > 11 &&
                    name.compare(name.size() - 11, 11, "VideoCD.bin") == 0 &&
                    fs::file_size(e.path(), ec) > 0)
                    return true;
            }
            return false;
        };
        ASSERT_TRUE(PumpUntil(
            [&] { return job->Job().State() != JobState::CreatingCueImage || writing(); }));
        ASSERT_EQ(job->Job().State(), JobState::CreatingCueImage)
            << "the build ended before it could be stopped";
    }
    // A blank CD-R in the writer, Start, and the image of `file` built: the burn has started.
    void StartUpToTheBurn(const char* file, const std::string& label = "My VCD") {
        Writer(engines::FakeCdMedium::BlankCdR());
        Open(DISC_VCD, {Fixture(file)});
        job->label = label;
        job->OnStart();
        ASSERT_TRUE(PumpUntil([&] { return job->Job().State() != JobState::CreatingCueImage; }));
        ASSERT_EQ(job->Job().State(), JobState::Burning) << ::testing::PrintToString(Log());
    }
    // Runs the job from Start to the burn: the build on its thread, then the engine's burn.
    void BuildAndBurn() {
        ASSERT_TRUE(PumpUntil([&] { return job->Job().State() != JobState::CreatingCueImage; }))
            << "the build never ended";
        ASSERT_EQ(job->Job().State(), JobState::Burning) << ::testing::PrintToString(Log());
        cd.FireProcess(42.5f);
        Pump();
        EXPECT_EQ(job->View().status, "Burning... 42.50%");
        EXPECT_EQ(job->View().bar, 42);
        cd.FireFinalize();
        Pump();
        EXPECT_EQ(job->Job().State(), JobState::Finalizing);
        cd.FireBurnDone(nullptr);
        Pump();
    }
};

// The label contains an ampersand and a space, and it has to survive as given into the job
// folder's name, the cue path and the disc label that cd-info reads back. Nothing here escapes it.
TEST_F(CdJobTest, BlankCdRBuildsARealImageBurnsItAndBurnsASecondCopy) {
    Writer(engines::FakeCdMedium::BlankCdR());
    Open(DISC_VCD, {Fixture("vcd_pal.mpg"), Fixture("vcd_pal.mpg")});
    job->label = "Tom & Jerry";
    job->OnStart();
    // Right after OnStart the job is already in CreatingCueImage. Start has become Stop, Cancel is
    // disabled and the elapsed timer runs, all before any pump.
    EXPECT_EQ(job->Job().State(), JobState::CreatingCueImage);
    EXPECT_EQ(job->View().startCaption, "Stop");
    EXPECT_FALSE(job->View().cancelEnabled);
    EXPECT_TRUE(job->View().elapsedTimer);
    BuildAndBurn();

    EXPECT_EQ(Log(), (std::vector<std::string>{"Starting...", "Creating the cue image...",
                                               "Created the cue image successfully.", "Burning...",
                                               "Finalize the driver...",
                                               "Burned the disc successfully.", "Done!"}));
    // Watch runs after every handled message, so maxBar records the builder's highest progress
    // even though the bar is back at a lower value by the end.
    EXPECT_EQ(maxBar, 100); // the builder's progress blocks reached the bar
    // "Make XML..." is an intermediate status that a single Pump could pass over. It is found only
    // because Watch appends each change of status to statuses.
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), "Make XML..."), statuses.end());
    const BurnJobView& v = job->View();
    EXPECT_EQ(v.startCaption, "Burn");
    EXPECT_EQ(v.cancelCaption, "Finish");
    EXPECT_EQ(v.prompt, kPromptBurnAnother);
    EXPECT_FALSE(v.outputFolderEnabled); // the image's folder is fixed now
    EXPECT_TRUE(job->Burned());

    // The image is where the job said, and a reader no one here wrote takes it for a VideoCD.
    std::string cue = root + "/out/Tom & Jerry/VideoCD.cue";
    ASSERT_EQ(job->Values().cuePath, cue);
    ASSERT_TRUE(fs::exists(root + "/out/Tom & Jerry/VideoCD.bin"));
    // 2352 bytes is the size of a raw CD sector, so an image whose size is not a whole number of
    // sectors would fail here.
    EXPECT_EQ(fs::file_size(root + "/out/Tom & Jerry/VideoCD.bin") % 2352, 0u);
    // The cue sheet goes to the external cd-info tool with its stderr captured. The test then
    // looks for the disc type and the label in that tool's text output.
    std::string out =
        testcmd::RunCommand("cd-info --no-device-info --no-cddb --cue-file '" + cue + "'",
                            testcmd::Stderr::Captured)
            .output;
    EXPECT_NE(out.find("Video CD"), std::string::npos) << out;
    EXPECT_NE(out.find("Tom & Jerry"), std::string::npos) << out;
    // The project went to the user's private folder, not to a shared fixed name.
    EXPECT_EQ(fs::status(fs::path(job->XmlPath()).parent_path()).permissions() & fs::perms::all,
              fs::perms::owner_all);

    // "Burn": the same image again, no preparation, no build.
    auto before = fs::last_write_time(root + "/out/Tom & Jerry/VideoCD.bin");
    // With an image already built, Start goes straight to Burning. The log is started anew, so it
    // holds only the two lines of this run.
    job->OnStart();
    EXPECT_EQ(job->Job().State(), JobState::Burning);
    EXPECT_EQ(Log(), (std::vector<std::string>{"Starting...", "Burning..."}));
    cd.FireBurnDone("");
    Pump();
    // Count matches by prefix, and the two calls are the first burn and this copy.
    EXPECT_EQ(Count("Burn"), 2);
    EXPECT_EQ(fs::last_write_time(root + "/out/Tom & Jerry/VideoCD.bin"), before);
    EXPECT_EQ(job->View().startCaption, "Burn");
}

// The rewritable disc holds data, so Start asks before erasing. IDNO ends the job before it runs,
// with "Failed." rather than "Failed!", and the disc is ejected once.
TEST_F(CdJobTest, CdRwWithDataIsErasedOnYesAndLeftOnNo) {
    Writer(engines::FakeCdMedium::CdRwWithData());
    Open(DISC_SVCD, {Fixture("svcd_pal.mpg")});
    // boxes.Answer sets the reply that the next question gets.
    boxes.Answer(IDNO);
    job->OnStart();
    EXPECT_EQ(Log(), (std::vector<std::string>{"Starting...", "Aborted by user.", "Failed."}));
    EXPECT_EQ(Count("Erase"), 0);
    EXPECT_EQ(Count("EjectDevice"), 1);

    boxes.Answer(IDYES);
    job->OnStart();
    EXPECT_EQ(boxes.Texts().back(), kCdRwNotEmptyQuestion);
    // On IDYES the job enters Erasing and Start is disabled, so the erase cannot be interrupted
    // from the dialog.
    EXPECT_EQ(job->Job().State(), JobState::Erasing);
    EXPECT_FALSE(job->View().startEnabled);
    // The loop's clock is moved by hand. 4500 ms is three periods of 1.5 s, and the bar still
    // reads 0 after them. One more period (at 6000 ms) brings it to 1.
    loop.Advance(1500 * 3);
    Pump();
    EXPECT_EQ(job->View().bar, 0); // the erase ticks: one per 1.5 s, from 0
    loop.Advance(1500);
    Pump();
    EXPECT_EQ(job->View().bar, 1);
    // The erase ends only when the fake engine reports it. The job then goes on to build the image
    // without a new Start.
    cd.FireEraseDone();
    Pump();
    EXPECT_EQ(job->Job().State(), JobState::CreatingCueImage);
    BuildAndBurn();
    EXPECT_EQ(Log(),
              (std::vector<std::string>{
                  "Starting...", "Erasing the disc...", "Erased the disc successfully.",
                  "Creating the cue image...", "Created the cue image successfully.", "Burning...",
                  "Finalize the driver...", "Burned the disc successfully.", "Done!"}));
    EXPECT_TRUE(fs::exists(root + "/out/My SVCD/VideoCD.cue"));
    // The erase timer must be stopped once the erase is over.
    EXPECT_FALSE(job->View().eraseTimer);
}

// Each case gives a writer list, a label, the log expected after Start, and the one text expected
// in either the message boxes or the host's messages.
TEST_F(CdJobTest, StartRefusals) {
    struct Case {
        const char* name;
        std::vector<engines::FakeCdDevice> devices;
        std::string label;
        std::vector<std::string> log;
        const char* box; // nullptr: none
    } cases[] = {
        {"invalid label",
         {{"E: W", engines::kCdWriterCapabilities, engines::FakeCdMedium::BlankCdR()}},
         "a:b",
         {},
         kInvalidLabelMessage},
        {"no writer",
         {},
         "x",
         {"Starting...", "Failed to find writer with burning capabilities.", "Failed!"},
         kNoWriterMessage},
        {"no disc",
         {{"E: W", engines::kCdWriterCapabilities, engines::FakeCdMedium::NoDisc()}},
         "x",
         {"Starting...", "No blank CD Disc in writer.", "Failed!"},
         kNoDiscMessage},
        {"CD-R with data",
         {{"E: W", engines::kCdWriterCapabilities, engines::FakeCdMedium::CdRWithData()}},
         "x",
         {"Starting...", "No blank CD Disc in writer.", "Failed!"},
         kCdRNotBlankMessage},
        {"DVD medium",
         {{"E: W", engines::kCdWriterCapabilities, engines::FakeCdMedium::Dvd()}},
         "x",
         {"Starting...", "No blank CD Disc in writer.", "Failed!"},
         kNotWritableMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture object lives across cases. TearDown and SetUp clear the folders and the host
        // messages, but the boxes' record and the fake engines keep what they hold unless a case
        // overwrites it.
        TearDown();
        SetUp();
        // Assigning the devices replaces those of the previous case. An empty list gives the "no
        // writer" case.
        cd.devices = c.devices;
        Open(DISC_VCD, {Fixture("vcd_pal.mpg")});
        // The recorded box texts from earlier cases are not cleared, so only the texts added after
        // this index count.
        std::size_t boxesBefore = boxes.Texts().size();
        job->label = c.label;
        job->OnStart();
        EXPECT_EQ(Log(), c.log);
        std::vector<std::string> shown = boxes.Texts();
        shown.erase(shown.begin(), shown.begin() + static_cast<long>(boxesBefore));
        // A refusal may come through the message boxes or through the folder host. Both are
        // merged, and exactly one text must have been shown in total.
        shown.insert(shown.end(), host.messages.begin(), host.messages.end());
        host.messages.clear();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], c.box);
        // Every refusal leaves the job idle, with Start labelled "Start" and no build thread
        // alive.
        EXPECT_EQ(job->Job().State(), JobState::Idle);
        EXPECT_EQ(job->View().startCaption, "Start");
        EXPECT_FALSE(job->BuildRunning());
    }
}

// 115 Cyrillic letters make an image path longer than the builder's 259 bytes: cut, it named a
// file beside the job folder.
TEST_F(CdJobTest, AnImagePathTooLongForTheBuilderIsRefusedNotCut) {
    Writer(engines::FakeCdMedium::BlankCdR());
    Open(DISC_VCD, {Fixture("vcd_pal.mpg")});
    std::string label;
    // Each pass appends two bytes, so the label is 230 bytes long, before the root and the "/out/"
    // and "/VideoCD.bin" parts are added.
    for (int i = 0; i < 115; ++i)
        label += "\xD0\x96";
    job->label = label;
    const std::string bin = root + "/out/" + label + "/VideoCD.bin";
    // The full image path must reach kVcdPathSize for the refusal to be tested at all.
    ASSERT_GE(bin.size(), kVcdPathSize);
    // cutName is what remains of the path when it is cut to kVcdPathSize - 1 bytes, as in a buffer
    // of kVcdPathSize bytes with its terminator.
    const std::string cutName = bin.substr(0, kVcdPathSize - 1);
    // The cut must fall inside the label, so that cutName names a file in out/ rather than a path
    // inside the job folder.
    ASSERT_LT(cutName.size(), (root + "/out/" + label).size()) << "the cut falls in the label";
    // A file the user owns is placed at the cut name. After the refusal, 422 checks that it still
    // has its content.
    testfiles::WriteAll(cutName, "the user's own file");
    job->OnStart();
    EXPECT_FALSE(job->BuildRunning());
    EXPECT_EQ(job->Job().State(), JobState::Idle);
    ASSERT_EQ(host.messages.size(), 1u);
    // The single message begins with the quoted full path, not with the cut one.
    EXPECT_EQ(host.messages[0].rfind("The path \"" + root + "/out/" + label, 0), 0u);
    EXPECT_EQ(testfiles::ReadAll(cutName), "the user's own file");
    // The refusal comes before the job folder is created.
    EXPECT_FALSE(fs::exists(root + "/out/" + label));
    EXPECT_EQ(Count("Burn"), 0);
}

// Each failure code is set on the fake's Burn call. The real build still runs first, and only the
// burn that follows it fails.
TEST_F(CdJobTest, BurnRefusedAfterTheBuild) {
    for (std::int32_t code :
         {engines::kCdNoBlankDiscA, engines::kCdNoBlankDiscB, engines::kCdNoDisc}) {
        SCOPED_TRACE(code);
        TearDown();
        SetUp();
        Writer(engines::FakeCdMedium::BlankCdR());
        // failures maps a call name to the code that call returns.
        cd.failures["Burn"] = code;
        Open(DISC_VCD, {Fixture("vcd_ntsc.mpg")});
        job->OnStart();
        ASSERT_TRUE(PumpUntil([&] { return job->Job().State() != JobState::CreatingCueImage; }));
        std::vector<std::string> log = Log();
        ASSERT_GE(log.size(), 2u);
        EXPECT_EQ(log.back(), "Failed!");
        EXPECT_EQ(job->View().startCaption, "Burn"); // the image stays for another try
        EXPECT_FALSE(job->Burned());
        EXPECT_EQ(job->View().cancelCaption, "Cancel");
        EXPECT_EQ(job->View().prompt, kPromptBurn);
        // At least one box must tell the user about the refused burn.
        EXPECT_FALSE(boxes.Texts().empty());
    }
}

// The stop question is asked while the build is running. Its answer decides whether BuildCancelled
// becomes true.
TEST_F(CdJobTest, StopDuringTheBuildStopsTheBuilder) {
    Writer(engines::FakeCdMedium::BlankCdR());
    Open(DISC_VCD, {Fixture("vcd_pal.mpg")});
    job->OnStart();
    ASSERT_EQ(job->Job().State(), JobState::CreatingCueImage);
    // The build thread waits for its first message to be taken; Stop lands before any pack.
    boxes.Answer(IDCANCEL);
    job->OnStart();
    EXPECT_EQ(boxes.Texts().back(), kAbortBuildQuestion);
    EXPECT_EQ(job->Job().State(), JobState::CreatingCueImage);
    EXPECT_FALSE(job->BuildCancelled());
    // With IDOK the cancel flag is set at once. The build thread then ends by itself, so the test
    // pumps until the state changes.
    boxes.Answer(IDOK);
    job->OnStart();
    EXPECT_TRUE(job->BuildCancelled());
    ASSERT_TRUE(PumpUntil([&] { return job->Job().State() != JobState::CreatingCueImage; }));
    EXPECT_EQ(Log(), (std::vector<std::string>{"Starting...", "Creating the cue image...",
                                               "Failed to create the cue image.", "Failed!"}));
    // A stopped build ends as a failed image. Start and Cancel are both enabled again, and the
    // caption returns to "Start" because there is no image to burn.
    EXPECT_EQ(job->View().status, "Fail to create image.");
    EXPECT_EQ(job->View().startCaption, "Start");
    EXPECT_TRUE(job->View().startEnabled);
    EXPECT_TRUE(job->View().cancelEnabled);
    EXPECT_EQ(Count("Burn"), 0);
    EXPECT_FALSE(job->BuildRunning());
}

// The burn is stopped through the abort question. The engine's Abort is called once, and the
// reason the engine passes with the end of the burn is logged just before "Failed!".
TEST_F(CdJobTest, AbortDuringTheBurn) {
    ASSERT_NO_FATAL_FAILURE(StartUpToTheBurn("vcd_film.mpg"));
    boxes.Answer(IDOK);
    job->OnStart();
    EXPECT_EQ(boxes.Texts().back(), kAbortBurnQuestion);
    EXPECT_EQ(Count("Abort"), 1);
    cd.FireBurnDone("The burn was aborted.");
    Pump();
    std::vector<std::string> log = Log();
    EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()),
              (std::vector<std::string>{"The burn was aborted.", "Failed!"}));
    // The built image is kept, so the next Start offers "Burn".
    EXPECT_EQ(job->View().startCaption, "Burn");
}

// The burn ended while its stop question was open: the question closes by itself and nothing
// is aborted.
TEST_F(CdJobTest, StopQuestionClosesWhenTheJobEndsMeanwhile) {
    ASSERT_NO_FATAL_FAILURE(StartUpToTheBurn("vcd_pal.mpg"));
    // The burn's end fires while the abort question is open. The job closes the box, so
    // OpenQuestion returns IDCANCEL and no abort is made.
    boxes.meanwhile = [&] {
        cd.FireBurnDone(nullptr);
        Pump();
    };
    job->OnStart();
    EXPECT_EQ(boxes.Texts().back(), kAbortBurnQuestion);
    // The job called CloseOpenBoxes exactly once, when the burn ended under the open question.
    EXPECT_EQ(boxes.closed, 1);
    EXPECT_EQ(Count("Abort"), 0);
    EXPECT_EQ(Log().back(), "Done!");
    EXPECT_EQ(job->View().startCaption, "Burn");
    // Asked while nothing runs, the question is not closed by anything.
    job->OnStart();
    cd.FireBurnDone(nullptr);
    Pump();
    EXPECT_EQ(boxes.closed, 1);
}

// The Image Recorder's disc went into a file: the log says which.
TEST_F(CdJobTest, LogSaysWhereTheRecorderPutTheDisc) {
    ASSERT_NO_FATAL_FAILURE(StartUpToTheBurn("vcd_pal.mpg"));
    // recordedPath is the file into which the fake engine reports having put the disc.
    cd.recordedPath = "/home/user/Pellam/discs/My_VCD-1.cue";
    cd.FireBurnDone(nullptr);
    Pump();
    std::vector<std::string> log = Log();
    ASSERT_GE(log.size(), 3u);
    // The recorded path is logged with the kRecordedDiscLog prefix, between the success line and
    // "Done!".
    EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()),
              (std::vector<std::string>{"Burned the disc successfully.",
                                        std::string(kRecordedDiscLog) + cd.recordedPath, "Done!"}));
}

// A further copy carries the label the image was built with, whatever the field says meanwhile.
TEST_F(CdJobTest, FurtherCopyKeepsTheLabelOfItsImage) {
    // The image is built with the label "Holiday". After the burn the label field is disabled.
    ASSERT_NO_FATAL_FAILURE(StartUpToTheBurn("vcd_pal.mpg", "Holiday"));
    cd.FireBurnDone(nullptr);
    Pump();
    ASSERT_FALSE(job->View().labelEnabled);
    // The label is changed behind the disabled field. The next copy must ignore the change and
    // restore the image's label.
    job->label = "Something else";
    job->OnStart();
    ASSERT_EQ(job->Job().State(), JobState::Burning);
    // The second setOptions entry belongs to the copy, and it carries the label of the built
    // image.
    ASSERT_EQ(cd.setOptions.size(), 2u);
    EXPECT_STREQ(cd.setOptions.back().label, "Holiday");
    EXPECT_EQ(job->label, "Holiday");
    // The copy burns from the same cue path, which was made from the original label.
    EXPECT_EQ(job->Values().cuePath, root + "/out/Holiday/VideoCD.cue");
}

// A build that fails says why, after the job's own line; a stopped or failed build leaves no
// image files behind that it wrote, and an earlier image it never touched stays.
TEST_F(CdJobTest, FailedOrStoppedBuildSaysWhyAndLeavesNoHalfImage) {
    // The only input file does not exist, so the build fails while reading it.
    Writer(engines::FakeCdMedium::BlankCdR());
    const std::string missing = root + "/gone.mpg";
    Open(DISC_VCD, {missing});
    // An image from an earlier job sits where the new one would go. Because the build writes under
    // a temporary name, a failed build must leave these two files as they were.
    fs::create_directories(root + "/out/My VCD");
    testfiles::WriteAll(root + "/out/My VCD/VideoCD.bin", "an earlier image");
    testfiles::WriteAll(root + "/out/My VCD/VideoCD.cue", "its cue sheet");
    job->OnStart();
    ASSERT_TRUE(PumpUntil([&] { return job->Job().State() != JobState::CreatingCueImage; }));
    std::vector<std::string> log = Log();
    // The five lines are "Starting...", "Creating the cue image...", the failure line, the
    // builder's reason, which names the missing file, and "Failed!".
    ASSERT_EQ(log.size(), 5u) << ::testing::PrintToString(log);
    EXPECT_EQ(log[2], "Failed to create the cue image.");
    EXPECT_NE(log[3].find(missing), std::string::npos) << log[3];
    EXPECT_EQ(log[4], "Failed!");
    EXPECT_EQ(testfiles::ReadAll(root + "/out/My VCD/VideoCD.bin"), "an earlier image");
    EXPECT_EQ(testfiles::ReadAll(root + "/out/My VCD/VideoCD.cue"), "its cue sheet");

    // Stopped once the image is being written.
    TearDown();
    SetUp();
    ASSERT_NO_FATAL_FAILURE(StartUpToTheImageWriting());
    const std::string bin = root + "/out/My VCD/VideoCD.bin";
    // IDOK to the build's stop question, asked while the part file is being written.
    boxes.Answer(IDOK);
    job->OnStart();
    ASSERT_TRUE(PumpUntil([&] { return job->Job().State() != JobState::CreatingCueImage; }));
    EXPECT_EQ(Log().back(), "Failed!");
    // Neither the temporary file nor a final image may remain. The final names never existed in
    // this run.
    EXPECT_FALSE(fs::exists(bin));
    EXPECT_FALSE(fs::exists(root + "/out/My VCD/VideoCD.cue"));
}

// The window goes away while the image is written: the build is stopped and waited for, and
// what it wrote goes with it.
TEST_F(CdJobTest, ClosingDuringTheBuildStopsItAndRemovesItsFiles) {
    // The build is stopped while it is writing its temporary image file.
    ASSERT_NO_FATAL_FAILURE(StartUpToTheImageWriting());
    const std::string bin = root + "/out/My VCD/VideoCD.bin";
    // Destroying the job stops the build and waits for it. The files are already gone when reset
    // returns.
    job.reset(); // the build thread is waiting for this thread to take its message
    EXPECT_FALSE(fs::exists(bin));
    EXPECT_FALSE(fs::exists(root + "/out/My VCD/VideoCD.cue"));
}

TEST_F(CdJobTest, ElapsedTimeTicksWhileTheJobRuns) {
    // The elapsed display is tested with the fixed clock, whose tick is moved by hand.
    Writer(engines::FakeCdMedium::BlankCdR());
    Open(DISC_VCD, {Fixture("vcd_pal.mpg")});
    job->OnStart();
    // 187000 ms past the start tick is 187 s, which is 3 min 7 s. This is shown as "00:03:07.0"
    // once the one-second timer fires.
    clock.tick += 187000;
    // Advancing the loop by 1000 ms lets the elapsed timer fire. A single Pump then runs its
    // handler.
    loop.Advance(1000);
    loop.Pump();
    EXPECT_EQ(job->View().elapsed, "Elapsed Time : 00:03:07.0");
    ASSERT_TRUE(PumpUntil([&] { return job->Job().State() != JobState::CreatingCueImage; }));
    cd.FireBurnDone(nullptr);
    Pump();
    // After the job has ended, both the loop and the tick move 5 s, but the display keeps the time
    // at which the job stopped.
    loop.Advance(5000);
    clock.tick += 5000;
    Pump();
    EXPECT_EQ(job->View().elapsed, "Elapsed Time : 00:03:07.0"); // stopped with the job
}

// ---- DVD ----

struct DvdJobTest : JobTest {
    void Writer(const engines::FakeDvdMedium& medium) {
        // The fake writer is given a device address, a vendor and a product name, together with
        // the chosen medium. The list holds only this device.
        engines::FakeDvdDevice d;
        d.address = {1, 0, 2, 0};
        d.vendor = "PIONEER";
        d.product = "DVD-RW DVR-111D";
        d.medium = medium;
        dvdEngine.devices = {d};
    }
    // The job's own work folder, inside the place the settings keep.
    std::string Work() const { return job->Values().tempFolder; }
    // Demultiplexes and multiplexes file `index` through the fakes.
    void DemuxAndMux(int index) {
        // Each call expects the job to be demultiplexing the next file already. The previous call,
        // or Start, left it there.
        ASSERT_EQ(job->Job().State(), JobState::Demultiplexing);
        // The progress report reaches the job as a message, and the status shows the percentage
        // with two decimals after two spaces.
        ASSERT_TRUE(mpgtx.DemuxProgress(50));
        Pump();
        EXPECT_EQ(job->View().status, "Demultiplexing  50.00%");
        // When demultiplexing is done, the job moves on to multiplexing that file's streams.
        ASSERT_TRUE(mpgtx.DemuxDone());
        Pump();
        ASSERT_EQ(job->Job().State(), JobState::Multiplexing);
        // Finish lets the scripted multiplexer run end. Its result comes back from outside the
        // message thread, so the test pumps in real time.
        mplex.Finish();
        ASSERT_TRUE(PumpUntil([&] { return job->Job().State() != JobState::Multiplexing; }));
        // The multiplexer has been called once per file so far. That is index + 1.
        EXPECT_EQ(mplex.Calls().size(), static_cast<std::size_t>(index + 1));
    }
    // Start on the one opened file: demultiplexed, multiplexed and authored, the burn has begun.
    void StartOneFileUpToTheBurn() {
        // One scripted multiplexer run for the single file. The entries are used in file order.
        mplex.script = {{{4096}, 0}};
        job->OnStart();
        DemuxAndMux(0);
        // A successful authoring leads straight into the burn.
        ASSERT_TRUE(author.Succeed());
        Pump();
        ASSERT_EQ(job->Job().State(), JobState::Burning);
    }
    void FinishBurn() {
        // Progress is written, finalization starts and the write ends. The pushed events reach the
        // job through the loop, so the test pumps until the job is idle.
        dvdEngine.PushProgress(engines::kDvdWrittenEvent, 1000, 500);
        dvdEngine.PushProgress(engines::kDvdFinalizeEvent, 0, 0);
        dvdEngine.PushWriteEnd();
        ASSERT_TRUE(PumpUntil([&] { return job->Job().State() == JobState::Idle; }));
    }
};

TEST_F(DvdJobTest, ThreeFilesAuthoredAndBurned) {
    Writer(engines::FakeDvdMedium::BlankDvdR());
    Open(DISC_DVD,
         {Fixture("dvd_pal_mpa.mpg"), Fixture("dvd_ntsc_ac3.mpg"), Fixture("dvd_pal_mpa.mpg")});
    // The job starts from the settings made in SetUp, with TV type 1, and with the default label
    // for DVD mode.
    EXPECT_EQ(job->tvType, 1);
    EXPECT_EQ(job->label, "My DVD");
    // Each file has one script entry. The second entry lists three values, and the authoring
    // receives three segments for that file, 001_1 to 001_3, while the others give one segment
    // each.
    mplex.script = {{{4096}, 0}, {{4096, 4096, 100}, 0}, {{2048}, 0}};
    job->OnStart();
    for (int i = 0; i < 3; ++i)
        DemuxAndMux(i);
    ASSERT_EQ(job->Job().State(), JobState::Authoring);
    ASSERT_EQ(author.calls.size(), 1u);
    const engines::AuthorDvdParam& a = author.calls[0];
    // Segments are named by file index with three digits, then an underscore and a part number
    // from 1, all in the job's work folder.
    EXPECT_EQ(a.segments, (std::vector<std::string>{Work() + "000_1.mpg", Work() + "001_1.mpg",
                                                    Work() + "001_2.mpg", Work() + "001_3.mpg",
                                                    Work() + "002_1.mpg"}));
    // The authoring output goes to a folder named after the label in the output folder, with a
    // trailing slash.
    EXPECT_EQ(std::string(a.outputFolder), root + "/out/My DVD/");
    EXPECT_EQ(a.tvSystem, 1);
    EXPECT_EQ(a.aspect, 1);
    EXPECT_EQ(a.letterBox, 1);
    // The elementary streams are gone after multiplexing; the segments stay.
    EXPECT_FALSE(fs::exists(Work() + "000.m2v"));
    EXPECT_FALSE(fs::exists(Work() + "002.mpa"));
    EXPECT_TRUE(fs::exists(Work() + "001_3.mpg"));

    // Each authoring phase has its own status format. "Creating DVD image..." has two spaces
    // before the percentage.
    ASSERT_TRUE(author.Report(engines::kAuthorBuildingVobs, 40));
    Pump();
    EXPECT_EQ(job->View().status, "Building VOB files... 40%");
    ASSERT_TRUE(author.Report(engines::kAuthorCreatingImage, 90));
    Pump();
    EXPECT_EQ(job->View().status, "Creating DVD image...  90%");
    // kAuthorMayClose switches Cancel to "Finish" before authoring has ended.
    ASSERT_TRUE(author.Report(engines::kAuthorMayClose));
    Pump();
    EXPECT_EQ(job->View().cancelCaption, "Finish");
    ASSERT_TRUE(author.Succeed());
    Pump();
    EXPECT_EQ(job->Job().State(), JobState::Burning);
    FinishBurn();

    std::vector<std::string> log = Log();
    std::vector<std::string> expected = {"Starting..."};
    for (const char* f : {"dvd_pal_mpa.mpg", "dvd_ntsc_ac3.mpg", "dvd_pal_mpa.mpg"})
        expected.push_back("Demultiplexing mpeg file: " + Fixture(f));
    for (const char* l :
         {"Creating the DVD image...", "Created the DVD image successfully", "Burning...",
          "Finalize the driver...", "Burned the disc successfully.", "Done!"})
        expected.push_back(l);
    EXPECT_EQ(log, expected);
    EXPECT_EQ(job->View().startCaption, "Burn");
    EXPECT_EQ(job->View().prompt, kPromptBurnAnother);
    EXPECT_TRUE(job->Burned());
    // The settings' temp folder became the temporary drive that Open selected. The job's own work
    // folder lies inside it.
    EXPECT_EQ(std::string(settings.tempFolder), root + "/work/tmpPellam/");
    EXPECT_EQ(Work().rfind(root + "/work/tmpPellam/", 0), 0u) << Work();

    // Another copy burns the folder again without demultiplexing anything.
    job->OnStart();
    EXPECT_EQ(job->Job().State(), JobState::Burning);
    FinishBurn();
    EXPECT_EQ(mpgtx.demuxInputs.size(), 3u);
}

// The settings may name any folder as TempFolder, and the user may keep files in the place the
// work folder lives in: closing the dialog takes only the job's own folder, in every mode.
TEST_F(DvdJobTest, ClosingTheDialogRemovesTheJobsWorkFolderAndNothingElse) {
    // Both modes run with the same folder layout. Only the DVD run creates a work folder.
    for (int mode : {DISC_VCD, DISC_DVD}) {
        SCOPED_TRACE(mode);
        TearDown();
        SetUp();
        Writer(engines::FakeDvdMedium::BlankDvdR());
        // One file sits in the folder the settings name and one in the folder where the job's work
        // folder will be made, which is the selected temporary drive.
        const std::vector<std::string> kept = {root + "/docs/tmpPellam/thesis.odt",
                                               root + "/work/tmpPellam/notes.txt"};
        for (const std::string& file : kept) {
            fs::create_directories(fs::path(file).parent_path());
            std::ofstream(file) << "mine";
        }
        // The settings name docs/tmpPellam, but Open selects the work drive. The job's folder is
        // therefore made under work/tmpPellam, next to notes.txt.
        settings.SetTempFolder(root + "/docs/tmpPellam/");
        Open(mode, {Fixture(mode == DISC_DVD ? "dvd_pal_mpa.mpg" : "vcd_pal.mpg")});
        std::string work;
        if (mode == DISC_DVD) {
            job->OnStart();
            DemuxAndMux(0);
            work = Work();
            // A segment exists, so the work folder really holds the job's output when the dialog
            // closes.
            EXPECT_TRUE(fs::exists(work + "000_1.mpg"));
        }
        // Closing the dialog happens here. Both kept files must survive it.
        job.reset();
        for (const std::string& file : kept)
            EXPECT_TRUE(fs::exists(file)) << file;
        // In VCD mode no work folder was made, so there is nothing to check for absence.
        if (!work.empty()) {
            EXPECT_FALSE(fs::exists(work));
        }
    }
}

TEST_F(DvdJobTest, SecondFileFailsToDemultiplex) {
    Writer(engines::FakeDvdMedium::BlankDvdR());
    // The second of the three files is expected to fail demultiplexing.
    Open(DISC_DVD, {Fixture("dvd_pal_mpa.mpg"), Fixture("zeros.mpg"), Fixture("dvd_pal_mpa.mpg")});
    job->OnStart();
    DemuxAndMux(0);
    ASSERT_EQ(job->Job().State(), JobState::Demultiplexing);
    // The fake returns the failure reason. The job logs it just before "Failed!".
    ASSERT_TRUE(mpgtx.DemuxFail("No video stream in the file."));
    Pump();
    std::vector<std::string> log = Log();
    EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()),
              (std::vector<std::string>{"No video stream in the file.", "Failed!"}));
    EXPECT_EQ(job->View().status, "Failed to demultiplex mpeg file.");
    EXPECT_EQ(job->View().startCaption, "Start");
    EXPECT_TRUE(job->View().startEnabled);
    // Two inputs were given to the demultiplexer, so the third file was never started.
    EXPECT_EQ(mpgtx.demuxInputs.size(), 2u);
    EXPECT_TRUE(author.calls.empty());
    // The segment of the first file stays after a demultiplexing failure.
    EXPECT_TRUE(fs::exists(Work() + "000_1.mpg")); // what was multiplexed stays
}

TEST_F(DvdJobTest, StopWhileDemultiplexingAsksThenAborts) {
    Writer(engines::FakeDvdMedium::BlankDvdR());
    Open(DISC_DVD, {Fixture("dvd_pal_mpa.mpg")});
    job->OnStart();
    // IDOK to the demultiplexing stop question makes the job ask mpgtx to abort. The demultiplexer
    // still has to end by reporting a failure.
    boxes.Answer(IDOK);
    job->OnStart();
    EXPECT_EQ(boxes.Texts().back(), kAbortDemuxQuestion);
    EXPECT_TRUE(mpgtx.AbortRequested());
    ASSERT_TRUE(mpgtx.DemuxFail("Aborted by user."));
    Pump();
    EXPECT_EQ(job->View().status, "Failed to demultiplex mpeg file.");
}

// The demultiplexer finished the file although its abort was asked: the job ends stopped and
// takes the streams it wrote with it.
TEST_F(DvdJobTest, ADemultiplexingThatEndsDespiteTheStopLeavesNoStreams) {
    Writer(engines::FakeDvdMedium::BlankDvdR());
    Open(DISC_DVD, {Fixture("dvd_pal_mpa.mpg")});
    job->OnStart();
    boxes.Answer(IDOK);
    job->OnStart();
    // The abort was requested, but the fake reports success. The job must still end as stopped and
    // not go on to multiplexing.
    ASSERT_TRUE(mpgtx.AbortRequested());
    ASSERT_TRUE(mpgtx.DemuxDone());
    Pump();
    EXPECT_FALSE(job->Job().Running());
    EXPECT_EQ(Log().back(), "Failed!");
    EXPECT_TRUE(mplex.Calls().empty());
    // Both elementary streams of file 0 are removed although the demultiplexing succeeded.
    EXPECT_FALSE(fs::exists(Work() + "000.m2v"));
    EXPECT_FALSE(fs::exists(Work() + "000.mpa"));
}

// Stop was asked while a file was demultiplexed, and answered once it was being multiplexed:
// the multiplexing running at the answer is ended, and no further file is touched.
TEST_F(DvdJobTest, StopStopsTheStageRunningAtTheAnswer) {
    Writer(engines::FakeDvdMedium::BlankDvdR());
    Open(DISC_DVD, {Fixture("dvd_pal_mpa.mpg"), Fixture("dvd_pal_mpa.mpg")});
    job->OnStart();
    ASSERT_EQ(job->Job().State(), JobState::Demultiplexing);
    // While the demultiplexing question is open, demultiplexing ends and multiplexing of file 0
    // begins. The answer then applies to the multiplexer.
    boxes.meanwhile = [&] {
        ASSERT_TRUE(mpgtx.DemuxDone());
        Pump();
    };
    job->OnStart();
    EXPECT_EQ(boxes.Texts().back(), kAbortDemuxQuestion);
    // The demultiplexer had already finished, so it receives no abort. The multiplexer is aborted
    // once instead.
    EXPECT_FALSE(mpgtx.AbortRequested());
    EXPECT_EQ(mplex.Aborts(), 1);
    ASSERT_TRUE(PumpUntil([&] { return !job->Job().Running(); }));
    // The second file is never demultiplexed after the stop.
    EXPECT_EQ(mpgtx.demuxInputs.size(), 1u);
    std::vector<std::string> log = Log();
    EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()),
              (std::vector<std::string>{kAbortedByUserLog, "Failed!"}));
    EXPECT_EQ(job->View().startCaption, "Start");
    EXPECT_TRUE(job->View().startEnabled);
    EXPECT_TRUE(job->View().cancelEnabled);
    // Even the first file's segment is removed.
    EXPECT_FALSE(fs::exists(Work() + "000_1.mpg"));
}

TEST_F(DvdJobTest, MultiplexFailureAndAuthoringFailure) {
    Writer(engines::FakeDvdMedium::BlankDvdR());
    Open(DISC_DVD, {Fixture("dvd_pal_mpa.mpg")});
    // The status stays 9999; the multiplexer says why.
    mplex.script = {{{}, std::nullopt}};
    mplex.reasons = {"**ERROR: [mplex] Could not open video input"};
    job->OnStart();
    ASSERT_TRUE(mpgtx.DemuxDone());
    Pump();
    // The status for multiplexing has no percentage, and a timer runs while the multiplexer works.
    EXPECT_EQ(job->View().status, "Mutliplexing ...");
    EXPECT_TRUE(job->View().multiplexTimer);
    mplex.Finish();
    ASSERT_TRUE(PumpUntil([&] { return job->Job().State() != JobState::Multiplexing; }));
    std::vector<std::string> log = Log();
    // The failure line comes first, then the multiplexer's own reason, then "Failed!".
    EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()),
              (std::vector<std::string>{"Failed to multiplex the video and audio stream",
                                        "**ERROR: [mplex] Could not open video input", "Failed!"}));
    EXPECT_EQ(job->View().startCaption, "Start");
    EXPECT_FALSE(job->View().multiplexTimer);
    // The demultiplexed video stream is removed after the failed multiplex as well.
    EXPECT_FALSE(fs::exists(Work() + "000.m2v"));

    // Again, now the authoring fails: a failed DVD image leaves Start disabled.
    job->OnStart();
    ASSERT_TRUE(mpgtx.DemuxDone());
    Pump();
    mplex.Finish();
    ASSERT_TRUE(PumpUntil([&] { return job->Job().State() != JobState::Multiplexing; }));
    ASSERT_EQ(job->Job().State(), JobState::Authoring);
    // The authoring tool fails with a reason. It is logged after the failure line, as with the
    // multiplexer.
    ASSERT_TRUE(author.Fail("ERR:  Cannot open VOB file"));
    Pump();
    log = Log();
    EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()),
              (std::vector<std::string>{"Failed to create DVD image", "ERR:  Cannot open VOB file",
                                        "Failed!"}));
    EXPECT_EQ(job->View().status, "Failed to create DVD image");
    // After a failed DVD image, Start stays disabled and only Cancel is available.
    EXPECT_FALSE(job->View().startEnabled);
    EXPECT_TRUE(job->View().cancelEnabled);
}

TEST_F(DvdJobTest, RewritableWithDataIsErasedFirst) {
    Writer(engines::FakeDvdMedium::DvdRwWithData());
    Open(DISC_DVD, {Fixture("dvd_pal_mpa.mpg")});
    // As with CD-RW, IDNO ends the job before it runs, with "Failed.".
    boxes.Answer(IDNO);
    job->OnStart();
    EXPECT_EQ(Log(), (std::vector<std::string>{"Starting...", "Aborted by user.", "Failed."}));
    boxes.Answer(IDYES);
    job->OnStart();
    EXPECT_EQ(boxes.Texts().back(), kCdRwNotEmptyQuestion);
    // The DVD erase is finished by the fake engine by itself. The job goes from erasing straight
    // to demultiplexing the first file.
    ASSERT_TRUE(PumpUntil([&] { return job->Job().State() == JobState::Demultiplexing; }));
    std::vector<std::string> log = Log();
    EXPECT_EQ(log[0], "Starting...");
    EXPECT_NE(std::find(log.begin(), log.end(), "Erased the disc successfully."), log.end());
    EXPECT_EQ(log.back(), "Demultiplexing mpeg file: " + Fixture("dvd_pal_mpa.mpg"));
    // The demultiplexing is failed so that the job ends instead of waiting for a multiplexer.
    ASSERT_TRUE(mpgtx.DemuxFail("stop here"));
    Pump();
}

TEST_F(DvdJobTest, NoBlankDvd) {
    // A CD-R in the DVD writer is refused at Start, before any file is demultiplexed.
    Writer(engines::FakeDvdMedium::CdR());
    Open(DISC_DVD, {Fixture("dvd_pal_mpa.mpg")});
    job->OnStart();
    EXPECT_EQ(Log(),
              (std::vector<std::string>{"Starting...", "No blank DVD Disc in writer.", "Failed."}));
    EXPECT_TRUE(mpgtx.demuxInputs.empty());
}

// The settings come in as PAL, 16:9, letter box on.
TEST_F(JobTest, DvdTvTypeAndAspectFollowTheListedFilesAndAChoiceAgainstThemIsRefused) {
    const struct {
        const char* name;
        engines::DvdFormat files;
        int tv, aspect; // preset
        // Clicks NTSC, PAL, 4:3, 16:9 in this order: refusal texts, "" for taken.
        std::vector<std::string> refusals;
    } cases[] = {
        {"NTSC 4:3 files",
         {engines::TvSystem::Ntsc, engines::DisplayAspect::Standard, {}},
         0,
         0,
         {"", "The files in the list are NTSC video; the disc cannot be PAL.", "",
          "The files in the list are 4:3 video; the disc cannot be 16:9."}},
        {"PAL 16:9 files",
         {engines::TvSystem::Pal, engines::DisplayAspect::Wide, {}},
         1,
         1,
         {"The files in the list are PAL video; the disc cannot be NTSC.", "",
          "The files in the list are 16:9 video; the disc cannot be 4:3.", ""}},
        {"files of no known format", {}, 1, 1, {"", "", "", ""}},
    };
    // The settings are reset for each case, because each Open rewrites them to follow the files.
    // The job is released at the end of each case so that the next Open makes a new one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings.tvType = 1;
        settings.aspectRatio = 1;
        settings.letterBox = 1;
        // listFormat goes into the services given to the next Open.
        listFormat = c.files;
        Open(DISC_DVD, {Fixture("dvd_pal_mpa.mpg")});
        // With files of a known format, the job and the settings take that format at Open. With no
        // known format, they keep the preset 1 and 1.
        EXPECT_EQ(job->tvType, c.tv);
        EXPECT_EQ(job->aspect, c.aspect);
        EXPECT_EQ(settings.tvType, c.tv);
        EXPECT_EQ(settings.aspectRatio, c.aspect);
        EXPECT_TRUE(job->letterBox); // the user's choice, whatever the files

        // Box texts from earlier cases stay recorded, so only the ones added from here count.
        const std::size_t boxesBefore = boxes.Texts().size();
        // Each pair tells whether the click is on the TV type or on the aspect, and which value it
        // picks. For the TV type 0 is NTSC and 1 is PAL, and for the aspect 0 is 4:3 and 1 is
        // 16:9, in the order of the refusals.
        const std::pair<bool, int> clicks[] = {{true, 0}, {true, 1}, {false, 0}, {false, 1}};
        for (int i = 0; i < 4; ++i) {
            const auto [tv, value] = clicks[i];
            // When a click is refused, the shown value falls back to this format of the files.
            const int files = tv ? c.tv : c.aspect;
            const bool taken = tv ? job->OnTvType(value) : job->OnAspect(value);
            EXPECT_EQ(taken, c.refusals[i].empty()) << i;
            const int shown = tv ? job->tvType : job->aspect;
            const int kept = tv ? settings.tvType : settings.aspectRatio;
            // For example, with NTSC 4:3 files, the PAL click is refused: tvType stays 0 and one
            // box is shown. With files of no known format, every click is taken.
            EXPECT_EQ(shown, taken ? value : files) << i;
            // The settings always keep what the dialog shows, whether the click was taken or
            // refused.
            EXPECT_EQ(kept, shown) << i;
        }
        const std::vector<std::string> all = boxes.Texts();
        const std::vector<std::string> said(all.begin() + static_cast<long>(boxesBefore),
                                            all.end());
        std::vector<std::string> wanted;
        for (const std::string& r : c.refusals)
            if (!r.empty()) wanted.push_back(r);
        // The boxes shown are exactly the non-empty refusal texts, in click order.
        EXPECT_EQ(said, wanted);
        // Turning letter box off writes 0 into the settings.
        job->OnLetterBox(false);
        EXPECT_EQ(settings.letterBox, 0);
        job.reset();
    }
}

TEST_F(JobTest, NotEnoughFreeSpace) {
    // 1: the output drive (VCD); 2: one drive for both (DVD); 3: the work drive (DVD).
    struct Case {
        int mode;
        bool oneDrive;
        std::map<std::string, int> freeMb;
        const char* start;
    } cases[] = {
        {DISC_VCD, false, {{"out/", 0}}, "There is not enough free space for Output Folder."},
        {DISC_DVD, true, {{"out/", 0}}, "There is not enough free space on driver out/."},
        {DISC_DVD, false, {{"work/", 0}}, "There is not enough free space for Temp Folder."},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        // Both engines get a blank medium, so the lack of free space is the only reason for the
        // refusal.
        cd.devices = {{"E: W", engines::kCdWriterCapabilities, engines::FakeCdMedium::BlankCdR()}};
        engines::FakeDvdDevice d;
        d.medium = engines::FakeDvdMedium::BlankDvdR();
        dvdEngine.devices = {d};
        // Only the listed roots report 0 MB. Every other root keeps the host's 100000 MB.
        host.freeMb = c.freeMb;
        host.oneDrive = c.oneDrive;
        Open(c.mode, {Fixture(c.mode == DISC_DVD ? "dvd_pal_mpa.mpg" : "vcd_pal.mpg")});
        job->OnStart();
        // The refusal comes through the folder host, and its text begins with the case's start.
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].rfind(c.start, 0), 0u) << host.messages[0];
        EXPECT_FALSE(job->BuildRunning());
        EXPECT_TRUE(mpgtx.demuxInputs.empty());
        EXPECT_EQ(job->Job().State(), JobState::Idle);
        // Nothing is left of the refused job: no work folder, no job folder.
        EXPECT_FALSE(fs::exists(root + "/work/tmpPellam"));
        // The output folder must be left empty, with no job folder in it.
        EXPECT_TRUE(fs::is_empty(root + "/out"));
    }
}

TEST_F(JobTest, SelectKeepsOnlyAFolderTheSettingsKeepWhole) {
    // No files are listed. Only choosing the output folder is tested here.
    Open(DISC_DVD, {});
    const std::string before = job->outputFolder;
    // A folder name containing a line break, and a name as long as the settings' kFolderChars
    // after the root part, are both refused.
    for (const std::string& folder :
         {root + "/line\nbreak", root + "/" + std::string(BurnSettings::kFolderChars, 'x')}) {
        job->OnOutputFolderChosen(folder);
        // A refused folder leaves both the dialog and the settings on the previous folder, and one
        // message is shown through the host.
        EXPECT_EQ(job->outputFolder, before);
        EXPECT_EQ(std::string(settings.outputFolder), before);
        ASSERT_EQ(host.messages.size(), 1u);
        host.messages.clear();
    }
    // An accepted folder is stored with a trailing slash, in the dialog and in the settings.
    job->OnOutputFolderChosen(root + "/fine");
    EXPECT_EQ(job->outputFolder, root + "/fine/");
    EXPECT_EQ(std::string(settings.outputFolder), root + "/fine/");
    EXPECT_TRUE(host.messages.empty());
}

} // namespace

// ---- a stop asked from outside the window (pellam-burn's signals) ----

// Asks for a stop at once and polls it after every pump, as pellam-burn does.
struct StopProbe {
    // The stop request being polled. Ask marks the stop as wanted, and Poll tries to carry it out
    // on the job.
    CStopRequest stop;
    std::vector<CStopRequest::Step> steps; // every step other than None, in order
    std::vector<std::string> texts;
    void Poll(CStartBurningJob& job) {
        std::string text;
        // Poll reports what happened to the stop on this call and may give a text for the user.
        const CStopRequest::Step step = stop.Poll(job, text);
        // Polls that change nothing are not recorded, so steps shows a repeated answer only if
        // Poll gives it again.
        if (step != CStopRequest::Step::None) steps.push_back(step);
        if (!text.empty()) texts.push_back(text);
    }
};
using Step = CStopRequest::Step;

// More than one "Starting..." would mean the job had been started again, for example by a Start
// press that the stop request should not give.
int StartingLines(const std::vector<std::string>& log) {
    return static_cast<int>(std::count(log.begin(), log.end(), "Starting..."));
}

TEST_F(CdJobTest, AStopIsGivenOnlyWhereTheStopButtonIsAndNeverStartsAgain) {
    // While the non-empty CD-RW is erased the stop waits; the build that follows takes it.
    Writer(engines::FakeCdMedium::CdRwWithData());
    Open(DISC_VCD, {Fixture("vcd_pal.mpg")});
    boxes.Answer(IDYES);
    job->OnStart();
    ASSERT_EQ(job->Job().State(), JobState::Erasing);
    StopProbe probe;
    probe.stop.Ask();
    // The job is erasing, so the stop is held. Two polls record only one Held step and one text.
    probe.Poll(*job);
    probe.Poll(*job);
    EXPECT_EQ(probe.steps, std::vector<Step>{Step::Held});
    EXPECT_EQ(probe.texts, std::vector<std::string>{kStopHeldText});
    // The one box is the erase question. A held stop asks nothing and does not press Start.
    EXPECT_EQ(boxes.Texts().size(), 1u); // no question, no Start
    ASSERT_TRUE(cd.FireEraseDone());
    Pump();
    ASSERT_EQ(job->Job().State(), JobState::CreatingCueImage);
    boxes.Answer(IDOK);
    // Now the build is running and the held stop is given. It asks the build's stop question,
    // which IDOK answers.
    probe.Poll(*job);
    EXPECT_EQ(probe.steps, (std::vector<Step>{Step::Held, Step::Given}));
    EXPECT_EQ(boxes.Texts().back(), kAbortBuildQuestion);
    ASSERT_TRUE(
        PumpUntil([&] { return job->Job().State() == JobState::Idle && !job->BuildRunning(); }));
    // After the job ends, a poll adds no step. The stop is given and does not act again.
    probe.Poll(*job);
    EXPECT_EQ(probe.steps.size(), 2u);
    EXPECT_EQ(Log().back(), "Failed!");
    EXPECT_EQ(StartingLines(Log()), 1);
    EXPECT_EQ(Count("Burn"), 0);
    EXPECT_TRUE(probe.stop.Given());
}

TEST_F(CdJobTest, AStopWhileBurningAbortsAndWhileFinalizingIsRefused) {
    Writer(engines::FakeCdMedium::BlankCdR());
    Open(DISC_VCD, {Fixture("vcd_pal.mpg")});
    job->OnStart();
    ASSERT_TRUE(PumpUntil([&] { return job->Job().State() != JobState::CreatingCueImage; }));
    ASSERT_EQ(job->Job().State(), JobState::Burning);
    {
        StopProbe probe;
        // Asked while burning, the stop is given at the first poll, through the abort question,
        // and the engine's Abort is called once.
        probe.stop.Ask();
        boxes.Answer(IDOK);
        probe.Poll(*job);
        EXPECT_EQ(probe.steps, std::vector<Step>{Step::Given});
        EXPECT_EQ(boxes.Texts().back(), kAbortBurnQuestion);
        EXPECT_EQ(Count("Abort"), 1);
    }
    // The engine went on to finalize anyway: a stop now is refused and the burn ends normally.
    ASSERT_TRUE(cd.FireFinalize());
    Pump();
    ASSERT_EQ(job->Job().State(), JobState::Finalizing);
    // A new request after the engine began finalizing.
    StopProbe late;
    late.stop.Ask();
    const std::size_t boxesBefore = boxes.Texts().size();
    late.Poll(*job);
    // A second poll repeats no refusal, and the refused stop shows no box.
    late.Poll(*job);
    EXPECT_EQ(late.steps, std::vector<Step>{Step::Refused});
    EXPECT_EQ(late.texts, std::vector<std::string>{kStopRefusedText});
    ASSERT_TRUE(cd.FireBurnDone(nullptr));
    Pump();
    // Even after the burn ends, the refused request adds nothing.
    late.Poll(*job);
    EXPECT_EQ(late.steps.size(), 1u);
    EXPECT_EQ(Log().back(), "Done!");
    EXPECT_EQ(boxes.Texts().size(), boxesBefore);
    EXPECT_EQ(StartingLines(Log()), 1);
    EXPECT_EQ(Count("Burn"), 1);
    // Given stays false, because the stop was only refused.
    EXPECT_FALSE(late.stop.Given());
}

// Multiplexing and authoring a full disc take minutes: a stop ends the running tool at once,
// and the job leaves none of its segments behind.
struct DvdStopTest : DvdJobTest {
    // Stops the job of two files in `state` (multiplexing the second file, or authoring).
    void StopWhile(JobState state) {
        // Two files, so that the first file's segment already exists when the stop comes during
        // the second file or during authoring.
        Writer(engines::FakeDvdMedium::BlankDvdR());
        Open(DISC_DVD, {Fixture("dvd_pal_mpa.mpg"), Fixture("dvd_ntsc_ac3.mpg")});
        // One script entry for each file, each giving one segment.
        mplex.script = {{{4096}, 0}, {{4096}, 0}};
        job->OnStart();
        DemuxAndMux(0);
        // The second file's demultiplexing is done, so the job is multiplexing it now.
        ASSERT_TRUE(mpgtx.DemuxDone());
        Pump();
        // For the authoring case, the second multiplex is allowed to finish so that the job
        // reaches authoring.
        if (state == JobState::Authoring) {
            mplex.Finish();
            ASSERT_TRUE(PumpUntil([&] { return job->Job().State() != JobState::Multiplexing; }));
        }
        ASSERT_EQ(job->Job().State(), state);
        // The first segment exists before the stop, so 1118 shows that the stop removed it.
        ASSERT_TRUE(fs::exists(Work() + "000_1.mpg"));
        // During these stages Stop is enabled and Cancel is disabled.
        EXPECT_EQ(job->View().startCaption, "Stop");
        EXPECT_TRUE(job->View().startEnabled);
        EXPECT_FALSE(job->View().cancelEnabled);

        StopProbe probe;
        probe.stop.Ask();
        boxes.Answer(IDOK);
        probe.Poll(*job);
        EXPECT_EQ(probe.steps, std::vector<Step>{Step::Given});
        EXPECT_EQ(boxes.Texts().back(),
                  state == JobState::Multiplexing ? kAbortMuxQuestion : kAbortAuthorQuestion);
        // A stop during multiplexing aborts the multiplexer. During authoring the tool is aborted
        // and then reported as failed, as a tool that ends on the abort would be.
        if (state == JobState::Multiplexing) {
            EXPECT_EQ(mplex.Aborts(), 1);
        } else {
            EXPECT_EQ(author.aborts, 1);
            ASSERT_TRUE(author.Fail("stopped"));
        }
        ASSERT_TRUE(PumpUntil([&] { return !job->Job().Running(); }));
        std::vector<std::string> log = Log();
        EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()),
                  (std::vector<std::string>{kAbortedByUserLog, "Failed!"}));
        EXPECT_EQ(StartingLines(log), 1);
        EXPECT_EQ(mpgtx.demuxInputs.size(), 2u);
        EXPECT_EQ(author.calls.size(), state == JobState::Authoring ? 1u : 0u);
        // No .mpg file is left in the work folder, from either file.
        EXPECT_EQ(testfiles::FilesIn(Work(), ".mpg").size(), 0u);
        EXPECT_EQ(Count("Burn"), 0);
    }
};

TEST_F(DvdStopTest, AStopWhileMultiplexingEndsMplexAndLeavesNoSegments) {
    StopWhile(JobState::Multiplexing);
}

TEST_F(DvdStopTest, AStopWhileAuthoringEndsDvdauthorAndLeavesNoSegments) {
    StopWhile(JobState::Authoring);
}

TEST_F(DvdJobTest, AStopWhileFinalizingIsRefusedAndTheDiscFinished) {
    Writer(engines::FakeDvdMedium::BlankDvdR());
    Open(DISC_DVD, {Fixture("dvd_pal_mpa.mpg")});
    ASSERT_NO_FATAL_FAILURE(StartOneFileUpToTheBurn());
    // Data is written and finalization begins, with no write end yet, so the job stays in
    // Finalizing.
    dvdEngine.PushProgress(engines::kDvdWrittenEvent, 1000, 500);
    dvdEngine.PushProgress(engines::kDvdFinalizeEvent, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return job->Job().State() == JobState::Finalizing; }));
    StopProbe late;
    late.stop.Ask();
    // A stop asked during finalization is refused at the first poll, with its text.
    late.Poll(*job);
    EXPECT_EQ(late.steps, std::vector<Step>{Step::Refused});
    EXPECT_EQ(late.texts, std::vector<std::string>{kStopRefusedText});
    dvdEngine.PushWriteEnd();
    ASSERT_TRUE(PumpUntil([&] { return job->Job().State() == JobState::Idle; }));
    // After the write ends the refusal is not repeated, and the job finishes normally.
    late.Poll(*job);
    EXPECT_EQ(late.steps.size(), 1u);
    EXPECT_EQ(Log().back(), "Done!");
    EXPECT_EQ(StartingLines(Log()), 1);
}

// ---- write options and their outcomes ----

// The engine's own lines (a tool's warning, the verify result) land in the log where the engine
// sent them: before the event that followed them.
TEST_F(CdJobTest, AFailedVerifyEndsAsAFailureAfterTheEnginesLines) {
    ASSERT_NO_FATAL_FAILURE(StartUpToTheBurn("vcd_pal.mpg"));
    // The engine's own lines are logged in the order they arrive, between the job's lines.
    ASSERT_TRUE(cd.FireLog("cdrdao: WARNING: Unit not ready, still trying..."));
    cd.FireFinalize();
    ASSERT_TRUE(cd.FireLog("Verify: track 1 differs from the image at sector 1234."));
    // A reason passed with the burn's end makes the burn a failure, even after finalization.
    cd.FireBurnDone("Verify failed: the disc differs from the image.");
    Pump();
    std::vector<std::string> log = Log();
    ASSERT_GE(log.size(), 6u);
    EXPECT_EQ(
        std::vector<std::string>(log.end() - 6, log.end()),
        (std::vector<std::string>{"Burning...", "cdrdao: WARNING: Unit not ready, still trying...",
                                  "Finalize the driver...",
                                  "Verify: track 1 differs from the image at sector 1234.",
                                  "Verify failed: the disc differs from the image.", "Failed!"}));
    EXPECT_FALSE(job->Job().Succeeded());
    // The status shows the engine's reason rather than a generic failure.
    EXPECT_EQ(job->View().status, "Verify failed: the disc differs from the image.");
}

TEST_F(CdJobTest, ASimulationEndsSayingNothingWasWrittenAndOffersARealBurn) {
    Writer(engines::FakeCdMedium::BlankCdR());
    Open(DISC_VCD, {Fixture("vcd_pal.mpg")});
    // In simulation mode the fake engine reports a normal burn, but the job must not count it as
    // burned.
    job->writeOptions.simulate = true;
    job->OnStart();
    BuildAndBurn();
    std::vector<std::string> log = Log();
    EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()),
              (std::vector<std::string>{kSimulationDoneLog, "Done!"}));
    EXPECT_EQ(job->View().status, kSimulationDoneLog);
    // A simulation does not count as a burned disc. Cancel and the prompt stay as before the first
    // burn.
    EXPECT_FALSE(job->Burned());
    EXPECT_EQ(job->View().cancelCaption, "Cancel");
    EXPECT_EQ(job->View().prompt, kPromptBurn);

    // The next Start without simulation burns the same image for real.
    job->writeOptions.simulate = false;
    job->OnStart();
    ASSERT_EQ(job->Job().State(), JobState::Burning);
    cd.FireBurnDone(nullptr);
    Pump();
    EXPECT_EQ(Log().back(), "Done!");
    EXPECT_EQ(Log()[Log().size() - 2], "Burned the disc successfully.");
    EXPECT_TRUE(job->Burned());
    EXPECT_EQ(job->View().prompt, kPromptBurnAnother);
}

TEST_F(CdJobTest, AFailedEraseEndsTheJobWithTheEnginesReason) {
    Writer(engines::FakeCdMedium::CdRwWithData());
    Open(DISC_VCD, {Fixture("vcd_pal.mpg")});
    boxes.Answer(IDYES);
    job->OnStart();
    ASSERT_EQ(job->Job().State(), JobState::Erasing);
    ASSERT_TRUE(cd.FireLog("cdrdao: ERROR: Blanking failed."));
    // An erase end with a non-zero code is a failed erase. The engine's line logged before it
    // stays ahead of the failure line.
    ASSERT_TRUE(cd.FireEraseDone(1));
    Pump();
    EXPECT_EQ(Log(), (std::vector<std::string>{"Starting...", "Erasing the disc...",
                                               "cdrdao: ERROR: Blanking failed.",
                                               "Failed to erase the disc.", "Failed!"}));
    EXPECT_EQ(job->View().status, "Failed to erase the disc.");
    EXPECT_FALSE(job->Job().Running());
    EXPECT_FALSE(job->BuildRunning());
    // The erase timer stops and Start is enabled again after the failure. No burn is attempted.
    EXPECT_FALSE(job->View().eraseTimer);
    EXPECT_EQ(Count("Burn"), 0);
    EXPECT_TRUE(job->View().startEnabled);
}

// Interrupting the finalization leaves a disc no player reads: Stop says so and the burn ends as
// it would have, whether pressed while finalizing or answered after the engine began to.
TEST_F(CdJobTest, StopWhileFinalizingIsRefusedWithTheReason) {
    ASSERT_NO_FATAL_FAILURE(StartUpToTheBurn("vcd_pal.mpg"));
    // The engine begins finalizing while the abort question is open. The IDOK answer then comes
    // too late to abort.
    boxes.meanwhile = [&] {
        cd.FireFinalize();
        Pump();
    };
    boxes.Answer(IDOK);
    job->OnStart(); // the abort question, answered once finalizing has begun
    ASSERT_EQ(job->Job().State(), JobState::Finalizing);
    // The answer is refused with the finalizing message instead of an abort.
    EXPECT_EQ(boxes.Texts(),
              (std::vector<std::string>{kAbortBurnQuestion, kFinalizingStopMessage}));
    // Stop stays shown and enabled during finalization, so it can be pressed again and is refused
    // each time.
    EXPECT_EQ(job->View().startCaption, "Stop");
    ASSERT_TRUE(job->View().startEnabled);
    // A press while finalizing asks no question and shows only the message.
    job->OnStart(); // pressed while finalizing: no question, only the reason
    EXPECT_EQ(boxes.Texts().size(), 3u);
    EXPECT_EQ(boxes.Texts().back(), kFinalizingStopMessage);
    EXPECT_EQ(Count("Abort"), 0);
    EXPECT_EQ(job->Job().State(), JobState::Finalizing);
    cd.FireBurnDone(nullptr);
    Pump();
    EXPECT_EQ(Log().back(), "Done!");
    EXPECT_EQ(StartingLines(Log()), 1);
    EXPECT_EQ(Count("Burn"), 1);
}

TEST_F(DvdJobTest, StopWhileFinalizingIsRefusedWithTheReason) {
    Writer(engines::FakeDvdMedium::BlankDvdR());
    Open(DISC_DVD, {Fixture("dvd_pal_mpa.mpg")});
    ASSERT_NO_FATAL_FAILURE(StartOneFileUpToTheBurn());
    dvdEngine.PushProgress(engines::kDvdWrittenEvent, 1000, 500);
    // The test waits until Start (labelled Stop) is enabled during the burn before pressing it.
    ASSERT_TRUE(PumpUntil([&] { return job->View().startEnabled; }));
    // The finalize event is pushed and handled while the question is open, so the answer again
    // meets a finalizing job.
    boxes.meanwhile = [&] {
        dvdEngine.PushProgress(engines::kDvdFinalizeEvent, 0, 0);
        ASSERT_TRUE(PumpUntil([&] { return job->Job().State() == JobState::Finalizing; }));
    };
    boxes.Answer(IDOK);
    job->OnStart();
    ASSERT_EQ(job->Job().State(), JobState::Finalizing);
    job->OnStart();
    // The first message answers the question. The second comes from the press at 1260.
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{kAbortBurnQuestion, kFinalizingStopMessage,
                                                       kFinalizingStopMessage}));
    const std::vector<std::string> calls = dvdEngine.Calls();
    // Neither refusal sends Abort to the DVD engine.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Abort"), 0);
    dvdEngine.PushWriteEnd();
    ASSERT_TRUE(PumpUntil([&] { return job->Job().State() == JobState::Idle; }));
    EXPECT_EQ(Log().back(), "Done!");
    EXPECT_EQ(StartingLines(Log()), 1);
}

TEST_F(DvdJobTest, ASimulationAndAFailedEraseSayWhatHappened) {
    {
        Writer(engines::FakeDvdMedium::BlankDvdR());
        Open(DISC_DVD, {Fixture("dvd_pal_mpa.mpg")});
        job->writeOptions.simulate = true;
        ASSERT_NO_FATAL_FAILURE(StartOneFileUpToTheBurn());
        ASSERT_NO_FATAL_FAILURE(FinishBurn());
        std::vector<std::string> log = Log();
        EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()),
                  (std::vector<std::string>{kSimulationDoneLog, "Done!"}));
        EXPECT_FALSE(job->Burned());
        EXPECT_EQ(job->View().prompt, kPromptBurn);
    }
    // The second part reuses the fixture. Writer replaces the devices and Open replaces the job.
    Writer(engines::FakeDvdMedium::DvdRwWithData());
    // The erase fails with the given result. The job must stop before demultiplexing anything.
    dvdEngine.failures["Erase"] = {1, 0, "blank failed"};
    Open(DISC_DVD, {Fixture("dvd_pal_mpa.mpg")});
    // The count includes the demultiplexing from the first part, so only growth after this point
    // matters.
    const std::size_t demuxed = mpgtx.demuxInputs.size();
    boxes.Answer(IDYES);
    job->OnStart();
    ASSERT_TRUE(PumpUntil([&] { return !job->Job().Running(); }));
    std::vector<std::string> log = Log();
    EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()),
              (std::vector<std::string>{"Failed to erase the disc.", "Failed!"}));
    EXPECT_EQ(mpgtx.demuxInputs.size(), demuxed);
}

// The speed list offers the drive's own speed and what the selected writer reports; a speed
// the next writer does not offer goes back to the drive's own.
TEST_F(CdJobTest, SpeedsFollowTheSelectedWriter) {
    cd.devices = {
        {"E: PELLAM CDRW", engines::kCdWriterCapabilities, engines::FakeCdMedium::BlankCdR()},
        {"F: OTHER CDRW", engines::kCdWriterCapabilities, engines::FakeCdMedium::NoDisc()}};
    // The speeds are keyed by the drive letter that starts the writer's name. The second writer
    // has none listed.
    cd.writeSpeeds['E'] = {4, 10, 16};
    Open(DISC_VCD, {Fixture("vcd_pal.mpg")});
    ASSERT_EQ(job->writers.GetCurSel(), 0);
    // The rows are the drive's own speed first, then each reported speed with an "x", in the given
    // order.
    EXPECT_EQ(job->SpeedRows(), (std::vector<std::string>{kDriveOwnSpeedRow, "4x", "10x", "16x"}));
    EXPECT_EQ(job->SpeedRow(), 0);
    EXPECT_EQ(job->writeOptions.speed, engines::kDriveOwnSpeed);
    // Row 3 is the third reported speed, 16, because row 0 is the drive's own speed.
    job->OnSpeedChosen(3);
    EXPECT_EQ(job->writeOptions.speed, 16);
    EXPECT_EQ(job->SpeedRow(), 3);
    // The second writer offers no speeds, so 16 is not available and the speed goes back to the
    // drive's own.
    job->OnWriterChosen(1);
    EXPECT_EQ(job->SpeedRows(), std::vector<std::string>{kDriveOwnSpeedRow});
    EXPECT_EQ(job->writeOptions.speed, engines::kDriveOwnSpeed);
    job->OnWriterChosen(0);
    job->OnSpeedChosen(1);
    EXPECT_EQ(job->writeOptions.speed, 4);
    // A row outside the list also gives the drive's own speed.
    job->OnSpeedChosen(9); // a row the list does not have
    EXPECT_EQ(job->writeOptions.speed, engines::kDriveOwnSpeed);
}

TEST_F(DvdJobTest, SpeedsComeFromTheDvdWriter) {
    Writer(engines::FakeDvdMedium::BlankDvdR());
    dvdEngine.writeSpeeds = {4, 8};
    Open(DISC_DVD, {Fixture("dvd_pal_mpa.mpg")});
    EXPECT_EQ(job->SpeedRows(), (std::vector<std::string>{kDriveOwnSpeedRow, "4x", "8x"}));
    // After reading the speeds, the dialog leaves no engine run going and no device open.
    EXPECT_EQ(dvdEngine.Running(), 0);
    EXPECT_EQ(dvdEngine.OpenDevices(), 0);
    // The CD driver choice is disabled in DVD mode.
    EXPECT_FALSE(job->View().cdDriverEnabled);
}

// The CD driver comes from the settings and a choice goes back into them; a running job locks
// every option like the other inputs.
TEST_F(CdJobTest, CdDriverIsKeptInTheSettingsAndOptionsLockWhileAJobRuns) {
    settings.cdDriver = engines::CdDriver::GenericMmc;
    Writer(engines::FakeCdMedium::BlankCdR());
    Open(DISC_VCD, {Fixture("vcd_pal.mpg")});
    EXPECT_EQ(job->writeOptions.cdDriver, engines::CdDriver::GenericMmc);
    // A driver choice is written straight back into the settings.
    job->OnCdDriverChosen(engines::CdDriver::GenericMmcRaw);
    EXPECT_EQ(settings.cdDriver, engines::CdDriver::GenericMmcRaw);
    EXPECT_TRUE(job->View().writeOptionsEnabled);
    EXPECT_TRUE(job->View().cdDriverEnabled);
    // While the job runs, the write options and the driver choice are both locked. They unlock
    // again when the burn ends.
    job->OnStart();
    ASSERT_TRUE(job->Job().Running());
    EXPECT_FALSE(job->View().writeOptionsEnabled);
    EXPECT_FALSE(job->View().cdDriverEnabled);
    ASSERT_TRUE(PumpUntil([&] { return job->Job().State() != JobState::CreatingCueImage; }));
    cd.FireBurnDone(nullptr);
    Pump();
    EXPECT_TRUE(job->View().writeOptionsEnabled);
    EXPECT_TRUE(job->View().cdDriverEnabled);
}
