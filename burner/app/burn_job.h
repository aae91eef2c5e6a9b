// The Start Burning dialog's job without its widgets: the job state, what each state does to the
// controls, the prompt, the status, the bar and the time-stamped log. The dialog mirrors
// BurnJobView into its widgets after every call; tests read it directly.
#pragma once

#include "burner/app/job_folders.h"
#include "burner/writers/cd_writer.h"
#include "burner/writers/job_state.h"
#include "burner/writers/writer_combo.h"
#include "platform/message_boxes.h"
#include "platform/slow_work.h"
#include "support/translate.h"

#include <cstdint>
#include <functional>
#include <string>

inline constexpr char kPromptStart[] =
    PELLAM_TR_NOOP("Pellam", "Click \"Start\" to burn a copy; Click \"Cancel\" to return.");
inline constexpr char kPromptBurn[] =
    PELLAM_TR_NOOP("Pellam", "Click \"Burn\" to burn a copy; Click \"Cancel\" to return.");
inline constexpr char kPromptFinish[] =
    PELLAM_TR_NOOP("Pellam", "Click \"Finish\" to close the program.");
inline constexpr char kPromptBurnAnother[] = PELLAM_TR_NOOP(
    "Pellam", "Click \"Burn\" to burn another copy; Click \"Finish\" to close the program.");

// Timers of the dialog.
inline constexpr int kElapsedTimer = 133;   // 1000 ms while a job runs
inline constexpr int kMultiplexTimer = 134; // 200 ms while a file is multiplexed
inline constexpr int kEraseTimer = 135;     // 1500 ms while a disc is erased

// Time of day for the log's stamps and the millisecond tick for the elapsed time.
class CBurnClock {
  public:
    struct TimeOfDay {
        int hour = 0;
        int minute = 0;
        int second = 0;
    };
    virtual ~CBurnClock() = default;
    virtual TimeOfDay Now() const; // local time
    virtual std::uint32_t TickMs() const;
};

// What the dialog's controls show.
struct BurnJobView {
    std::string startCaption = "Start"; // button 1027
    bool startEnabled = true;
    std::string cancelCaption = "Cancel"; // button 2
    bool cancelEnabled = true;

    // Inputs. The DVD-only ones stay disabled in VCD and SVCD.
    bool outputFolderEnabled = true; // edit 1046 and Select 1047
    bool tempDriveEnabled = false;   // list 1035
    bool dvdOptionsEnabled = false;  // radios and check box 1051-1055, text 1059
    bool writerListEnabled = true;   // list 1020
    bool labelEnabled = true;        // edit 1023
    bool writeOptionsEnabled = true; // speed, simulation, eject and verify
    bool cdDriverEnabled = true;     // VCD and SVCD only

    std::string prompt = kPromptStart; // text 1042
    bool promptVisible = true;
    std::string status = PELLAM_TR_NOOP("Pellam", "Burner Progress"); // text 1032
    bool statusVisible = false;
    std::string elapsed; // text 1058
    bool elapsedVisible = false;
    int bar = 0; // progress 1028, 0 to 100

    std::string log;    // edit 1056, lines end in "\r\n"
    int logTopLine = 0; // first visible line after the last scroll

    bool elapsedTimer = false;
    bool multiplexTimer = false;
    bool eraseTimer = false;
};

inline constexpr char kAbortBurnQuestion[] = PELLAM_TR_NOOP(
    "Pellam",
    "Would you really like to abort the burn\nprocess?\n\nInfo:Interrupting burning may make "
    "your\ndisc unreadable!");
inline constexpr char kAbortBuildQuestion[] = PELLAM_TR_NOOP(
    "Pellam", "It is creating the cue image.\nWould you really like to abort the process?");
// Beside "Burned the disc successfully." when the Image Recorder recorded the disc into a file.
inline constexpr char kRecordedDiscLog[] = "The disc was recorded into: ";
inline constexpr char kAbortedByUserLog[] = "Aborted by user.";
// In place of "Burned the disc successfully." (log and status) when the burn was a simulation.
inline constexpr char kSimulationDoneLog[] =
    "Simulation finished: nothing was written to the disc.";
// Stop pressed (or a stop question answered) while the disc is finalized: an interrupted
// finalization leaves a disc no player reads, so the job is left to end by itself.
inline constexpr char kFinalizingStopMessage[] = PELLAM_TR_NOOP(
    "Pellam", "The disc is being finalized and cannot be stopped now:\na half-finalized disc is "
              "unusable.\n\nThe job ends by itself when the writer has finished.");
inline constexpr char kNoWriterMessage[] =
    PELLAM_TR_NOOP("Pellam", "Can't find writer with burning capabilities.");
inline constexpr char kNoDiscMessage[] =
    PELLAM_TR_NOOP("Pellam", "No disc in the writer.\nPlease insert a blank disc into the writer.");
inline constexpr char kCdRNotBlankMessage[] =
    PELLAM_TR_NOOP("Pellam", "Please insert a blank CD disc into the writer.");
inline constexpr char kCdRwNotEmptyQuestion[] = PELLAM_TR_NOOP(
    "Pellam",
    "The disc in the drive is not empty.\nWriting to this disc will erase any existing data on "
    "it.\nDo you want to proceed?");
inline constexpr char kNotWritableMessage[] =
    PELLAM_TR_NOOP("Pellam", "Please insert a blank writable disc into the writer.");

// The pieces the VCD and SVCD Start works with; they belong to the dialog.
struct CdStartPieces {
    CdWriter& writer;
    const WriterCombo& writers;
    platform::MessageBoxes& messages;
    JobFolderValues& folders; // label, output folder and list in; image paths out
    CJobFolderHost& folderHost;
    platform::SlowWork* slowWork = nullptr; // for asking the drive; null: on this thread
};

// Where the VCD and SVCD Start left the job.
enum class CdStartResult {
    Stopped,         // refused or failed; the boxes and the log say why
    AbortRequested,  // a burn or an erase ran and the engine was asked to abort it
    CancelRequested, // an image build runs: the caller cancels it
    Erasing,         // the non-empty CD-RW is being erased; the erase-done event goes on
    Burning,         // the ready image is being burned
    BuildImage,      // the disc is fit: the image is to be built next (CreatingCueImage)
};

class CBurnJob {
  public:
    CBurnJob(const CBurnClock& clock, bool dvd);

    // Sets the state; with beginJob first starts the job's look (BeginJobUi), then applies the
    // state's effects.
    void SetState(JobState state, bool beginJob);
    JobState State() const { return state_; }
    // m_nState alone, without any effect.
    void SetStateValue(JobState state) { state_ = state; }

    void Log(const std::string& text);
    void ClearLog();
    void SetStatus(const std::string& text) { view_.status = text; }
    void SetBar(int percent) { view_.bar = percent; }

    void BeginJobUi();
    void EndJobUi();
    // Between BeginJobUi and EndJobUi: a job runs (m_nState may read 0 for a moment, after an
    // erase, while the job goes on).
    bool Running() const { return view_.elapsedTimer; }
    void EnableInputs(bool enable);
    // Asks the drive (its disc, an eject) through `slow` with Start and Cancel disabled
    // meanwhile, so that a window that keeps painting offers neither a second Start nor a close
    // in the middle of it.
    void AskDrive(platform::SlowWork* slow, const std::function<void()>& ask);

    // The reason a stage gave for its failure (the builder's first error, the multiplexer's or
    // the authoring's message): logged after the failure line of CueImageFailed, DvdImageFailed and
    // MultiplexFailed, then forgotten.
    void SetFailureDetail(const std::string& text) { failureDetail_ = text; }

    // Stop was answered with yes: the job ends where the running stage ends (at once for one that
    // is interrupted, such as multiplexing or authoring; a DVD erase runs on), through EndStopped.
    void RequestStopAtStageEnd() { stopPending_ = true; }
    bool StopPending() const { return stopPending_; }
    // Ends the job as stopped by the user; the caption says what Start does next.
    void EndStopped();

    // Whether the job that begins now only simulates its burn (set at each Start): then nothing
    // counts as burned and the end says that nothing was written.
    void SetSimulation(bool on) { simulation_ = on; }
    bool Simulation() const { return simulation_; }

    // A burn was accepted; the dialog now closes the program with Finish. Nothing for a
    // simulation: no disc was made.
    void MarkBurned();
    bool Burned() const { return burned_; }
    // Logs "Done!": the disc was made. Succeeded() holds from then until the next job begins.
    void LogDone();
    bool Succeeded() const { return succeeded_; }
    void SetImageReady() { imageReady_ = true; }
    bool ImageReady() const { return imageReady_; }

    // Timer 135: the bar steps by one per tick while the disc is erased.
    void OnEraseTick() { SetBar(eraseTicks_++); }
    // Seconds since the running job began, for timer 133's "Elapsed Time : " text.
    double ElapsedSeconds() const;

    // The Start / Stop / Burn button in VCD and SVCD, up to the build of the image.
    CdStartResult OnStartCd(CdStartPieces& pieces);

    // The CD engine's burn events, once the dialog has brought them to its own thread.
    // recordedPath: the file the Image Recorder recorded the disc into, empty for a disc.
    void OnCdProcess(float percent);
    void OnCdFinalize() { SetState(JobState::Finalizing, false); }
    void OnCdBurnDone(const char* errorText, const std::string& recordedPath = {});
    // The end of a burn the engine reported as good (CD and DVD): the log lines, "Done!" and the
    // status; a simulation says that nothing was written.
    void LogBurnSucceeded(const std::string& recordedPath);
    // Stop while finalizing: the box that says why not; the job goes on.
    void RefuseFinalizingStop(platform::MessageBoxes& messages);

    // The erase finished: the ready image is burned at once. Returns true when the image is still
    // to be built instead; then the caller starts the build and enters CreatingCueImage, or
    // CueImageFailed when it cannot start. A failed erase (the engine has logged why) or a stop
    // asked for meanwhile ends the job here instead. The burn is started through slow.
    bool OnCdEraseDone(bool failed, CdWriter& writer, const std::string& cuePath,
                       const std::string& label, platform::SlowWork* slow = nullptr);
    // Message 1804 from the build thread: started (nonzero started) or ended with the builder's
    // result; a good image is burned at once, through slow.
    void OnBuildState(bool started, long result, CdWriter& writer, const std::string& cuePath,
                      const std::string& label, platform::SlowWork* slow = nullptr);

    const BurnJobView& View() const { return view_; }
    BurnJobView& View() { return view_; }

  private:
    void EndJob(const char* caption, bool startEnabled);
    void LogFailureDetail();
    void LogRecordedPath(const std::string& recordedPath);
    const char* EndPrompt() const;
    CdStartResult RefuseDisc(CdStartPieces& pieces, const char* message);
    CdStartResult StopRunningStage(CdStartPieces& pieces);
    void BurnReadyImage(CdWriter& writer, platform::SlowWork* slow, const std::string& cuePath,
                        const std::string& label);

    const CBurnClock& clock_;
    bool dvd_;
    BurnJobView view_;
    JobState state_ = JobState::Idle;
    bool burned_ = false;
    bool succeeded_ = false;
    bool imageReady_ = false;
    int eraseTicks_ = 0;
    bool stopPending_ = false;
    bool simulation_ = false;
    std::string failureDetail_;
    std::uint32_t startTick_ = 0;
};
