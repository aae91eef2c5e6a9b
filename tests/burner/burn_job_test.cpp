/*
 * Checks CBurnJob, the state machine behind the burn window. Each JobState it enters sets the
 * window's captions, enabled inputs, status, bar, timers and time-stamped log lines, and the
 * ending states give the inputs back. The second half drives OnStartCd through StartRig, which
 * pairs a fake CD engine and recorded message boxes with a real temporary job folder. It checks
 * how the label, the writer and the disc in the drive decide whether the job builds an image,
 * erases first, burns a ready image, asks before stopping, or stops. Engine events (build state,
 * process, burn done, erase done) are fed in by hand in place of the engine.
 */
#include "burner/app/burn_job.h"
#include "fixed_clock.h"
#include "named_enums.h"

#include "engines/cd/fake_cd_engine.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Splits a log at each \r\n and drops the 10-character stamp, a time such as 09:05:07 plus two
// spaces. A trailing line without \r\n, or a line shorter than the stamp, is kept with a marker so
// that a missing end or stamp shows up in the comparison.
std::vector<std::string> LogTexts(const std::string& log) {
    std::vector<std::string> texts;
    std::size_t pos = 0;
    while (pos < log.size()) {
        std::size_t end = log.find("\r\n", pos);
        if (end == std::string::npos) {
            texts.push_back("<unterminated>" + log.substr(pos));
            break;
        }
        std::string line = log.substr(pos, end - pos);
        texts.push_back(line.size() >= 10 ? line.substr(10) : "<short>" + line);
        pos = end + 2;
    }
    return texts;
}

// One row of kStates: what entering the state sets, with each field's way of saying "left as it
// was".
struct StateCase {
    JobState state;
    const char* caption;        // nullptr: left as it was
    std::optional<bool> start;  // nullopt: left as it was
    std::optional<bool> cancel; // nullopt: left as it was
    const char* status;         // nullptr: left as it was
    int bar;                    // -1: left as it was
    std::vector<std::string> log;
    bool endsJob;
    JobState stateAfter;
};

// The entries with endsJob true are BurnEnded and the failures, and each of them returns the state
// to Idle. Erased also returns to Idle but leaves the job running. Multiplexed changes nothing,
// and BarReset only zeroes the bar.
const StateCase kStates[] = {
    {JobState::Erasing,
     nullptr,
     false,
     false,
     nullptr,
     -1,
     {"Erasing the disc..."},
     false,
     JobState::Erasing},
    {JobState::Erased,
     nullptr,
     {},
     {},
     nullptr,
     0,
     {"Erased the disc successfully."},
     false,
     JobState::Idle},
    {JobState::EraseFailed,
     "Start",
     true,
     true,
     "Failed to erase the disc.",
     0,
     {"Failed to erase the disc.", "Failed!"},
     true,
     JobState::Idle},
    {JobState::Burning, "Stop", true, false, nullptr, 0, {"Burning..."}, false, JobState::Burning},
    {JobState::BurnEnded, "Burn", true, true, nullptr, 0, {}, true, JobState::Idle},
    {JobState::BurnFailed, "Burn", true, true, nullptr, 0, {"Failed!"}, true, JobState::Idle},
    {JobState::Finalizing,
     "Stop",
     true,
     {},
     "Finalize the driver...",
     100,
     {"Finalize the driver..."},
     false,
     JobState::Finalizing},
    {JobState::CreatingCueImage,
     "Stop",
     true,
     false,
     nullptr,
     -1,
     {"Creating the cue image..."},
     false,
     JobState::CreatingCueImage},
    {JobState::CueImageCreated,
     "Burn",
     {},
     {},
     nullptr,
     0,
     {"Created the cue image successfully."},
     false,
     JobState::CueImageCreated},
    {JobState::CueImageFailed,
     "Start",
     true,
     true,
     "Fail to create image.",
     0,
     {"Failed to create the cue image.", "Failed!"},
     true,
     JobState::Idle},
    // Multiplexing and authoring can be stopped.
    {JobState::Authoring,
     "Stop",
     true,
     false,
     "Prepare to create DVD Image.",
     -1,
     {"Creating the DVD image..."},
     false,
     JobState::Authoring},
    {JobState::DvdImageCreated,
     nullptr,
     {},
     {},
     "Create DVD image done",
     100,
     {"Created the DVD image successfully"},
     false,
     JobState::DvdImageCreated},
    {JobState::DvdImageFailed,
     "Start",
     false,
     true,
     "Failed to create DVD image",
     0,
     {"Failed to create DVD image", "Failed!"},
     true,
     JobState::Idle},
    {JobState::Multiplexing,
     "Stop",
     true,
     false,
     "Mutliplexing ...",
     -1,
     {},
     false,
     JobState::Multiplexing},
    {JobState::Multiplexed, nullptr, {}, {}, nullptr, -1, {}, false, JobState::Multiplexed},
    {JobState::MultiplexFailed,
     "Start",
     true,
     true,
     "Failed to Multiplex",
     0,
     {"Failed to multiplex the video and audio stream", "Failed!"},
     true,
     JobState::Idle},
    {JobState::Demultiplexing,
     "Stop",
     true,
     false,
     nullptr,
     -1,
     {},
     false,
     JobState::Demultiplexing},
    {JobState::BarReset, nullptr, {}, {}, nullptr, 0, {}, false, JobState::BarReset},
    {JobState::DemultiplexFailed,
     "Start",
     true,
     true,
     "Failed to demultiplex mpeg file.",
     0,
     {"Failed!"},
     true,
     JobState::Idle},
};

// Every state's effects, entered during a running job whose controls are first set all one way
// and then all the other, so that "left alone" and "set" cannot be confused.
TEST(BurnJob, EachStateShowsItsEffects) {
    // Each state runs twice, with start and cancel first off and then on, and the bar at 50. This
    // way a field the state leaves alone can be told apart from one it sets to the same value.
    for (const StateCase& c : kStates) {
        for (bool primed : {false, true}) {
            SCOPED_TRACE("state " + std::to_string(ToInt(c.state)) +
                         (primed ? " primed on" : " off"));
            FixedClock clock;
            // A DVD job, so the DVD-only inputs take part in what the ending states give back.
            CBurnJob job(clock, true);
            // The job's UI is begun once here, and the state under test is then entered without
            // beginning it again.
            job.BeginJobUi();
            BurnJobView& v = job.View();
            v.startCaption = "before";
            v.startEnabled = primed;
            v.cancelEnabled = primed;
            v.status = "before";
            v.bar = 50;

            job.SetState(c.state, false);

            EXPECT_EQ(v.startCaption, c.caption ? c.caption : "before");
            EXPECT_EQ(v.startEnabled, c.start.value_or(primed));
            EXPECT_EQ(v.cancelEnabled, c.cancel.value_or(primed));
            EXPECT_EQ(v.status, c.status ? c.status : "before");
            EXPECT_EQ(v.bar, c.bar < 0 ? 50 : c.bar);
            EXPECT_EQ(LogTexts(v.log), c.log);
            EXPECT_EQ(job.State(), c.stateAfter);
            // The end of a job shows the prompt again and gives the inputs back.
            EXPECT_EQ(v.promptVisible, c.endsJob);
            EXPECT_EQ(v.statusVisible, !c.endsJob);
            EXPECT_EQ(v.elapsedVisible, !c.endsJob);
            EXPECT_EQ(v.elapsedTimer, !c.endsJob);
            EXPECT_EQ(v.writerListEnabled, c.endsJob);
            EXPECT_EQ(v.labelEnabled, c.endsJob);
            EXPECT_EQ(v.outputFolderEnabled, c.endsJob);
            EXPECT_EQ(v.tempDriveEnabled, c.endsJob);
            EXPECT_EQ(v.dvdOptionsEnabled, c.endsJob);
        }
    }
}

TEST(BurnJob, TimersFollowTheirStates) {
    FixedClock clock;
    CBurnJob job(clock, false);
    // Entering Erasing at the start of a job turns on both the erase timer and the elapsed timer.
    job.SetState(JobState::Erasing, true);
    EXPECT_TRUE(job.View().eraseTimer);
    EXPECT_TRUE(job.View().elapsedTimer);
    job.SetBar(77);
    // The erase bar starts from 0 each time an erase begins.
    job.OnEraseTick();
    // The bar was 77: the first tick sets it to 0 and the second moves it to 1.
    job.OnEraseTick();
    EXPECT_EQ(job.View().bar, 1);
    job.SetState(JobState::Erased, false);
    EXPECT_FALSE(job.View().eraseTimer);
    job.SetState(JobState::Erasing, false);
    job.OnEraseTick();
    // Entering Erasing again starts the bar over, so one tick gives 0 again.
    EXPECT_EQ(job.View().bar, 0);
    job.SetState(JobState::EraseFailed, false);
    EXPECT_FALSE(job.View().eraseTimer);
    // A failed erase ends the job, so the elapsed timer stops as well.
    EXPECT_FALSE(job.View().elapsedTimer);

    job.SetState(JobState::Multiplexing, true);
    EXPECT_TRUE(job.View().multiplexTimer);
    job.SetState(JobState::Multiplexed, false);
    EXPECT_FALSE(job.View().multiplexTimer);
    job.SetState(JobState::Multiplexing, false);
    job.SetState(JobState::MultiplexFailed, false);
    EXPECT_FALSE(job.View().multiplexTimer);
}

TEST(BurnJob, BeginJobHidesThePromptAndTakesTheInputs) {
    FixedClock clock;
    CBurnJob job(clock, false);
    const BurnJobView& v = job.View();
    EXPECT_TRUE(v.promptVisible);
    EXPECT_EQ(v.prompt, kPromptStart);
    EXPECT_FALSE(v.statusVisible);
    EXPECT_TRUE(v.outputFolderEnabled);
    EXPECT_FALSE(v.tempDriveEnabled); // DVD only
    EXPECT_FALSE(v.dvdOptionsEnabled);

    // Starting a job turns Start into Stop and shows the status and elapsed time in place of the
    // prompt.
    job.SetState(JobState::CreatingCueImage, true);
    EXPECT_FALSE(v.promptVisible);
    EXPECT_TRUE(v.statusVisible);
    EXPECT_TRUE(v.elapsedVisible);
    EXPECT_FALSE(v.outputFolderEnabled);
    EXPECT_FALSE(v.writerListEnabled);
    EXPECT_FALSE(v.labelEnabled);
    EXPECT_EQ(v.startCaption, "Stop");

    job.SetState(JobState::CueImageFailed, false);
    EXPECT_TRUE(v.outputFolderEnabled);
    EXPECT_FALSE(v.tempDriveEnabled); // still DVD only after the job
    EXPECT_FALSE(v.dvdOptionsEnabled);
}

// The end prompt follows two flags, image ready and burned. The cancel button reads Finish once a
// disc is burned.
TEST(BurnJob, EndPromptFollowsTheFlags) {
    struct Case {
        bool imageReady, burned;
        const char* prompt;
    } cases[] = {
        {true, true, kPromptBurnAnother},
        {false, true, kPromptFinish},
        {true, false, kPromptBurn},
        {false, false, kPromptStart},
    };
    for (const Case& c : cases) {
        FixedClock clock;
        CBurnJob job(clock, false);
        if (c.imageReady) job.SetImageReady();
        if (c.burned) job.MarkBurned();
        job.SetState(JobState::Burning, true);
        job.SetState(JobState::BurnEnded, false);
        EXPECT_EQ(job.View().prompt, c.prompt);
        EXPECT_EQ(job.View().cancelCaption, c.burned ? "Finish" : "Cancel");
    }
}

// Once the image is built its folder and its label (the disc's volume label, the name it is
// recorded under) cannot change; the writer still can.
TEST(BurnJob, ReadyImageKeepsTheFolderInputsAsTheyWere) {
    for (bool dvd : {false, true}) {
        FixedClock clock;
        CBurnJob job(clock, dvd);
        job.SetState(JobState::Demultiplexing, true);
        job.SetImageReady();
        // This failing end gives the inputs back in kStates, but because the image is ready it
        // leaves the folder, temp drive, DVD options and label locked.
        job.SetState(JobState::DvdImageFailed, false);
        const BurnJobView& v = job.View();
        EXPECT_FALSE(v.outputFolderEnabled);
        EXPECT_FALSE(v.tempDriveEnabled);
        EXPECT_FALSE(v.dvdOptionsEnabled);
        EXPECT_TRUE(v.writerListEnabled);
        EXPECT_FALSE(v.labelEnabled);
        EXPECT_EQ(v.startCaption, "Start");
        EXPECT_FALSE(v.startEnabled);
    }
}

// A failing stage's own reason comes right after the job's failure line, once.
TEST(BurnJob, FailureDetailFollowsTheFailureLine) {
    const struct {
        JobState running, failed;
        const char* line;
    } cases[] = {
        {JobState::CreatingCueImage, JobState::CueImageFailed, "Failed to create the cue image."},
        {JobState::Authoring, JobState::DvdImageFailed, "Failed to create DVD image"},
        {JobState::Multiplexing, JobState::MultiplexFailed,
         "Failed to multiplex the video and audio stream"}};
    // The detail is logged once: a second failure without a new SetFailureDetail logs only its own
    // line and Failed!
    const std::string reason = "could not open output stream </out/x/VideoCD.bin>";
    for (const auto& c : cases) {
        SCOPED_TRACE(ToInt(c.failed));
        FixedClock clock;
        // Only the cue-image case is a CD job; the DVD image and multiplex cases run as DVD jobs.
        CBurnJob job(clock, c.failed != JobState::CueImageFailed);
        job.SetState(c.running, true);
        job.ClearLog();
        job.SetFailureDetail(reason);
        job.SetState(c.failed, false);
        EXPECT_EQ(LogTexts(job.View().log), (std::vector<std::string>{c.line, reason, "Failed!"}));
        job.ClearLog();
        job.SetState(c.failed, false);
        EXPECT_EQ(LogTexts(job.View().log), (std::vector<std::string>{c.line, "Failed!"}));
    }
}

TEST(BurnJob, LogLinesAreStampedAndClearLogEmpties) {
    FixedClock clock;
    CBurnJob job(clock, false);
    job.Log("Starting...");
    // Each line takes the clock's time at the moment it is logged, written as hh:mm:ss and two
    // spaces before the text.
    clock.now = {23, 59, 0};
    job.Log("Failed!");
    EXPECT_EQ(job.View().log, "09:05:07  Starting...\r\n23:59:00  Failed!\r\n");
    EXPECT_EQ(job.View().logTopLine, 1);
    job.ClearLog();
    EXPECT_EQ(job.View().log, "");
    clock.now = {0, 0, 0};
    job.Log("x");
    EXPECT_EQ(job.View().log, "00:00:00  x\r\n");
}

TEST(BurnJob, ElapsedTimeCountsFromTheJobStart) {
    FixedClock clock;
    clock.tick = 0xFFFFF000u; // the tick count wraps during the job
    CBurnJob job(clock, false);
    job.SetState(JobState::CreatingCueImage, true);
    clock.tick += 187000;
    // 187000 ticks later gives 187.0 seconds even though the count passed its maximum, so elapsed
    // time is taken as a difference of ticks.
    EXPECT_DOUBLE_EQ(job.ElapsedSeconds(), 187.0);
}

TEST(BurnJob, CdProcessEventsShowTheStageProgress) {
    FixedClock clock;
    CBurnJob job(clock, false);
    job.SetStatus("before");
    job.OnCdProcess(42.5f); // idle: nothing
    EXPECT_EQ(job.View().status, "before");
    EXPECT_EQ(job.View().bar, 0);

    job.SetState(JobState::Erasing, true);
    job.SetBar(3);
    job.OnCdProcess(42.5f);
    EXPECT_EQ(job.View().status, "Erasing the disc...");
    EXPECT_EQ(job.View().bar, 3); // the erase timer moves the bar, not the engine

    job.SetState(JobState::Burning, false);
    // 42.999 shows as 43.00% in the status, rounded to two places, while the bar is cut to 42.
    job.OnCdProcess(42.999f);
    EXPECT_EQ(job.View().status, "Burning... 43.00%");
    EXPECT_EQ(job.View().bar, 42);

    // Finalize moves the job to Finalizing, with the bar full and its own status.
    job.OnCdFinalize();
    EXPECT_EQ(job.State(), JobState::Finalizing);
    EXPECT_EQ(job.View().status, "Finalize the driver...");
    EXPECT_EQ(job.View().bar, 100);
}

// A null error text and an empty one both mean success; any other text is logged and shown as the
// failure. Either way the job returns to Idle with Burn on the start button.
TEST(BurnJob, CdBurnDoneEndsTheJobEitherWay) {
    struct Case {
        const char* errorText;
        std::vector<std::string> log;
        const char* status;
    } cases[] = {
        {nullptr,
         {"Burning...", "Burned the disc successfully.", "Done!"},
         "Burn the disc successfully."},
        {"",
         {"Burning...", "Burned the disc successfully.", "Done!"},
         "Burn the disc successfully."},
        {"Write error", {"Burning...", "Write error", "Failed!"}, "Write error"},
    };
    for (const Case& c : cases) {
        FixedClock clock;
        CBurnJob job(clock, false);
        job.SetImageReady();
        job.MarkBurned();
        job.SetState(JobState::Burning, true);
        job.OnCdBurnDone(c.errorText);
        EXPECT_EQ(LogTexts(job.View().log), c.log);
        EXPECT_EQ(job.View().status, c.status);
        EXPECT_EQ(job.State(), JobState::Idle);
        EXPECT_EQ(job.View().startCaption, "Burn");
        EXPECT_TRUE(job.View().cancelEnabled);
        EXPECT_EQ(job.View().prompt, kPromptBurnAnother);
        // What the command line's exit status is taken from; a new job starts without it.
        const bool done = c.log.back() == "Done!";
        EXPECT_EQ(job.Succeeded(), done);
        // Starting a new job clears the success flag.
        job.SetState(JobState::Burning, true);
        EXPECT_FALSE(job.Succeeded());
    }
}

// A simulation writes nothing: its end says so, and no burned disc is claimed (Cancel stays
// Cancel, the prompt offers a first copy, the program does not close). A failure reads as any.
TEST(BurnJob, ASimulatedBurnSaysNothingWasWritten) {
    struct Case {
        const char* errorText;
        std::vector<std::string> log;
        const char* status;
    } cases[] = {
        {nullptr, {"Burning...", kSimulationDoneLog, "Done!"}, kSimulationDoneLog},
        {"Write error", {"Burning...", "Write error", "Failed!"}, "Write error"},
    };
    for (const Case& c : cases) {
        FixedClock clock;
        CBurnJob job(clock, false);
        job.SetImageReady();
        job.SetSimulation(true);
        job.MarkBurned();
        job.SetState(JobState::Burning, true);
        job.OnCdBurnDone(c.errorText, "/home/user/Pellam/discs/My_VCD-1.cue");
        EXPECT_EQ(LogTexts(job.View().log), c.log);
        EXPECT_EQ(job.View().status, c.status);
        EXPECT_FALSE(job.Burned());
        EXPECT_EQ(job.View().cancelCaption, "Cancel");
        EXPECT_EQ(job.View().prompt, kPromptBurn);
    }
}

// The VCD and SVCD Start with a fake engine, recorded boxes and a real job folder.
class StartRig : public CdWriterHost, public CJobFolderHost {
  public:
    // Makes a fresh temporary folder from the mkdtemp pattern and uses it as the output folder.
    // The only writer is E:, holding a blank CD-R.
    StartRig() {
        std::string pattern = (std::filesystem::temp_directory_path() / "burnjob-XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data());
        values.label = "My VCD";
        values.outputFolder = dir_ + "/";
        values.settingsOutputFolder = values.outputFolder;
        writers.rows = {"E: writer"};
        writers.selected = 0;
        engine.devices = {
            {"E: writer", engines::kCdWriterCapabilities, engines::FakeCdMedium::BlankCdR()}};
    }
    // Removes the whole job folder. The error_code overload keeps a failed removal from throwing
    // out of the destructor.
    ~StartRig() override {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    CdStartResult Start() { return job.OnStartCd(pieces); }
    std::vector<std::string> Log() const { return LogTexts(job.View().log); }
    // True when the fake engine recorded exactly this call text, such as "SetDevice(E)".
    bool Called(const std::string& call) const {
        auto calls = engine.Calls();
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }

    // CdWriterHost
    void SetStateValue(JobState state) override { job.SetStateValue(state); }
    void MarkBurned() override { job.MarkBurned(); }
    void LogLine(const std::string& text) override { job.Log(text); }
    void OnCdProcess(float) override {}
    void OnCdFinalize() override {}
    void OnCdBurnDone(const char*) override {}
    void OnCdEraseDone(bool) override {}
    // CJobFolderHost
    void ShowMessage(const std::string& text) override { folderMessages.push_back(text); }
    void Log(const std::string& text) override { job.Log(text); }
    // Moving to the trash always fails here, and free space comes from freeMegabytes, 100000 by
    // default.
    bool MoveToTrash(const std::string&, std::string&) override { return false; }
    int FreeMegabytes(const std::string&) override { return freeMegabytes; }

    // Members are built in declaration order. The writer binds the engine, boxes and rig, and
    // pieces binds the writer, combo, boxes, values and rig, so each must come after what it
    // refers to.
    FixedClock clock;
    CBurnJob job{clock, false};
    engines::FakeCdEngine engine;
    platform::RecordingMessageBoxes boxes;
    CdWriter writer{engine, boxes, *this};
    WriterCombo writers;
    JobFolderValues values;
    std::vector<std::string> folderMessages;
    int freeMegabytes = 100000;
    CdStartPieces pieces{writer, writers, boxes, values, *this};

  private:
    std::string dir_;
};

// One disc-test case: the medium in the drive, the box answers scripted in order, an erase failure
// code (0 for none), and what Start should produce.
struct DiscCase {
    const char* name;
    engines::FakeCdMedium medium;
    std::vector<int> answers;
    std::int32_t eraseFailure;
    CdStartResult result;
    std::vector<std::string> boxes;
    std::vector<std::string> log;
    bool ejected;
    JobState state;
};

TEST(BurnJobStart, DiscTestDecidesHowTheJobGoesOn) {
    using engines::FakeCdMedium;
    const std::string noBlank = kCdNoBlankDiscLog;
    // A written CD-R, a DVD or an empty drive stops the job with a box and an eject. A written
    // CD-RW asks first, and Yes erases instead of building. The medium type is matched without
    // regard to case. A medium the engine cannot read shows only the engine's error box and
    // neither logs a failure nor ejects.
    const DiscCase cases[] = {
        {"blank CD-R",
         FakeCdMedium::BlankCdR(),
         {},
         0,
         CdStartResult::BuildImage,
         {},
         {"Starting..."},
         false,
         JobState::Idle},
        {"blank cd-rw, any case",
         {0, "cd-rw", 0},
         {},
         0,
         CdStartResult::BuildImage,
         {},
         {"Starting..."},
         false,
         JobState::Idle},
        {"CD-R with data",
         FakeCdMedium::CdRWithData(),
         {},
         0,
         CdStartResult::Stopped,
         {kCdRNotBlankMessage},
         {"Starting...", noBlank, "Failed!"},
         true,
         JobState::Idle},
        {"CD-RW with data, No",
         FakeCdMedium::CdRwWithData(),
         {platform::IDNO},
         0,
         CdStartResult::Stopped,
         {kCdRwNotEmptyQuestion},
         {"Starting...", "Aborted by user.", "Failed."},
         true,
         JobState::Idle},
        {"CD-RW with data, Yes",
         FakeCdMedium::CdRwWithData(),
         {platform::IDYES},
         0,
         CdStartResult::Erasing,
         {kCdRwNotEmptyQuestion},
         {"Starting...", "Erasing the disc..."},
         false,
         JobState::Erasing},
        {"CD-RW with data, erase fails",
         FakeCdMedium::CdRwWithData(),
         {platform::IDYES},
         7,
         CdStartResult::Stopped,
         {kCdRwNotEmptyQuestion, "error: "},
         {"Starting...", "Failed to erase the disc.", "Failed!"},
         true,
         JobState::Idle},
        {"DVD in a CD job",
         FakeCdMedium::Dvd(),
         {},
         0,
         CdStartResult::Stopped,
         {kNotWritableMessage},
         {"Starting...", noBlank, "Failed!"},
         true,
         JobState::Idle},
        {"no disc",
         FakeCdMedium::NoDisc(),
         {},
         0,
         CdStartResult::Stopped,
         {kNoDiscMessage},
         {"Starting...", noBlank, "Failed!"},
         true,
         JobState::Idle},
        {"medium unreadable",
         {5, "", 0},
         {},
         0,
         CdStartResult::Stopped,
         {"error: "},
         {"Starting..."},
         false,
         JobState::Idle},
    };
    for (const DiscCase& c : cases) {
        SCOPED_TRACE(c.name);
        StartRig rig;
        // The first device of the fake is the writer E:, so its medium is what the disc test sees.
        rig.engine.devices[0].medium = c.medium;
        if (c.eraseFailure) rig.engine.failures["Erase"] = c.eraseFailure;
        // The answers are queued before Start and consumed by the boxes in order.
        for (int a : c.answers)
            rig.boxes.Answer(a);

        EXPECT_EQ(rig.Start(), c.result);

        std::vector<std::string> texts = rig.boxes.Texts();
        ASSERT_EQ(texts.size(), c.boxes.size());
        // Box texts are matched by prefix, because engine errors carry their text after "error: ".
        for (std::size_t i = 0; i < texts.size(); ++i)
            EXPECT_EQ(texts[i].substr(0, c.boxes[i].size()), c.boxes[i]);
        EXPECT_EQ(rig.Log(), c.log);
        EXPECT_EQ(rig.Called("EjectDevice"), c.ejected);
        EXPECT_EQ(rig.job.State(), c.state);
        EXPECT_TRUE(rig.Called("SetDevice(E)"));
        // The job folder is made and the image paths are set before the disc is looked at.
        EXPECT_EQ(rig.values.cuePath, rig.values.outputFolder + "My VCD/VideoCD.cue");
        EXPECT_TRUE(std::filesystem::is_directory(rig.values.outputFolder + "My VCD"));
    }
}

TEST(BurnJobStart, RefusalsBeforeTheDisc) {
    {
        SCOPED_TRACE("invalid label: only the label box, no log line");
        StartRig rig;
        // A label with a colon is refused by the job folder before anything is logged or asked of
        // the engine.
        rig.values.label = "a:b";
        EXPECT_EQ(rig.Start(), CdStartResult::Stopped);
        EXPECT_EQ(rig.folderMessages, std::vector<std::string>{kInvalidLabelMessage});
        EXPECT_EQ(rig.job.View().log, "");
        EXPECT_TRUE(rig.engine.Calls().empty());
    }
    {
        SCOPED_TRACE("no writer");
        StartRig rig;
        rig.writers.rows.clear();
        // No writer rows, and selection -1.
        rig.writers.selected = -1;
        EXPECT_EQ(rig.Start(), CdStartResult::Stopped);
        EXPECT_EQ(rig.boxes.Texts(), std::vector<std::string>{kNoWriterMessage});
        EXPECT_EQ(rig.Log(), (std::vector<std::string>{
                                 "Starting...", "Failed to find writer with burning capabilities.",
                                 "Failed!"}));
    }
    {
        SCOPED_TRACE("writer cannot be selected");
        StartRig rig;
        // When SetDevice fails, the job stops before it asks for the medium.
        rig.engine.failures["SetDevice"] = 9;
        EXPECT_EQ(rig.Start(), CdStartResult::Stopped);
        ASSERT_EQ(rig.boxes.Texts().size(), 1u);
        EXPECT_EQ(rig.boxes.Texts()[0].substr(0, 7), "error: ");
        EXPECT_FALSE(rig.Called("GetMediumInformation"));
    }
    {
        SCOPED_TRACE("the selected writer's letter is used");
        StartRig rig;
        rig.writers.rows = {"D: other", "E: writer"};
        rig.writers.selected = 1;
        // The other writer holds a DVD, which would stop the job if that writer were used.
        rig.engine.devices.insert(
            rig.engine.devices.begin(),
            {"D: other", engines::kCdWriterCapabilities, engines::FakeCdMedium::Dvd()});
        EXPECT_EQ(rig.Start(), CdStartResult::BuildImage);
        EXPECT_TRUE(rig.Called("SetDevice(E)"));
        EXPECT_FALSE(rig.Called("SetDevice(D)"));
    }
}

TEST(BurnJobStart, StopAsksBeforeAbortingTheRunningStage) {
    // With OK, a running burn gets an Abort call to the engine, while a running build only reports
    // a cancel request and calls nothing. With Cancel, both stop nothing.
    for (int answer : {platform::IDOK, platform::IDCANCEL}) {
        SCOPED_TRACE(answer);
        bool ok = answer == platform::IDOK;
        {
            StartRig rig;
            rig.job.SetState(JobState::Burning, true);
            rig.boxes.Answer(answer);
            EXPECT_EQ(rig.Start(), ok ? CdStartResult::AbortRequested : CdStartResult::Stopped);
            auto boxes = rig.boxes.Boxes();
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, kAbortBurnQuestion);
            EXPECT_EQ(boxes[0].type, platform::MB_OKCANCEL | platform::MB_ICONINFORMATION);
            EXPECT_EQ(rig.engine.Calls(),
                      ok ? std::vector<std::string>{"Abort"} : std::vector<std::string>{});
            EXPECT_EQ(rig.job.State(),
                      JobState::Burning); // the engine's burn-done event ends the job
            EXPECT_EQ(rig.Log(), std::vector<std::string>{"Burning..."});
        }
        {
            StartRig rig;
            rig.job.SetState(JobState::CreatingCueImage, true);
            rig.boxes.Answer(answer);
            EXPECT_EQ(rig.Start(), ok ? CdStartResult::CancelRequested : CdStartResult::Stopped);
            EXPECT_EQ(rig.boxes.Texts(), std::vector<std::string>{kAbortBuildQuestion});
            EXPECT_TRUE(rig.engine.Calls().empty());
        }
    }
    StartRig rig;
    rig.job.SetState(JobState::Burning, true);
    // A failing Abort still gives AbortRequested; the engine error follows the question as a
    // second box.
    rig.engine.failures["Abort"] = 3;
    EXPECT_EQ(rig.Start(), CdStartResult::AbortRequested);
    ASSERT_EQ(rig.boxes.Texts().size(), 2u);
    EXPECT_EQ(rig.boxes.Texts()[1].substr(0, 7), "error: ");
}

// A question the job does not wait for: while it is open the job goes on as `meanwhile` moves it.
class QuestionDuringJob : public platform::MessageBoxes {
  public:
    // Runs inside Show, after the question is recorded and before the answer is returned.
    std::function<void()> meanwhile;
    std::vector<std::string> asked;
    int Show(const std::string& text, const std::string&, unsigned) override {
        asked.push_back(text);
        if (meanwhile) meanwhile();
        // The answer is always OK, so the outcome depends only on what meanwhile changed.
        return platform::IDOK;
    }
    void Beep(unsigned) override {}
};

// Yes to Stop stops the stage that runs when the answer comes, not the one that ran when the
// question was asked; a job that ended meanwhile is left alone.
TEST(BurnJobStart, StopStopsWhatRunsAtTheAnswer) {
    struct Case {
        const char* name;
        JobState asked;                        // the state when Stop was pressed
        std::function<void(StartRig&)> change; // what the job did while the question was open
        CdStartResult result;
        std::vector<std::string> calls;
        const char* question;
    } cases[] = {
        {"the build ended and the burn began",
         JobState::CreatingCueImage,
         [](StartRig& r) { r.job.OnBuildState(false, 0, r.writer, "/job/VideoCD.cue", "My VCD"); },
         CdStartResult::AbortRequested,
         {"Abort"},
         kAbortBuildQuestion},
        {"the build failed",
         JobState::CreatingCueImage,
         [](StartRig& r) { r.job.OnBuildState(false, 1, r.writer, "/job/VideoCD.cue", "My VCD"); },
         CdStartResult::Stopped,
         {},
         kAbortBuildQuestion},
        {"the burn ended",
         JobState::Burning,
         [](StartRig& r) { r.job.OnCdBurnDone(""); },
         CdStartResult::Stopped,
         {},
         kAbortBurnQuestion},
        {"the build still runs",
         JobState::CreatingCueImage,
         [](StartRig&) {},
         CdStartResult::CancelRequested,
         {},
         kAbortBuildQuestion},
    };
    // A build that ended well has already started the burn, so OK aborts that burn. A failed build
    // or an ended burn leaves nothing to stop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartRig rig;
        QuestionDuringJob question;
        CdStartPieces pieces{rig.writer, rig.writers, question, rig.values, rig};
        rig.job.SetState(c.asked, true);
        // What the engine was asked from here on is the answer's doing.
        std::size_t callsBefore = 0;
        // The count is taken after the change, so a Burn call made by the ended build is left out
        // and only the calls made by the answer are compared.
        question.meanwhile = [&] {
            c.change(rig);
            callsBefore = rig.engine.Calls().size();
        };
        EXPECT_EQ(rig.job.OnStartCd(pieces), c.result);
        EXPECT_EQ(question.asked, std::vector<std::string>{c.question});
        std::vector<std::string> calls = rig.engine.Calls();
        EXPECT_EQ(
            std::vector<std::string>(calls.begin() + static_cast<long>(callsBefore), calls.end()),
            c.calls);
    }
}

// A ready image skips the preparation (even a label that has turned invalid) and burns at once.
TEST(BurnJobStart, ReadyImageIsBurnedAgain) {
    for (bool burnFails : {false, true}) {
        SCOPED_TRACE(burnFails);
        StartRig rig;
        // With the image ready, neither the folder nor the invalid label is checked, and the cue
        // path set here is added to the engine as it stands.
        rig.values.label = "a:b";
        rig.values.cuePath = "/job/VideoCD.cue";
        rig.job.SetImageReady();
        if (burnFails) rig.engine.failures["Burn"] = 4;

        EXPECT_EQ(rig.Start(), burnFails ? CdStartResult::Stopped : CdStartResult::Burning);
        EXPECT_TRUE(rig.folderMessages.empty());
        EXPECT_TRUE(rig.Called("AddFile(/job/VideoCD.cue)"));
        if (burnFails) {
            EXPECT_EQ(rig.Log(),
                      (std::vector<std::string>{"Starting...", "Failed to burn.", "Failed!"}));
            EXPECT_EQ(rig.job.State(), JobState::Idle);
        } else {
            EXPECT_EQ(rig.Log(), (std::vector<std::string>{"Starting...", "Burning..."}));
            EXPECT_EQ(rig.job.State(), JobState::Burning);
            EXPECT_EQ(rig.job.View().startCaption, "Stop");
            EXPECT_FALSE(rig.job.View().promptVisible);
            EXPECT_EQ(rig.job.View().cancelCaption, "Finish");
        }
    }
}

// OnBuildState with true is a running report and changes nothing. With false it ends the build:
// result 0 marks the image ready and burns it, and any other result fails the build without trying
// a burn.
TEST(BurnJobStart, BuildEndBurnsTheImageOrEndsTheJob) {
    struct Case {
        const char* name;
        long result;
        std::int32_t burnFailure;
        std::vector<std::string> log;
        JobState state;
        const char* caption;
        bool imageReady;
    } cases[] = {
        {"built, burning",
         0,
         0,
         {"Creating the cue image...", "Created the cue image successfully.", "Burning..."},
         JobState::Burning,
         "Stop",
         true},
        {"built, burn refused",
         0,
         21,
         {"Creating the cue image...", "Created the cue image successfully.", kCdNoBlankDiscLog,
          "Failed!"},
         JobState::Idle,
         "Burn",
         true},
        {"build failed or cancelled",
         1,
         0,
         {"Creating the cue image...", "Failed to create the cue image.", "Failed!"},
         JobState::Idle,
         "Start",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartRig rig;
        // A code of 0 leaves Burn working in the fake. 21 makes it fail, and that is logged as the
        // no-blank-disc line.
        rig.engine.failures["Burn"] = c.burnFailure;
        rig.job.SetState(JobState::CreatingCueImage, true);
        rig.job.OnBuildState(true, 0, rig.writer, "/job/VideoCD.cue", "My VCD");
        EXPECT_EQ(rig.job.State(), JobState::CreatingCueImage);
        rig.job.OnBuildState(false, c.result, rig.writer, "/job/VideoCD.cue", "My VCD");
        EXPECT_EQ(rig.Log(), c.log);
        EXPECT_EQ(rig.job.State(), c.state);
        EXPECT_EQ(rig.job.View().startCaption, c.caption);
        EXPECT_EQ(rig.job.ImageReady(), c.imageReady);
        EXPECT_EQ(rig.Called("Burn"), c.result == 0);
    }
}

// In these cases OnCdEraseDone returns true only when the erase worked and no image exists yet.
// With an image ready, it burns the image at once and returns false.
TEST(BurnJobStart, EraseDoneGoesOnWithTheJob) {
    {
        StartRig rig;
        rig.job.SetState(JobState::Erasing, true);
        EXPECT_TRUE(rig.job.OnCdEraseDone(false, rig.writer, "/job/VideoCD.cue", "My VCD"));
        EXPECT_EQ(rig.Log(), (std::vector<std::string>{"Erasing the disc...",
                                                       "Erased the disc successfully."}));
        EXPECT_FALSE(rig.Called("Burn"));
        EXPECT_FALSE(rig.job.View().eraseTimer);
    }
    {
        StartRig rig;
        rig.job.SetImageReady();
        rig.job.SetState(JobState::Erasing, true);
        EXPECT_FALSE(rig.job.OnCdEraseDone(false, rig.writer, "/job/VideoCD.cue", "My VCD"));
        EXPECT_TRUE(rig.Called("AddFile(/job/VideoCD.cue)"));
        EXPECT_EQ(rig.job.State(), JobState::Burning);
        EXPECT_EQ(rig.Log().back(), "Burning...");
    }
}

// The engine could not blank the disc: the job ends there, with the image ready or not, and
// never goes on to build or burn.
TEST(BurnJobStart, AFailedEraseEndsTheJob) {
    for (bool imageReady : {false, true}) {
        SCOPED_TRACE(imageReady ? "image ready" : "no image yet");
        StartRig rig;
        if (imageReady) rig.job.SetImageReady();
        rig.job.SetState(JobState::Erasing, true);
        // true marks the erase as failed.
        EXPECT_FALSE(rig.job.OnCdEraseDone(true, rig.writer, "/job/VideoCD.cue", "My VCD"));
        EXPECT_EQ(rig.Log(), (std::vector<std::string>{"Erasing the disc...",
                                                       "Failed to erase the disc.", "Failed!"}));
        EXPECT_EQ(rig.job.View().status, "Failed to erase the disc.");
        EXPECT_FALSE(rig.Called("Burn"));
        EXPECT_FALSE(rig.job.Running());
        EXPECT_FALSE(rig.job.View().eraseTimer);
        EXPECT_EQ(rig.job.View().startCaption, "Start");
        EXPECT_TRUE(rig.job.View().startEnabled);
    }
}

} // namespace
