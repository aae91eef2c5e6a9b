/*
 * Drives DvdWriter against a scripted fake engine and checks what it shows and posts. It covers
 * drive discovery into a combo, the inserted-disc check, a threaded erase and a threaded burn of a
 * DVD-Video folder. Each test sets up the fake's drives, media, failing roles or progress script
 * and starts the writer. It then either joins the writer's thread and pumps the manual message
 * loop once, or pumps until a given event arrives. The checks cover the window events in order,
 * message box texts, the engine's call log, whether the disc was ejected, and that the engine, its
 * devices and its nodes were all released.
 */
#include "burner/writers/dvd_writer.h"
#include "engines/dvd/fake_dvd_engine.h"
#include "event_window.h"
#include "platform/manual_message_loop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace engines;
using testwindow::Event;
using testwindow::EventWindow;
namespace fs = std::filesystem;

namespace {

// True if the fake's call log holds an "Eject" entry anywhere, whatever its position or count.
bool EngineEjected(const FakeDvdEngine& engine) {
    for (const std::string& call : engine.Calls())
        if (call == "Eject") return true;
    return false;
}

// Notes how many posted messages were waiting when each box came up, to tell whether a thread
// posted its failure before or after showing it.
struct OrderedBoxes : platform::RecordingMessageBoxes {
    // Must be set before any box is shown, since Show reads the pending count through it.
    platform::ManualMessageLoop* loop = nullptr;
    std::vector<std::size_t> pendingAtShow;
    int Show(const std::string& text, const std::string& caption, unsigned type) override {
        // The count is taken before the box is recorded, so a failure posted before the box is
        // counted and one posted after it is not.
        pendingAtShow.push_back(loop->Pending());
        return RecordingMessageBoxes::Show(text, caption, type);
    }
};

// Default address of every helper-built drive; the disc, erase and burn calls below pass 1, 0, 2,
// 0 to reach it.
const DvdDeviceAddress kAddress{1, 0, 2, 0};

// Builds a fake drive holding `medium` with the given identity; fields not set here keep the
// fake's defaults.
FakeDvdDevice Writer(const FakeDvdMedium& medium, std::string vendor = "PIONEER",
                     std::string product = "DVD-RW DVR-111D",
                     std::string name = "\\\\.\\E:", DvdDeviceAddress address = kAddress) {
    FakeDvdDevice d;
    d.address = address;
    d.vendor = vendor;
    d.product = product;
    d.name = name;
    d.medium = medium;
    return d;
}

// The writer is built from engine and boxes, which are declared above it and so are constructed
// first.
struct DvdWriterTest : ::testing::Test {
    platform::ManualMessageLoop loop;
    EventWindow window;
    FakeDvdEngine engine;
    platform::RecordingMessageBoxes boxes;
    DvdWriter writer{engine, boxes};

    // Ties the window to the fixture's loop before any test starts a writer thread.
    void SetUp() override { window.AttachLoop(&loop); }

    // Pumps until the window has the message, or a few seconds have passed.
    bool PumpUntil(unsigned message, platform::WPARAM wParam) {
        return window.PumpUntil(loop, message, wParam, std::chrono::seconds(10));
    }
    // Lets the thread end and delivers whatever it posted.
    void Finish() {
        // Joining first means everything the thread posted is already queued when the single Pump
        // delivers it.
        writer.Join();
        loop.Pump();
    }
    // A clean end leaves the fake with no running engine, no open device and no live file-tree
    // node.
    void ExpectEngineClosed() {
        EXPECT_EQ(engine.Running(), 0);
        EXPECT_EQ(engine.OpenDevices(), 0);
        EXPECT_EQ(engine.LiveNodes(), 0);
    }
    bool Ejected() const { return EngineEjected(engine); }
};

// --- discovery -----------------------------------------------------------------------------

TEST_F(DvdWriterTest, ListsDvdWritersOnly) {
    // Three drives: the second is marked unable to write DVDs and must be dropped, and the third's
    // vendor is a single space.
    engine.devices = {
        Writer(FakeDvdMedium::NoDisc(), "PIONEER", "DVR-111D", "\\\\.\\E:", {1, 0, 0, 0}),
        Writer(FakeDvdMedium::NoDisc(), "LITE-ON", "CD-RW", "\\\\.\\F:", {1, 0, 1, 0}),
        Writer(FakeDvdMedium::NoDisc(), " ", "USB DVD Writer", "\\\\.\\G:", {2, 1, 0, 0})};
    engine.devices[1].writesDvd = false;
    WriterCombo combo;
    writer.ListDvdWriters(combo);
    // The first row carries drive letter, vendor and product; the space-vendor drive shows only
    // its product. The first row is selected.
    EXPECT_EQ(combo.rows, (std::vector<std::string>{"E: PIONEER DVR-111D", "USB DVD Writer"}));
    EXPECT_EQ(combo.selected, 0);
    ASSERT_EQ(writer.WriterCount(), 2);
    // Writer(1) is the third fake drive because the non-DVD drive was skipped; its port, bus and
    // drive name (without the device prefix) carry over.
    EXPECT_EQ(writer.Writer(1).port, 2u);
    EXPECT_EQ(writer.Writer(1).bus, 1u);
    EXPECT_EQ(writer.Writer(1).driveName, "G:");
    EXPECT_TRUE(boxes.Texts().empty());
    // The second recorded engine call, matched literally with its arguments.
    EXPECT_EQ(engine.Calls()[1], "FindDevice(5,0)");
    ExpectEngineClosed();
}

TEST_F(DvdWriterTest, TheEleventhDvdWriterIsNotListed) {
    // Eleven writers with distinct addresses; only ten rows fit and the last is P9, so P10 is
    // dropped.
    for (std::uint8_t i = 0; i < 11; ++i)
        engine.devices.push_back(Writer(FakeDvdMedium::NoDisc(), "V", "P" + std::to_string(i),
                                        "\\\\.\\E:", {i, 0, 0, 0}));
    WriterCombo combo;
    writer.ListDvdWriters(combo);
    EXPECT_EQ(combo.GetCount(), 10);
    EXPECT_EQ(combo.rows.back(), "E: V P9");
    ExpectEngineClosed();
}

TEST_F(DvdWriterTest, DiscoveryFailures) {
    struct Case {
        const char* role;
        FakeDvdFailure failure;
        std::vector<std::string> shown;
        int rows;
    };
    // Per failing role: the box texts expected and the rows listed. An UpStart failure shows no
    // box at all.
    const std::vector<Case> cases = {
        {"UpStart", {3, 0, ""}, {}, 0},
        {"Create",
         {3, 9, "busy"},
         {"Start DVD Burner Engine failed! \n\nFindDeviceCallback:Create() failed, exception 3, "
          "status 9, text 'busy'\n"},
         0},
        {"GetDeviceNameByDeviceAddress",
         {26, 0, ""},
         {"Create DVD Burner Engine failed! \n\nFindDeviceback:GetDeviceNameByDeviceAddress() "
          "failed, exception 26 ( 0x1a )\n"},
         0},
    };
    // Each case gets its own engine, boxes and writer, so failures and recorded boxes do not carry
    // over between cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        FakeDvdEngine engine;
        platform::RecordingMessageBoxes boxes;
        DvdWriter writer(engine, boxes);
        engine.devices = {Writer(FakeDvdMedium::NoDisc())};
        engine.failures[c.role] = c.failure;
        WriterCombo combo;
        writer.ListDvdWriters(combo);
        EXPECT_EQ(boxes.Texts(), c.shown);
        EXPECT_EQ(combo.GetCount(), c.rows);
        // After any discovery failure nothing is selected and the engine is not left running.
        EXPECT_EQ(combo.selected, -1);
        EXPECT_EQ(engine.Running(), 0);
        EXPECT_EQ(engine.OpenDevices(), 0);
    }
}

// --- disc check ----------------------------------------------------------------------------

TEST_F(DvdWriterTest, DiscCheckForEachMedium) {
    const char* notWritable = "The inserted disc is not a writable dvd disc. Please insert a "
                              "writable dvd disc into the driver.";
    const char* notEmpty = "The inserted disc is not a empty dvd disc. Please insert a blank "
                           "disc into the driver.";
    struct Case {
        const char* name;
        FakeDvdMedium medium;
        DvdDiscInfo info;
        std::vector<std::string> shown;
        bool ejected;
    };
    FakeDvdMedium plusRw{true, 13, 2, 7}; // erasable byte 2 is not the erasable 1
    // Expected info is {isWritableDvd, isErasable, isBlank}. Erasable discs pass even with data. A
    // written DVD-R is refused as not empty, and a CD as not writable. Each refused disc is
    // ejected.
    const std::vector<Case> cases = {
        {"blank DVD-R", FakeDvdMedium::BlankDvdR(), {1, 0, 1}, {}, false},
        {"blank DVD-RW", FakeDvdMedium::BlankDvdRw(), {1, 1, 1}, {}, false},
        {"DVD-RW with data", FakeDvdMedium::DvdRwWithData(), {1, 1, 0}, {}, false},
        {"DVD+RW, erasable 2, with data", plusRw, {1, 2, 0}, {}, false},
        {"DVD-R with data", FakeDvdMedium::DvdRWithData(), {0, 0, 0}, {notEmpty}, true},
        {"CD-R", FakeDvdMedium::CdR(), {0, 0, 1}, {notWritable}, true},
        {"no disc",
         FakeDvdMedium::NoDisc(),
         {0, 0, 0},
         {"No disc in the writer. Please insert a writable dvd disc into the driver."},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDvdEngine engine;
        platform::RecordingMessageBoxes boxes;
        DvdWriter writer(engine, boxes);
        engine.devices = {Writer(c.medium)};
        DvdDiscInfo info;
        // The four numbers match kAddress, the address of the helper-built drive.
        writer.GetInsertedDiscInfo(info, 1, 0, 2, 0);
        EXPECT_EQ(info.isWritableDvd, c.info.isWritableDvd);
        EXPECT_EQ(info.isErasable, c.info.isErasable);
        EXPECT_EQ(info.isBlank, c.info.isBlank);
        EXPECT_EQ(boxes.Texts(), c.shown);
        EXPECT_EQ(EngineEjected(engine), c.ejected);
        EXPECT_EQ(engine.Running(), 0);
        EXPECT_EQ(engine.OpenDevices(), 0);
    }
}

TEST_F(DvdWriterTest, DiscCheckEngineFailures) {
    struct Case {
        const char* role;
        std::string shown;
        bool ejected;
    };
    // Every role fails with exception 7, status 4, text "no access". UpStart and Create failures
    // eject nothing; the two disc-query failures eject.
    const std::vector<Case> cases = {
        {"UpStart",
         "Initialize DVD Burner Engine failed! \n\nGetInsertedDiscInfo: UpStart() failed, "
         "exception 7\n",
         false},
        {"Create",
         "Start DVD Burner Engine failed! \n\nGetInsertedDiscInfo: Create() failed, exception 7, "
         "status 4, text 'no access'\n",
         false},
        {"GetTrackInformation", "Please insert a blank writable DVD disc into the driver.", true},
        {"GetDiscInformation",
         "Get disc info failed. Please insert a writable dvd disc into the driver.\n\n"
         "GetInsertedDiscInfo:GetDiscInformation() failed, exception 7, status 4, text 'no "
         "access'\n",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        FakeDvdEngine engine;
        platform::RecordingMessageBoxes boxes;
        DvdWriter writer(engine, boxes);
        engine.devices = {Writer(FakeDvdMedium::BlankDvdR())};
        engine.failures[c.role] = {7, 4, "no access"};
        DvdDiscInfo info;
        // Preset to 1 so the check proves a failure clears the flag rather than leaving the old
        // value.
        info.isWritableDvd = 1;
        writer.GetInsertedDiscInfo(info, 1, 0, 2, 0);
        EXPECT_EQ(info.isWritableDvd, 0);
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{c.shown});
        EXPECT_EQ(EngineEjected(engine), c.ejected);
        EXPECT_EQ(engine.Running(), 0);
        EXPECT_EQ(engine.OpenDevices(), 0);
    }
}

// --- erase ---------------------------------------------------------------------------------

TEST_F(DvdWriterTest, EraseReportsStartAndEnd) {
    engine.devices = {Writer(FakeDvdMedium::DvdRwWithData())};
    writer.StartDvdErase(&window, 1, 0, 2, 0);
    Finish();
    // Erase posts wParam 0 when it starts and 2 when it ends, and shows no box.
    EXPECT_EQ(window.events,
              (std::vector<Event>{{WM_DVD_ERASE_EVENT, 0, 0}, {WM_DVD_ERASE_EVENT, 2, 0}}));
    EXPECT_TRUE(boxes.Texts().empty());
    std::vector<std::string> calls = engine.Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "SetSpeeds(65535,65535)"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "Create(64)"), calls.end());
    // Erase(1) is third from the end of the log, so exactly two engine calls follow the erase.
    EXPECT_EQ(calls.end()[-3], "Erase(1)");
    ExpectEngineClosed();
}

TEST_F(DvdWriterTest, EraseFailuresPostFirstThenShow) {
    struct Case {
        const char* role;
        std::string shown;
        bool ejected;
    };
    // Every role fails with exception 5, status 2, text "gone". UpStart and Create failures eject
    // nothing; the later ones eject.
    const std::vector<Case> cases = {
        {"UpStart", "Initialize DVD Burner Engine failed!\n\nBlank:UpStart() failed, exception 5\n",
         false},
        {"Create",
         "Start DVD Burner Engine failed!\n\nBlank:Create() failed, exception 5, status 2, text "
         "'gone'\n",
         false},
        {"TestUnitReady",
         "No disc in the writer. Please insert a writable dvd disc into the driver.", true},
        {"GetSpeeds",
         "Get DVD Burner Engine speed failed!\n\nBlank:GetSpeeds() failed, exception 5, status "
         "2, text 'gone'\n",
         true},
        {"Erase",
         "Erase DVD disc failed!\n\nBlank: Erase() failed, exception 5, status 2, text 'gone'\n",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        platform::ManualMessageLoop loop;
        EventWindow window;
        window.AttachLoop(&loop);
        FakeDvdEngine engine;
        OrderedBoxes boxes;
        boxes.loop = &loop;
        {
            // Scoped so the writer is destroyed before the pump; the checks below rely on
            // everything its thread posted and showed being in place by then.
            DvdWriter writer(engine, boxes);
            engine.devices = {Writer(FakeDvdMedium::DvdRwWithData())};
            engine.failures[c.role] = {5, 2, "gone"};
            writer.StartDvdErase(&window, 1, 0, 2, 0);
        }
        loop.Pump();
        EXPECT_EQ(window.events,
                  (std::vector<Event>{{WM_DVD_ERASE_EVENT, 0, 0}, {WM_DVD_ERASE_EVENT, 1, 0}}));
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{c.shown});
        // Two queued messages at the time of the box, started then failed, show the failure is
        // posted before its box appears.
        EXPECT_EQ(boxes.pendingAtShow, std::vector<std::size_t>{2}); // started, failed
        EXPECT_EQ(EngineEjected(engine), c.ejected);
        EXPECT_EQ(engine.Running(), 0);
        EXPECT_EQ(engine.OpenDevices(), 0);
    }
}

// --- write ---------------------------------------------------------------------------------

class DvdFolder {
  public:
    // Builds a minimal DVD-Video folder under a fresh temporary directory: an empty AUDIO_TS and
    // five small VIDEO_TS files. root_ keeps a trailing slash.
    DvdFolder() {
        char pattern[] = "/tmp/pellam_dvd_XXXXXX";
        // mkdtemp replaces the XXXXXX with a unique suffix and creates the directory.
        root_ = std::string(mkdtemp(pattern)) + "/";
        fs::create_directories(root_ + "VIDEO_TS");
        fs::create_directories(root_ + "AUDIO_TS");
        for (const char* f :
             {"VIDEO_TS.IFO", "VIDEO_TS.BUP", "VTS_01_0.IFO", "VTS_01_1.VOB", "VTS_01_0.BUP"})
            std::ofstream(root_ + "VIDEO_TS/" + f) << "data";
    }
    ~DvdFolder() {
        std::error_code ec;
        // The error_code overload keeps cleanup from throwing out of the destructor.
        fs::remove_all(root_, ec);
    }
    const std::string& Root() const { return root_; }

  private:
    std::string root_;
};

TEST_F(DvdWriterTest, WriteOfTheDvdFolderReportsEachStageInOrder) {
    DvdFolder folder;
    engine.devices = {Writer(FakeDvdMedium::BlankDvdR())};
    // Progress is posted as the whole percentage written of total, truncated, and only when it
    // changes. 10/1000 and 19/1000 both give 1, so the second is dropped.
    engine.PushProgress(kDvdWrittenEvent, 1000, 10);  // 1%
    engine.PushProgress(kDvdWrittenEvent, 1000, 19);  // still 1%: not posted
    engine.PushProgress(kDvdWrittenEvent, 1000, 500); // 50%
    engine.PushProgress(kDvdWrittenEvent, 1000, 1000);
    engine.PushProgress(kDvdFinalizeEvent, 0, 0);
    engine.PushWriteEnd();
    writer.StartDvdBurn(&window, folder.Root(), "HOLIDAY", 1, 0, 2, 0);
    Finish();
    // Expected order: started 0, writing 1, progress 3 with its percent, finalizing 2, and 5 last.
    EXPECT_EQ(window.events, (std::vector<Event>{{WM_DVD_BURN_EVENT, 0, 0},
                                                 {WM_DVD_BURN_EVENT, 1, 0},
                                                 {WM_DVD_BURN_EVENT, 3, 1},
                                                 {WM_DVD_BURN_EVENT, 3, 50},
                                                 {WM_DVD_BURN_EVENT, 3, 100},
                                                 {WM_DVD_BURN_EVENT, 2, 0},
                                                 {WM_DVD_BURN_EVENT, 5, 0}}));
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_EQ(engine.udfLabel, "HOLIDAY");
    // Each of the five VIDEO_TS files becomes a file node, the first being VIDEO_TS.IFO.
    ASSERT_EQ(engine.FileNodes().size(), 5u);
    EXPECT_EQ(engine.FileNodes()[0], folder.Root() + "VIDEO_TS/VIDEO_TS.IFO");
    std::vector<std::string> calls = engine.Calls();
    // Positions in the call log, compared to check the order of the calls.
    auto at = [&](const std::string& c) { return std::find(calls.begin(), calls.end(), c); };
    EXPECT_LT(at("SetBUP(1)"), at("TrackAtOnceFromTree(1,0,1,1,5)"));
    EXPECT_LT(at("TrackAtOnceFromTree(1,0,1,1,5)"), at("FinishWrite"));
    EXPECT_LT(at("FinishWrite"), at("Eject"));
    ExpectEngineClosed();
}

TEST_F(DvdWriterTest, EventsArePostedInTheOrderTheEngineSendsThem) {
    DvdFolder folder;
    engine.devices = {Writer(FakeDvdMedium::BlankDvdRw())};
    // Burning from the VIDEO_TS folder itself, trailing slash included, is also accepted.
    writer.StartDvdBurn(&window, folder.Root() + "VIDEO_TS/", "L", 1, 0, 2, 0);
    // Waiting for "writing" before scripting means every later event comes from pushes made while
    // the thread is already writing.
    ASSERT_TRUE(PumpUntil(WM_DVD_BURN_EVENT, kDvdBurnWriting));
    engine.PushProgress(kDvdFinalizeEvent, 0, 0);
    ASSERT_TRUE(PumpUntil(WM_DVD_BURN_EVENT, kDvdBurnFinalizing));
    // 60/200 is 30%. 40/200 drops to 20% and is still posted, because it differs. 41/200 truncates
    // to 20 again and is dropped. A zero total posts nothing.
    engine.PushProgress(kDvdWrittenEvent, 200, 60); // 30%
    engine.PushProgress(kDvdWrittenEvent, 200, 40); // back to 20%
    engine.PushProgress(kDvdWrittenEvent, 200, 41);
    engine.PushProgress(kDvdWrittenEvent, 0, 0); // no total: nothing to compute
    engine.PushWriteEnd();
    Finish();
    // Finalizing (2) comes before the progress events because the engine sent it first.
    EXPECT_EQ(window.events, (std::vector<Event>{{WM_DVD_BURN_EVENT, 0, 0},
                                                 {WM_DVD_BURN_EVENT, 1, 0},
                                                 {WM_DVD_BURN_EVENT, 2, 0},
                                                 {WM_DVD_BURN_EVENT, 3, 30},
                                                 {WM_DVD_BURN_EVENT, 3, 20},
                                                 {WM_DVD_BURN_EVENT, 5, 0}}));
    ExpectEngineClosed();
}

TEST_F(DvdWriterTest, AbortDuringTheWriteEndsItSilently) {
    DvdFolder folder;
    engine.devices = {Writer(FakeDvdMedium::BlankDvdR())};
    // 40 of 100 is 40%, posted before the fake blocks waiting for an abort.
    engine.PushProgress(kDvdWrittenEvent, 100, 40);
    engine.PushAwaitAbort();
    writer.StartDvdBurn(&window, folder.Root(), "L", 1, 0, 2, 0);
    ASSERT_TRUE(PumpUntil(WM_DVD_BURN_EVENT, kDvdBurnProgress));
    // Aborting once progress is seen ends the burn with 4 as the last event, with no box and no
    // eject.
    writer.AbortDvdBurn();
    Finish();
    EXPECT_EQ(window.events, (std::vector<Event>{{WM_DVD_BURN_EVENT, 0, 0},
                                                 {WM_DVD_BURN_EVENT, 1, 0},
                                                 {WM_DVD_BURN_EVENT, 3, 40},
                                                 {WM_DVD_BURN_EVENT, 4, 0}}));
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_FALSE(Ejected());
    ExpectEngineClosed();
    writer.AbortDvdBurn(); // nothing runs: no call
    // The log still ends with ShutDown from the finished run, so the second abort reached no
    // engine.
    EXPECT_EQ(engine.Calls().back(), "ShutDown");
}

TEST_F(DvdWriterTest, WriteFailuresPostFailureShowTheirTextAndEjectWhereTheyShould) {
    struct Case {
        const char* name;
        std::function<void(FakeDvdEngine&)> arrange;
        std::string shown;
        bool ejected;
    };
    // fails(role) makes that role fail with exception 6, status 3, text "bad"; medium(m) swaps the
    // drive's disc.
    auto fails = [](const char* role) {
        return [role](FakeDvdEngine& e) { e.failures[role] = {6, 3, "bad"}; };
    };
    auto medium = [](FakeDvdMedium m) {
        return [m](FakeDvdEngine& e) { e.devices[0].medium = m; };
    };
    // Failures from UpStart through the write-mode probe eject nothing, nor does a
    // GetTrackInformation failure. A missing or unusable disc, the disc-information query, the
    // buffer-underrun calls and the write itself all eject.
    const std::vector<Case> cases = {
        {"UpStart", fails("UpStart"),
         "Initialize DVD Burner Engine failed! \n\nDVDVideoBurn: UpStart() failed, exception 6\n",
         false},
        {"BuildUdf", fails("BuildUdf"),
         "Create UDF system failed, exception 6, status 3, text 'bad'", false},
        {"Create", fails("Create"),
         "Construct DVD burner failed!\n\nDVDVideoBurn:Create() exception 6, status 3, text 'bad'",
         false},
        {"ProbeSupportedWriteModes", fails("ProbeSupportedWriteModes"),
         "Probe supported write modes failed!\n\nDVDVideoBurn:ProbeSupportedWriteModes() "
         "exception 6, status 3, text 'bad'",
         false},
        {"no track-at-once", [](FakeDvdEngine& e) { e.taoSupported = 0; },
         "Track-At-Once is unsupported!", false},
        {"no disc", medium(FakeDvdMedium::NoDisc()),
         "No disc in the writer,please check if a disc in the writer.", true},
        {"GetTrackInformation", fails("GetTrackInformation"),
         "DVDVideoBurn: GetTrackInformation() failed, exception 6, status 3, text 'bad'\n", false},
        {"GetDiscInformation", fails("GetDiscInformation"),
         "Get disc information failed! DVDVideoBurn:GetDiscInformation() exception 6, status 3, "
         "text 'bad'\n",
         true},
        {"a CD", medium(FakeDvdMedium::CdR()),
         "The inserted disc is not a writable dvd disc. Please insert a writable dvd disc into "
         "the driver.",
         true},
        {"a DVD-RW with data", medium(FakeDvdMedium::DvdRwWithData()),
         "The inserted disc is not a empty dvd disc. Please insert a blank disc into the "
         "driver.",
         true},
        {"GetBUP", fails("GetBUP"),
         "Getting buffer underrun protection failed!\n\nDVDVideoBurn:GetBUP() exception 6, "
         "status 3, text 'bad'\n",
         true},
        {"SetBUP", fails("SetBUP"),
         "Setting buffer underrun protection failed!\n\nDVDVideoBurn:SetBUP() exception 6, "
         "status 3, text 'bad'\n",
         true},
        {"the write",
         [](FakeDvdEngine& e) {
             // A scripted return from the write step that carries a failure result instead of
             // success.
             FakeDvdWriteStep end{FakeDvdWriteStep::kReturn};
             end.result = {14, 0, "medium error"}; // 14 with a changed status is no abort
             e.PushWriteStep(end);
         },
         "Writting failed!\n\n DVDVideoBurn:TrackAtOnceFromTree() exception 14, status 0, text "
         "'medium error'\n",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DvdFolder folder;
        platform::ManualMessageLoop loop;
        EventWindow window;
        window.AttachLoop(&loop);
        FakeDvdEngine engine;
        OrderedBoxes boxes;
        boxes.loop = &loop;
        // Every case starts from a blank DVD-R, which arrange may replace.
        engine.devices = {Writer(FakeDvdMedium::BlankDvdR())};
        c.arrange(engine);
        {
            // Scoped so the writer is destroyed before the pump, as in the erase failure cases.
            DvdWriter writer(engine, boxes);
            writer.StartDvdBurn(&window, folder.Root(), "L", 1, 0, 2, 0);
        }
        loop.Pump();
        ASSERT_FALSE(window.events.empty());
        // Every failed burn starts with 0 and ends with 4, never 5.
        EXPECT_EQ(window.events.front(), (Event{WM_DVD_BURN_EVENT, 0, 0}));
        EXPECT_EQ(window.events.back(), (Event{WM_DVD_BURN_EVENT, 4, 0}));
        EXPECT_FALSE(window.Has(WM_DVD_BURN_EVENT, kDvdBurnSucceeded));
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{c.shown});
        // The failure is posted before its box, after "writing begins" for the write itself.
        std::size_t posted = std::string(c.name) == "the write" ? 3 : 2;
        EXPECT_EQ(boxes.pendingAtShow, std::vector<std::size_t>{posted});
        EXPECT_EQ(EngineEjected(engine), c.ejected);
        EXPECT_EQ(engine.Running(), 0);
        EXPECT_EQ(engine.OpenDevices(), 0);
        EXPECT_EQ(engine.LiveNodes(), 0);
    }
}

TEST_F(DvdWriterTest, AFolderWithoutTheTitleFilesIsRefusedBeforeTheEngineWrites) {
    DvdFolder folder;
    // Deleting the title's VOB leaves the folder incomplete.
    fs::remove(folder.Root() + "VIDEO_TS/VTS_01_1.VOB");
    engine.devices = {Writer(FakeDvdMedium::BlankDvdR())};
    OrderedBoxes ordered;
    ordered.loop = &loop;
    DvdWriter writer(engine, ordered);
    writer.StartDvdBurn(&window, folder.Root(), "L", 1, 0, 2, 0);
    writer.Join();
    loop.Pump();
    // This one is shown before the failure is posted.
    EXPECT_EQ(ordered.pendingAtShow, std::vector<std::size_t>{1});
    // The missing file is reported under a lower-case name.
    EXPECT_EQ(ordered.Texts(), std::vector<std::string>{"Could not find file " + folder.Root() +
                                                        "VIDEO_TS/vts_01_1.vob"});
    EXPECT_EQ(window.events.back(), (Event{WM_DVD_BURN_EVENT, 4, 0}));
    // No Create(64) in the log shows the folder check stopped the burn before the engine reached
    // that call.
    for (const std::string& c : engine.Calls())
        EXPECT_NE(c, "Create(64)");
    ExpectEngineClosed();
}

TEST_F(DvdWriterTest, ALongLabelIsCutBetweenCharacters) {
    DvdFolder folder;
    engine.devices = {Writer(FakeDvdMedium::BlankDvdR())};
    engine.PushWriteEnd();
    std::string label = std::string(254, 'a') + "\xC3\xA9"; // 256 bytes, the last letter two
    writer.StartDvdBurn(&window, folder.Root(), label, 1, 0, 2, 0);
    Finish();
    // The label is cut before the two-byte character rather than inside it, leaving 254 bytes.
    EXPECT_EQ(engine.udfLabel, std::string(254, 'a'));
    EXPECT_EQ(window.events.back(), (Event{WM_DVD_BURN_EVENT, 5, 0}));
}

TEST_F(DvdWriterTest, AFailedEjectAfterTheWriteStillSucceeds) {
    DvdFolder folder;
    engine.devices = {Writer(FakeDvdMedium::BlankDvdR())};
    // Only the final Eject fails; its text is shown, yet the last event is still 5.
    engine.failures["Eject"] = {8, 1, "tray locked"};
    engine.PushWriteEnd();
    writer.StartDvdBurn(&window, folder.Root(), "L", 1, 0, 2, 0);
    Finish();
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Ejecting the disc failed, exception 8, "
                                                      "status 1, text 'tray locked'\n"});
    EXPECT_EQ(window.events.back(), (Event{WM_DVD_BURN_EVENT, 5, 0}));
    ExpectEngineClosed();
}

} // namespace
