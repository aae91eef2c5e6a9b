/*
 * Tests CdWriter against FakeCdEngine: how it lists writers and picks one by capability and disc,
 * reads the medium record, erases, burns a cue file, shows engine errors as message boxes and
 * passes engine events on to its host. RecordingHost turns each host callback into a string so
 * order and content can be compared as one list. Tests that loop over cases build a fresh engine,
 * message boxes and writer per case, so the fake's recorded calls and failures never carry over
 * between cases.
 */
#include "burner/writers/cd_writer.h"
#include "engines/cd/fake_cd_engine.h"
#include "platform/message_boxes.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace engines;

namespace {

struct RecordingHost : CdWriterHost {
    std::vector<std::string> events;
    // Each callback appends one string, so the list shows every host call in the order it arrived.
    void SetStateValue(JobState state) override {
        events.push_back("state " + std::to_string(ToInt(state)));
    }
    void MarkBurned() override { events.push_back("burned"); }
    void LogLine(const std::string& text) override { events.push_back("log " + text); }
    void OnCdProcess(float percent) override {
        events.push_back("process " + std::to_string(percent));
    }
    void OnCdFinalize() override { events.push_back("finalize"); }
    void OnCdBurnDone(const char* text) override {
        // A null text is recorded as "(null)", an empty one as nothing after "burn done ".
        events.push_back(std::string("burn done ") + (text ? text : "(null)"));
    }
    void OnCdEraseDone(bool failed) override {
        events.push_back(failed ? "erase failed" : "erase done");
    }
};

struct CdWriterTest : ::testing::Test {
    FakeCdEngine engine;
    platform::RecordingMessageBoxes boxes;
    RecordingHost host;
    // Declared last, so it is constructed after the engine, message boxes and host it is given,
    // since members initialise in declaration order.
    CdWriter writer{engine, boxes, host};
};

// A device with only this capability bit is not a writer and is left out of the list; the writer
// cases use 0x200, 0x400 and 0x600.
const std::uint32_t kReader = 0x001;

// rows are the expected list entries, selected the expected index (-1 when the list is empty) and
// shown the expected message texts.
struct ListCase {
    const char* name;
    std::vector<FakeCdDevice> devices;
    std::vector<std::string> rows;
    int selected;
    std::vector<std::string> shown;
};

TEST_F(CdWriterTest, WriterListListsWritersAndSelectsTheOneWithACd) {
    const std::vector<ListCase> cases = {
        {"no devices", {}, {}, -1, {}},
        {"only the second is a writer",
         {{"D: reader", kReader, FakeCdMedium::BlankCdR()},
          {"E: writer", 0x200, FakeCdMedium::BlankCdR()},
          {"F: reader", kReader, FakeCdMedium::NoDisc()}},
         {"E: writer"},
         0,
         {}},
        {"two writers with CD-R: the second",
         {{"E: one", 0x400, FakeCdMedium::BlankCdR()},
          {"F: two", 0x600, FakeCdMedium::CdRWithData()}},
         {"E: one", "F: two"},
         1,
         {}},
        {"CD-RW counts as CD-R",
         {{"E: one", 0x600, FakeCdMedium::CdRwWithData()}, {"F: two", 0x600, FakeCdMedium::Dvd()}},
         {"E: one", "F: two"},
         0,
         {}},
        {"no CD anywhere: the last writer, no disc is silent",
         {{"E: one", 0x600, FakeCdMedium::NoDisc()}, {"F: two", 0x600, FakeCdMedium::Dvd()}},
         {"E: one", "F: two"},
         1,
         {}},
        // The recorder always holds a blank CD-R; a real writer keeps the selection whatever its
        // disc, so that nothing meant for a disc goes silently into a file.
        {"recorder and a real writer without a disc: the real writer",
         {{"E: recorder", 0x600 | kCdCapRecordsToFile, FakeCdMedium::BlankCdR()},
          {"D: drive", 0x600, FakeCdMedium::NoDisc()}},
         {"E: recorder", "D: drive"},
         1,
         {}},
        {"a real writer without a disc before the recorder: still the real writer",
         {{"D: drive", 0x600, FakeCdMedium::NoDisc()},
          {"E: recorder", 0x600 | kCdCapRecordsToFile, FakeCdMedium::BlankCdR()}},
         {"D: drive", "E: recorder"},
         0,
         {}},
        {"the recorder alone",
         {{"D: recorder", 0x600 | kCdCapRecordsToFile, FakeCdMedium::BlankCdR()}},
         {"D: recorder"},
         0,
         {}},
        {"a failing medium test is shown and the writer still listed",
         {{"E: one", 0x600, {5, "", 0}}},
         {"E: one"},
         0,
         {"error: engine error 5"}},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeCdEngine engine;
        platform::RecordingMessageBoxes boxes;
        // Engine and message boxes are fresh per case, while the fixture's host is shared by every
        // case.
        CdWriter writer(engine, boxes, host);
        engine.devices = c.devices;
        WriterCombo list;
        writer.FillCdWriterList(list);
        EXPECT_EQ(list.rows, c.rows);
        EXPECT_EQ(list.selected, c.selected);
        EXPECT_EQ(boxes.Texts(), c.shown);
        // Listing always leaves the engine holding the burn-image project, whatever devices were
        // found.
        EXPECT_EQ(engine.project, kCdProjectBurnImage);
    }
}

TEST_F(CdWriterTest, WriterListCallsTheEngineInOrder) {
    engine.devices = {{"D: reader", kReader, FakeCdMedium::BlankCdR()},
                      {"E: writer", 0x600, FakeCdMedium::NoDisc()}};
    WriterCombo list;
    writer.FillCdWriterList(list);
    // The project is created and all four event callbacks set before devices are enumerated; each
    // device is selected and its capabilities read, but only the writer E has its medium queried.
    const std::vector<std::string> expected = {"CreateProject(1)",
                                               "SetFinalizeEventCallback",
                                               "SetBurnDoneEventCallback",
                                               "SetProcessEventCallback",
                                               "SetEraseDoneEventCallback",
                                               "GetDevices(0)",
                                               "SetDevice(D)",
                                               "GetDeviceCapabilities",
                                               "SetDevice(E)",
                                               "GetDeviceCapabilities",
                                               "GetMediumInformation"};
    EXPECT_EQ(engine.Calls(), expected);
}

TEST_F(CdWriterTest, EngineFailuresWhileListingAreShown) {
    // A failing CreateProject does not stop the listing: GetDevices still runs, and its code 8,
    // having no text, shows as "engine error 8".
    engine.texts[7] = "cannot create";
    engine.failures["CreateProject"] = 7;
    engine.failures["GetDevices"] = 8;
    WriterCombo list;
    writer.FillCdWriterList(list);
    EXPECT_EQ(boxes.Texts(),
              (std::vector<std::string>{"error: cannot create", "error: engine error 8"}));
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(CdWriterTest, ShowEngineErrorAsksForTheTextWith2048Bytes) {
    // Code 0 shows nothing and makes no engine call; a non-zero code asks GetText with a 2048-byte
    // buffer.
    writer.ShowEngineError(0);
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_TRUE(engine.Calls().empty());
    engine.texts[3] = "Device not ready";
    writer.ShowEngineError(3);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"error: Device not ready"});
    EXPECT_EQ(engine.Calls(), std::vector<std::string>{"GetText(3,2048)"});
}

TEST_F(CdWriterTest, MediumTestPresetsTheRecord) {
    engine.devices = {{"E: writer", 0x600, FakeCdMedium::NoDisc()}};
    ASSERT_EQ(writer.SelectCdWriter('E'), 0);
    alignas(8) CdMediumInfo info; // its fields are compared by reference
    // Filling the record with 0x55 first shows that the writer itself sets the fields checked
    // below, rather than leaving them as they were.
    std::memset(&info, 0x55, sizeof info);
    EXPECT_EQ(writer.GetCdMedium(info), kCdNoDisc);
    // With no disc the record is preset to the type name "BS_NDEF" and -1 markers, and kCdNoDisc
    // is returned.
    EXPECT_STREQ(info.typeName, "BS_NDEF");
    EXPECT_EQ(info.status, -1);
    EXPECT_EQ(info.value40, -1.0);
    EXPECT_EQ(info.value68, -1);

    engine.devices[0].medium = FakeCdMedium::CdRwWithData();
    EXPECT_EQ(writer.GetCdMedium(info), 0);
    EXPECT_STREQ(info.typeName, "CD-RW");
    EXPECT_EQ(info.status, 1);
}

struct FailCase {
    const char* call;
    std::vector<std::string> calls; // what the writer called, in order
};

TEST_F(CdWriterTest, EraseSetsTheOptionAndErasesOrStopsAtTheFirstFailure) {
    // call names the engine call made to fail, and an empty name means none fails; the writer
    // stops at the failing call and then asks for its text.
    const std::vector<FailCase> cases = {
        {"", {"GetOptions", "SetOptions", "Erase(1)"}},
        {"GetOptions", {"GetOptions", "GetText(9,2048)"}},
        {"SetOptions", {"GetOptions", "SetOptions", "GetText(9,2048)"}},
        {"Erase", {"GetOptions", "SetOptions", "Erase(1)", "GetText(9,2048)"}},
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.call);
        FakeCdEngine engine;
        platform::RecordingMessageBoxes boxes;
        RecordingHost host;
        CdWriter writer(engine, boxes, host);
        engine.currentOptions.value128 = 1234;
        // A non-empty call name makes that call fail with code 9, which has no text and so shows
        // as "engine error 9".
        bool fails = *c.call != '\0';
        if (fails) engine.failures[c.call] = 9;
        EXPECT_EQ(writer.EraseCd(), fails ? -1 : 0);
        EXPECT_EQ(engine.Calls(), c.calls);
        if (fails) {
            EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"error: engine error 9"});
            EXPECT_TRUE(host.events.empty());
        } else {
            EXPECT_TRUE(boxes.Texts().empty());
            // A successful erase sets job state 1 and writes options back once, with value405 0
            // and value400 -1 while every other option read from the engine is kept.
            EXPECT_EQ(host.events, std::vector<std::string>{"state 1"});
            ASSERT_EQ(engine.setOptions.size(), 1u);
            EXPECT_EQ(engine.setOptions[0].value405, 0);
            EXPECT_EQ(engine.setOptions[0].value128, 1234); // the engine's own options kept
            EXPECT_EQ(engine.setOptions[0].value400, -1);
        }
    }
}

TEST_F(CdWriterTest, BurnHandsTheCueFileToTheEngine) {
    ASSERT_EQ(writer.BurnCdImage("/jobs/disc/VideoCD.cue", "HOLIDAY"), 0);
    EXPECT_EQ(engine.Calls(),
              (std::vector<std::string>{"GetOptions", "SetOptions", "ClearAll",
                                        "AddFile(/jobs/disc/VideoCD.cue)", "Prepare", "Burn"}));
    ASSERT_EQ(engine.addedFiles.size(), 1u);
    const CdFileRecord& r = engine.addedFiles[0];
    // The cue file goes to the root folder "\\" with flag 0 and value 2.
    EXPECT_STREQ(r.targetFolder, "\\");
    EXPECT_EQ(r.flag, 0);
    EXPECT_EQ(r.value, 2);
    ASSERT_EQ(engine.setOptions.size(), 1u);
    const CdBurnOptions& o = engine.setOptions[0];
    EXPECT_STREQ(o.label, "HOLIDAY");
    // Burning sets value405 to 1 and value400 to 8388608, where erasing sets 0 and -1.
    EXPECT_EQ(o.value405, 1);
    EXPECT_EQ(o.value400, 8388608);
    EXPECT_EQ(host.events, std::vector<std::string>{"burned"});
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(CdWriterTest, BurnFailuresShowTheirTextAndStop) {
    struct Case {
        const char* call;
        std::int32_t code;
        std::vector<std::string> shown;
        std::vector<std::string> hostEvents;
        const char* lastCall;
    };
    const std::vector<Case> cases = {
        {"GetOptions", 4, {"error: engine error 4"}, {}, "GetText(4,2048)"},
        {"SetOptions", 4, {"error: engine error 4"}, {}, "GetText(4,2048)"},
        {"ClearAll", 4, {"error: engine error 4"}, {}, "GetText(4,2048)"},
        {"AddFile", 4, {"error: engine error 4"}, {}, "GetText(4,2048)"},
        {"Prepare", 4, {"error: engine error 4"}, {}, "GetText(4,2048)"},
        {"Burn", 4, {"error: engine error 4"}, {}, "GetText(4,2048)"},
        {"Burn", 21, {kCdNoBlankDiscMessage}, {"log No blank CD Disc in writer."}, "EjectDevice"},
        {"Burn", 22, {kCdNoBlankDiscMessage}, {"log No blank CD Disc in writer."}, "EjectDevice"},
        {"Burn", 23, {kCdNoBlankDiscMessage}, {"log No blank CD Disc in writer."}, "EjectDevice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " " + std::to_string(c.code));
        FakeCdEngine engine;
        platform::RecordingMessageBoxes boxes;
        RecordingHost host;
        CdWriter writer(engine, boxes, host);
        engine.failures[c.call] = c.code;
        EXPECT_EQ(writer.BurnCdImage("/x/VideoCD.cue", "L"), -1);
        EXPECT_EQ(boxes.Texts(), c.shown);
        EXPECT_EQ(host.events, c.hostEvents);
        // The last call shows where the writer stopped: the text lookup for ordinary failures, the
        // eject for a missing blank disc.
        EXPECT_EQ(engine.Calls().back(), c.lastCall);
    }
    EXPECT_STREQ(kCdNoBlankDiscMessage, "Please insert a blank writable disc into the driver.");
}

TEST_F(CdWriterTest, LongLabelIsCutToTheField) {
    ASSERT_EQ(writer.BurnCdImage("/x/VideoCD.cue", std::string(128, 'L')), 0);
    // A 128-character label reaches the engine cut to 127 characters.
    EXPECT_EQ(std::string(engine.setOptions[0].label), std::string(127, 'L'));
}

TEST_F(CdWriterTest, EventsReachTheHostInWhateverOrderTheEngineSends) {
    WriterCombo list;
    writer.FillCdWriterList(list);
    ASSERT_EQ(writer.BurnCdImage("/x/VideoCD.cue", "L"), 0);
    // Events are forwarded as they arrive, even erase events during a burn, with no check against
    // the writer's state.
    engine.FireProcess(12.5f);
    engine.FireEraseDone();
    engine.FireEraseDone(1);
    engine.FireFinalize();
    engine.FireProcess(100.0f);
    engine.FireBurnDone("");
    engine.FireBurnDone("Write error");
    EXPECT_EQ(host.events,
              (std::vector<std::string>{"burned", "process 12.500000", "erase done", "erase failed",
                                        "finalize", "process 100.000000", "burn done ",
                                        "burn done Write error"}));
}

TEST_F(CdWriterTest, AbortDuringABurnReturnsTheEngineResult) {
    WriterCombo list;
    writer.FillCdWriterList(list);
    ASSERT_EQ(writer.BurnCdImage("/x/VideoCD.cue", "L"), 0);
    engine.FireProcess(40.0f);
    // AbortCd returns the engine's Abort result as is: 0 on success, 6 when Abort fails with 6.
    EXPECT_EQ(writer.AbortCd(), 0);
    engine.FireBurnDone("Aborted");
    EXPECT_EQ(host.events.back(), "burn done Aborted");
    EXPECT_EQ(engine.Calls().back(), "Abort");

    engine.failures["Abort"] = 6;
    EXPECT_EQ(writer.AbortCd(), 6);
    // Eject still reaches the engine after a failed abort.
    writer.EjectCd();
    EXPECT_EQ(engine.Calls().back(), "EjectDevice");
}

} // namespace
