/*
 * Keeps the Start Burning dialog's job as plain data: every call edits BurnJobView, and the dialog
 * copies that view into its widgets. SetState applies each state's effects on the buttons, bar,
 * log and status, and BeginJobUi and EndJobUi bracket a running job, with EndJob returning the job
 * to Idle. OnStartCd runs the VCD and SVCD Start checks in order: a stop question for a running
 * stage, the folders, the writer, the medium type, and then an erase, a build or a burn. Engine
 * events then move the job on. Every drive query goes through AskDrive. The flags imageReady_,
 * burned_, stopPending_ and simulation_ outlive single calls and pick the end captions and prompt.
 */
#include "burner/app/burn_job.h"

#include "engines/cd/cd_engine.h"
#include "support/string_format.h"
#include "support/translate.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <strings.h>

// localtime_r writes into the local `tm` rather than a shared static buffer, and gives the user's
// time zone for the log stamps.
CBurnClock::TimeOfDay CBurnClock::Now() const {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return {local.tm_hour, local.tm_min, local.tm_sec};
}

// The steady clock is cut to 32 bits, so the tick wraps about every 49.7 days; ElapsedSeconds
// subtracts in unsigned arithmetic, so a wrap between start and now still gives the right
// difference.
std::uint32_t CBurnClock::TickMs() const {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<std::uint32_t>(ms.count());
}

// Only DVD mode starts with the temp drive and DVD options enabled, and only CD mode (VCD, SVCD)
// with the CD driver choice.
CBurnJob::CBurnJob(const CBurnClock& clock, bool dvd) : clock_(clock), dvd_(dvd) {
    view_.tempDriveEnabled = dvd;
    view_.dvdOptionsEnabled = dvd;
    view_.cdDriverEnabled = !dvd;
}

// Each entry becomes "HH:MM:SS  text\r\n"; for example, Log("Done!") at 9:05:03 appends "09:05:03
// Done!\r\n".
void CBurnJob::Log(const std::string& text) {
    CBurnClock::TimeOfDay now = clock_.Now();
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d  ", now.hour, now.minute, now.second);
    view_.log += stamp;
    view_.log += text;
    view_.log += "\r\n";
    // Scroll down by the line count so that the last line stays in view.
    int lines = 0;
    for (char c : view_.log)
        lines += c == '\n';
    view_.logTopLine = lines > 0 ? lines - 1 : 0;
}

void CBurnJob::ClearLog() {
    view_.log.clear();
    view_.logTopLine = 0;
}

void CBurnJob::EnableInputs(bool enable) {
    // Once the image exists its folder is fixed for this dialog.
    if (!imageReady_) {
        view_.outputFolderEnabled = enable;
        if (dvd_) {
            view_.tempDriveEnabled = enable;
            view_.dvdOptionsEnabled = enable;
        }
    }
    view_.writerListEnabled = enable;
    view_.writeOptionsEnabled = enable;
    // The CD driver choice is never enabled in DVD mode, whatever `enable` is.
    view_.cdDriverEnabled = enable && !dvd_;
    // The label named the image's volume and its folder: a kept image keeps its label too, so
    // that a further copy is never recorded under a name the disc does not carry.
    view_.labelEnabled = enable && !imageReady_;
}

// Resets only per-job flags, so Succeeded() and a pending stop never carry over into a new job;
// burned_ and imageReady_ are left alone because they last for the whole dialog. startTick_ is the
// base of ElapsedSeconds.
void CBurnJob::BeginJobUi() {
    startTick_ = clock_.TickMs();
    stopPending_ = false;
    failureDetail_.clear();
    succeeded_ = false;
    view_.elapsedTimer = true;
    EnableInputs(false);
    view_.promptVisible = false;
    view_.statusVisible = true;
    view_.elapsedVisible = true;
}

// For example, a kept image with a real burn gives kPromptBurnAnother, a kept image with no burn
// gives kPromptBurn, a burn without a kept image gives kPromptFinish, and neither gives
// kPromptStart.
const char* CBurnJob::EndPrompt() const {
    if (imageReady_) return burned_ ? kPromptBurnAnother : kPromptBurn;
    return burned_ ? kPromptFinish : kPromptStart;
}

void CBurnJob::EndJobUi() {
    view_.elapsedTimer = false;
    EnableInputs(true);
    view_.prompt = EndPrompt();
    view_.promptVisible = true;
    view_.statusVisible = false;
    view_.elapsedVisible = false;
}

// A simulation leaves burned_ false, so neither the Finish caption nor the Finish prompts appear
// after it.
void CBurnJob::MarkBurned() {
    if (simulation_) return;
    burned_ = true;
    view_.cancelCaption = "Finish";
}

void CBurnJob::LogDone() {
    Log("Done!");
    succeeded_ = true;
}

// For example, a start tick of 4294967000 and a tick now of 704 give 1000 ms after the unsigned
// wrap, which is 1.0 s.
double CBurnJob::ElapsedSeconds() const {
    return static_cast<std::uint32_t>(clock_.TickMs() - startTick_) * 0.001;
}

// Cleared even when empty, so a later failure of another stage never logs a stale reason.
void CBurnJob::LogFailureDetail() {
    if (!failureDetail_.empty()) Log(failureDetail_);
    failureDetail_.clear();
}

// Both stage timers are stopped because the stop may have come during an erase or a multiplex.
// With a kept image the caption is "Burn", so the next press burns it without building it again.
void CBurnJob::EndStopped() {
    stopPending_ = false;
    view_.eraseTimer = false;
    view_.multiplexTimer = false;
    Log(kAbortedByUserLog);
    Log("Failed!");
    SetStatus(kAbortedByUserLog);
    EndJob(imageReady_ ? "Burn" : "Start", true);
}

// The bar goes back to 0, and state_ becomes Idle only after EndJobUi has restored the inputs and
// the prompt.
void CBurnJob::EndJob(const char* caption, bool startEnabled) {
    view_.bar = 0;
    view_.startCaption = caption;
    view_.startEnabled = startEnabled;
    view_.cancelEnabled = true;
    EndJobUi();
    state_ = JobState::Idle;
}

// state_ is set before BeginJobUi, and some cases overwrite it afterwards. Erased, for example,
// returns to Idle while Running() stays true.
void CBurnJob::SetState(JobState state, bool beginJob) {
    state_ = state;
    if (beginJob) BeginJobUi();
    switch (state) {
    case JobState::Erasing:
        eraseTicks_ = 0;
        view_.eraseTimer = true;
        Log("Erasing the disc...");
        view_.startEnabled = false;
        view_.cancelEnabled = false;
        break;
    case JobState::Erased:
        view_.eraseTimer = false;
        Log("Erased the disc successfully.");
        view_.bar = 0;
        state_ = JobState::Idle; // the job goes on
        break;
    case JobState::EraseFailed:
        view_.eraseTimer = false;
        Log("Failed to erase the disc.");
        Log("Failed!");
        SetStatus(PELLAM_TR_NOOP("Pellam", "Failed to erase the disc."));
        EndJob("Start", true);
        break;
    case JobState::Burning:
        Log("Burning...");
        view_.bar = 0;
        view_.startCaption = "Stop";
        view_.startEnabled = true;
        view_.cancelEnabled = false;
        break;
    // OnCdBurnDone has already logged the outcome, so this only ends the job; the caption is
    // "Burn" because the image stays ready.
    case JobState::BurnEnded:
        EndJob("Burn", true);
        break;
    case JobState::BurnFailed:
        Log("Failed!");
        EndJob("Burn", true);
        break;
    // Cancel is left as it was, which is disabled, since Burning turned it off.
    case JobState::Finalizing:
        Log("Finalize the driver...");
        view_.bar = 100;
        SetStatus(PELLAM_TR_NOOP("Pellam", "Finalize the driver..."));
        // Stop stays pressable so that it can say why it is refused (RefuseFinalizingStop).
        view_.startCaption = "Stop";
        view_.startEnabled = true;
        break;
    case JobState::CreatingCueImage:
        Log("Creating the cue image...");
        view_.startCaption = "Stop";
        view_.startEnabled = true;
        view_.cancelEnabled = false;
        break;
    // The bar restarts at 0 for the burn. OnBuildState then calls BurnReadyImage, which moves the
    // job straight on to Burning or BurnFailed.
    case JobState::CueImageCreated:
        Log("Created the cue image successfully.");
        view_.startCaption = "Burn";
        view_.bar = 0;
        break;
    case JobState::CueImageFailed:
        Log("Failed to create the cue image.");
        LogFailureDetail();
        Log("Failed!");
        SetStatus(PELLAM_TR_NOOP("Pellam", "Fail to create image."));
        EndJob("Start", true);
        break;
    case JobState::Authoring:
        SetStatus(PELLAM_TR_NOOP("Pellam", "Prepare to create DVD Image."));
        Log("Creating the DVD image...");
        // Authoring a full disc takes minutes: Start stays a Stop button.
        view_.startCaption = "Stop";
        view_.startEnabled = true;
        view_.cancelEnabled = false;
        break;
    case JobState::DvdImageCreated:
        Log("Created the DVD image successfully");
        SetStatus(PELLAM_TR_NOOP("Pellam", "Create DVD image done"));
        view_.bar = 100;
        break;
    // Unlike the other failures, this one ends with Start disabled.
    case JobState::DvdImageFailed:
        Log("Failed to create DVD image");
        LogFailureDetail();
        Log("Failed!");
        SetStatus(PELLAM_TR_NOOP("Pellam", "Failed to create DVD image"));
        EndJob("Start", false);
        break;
    case JobState::Multiplexing:
        view_.multiplexTimer = true;
        view_.startCaption = "Stop";
        view_.startEnabled = true;
        view_.cancelEnabled = false;
        SetStatus(PELLAM_TR_NOOP("Pellam", "Mutliplexing ..."));
        break;
    // Only the timer stops here: there is no log line and no end of the job, so the caller decides
    // what follows.
    case JobState::Multiplexed:
        view_.multiplexTimer = false;
        break;
    case JobState::MultiplexFailed:
        Log("Failed to multiplex the video and audio stream");
        LogFailureDetail();
        Log("Failed!");
        SetStatus(PELLAM_TR_NOOP("Pellam", "Failed to Multiplex"));
        view_.multiplexTimer = false;
        EndJob("Start", true);
        break;
    case JobState::Demultiplexing:
        view_.startCaption = "Stop";
        view_.startEnabled = true;
        view_.cancelEnabled = false;
        break;
    case JobState::BarReset:
        view_.bar = 0;
        break;
    case JobState::DemultiplexFailed:
        Log("Failed!");
        SetStatus(PELLAM_TR_NOOP("Pellam", "Failed to demultiplex mpeg file."));
        EndJob("Start", true);
        break;
    default:
        break;
    }
}

// During an erase only the status text changes, because OnEraseTick drives the bar. During a burn,
// 42.678 gives "Burning... 42.68%" and a bar of 42. Any other state ignores the progress.
void CBurnJob::OnCdProcess(float percent) {
    if (state_ == JobState::Erasing) {
        SetStatus(PELLAM_TR_NOOP("Pellam", "Erasing the disc..."));
    } else if (state_ == JobState::Burning) {
        SetStatus(support::TrFill(PELLAM_TR_NOOP("Pellam", "Burning... %1%"),
                                  {support::StringPrintf("%.2f", static_cast<double>(percent))}));
        SetBar(static_cast<int>(percent));
    }
}

void CBurnJob::LogRecordedPath(const std::string& recordedPath) {
    if (!recordedPath.empty()) Log(kRecordedDiscLog + recordedPath);
}

// A simulation replaces the success line and status, and it skips the recorded path because
// nothing was written.
void CBurnJob::LogBurnSucceeded(const std::string& recordedPath) {
    if (simulation_) {
        Log(kSimulationDoneLog);
        LogDone();
        SetStatus(kSimulationDoneLog);
        return;
    }
    Log("Burned the disc successfully.");
    LogRecordedPath(recordedPath);
    LogDone();
    SetStatus(PELLAM_TR_NOOP("Pellam", "Burn the disc successfully."));
}

void CBurnJob::RefuseFinalizingStop(platform::MessageBoxes& messages) {
    messages.Show(kFinalizingStopMessage, kWriterBoxCaption,
                  platform::MB_OK | platform::MB_ICONINFORMATION);
}

// A null or empty errorText counts as success. In both cases the job ends through BurnEnded.
void CBurnJob::OnCdBurnDone(const char* errorText, const std::string& recordedPath) {
    if (errorText && *errorText) {
        Log(errorText);
        Log("Failed!");
        SetStatus(errorText);
    } else {
        LogBurnSucceeded(recordedPath);
    }
    SetState(JobState::BurnEnded, false);
}

// result starts as kCdWriterFailed, so only an explicit kCdWriterOk from the writer leads to
// Burning; anything else ends the job as BurnFailed.
void CBurnJob::BurnReadyImage(CdWriter& writer, platform::SlowWork* slow,
                              const std::string& cuePath, const std::string& label) {
    CdWriterResult result = kCdWriterFailed;
    AskDrive(slow, [&] { result = writer.BurnCdImage(cuePath, label); });
    SetState(result == kCdWriterOk ? JobState::Burning : JobState::BurnFailed, false);
}

// "Erased" is logged before the stop check, so a stop during an erase logs the erase and then
// "Aborted by user.". The function returns true only for a good erase with no stop pending and no
// image yet.
bool CBurnJob::OnCdEraseDone(bool failed, CdWriter& writer, const std::string& cuePath,
                             const std::string& label, platform::SlowWork* slow) {
    if (failed) {
        SetState(JobState::EraseFailed, false);
        return false;
    }
    SetState(JobState::Erased, false);
    if (stopPending_) {
        EndStopped();
        return false;
    }
    if (!imageReady_) return true;
    BurnReadyImage(writer, slow, cuePath, label);
    return false;
}

// The start notice is ignored, and a nonzero builder result is a failure. imageReady_ is set
// before the state, so later EnableInputs calls keep the folder and label locked.
void CBurnJob::OnBuildState(bool started, long result, CdWriter& writer, const std::string& cuePath,
                            const std::string& label, platform::SlowWork* slow) {
    if (started) return;
    if (result != 0) {
        SetState(JobState::CueImageFailed, false);
        return;
    }
    imageReady_ = true;
    SetState(JobState::CueImageCreated, false);
    BurnReadyImage(writer, slow, cuePath, label);
}

// Ends the attempt without beginning the job UI or changing the state; only the box, the log lines
// and the eject show the refusal.
CdStartResult CBurnJob::RefuseDisc(CdStartPieces& p, const char* message) {
    p.messages.Show(message, kWriterBoxCaption, platform::MB_OK);
    Log(kCdNoBlankDiscLog);
    AskDrive(p.slowWork, [&] { p.writer.EjectCd(); });
    Log("Failed!");
    return CdStartResult::Stopped;
}

// The buttons get back their earlier values, not true, so a button that was disabled before the
// query stays disabled after it.
void CBurnJob::AskDrive(platform::SlowWork* slow, const std::function<void()>& ask) {
    const bool start = view_.startEnabled;
    const bool cancel = view_.cancelEnabled;
    view_.startEnabled = false;
    view_.cancelEnabled = false;
    platform::RunSlow(slow, ask);
    view_.startEnabled = start;
    view_.cancelEnabled = cancel;
}

// state_ is read again here because the modal question let engine events change it meanwhile.
CdStartResult CBurnJob::StopRunningStage(CdStartPieces& p) {
    // The job went on while the question was open: what runs now is what stops.
    if (!Running()) return CdStartResult::Stopped;
    switch (state_) {
    case JobState::CreatingCueImage:
        return CdStartResult::CancelRequested;
    case JobState::Finalizing:
        // The question was asked while burning; the engine has gone on to finalize meanwhile.
        RefuseFinalizingStop(p.messages);
        return CdStartResult::Stopped;
    case JobState::Erasing:
        // The engine's erase-done event follows an abort as after a whole erase.
        stopPending_ = true;
        [[fallthrough]];
    // A nonzero abort result is shown as an engine error, but the abort still counts as requested,
    // and the engine's end event finishes the job.
    case JobState::Burning: {
        std::int32_t r = 0;
        AskDrive(p.slowWork, [&] { r = p.writer.AbortCd(); });
        if (r) p.writer.ShowEngineError(r);
        return CdStartResult::AbortRequested;
    }
    default:
        return CdStartResult::Stopped;
    }
}

// The steps run in this order: refuse while finalizing, offer to stop a running burn or build,
// prepare the folders, pick the writer, then check the medium.
CdStartResult CBurnJob::OnStartCd(CdStartPieces& p) {
    const unsigned okCancelInfo = platform::MB_OKCANCEL | platform::MB_ICONINFORMATION;
    if (state_ == JobState::Finalizing) {
        RefuseFinalizingStop(p.messages);
        return CdStartResult::Stopped;
    }
    if (state_ == JobState::Burning || state_ == JobState::CreatingCueImage) {
        // The question is modal but the job is not held: its events go on arriving meanwhile.
        const char* question =
            state_ == JobState::Burning ? kAbortBurnQuestion : kAbortBuildQuestion;
        if (p.messages.Show(question, kWriterBoxCaption, okCancelInfo) != platform::IDOK)
            return CdStartResult::Stopped;
        return StopRunningStage(p);
    }
    // A ready image keeps its folders, so they are not prepared again and the stored cue path and
    // label are used.
    if (!imageReady_ && !PrepareCdJob(p.folders, p.folderHost)) return CdStartResult::Stopped;

    // The log is cleared only after stop handling and folder preparation, so a refused preparation
    // leaves the previous job's log in view.
    ClearLog();
    Log("Starting...");
    if (p.writers.GetCount() == 0) {
        p.messages.Show(kNoWriterMessage, kWriterBoxCaption, platform::MB_OK);
        Log("Failed to find writer with burning capabilities.");
        Log("Failed!");
        return CdStartResult::Stopped;
    }
    // A negative selection (nothing chosen) falls back to the first row; the check above
    // guarantees at least one row.
    int row = p.writers.GetCurSel();
    const std::string& entry = p.writers.rows[row >= 0 ? row : 0];
    std::int32_t selected = 0;
    // Only the first character of the row is passed to the writer, or '\0' for an empty row.
    AskDrive(p.slowWork,
             [&] { selected = p.writer.SelectCdWriter(entry.empty() ? '\0' : entry[0]); });
    if (std::int32_t r = selected) {
        p.writer.ShowEngineError(r);
        return CdStartResult::Stopped;
    }

    engines::CdMediumInfo medium = engines::PresetCdMediumInfo();
    std::int32_t mediumResult = 0;
    AskDrive(p.slowWork, [&] { mediumResult = p.writer.GetCdMedium(medium); });
    if (std::int32_t r = mediumResult) {
        if (r == engines::kCdNoDisc) {
            p.messages.Show(kNoDiscMessage, kWriterBoxCaption, platform::MB_OK);
            Log(kCdNoBlankDiscLog);
            AskDrive(p.slowWork, [&] { p.writer.EjectCd(); });
            Log("Failed!");
        } else {
            p.writer.ShowEngineError(r);
        }
        return CdStartResult::Stopped;
    }
    // typeName may lack a terminator, so strnlen bounds the copy to the array.
    std::string type(medium.typeName, strnlen(medium.typeName, sizeof medium.typeName));
    bool empty = medium.status == 0;
    // The match ignores case. A used CD-R is refused, a used CD-RW is offered an erase, and any
    // other type is refused as not writable.
    if (strcasecmp(type.c_str(), "CD-R") == 0) {
        if (!empty) return RefuseDisc(p, kCdRNotBlankMessage);
    } else if (strcasecmp(type.c_str(), "CD-RW") == 0) {
        if (!empty) {
            if (p.messages.Show(kCdRwNotEmptyQuestion, kWriterBoxCaption, platform::MB_YESNO) !=
                platform::IDYES) {
                Log("Aborted by user.");
                AskDrive(p.slowWork, [&] { p.writer.EjectCd(); });
                Log("Failed.");
                return CdStartResult::Stopped;
            }
            CdWriterResult erase = kCdWriterFailed;
            AskDrive(p.slowWork, [&] { erase = p.writer.EraseCd(); });
            if (erase == kCdWriterOk) {
                // The job UI begins only once the engine has accepted the erase; the erase-done
                // event then continues through OnCdEraseDone.
                SetState(JobState::Erasing, true);
                return CdStartResult::Erasing;
            }
            Log("Failed to erase the disc.");
            AskDrive(p.slowWork, [&] { p.writer.EjectCd(); });
            Log("Failed!");
            return CdStartResult::Stopped;
        }
    } else {
        return RefuseDisc(p, kNotWritableMessage);
    }

    // The caller builds the image; the job UI begins when the caller sets CreatingCueImage.
    if (!imageReady_) return CdStartResult::BuildImage;
    CdWriterResult burn = kCdWriterFailed;
    AskDrive(p.slowWork, [&] { burn = p.writer.BurnCdImage(p.folders.cuePath, p.folders.label); });
    if (burn != kCdWriterOk) {
        Log("Failed to burn.");
        Log("Failed!");
        return CdStartResult::Stopped;
    }
    // Burning with beginJob starts the elapsed timer and disables the inputs only after the burn
    // was accepted.
    SetState(JobState::Burning, true);
    return CdStartResult::Burning;
}
