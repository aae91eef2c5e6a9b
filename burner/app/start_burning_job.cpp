/*
 * CStartBurningJob runs the burn behind the dialog: it holds the values shown (label, folders,
 * writer and temp-drive lists, write options, DVD settings), copies them into values_ when a job
 * starts, and drives either the VCD/SVCD path or the DVD path. The VCD/SVCD path writes an XML
 * project, builds a cue/bin image on a worker thread and burns it through CdWriter; the DVD path
 * demultiplexes, multiplexes and authors through CDvdStages, then erases or burns through
 * DvdWriter. Engine threads post messages to the job; OnMessage handles them on the dialog's
 * thread, holds them while a drive call runs through DriveWork or until the current entry ends,
 * and AfterEntry replays the held ones and calls onSettled. Each entry ends by starting or
 * stopping the timers the view asks for. The destructor stops and joins a running build and
 * removes the job's work folder.
 */
#include "burner/app/start_burning_job.h"

#include "burner/app/burner_startup.h"
#include "burner/app/format_duration.h"
#include "burner/app/vcd_xml_writer.h"
#include "engines/dvdauthor/author_dvd.h"
#include "engines/mpgtx/mpgtx.h"
#include "platform/folders.h"
#include "platform/temp_folder.h"
#include "support/iso_volume_id.h"
#include "support/regular_file.h"
#include "support/translate.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <sys/stat.h>

namespace {

// The CD engine's events, carried from its thread to the dialog's.
enum : unsigned {
    // Posted from the CD engine's threads to the job and dispatched in HandleMessage; the members
    // after this one count on from it.
    kMsgCdProcess = 0x8101, // wParam: the percent's bits
    kMsgCdFinalize,
    kMsgCdBurnDone,  // the text waits in burnDoneTexts_
    kMsgCdEraseDone, // wParam: nonzero when the erase failed
    kMsgEngineLog,   // the line waits in engineLog_
};

// Stored by the build thread before its first message; the dialog's dispatch compares with it.
std::atomic<unsigned> g_buildMessage{0};

} // namespace

// Maps the builder's result to a fixed log text; a failure reads as a user's cancel when the run's
// cancel flag was set, and unknown codes fall to the last text. The texts are literals, so the
// pointer stays valid after the send that carries it.
const char* BuildResultText(long result, bool cancelled) {
    switch (result) {
    case VCD_BUILD_OK:
        return "\"QuvoDiscBuild\" finished successfully";
    case VCD_BUILD_FAILED:
        return cancelled ? "\"QuvoDiscBuild\" finished with ERRORS : Cancel Request from User"
                         : "\"QuvoDiscBuild\" finished with ERRORS : internal error of 'libxml' or "
                           "the image builder";
    case VCD_BUILD_EXCEPTION:
        return "\"QuvoDiscBuild\" finished with ERRORS : an exception occured (resulting in "
               "_memory leaks_)";
    case VCD_BUILD_BAD_PARAMETERS:
        return "\"QuvoDiscBuild\" finished with ERRORS : missing or bad parameters";
    default:
        return "\"QuvoDiscBuild\" finished with ERRORS : internal error (in the library)";
    }
}

// The build's window while it runs: it forwards to the dialog as long as the dialog exists, so a
// build that outlives its dialog talks to nobody instead of to freed memory.
class CStartBurningJob::BuildRelay : public platform::MessageTarget {
  public:
    // Set when the run is made and cleared in the job's destructor; from then on the build's
    // messages reach nothing.
    CStartBurningJob* job = nullptr; // read and cleared only on the dialog's thread
    platform::LRESULT OnMessage(unsigned message, platform::WPARAM wParam,
                                platform::LPARAM lParam) override {
        // With no job the message is dropped and answered with 0.
        return job ? job->OnMessage(message, wParam, lParam) : 0;
    }
};

// What the build thread uses, shared between the dialog and that thread.
struct CStartBurningJob::BuildRun {
    VcdBuildOptions options;
    // An int, not an atomic, because the builder polls it through an int pointer; both sides use
    // atomic_ref on it.
    int cancel = 0; // m_nCancelBuild: the dialog writes, the builder polls
    std::atomic<bool> ended{false};
    // Written by the thread before its last sends; the destructor reads it only after joining.
    long result = -1; // the builder's, once the thread has ended
    BuildRelay relay;

    void Cancel() { std::atomic_ref<int>(cancel).store(1); }
    bool Cancelled() { return std::atomic_ref<int>(cancel).load() != 0; }

    // On the builder's thread: register the message, publish it, report started (wParam 1), build,
    // send the result text as a debug log line, and report ended (wParam 0, lParam the result). If
    // the message cannot be registered, it reports ended with kBuildThreadNoMessage.
    static int ThreadProc(std::shared_ptr<BuildRun> run) {
        if (!run) return kBuildThreadNoMessage;
        platform::HWND window = &run->relay;
        unsigned message = platform::RegisterWindowMessage(kBuildMessageName);
        // Published before the first send, so OnMessage recognises the build's log messages from
        // the start.
        g_buildMessage = message;
        if (message == 0) {
            platform::SendMessage(window, WM_BUILD_STATE, 0, kBuildThreadNoMessage);
            return kBuildThreadNoMessage;
        }
        // The cancel flag starts at 0 with the run, not here: a Stop pressed before this thread
        // got going must not be wiped out.
        platform::SendMessage(window, WM_BUILD_STATE, 1, 0);
        // The builder polls run->cancel while it works; Cancel sets it to 1.
        long result = VcdBuildImage(window, kBuildMessageName, &run->options, &run->cancel);
        run->result = result;
        platform::SendMessage(
            window, message, VCD_LOG_DEBUG,
            reinterpret_cast<platform::LPARAM>(BuildResultText(result, run->Cancelled())));
        // The ended report is what sets ended and runs the image cleanup in OnBuildState.
        platform::SendMessage(window, WM_BUILD_STATE, 0, static_cast<platform::LPARAM>(result));
        return 0;
    }
};

// The drive calls of the job, run through the services' SlowWork. What the CD writer tells its
// host from within such a call (it may run on another thread) is applied on the window's thread
// once the call has returned.
class CStartBurningJob::DriveWork : public platform::SlowWork {
  public:
    DriveWork(CStartBurningJob& job, platform::SlowWork* through) : job_(job), through_(through) {}

    // A call made during an entry keeps messages held until that entry ends. running_ counts calls
    // in progress; the host calls queued meanwhile are swapped out under the lock and applied in
    // arrival order on the calling thread after the work returns.
    void RunAndWait(const std::function<void()>& work) override {
        if (job_.entryDepth_ > 0) holdUntilEntryEnds = true;
        ++running_;
        platform::RunSlow(through_, work);
        --running_;
        std::vector<std::function<void()>> calls;
        {
            std::lock_guard<std::mutex> guard(lock_);
            calls.swap(hostCalls_);
        }
        for (auto& call : calls)
            call();
    }
    bool Running() const { return running_ > 0; }
    // A host call of the CD writer: applied now, or after the drive call it came from.
    void HostCall(std::function<void()> call) {
        // Outside a drive call a host call is applied at once.
        if (running_ == 0) {
            call();
            return;
        }
        std::lock_guard<std::mutex> guard(lock_);
        hostCalls_.push_back(std::move(call));
    }

    bool holdUntilEntryEnds = false;

  private:
    CStartBurningJob& job_;
    platform::SlowWork* through_;
    std::atomic<int> running_{0};
    std::mutex lock_;
    std::vector<std::function<void()>> hostCalls_;
};

// lstat marks the path itself, not a link's target; an empty path or a failed lstat gives existed
// false. The time is in nanoseconds: 10 s and 5 ns give 10000000005.
CStartBurningJob::FileMark CStartBurningJob::MarkFile(const std::string& path) {
    FileMark mark;
    struct stat st {};
    if (path.empty() || lstat(path.c_str(), &st) != 0) return mark;
    mark.existed = true;
    mark.device = static_cast<unsigned long>(st.st_dev);
    mark.inode = static_cast<unsigned long>(st.st_ino);
    mark.size = static_cast<long long>(st.st_size);
    mark.modifiedNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return mark;
}

// The writers exist only when their engines were given; the DVD stages need all three of mpgtx,
// multiplexer and author; the CD writer's host is this job.
CStartBurningJob::CStartBurningJob(StartBurningServices services)
    : s_(std::move(services)), dvd_(s_.discMode == DISC_DVD), job_(s_.clock, dvd_) {
    driveWork_ = std::make_unique<DriveWork>(*this, s_.slowWork);
    values_.dvd = dvd_;
    if (dvd_) {
        if (s_.dvdEngine) {
            dvdWriter_ = std::make_unique<DvdWriter>(*s_.dvdEngine, s_.messages);
            dvdWriter_->SetLogSink([this](const std::string& line) { OnEngineLog(line); });
        }
        if (s_.mpgtx && s_.multiplexer && s_.author)
            stages_ = std::make_unique<CDvdStages>(
                job_, CDvdStages::Components{*s_.mpgtx, *s_.multiplexer, *s_.author});
    } else if (s_.cdEngine) {
        cdWriter_ = std::make_unique<CdWriter>(*s_.cdEngine, s_.messages,
                                               static_cast<CdWriterHost&>(*this));
    }
}

CStartBurningJob::~CStartBurningJob() {
    // The relay is cut first, so nothing the build sends from here on reaches a job being
    // destroyed.
    if (build_) {
        build_->relay.job = nullptr;
        if (!build_->ended) {
            // The build stops at its next pack. Its window is forgotten first, so that a message
            // it is sending (or sends from now on) no longer waits for this thread.
            build_->Cancel();
            if (platform::MessageLoop* loop = build_->relay.Loop()) loop->Forget(&build_->relay);
        }
        // stopped means the build was still running when destruction began; a build that had
        // already ended cleaned up in OnBuildState.
        const bool stopped = !build_->ended;
        JoinBuild();
        if (stopped && build_->result != 0) RemoveUnfinishedImage();
    }
    stages_.reset();
    dvdWriter_.reset();
    // Only the work folder this dialog's job made goes: never a folder the settings name.
    values_.workFolder.Remove();
}

// Called once after the loop is attached: it presets the DVD settings, lists the temp drives and
// writers, asks the speeds, and sets the default label and the output folder.
void CStartBurningJob::OnInitDialog(const std::vector<platform::Drive>& drives) {
    if (dvd_) {
        tvType = s_.settings.tvType;
        aspect = s_.settings.aspectRatio;
        letterBox = s_.settings.letterBox != 0;
        // The disc describes its files: their TV system and aspect are preset and kept in the
        // settings the preparation reads. The letter box stays the user's choice.
        if (const int files = ListTvType(); files >= 0) OnTvType(files);
        if (const int files = ListAspect(); files >= 0) OnAspect(files);
    }
    tempDrives = MakeTempDriveList(drives, s_.folderHost);
    // Listing asks every drive for its disc; the list is filled apart and taken when complete,
    // as the window may paint meanwhile.
    WriterCombo found;
    // The writer list is filled into a local and moved in whole, so a paint during the slow
    // listing never sees it half filled.
    platform::RunSlow(s_.slowWork, [&] {
        if (dvd_) {
            if (dvdWriter_) dvdWriter_->ListDvdWriters(found);
        } else if (cdWriter_) {
            cdWriter_->FillCdWriterList(found);
        }
    });
    writers = std::move(found);
    // The driver comes from the settings before the speeds are asked for.
    writeOptions.cdDriver = s_.settings.cdDriver;
    AskWriteSpeeds();
    label = s_.discMode == DISC_DVD ? "My DVD" : s_.discMode == DISC_SVCD ? "My SVCD" : "My VCD";
    outputFolder = s_.settings.outputFolder;
}

// NTSC 0, PAL 1, matching the radio ids; any other system, and any non-DVD job, gives -1.
int CStartBurningJob::ListTvType() const {
    const engines::TvSystem tv = s_.listFormat.tv;
    return !dvd_ ? -1 : tv == engines::TvSystem::Ntsc ? 0 : tv == engines::TvSystem::Pal ? 1 : -1;
}

int CStartBurningJob::ListAspect() const {
    const engines::DisplayAspect a = s_.listFormat.aspect;
    return !dvd_                                   ? -1
           : a == engines::DisplayAspect::Standard ? 0
           : a == engines::DisplayAspect::Wide     ? 1
                                                   : -1;
}

// A choice is taken when the files do not decide (files -1) or agree. Otherwise the user is told
// and the files' value replaces it; both the shown and the kept value get the result. Files PAL
// (1), user clicks NTSC (0): message, tvType 1, settings 1, returns false.
bool CStartBurningJob::TakeChoice(int value, int files, const char* filesName,
                                  const char* chosenName, int& shown, int& kept) {
    const bool taken = files < 0 || value == files;
    if (!taken) {
        s_.messages.Show(support::TrFill(PELLAM_TR_NOOP("Pellam", "The files in the list are %1 "
                                                                  "video; the disc cannot be %2."),
                                         {filesName, chosenName}),
                         kWriterBoxCaption, platform::MB_OK | platform::MB_ICONINFORMATION);
        value = files;
    }
    shown = value;
    kept = value;
    return taken;
}

bool CStartBurningJob::OnTvType(int value) {
    return TakeChoice(value, ListTvType(), engines::TvSystemName(s_.listFormat.tv),
                      value == 1 ? "PAL" : "NTSC", tvType, s_.settings.tvType);
}

bool CStartBurningJob::OnAspect(int value) {
    return TakeChoice(value, ListAspect(), engines::AspectName(s_.listFormat.aspect),
                      value == 1 ? "16:9" : "4:3", aspect, s_.settings.aspectRatio);
}

void CStartBurningJob::OnLetterBox(bool on) {
    letterBox = on;
    s_.settings.letterBox = on ? 1 : 0;
}

void CStartBurningJob::OnOutputFolderChosen(const std::string& folder) {
    if (folder.empty()) return;
    // The folder is stored with a trailing slash: "out" becomes "out/".
    const std::string chosen = folder.back() == '/' ? folder : folder + "/";
    // A folder the settings could not keep whole is refused rather than cut or changed.
    if (const std::string refusal = FolderRefusal(chosen, kOtherOutputFolderAdvice);
        !refusal.empty()) {
        s_.folderHost.ShowMessage(refusal);
        return;
    }
    outputFolder = chosen;
    s_.settings.SetOutputFolder(outputFolder);
}

// A negative row counts as row 0. For DVD the row counts only writable writers; for CD the first
// character of the row's text is the drive letter asked. A missing writer or empty row gives no
// speeds.
std::vector<int> CStartBurningJob::WriteSpeedsOf(int row) {
    std::vector<int> speeds;
    if (row < 0) row = 0;
    if (dvd_) {
        const DvdWriterEntry* w = nullptr;
        if (DvdWriterOfRow(row, w))
            platform::RunSlow(s_.slowWork, [&] { speeds = dvdWriter_->WriteSpeeds(*w); });
    } else if (cdWriter_ && row < writers.GetCount() && !writers.rows[row].empty()) {
        const char letter = writers.rows[row][0];
        platform::RunSlow(s_.slowWork, [&] { speeds = cdWriter_->WriteSpeeds(letter); });
    }
    return speeds;
}

// A speed the selected writer does not list falls back to the drive's own: speeds {4, 8, 16} and
// speed 24 give the drive's own.
void CStartBurningJob::AskWriteSpeeds() {
    writeSpeeds = WriteSpeedsOf(writers.GetCurSel());
    if (std::find(writeSpeeds.begin(), writeSpeeds.end(), writeOptions.speed) == writeSpeeds.end())
        writeOptions.speed = engines::kDriveOwnSpeed;
}

void CStartBurningJob::OnWriterChosen(int row) {
    // Choosing the row already selected does not ask the drive again.
    if (row == writers.GetCurSel()) return;
    writers.SetCurSel(row);
    AskWriteSpeeds();
}

// Row 0 is the drive's own speed, then one row per speed: {4, 8} gives [own, "4x", "8x"].
std::vector<std::string> CStartBurningJob::SpeedRows() const {
    std::vector<std::string> rows{kDriveOwnSpeedRow};
    for (int speed : writeSpeeds)
        rows.push_back(std::to_string(speed) + "x");
    return rows;
}

// The inverse of SpeedRows: speeds {4, 8, 16} and speed 8 give row 2; a speed not listed gives 0.
int CStartBurningJob::SpeedRow() const {
    auto it = std::find(writeSpeeds.begin(), writeSpeeds.end(), writeOptions.speed);
    return it == writeSpeeds.end() ? 0 : static_cast<int>(it - writeSpeeds.begin()) + 1;
}

// Row 2 of {4, 8, 16} picks 8; row 0 or any row outside 1..size picks the drive's own speed.
void CStartBurningJob::OnSpeedChosen(int row) {
    writeOptions.speed = row > 0 && row <= static_cast<int>(writeSpeeds.size())
                             ? writeSpeeds[static_cast<std::size_t>(row - 1)]
                             : engines::kDriveOwnSpeed;
}

// The driver is kept in the settings as well as in this job's options.
void CStartBurningJob::OnCdDriverChosen(engines::CdDriver driver) {
    writeOptions.cdDriver = driver;
    s_.settings.cdDriver = driver;
}

bool CStartBurningJob::BuildRunning() const {
    return build_ && !build_->ended;
}

bool CStartBurningJob::BuildCancelled() const {
    return build_ && build_->Cancelled();
}

// Closing waits for a running build and for multiplexing; other stages do not block it.
bool CStartBurningJob::CanClose() const {
    return !BuildRunning() && job_.State() != JobState::Multiplexing;
}

// Copies the visible values into values_ for the preparation and the engines.
void CStartBurningJob::TakeValues() {
    // A kept image keeps the label it was built with (its volume label and its folder).
    if (job_.ImageReady())
        label = values_.label;
    else
        values_.label = label;
    values_.outputFolder = outputFolder;
    values_.listPaths = s_.listPaths;
    values_.settingsOutputFolder = s_.settings.outputFolder;
    values_.settingsTempFolder = s_.settings.tempFolder;
    // A selection of -1, or one outside the roots, gives an empty root.
    int row = tempDrives.selected;
    values_.tempDriveRoot =
        row >= 0 && row < static_cast<int>(tempDrives.roots.size()) ? tempDrives.roots[row] : "";
}

// entryDepth_ marks this as an entry: a drive call made inside it keeps later messages held until
// AfterEntry.
void CStartBurningJob::OnStart() {
    ++entryDepth_;
    TakeValues();
    // A press while the job runs is a Stop: the running burn keeps what it began with.
    if (!job_.Running()) job_.SetSimulation(writeOptions.simulate);
    if (cdWriter_) cdWriter_->SetWriteOptions(writeOptions);
    if (dvdWriter_) dvdWriter_->SetWriteOptions(writeOptions);
    if (dvd_)
        OnStartDvd();
    else
        OnStartCd();
    SyncTimers();
    --entryDepth_;
    AfterEntry();
}

// Also reached at the end of nested entries (messages handled while a question box runs its own
// loop); those return after the box check, and only the outermost entry replays messages and
// notifies.
void CStartBurningJob::AfterEntry() {
    // The job ended while its stop question was open: the question has nothing left to stop.
    if (stopQuestionOpen_ && !job_.Running()) s_.messages.CloseOpenBoxes();
    if (entryDepth_ > 0) return;
    driveWork_->holdUntilEntryEnds = false;
    // Held messages are replayed in arrival order through OnMessage; if one of them makes a drive
    // call again, the flag stops this loop and the rest stay queued.
    while (!heldMessages_.empty() && !driveWork_->holdUntilEntryEnds) {
        HeldMessage m = heldMessages_.front();
        heldMessages_.pop_front();
        OnMessage(m.message, m.wParam, m.lParam);
    }
    // Last, so the window shows the state after every replayed message.
    if (onSettled) onSettled();
}

// ---- VCD and SVCD ----

void CStartBurningJob::OnStartCd() {
    if (!cdWriter_) return;
    CdStartPieces pieces{*cdWriter_, writers,       s_.messages,
                         values_,    s_.folderHost, driveWork_.get()};
    // The refusal while finalizing closes with the job as the stop questions do.
    stopQuestionOpen_ = job_.State() == JobState::Burning ||
                        job_.State() == JobState::CreatingCueImage ||
                        job_.State() == JobState::Finalizing;
    CdStartResult result = job_.OnStartCd(pieces);
    stopQuestionOpen_ = false;
    // A Stop during the build cancels the running build; a job that needs its image starts the XML
    // and the build here.
    switch (result) {
    case CdStartResult::CancelRequested:
        if (build_) build_->Cancel();
        break;
    case CdStartResult::BuildImage:
        if (MakeXmlAndStartBuild() == 0) {
            job_.SetState(JobState::CreatingCueImage, true);
        } else {
            job_.Log("Failed to create cue image.");
            job_.Log("Failed!");
        }
        break;
    default:
        break;
    }
}

void CStartBurningJob::JoinBuild() {
    builder_.WaitIdle();
}

// Returns 0 when the build thread was posted and -1 on any failure, after logging why.
int CStartBurningJob::MakeXmlAndStartBuild() {
    job_.SetStatus(PELLAM_TR_NOOP("Pellam", "Make XML..."));
    CVcdXmlWriter writer;
    writer.kind = s_.discMode == DISC_SVCD ? VcdType::Svcd : VcdType::Vcd20;
    // The builder writes the volume identifier as given; the label keeps naming the image files.
    writer.volumeId = support::IsoVolumeId(values_.label);
    writer.sources = values_.listPaths;

    // One temporary folder for the XML is made and reused while it is usable.
    if (!xmlFolder_ || !xmlFolder_->Ok())
        xmlFolder_ = std::make_unique<platform::PrivateTempFolder>("pellam-vcdxml");
    xmlPath_ = VcdXmlPathIn(*xmlFolder_);
    // The builder's options hold the project's path; a longer one is never cut.
    if (xmlPath_.size() >= kVcdPathSize) {
        job_.SetStatus(PELLAM_TR_NOOP("Pellam", "Failed to make XML file."));
        job_.Log("Failed to make XML file.");
        job_.Log(PathTooLongMessage(xmlPath_, kVcdPathSize, nullptr));
        return -1;
    }
    if (xmlPath_.empty() || writer.WriteFile(xmlPath_) != 0) {
        job_.SetStatus(PELLAM_TR_NOOP("Pellam", "Failed to make XML file."));
        job_.Log("Failed to make XML file.");
        if (!writer.error.empty()) job_.Log(writer.error);
        return -1;
    }
    if (!support::IsRegularFile(xmlPath_)) {
        job_.SetStatus(PELLAM_TR_NOOP("Pellam", "The VideoCD XML doesn't exist."));
        job_.Log("Failed to make XML file.");
        return -1;
    }

    // Only one build at a time: Start is a Stop button while one runs.
    if (BuildRunning()) return -1;
    // Waits for a build that has ended but whose thread has not yet returned, so two runs never
    // overlap.
    JoinBuild();
    auto run = std::make_shared<BuildRun>();
    // The relay points at this job and the same loop, so the build's sends are handled on the
    // dialog's thread.
    run->relay.job = this;
    run->relay.AttachLoop(Loop());
    // The preparation refused image paths that do not fit.
    if (!VcdSetPath(run->options.xmlPath, xmlPath_) ||
        !VcdSetPath(run->options.cuePath, values_.cuePath) ||
        !VcdSetPath(run->options.binPath, values_.binPath))
        return -1;
    run->options.imageType = VCD_IMAGE_BINCUE;
    run->options.progress = 1;
    // Marks are taken before the thread starts, so RemoveUnfinishedImage can tell the files this
    // build wrote from older ones.
    firstBuildError_.clear();
    binMark_ = MarkFile(values_.binPath);
    cueMark_ = MarkFile(values_.cuePath);
    // build_ is set before posting; if posting fails, the run is marked ended, so BuildRunning is
    // false and a new Start is possible.
    build_ = run;
    if (builder_.Post([run] { BuildRun::ThreadProc(run); }) != platform::WorkerResult::kPosted) {
        run->ended = true;
        return -1;
    }
    return 0;
}

// wParam 1 only announces the start. At the end, the cancel flag is read, ended is set, and a
// nonzero result removes the partial image; a user's cancel is not recorded as the failure's
// cause.
void CStartBurningJob::OnBuildState(platform::WPARAM wParam, platform::LPARAM lParam) {
    if (wParam != 0) return;
    const bool cancelled = build_ && build_->Cancelled();
    if (build_) build_->ended = true;
    const long result = static_cast<long>(lParam);
    if (result != 0) {
        RemoveUnfinishedImage();
        if (!cancelled) job_.SetFailureDetail(firstBuildError_);
    }
    job_.OnBuildState(false, result, *cdWriter_, values_.cuePath, values_.label, driveWork_.get());
}

// A failed or stopped build leaves no image behind that looks whole; a file it never opened (an
// image of an earlier job under the same label) stays as it was.
void CStartBurningJob::RemoveUnfinishedImage() {
    if (!build_) return;
    // A file that still matches its mark on device, inode, size and modification time is left
    // alone; any other existing file is unlinked, such as one that did not exist before the build.
    auto remove = [](const std::string& path, const FileMark& before) {
        FileMark now = MarkFile(path);
        if (!now.existed) return;
        if (before.existed && now.device == before.device && now.inode == before.inode &&
            now.size == before.size && now.modifiedNs == before.modifiedNs)
            return;
        ::unlink(path.c_str());
    };
    // The build's own paths: the dialog's may have moved on to another label since.
    remove(build_->options.binPath, binMark_);
    remove(build_->options.cuePath, cueMark_);
}

void CStartBurningJob::OnBuildLog(platform::WPARAM wParam, platform::LPARAM lParam) {
    // A null text is ignored.
    if (lParam == 0) return;
    if (wParam == VCD_LOG_ERROR && firstBuildError_.empty()) {
        // Why a build failed: the first error it reports (the later ones follow from it).
        std::string text = reinterpret_cast<const char*>(lParam);
        // Trailing newlines, carriage returns and spaces are trimmed: "bad pack\r\n" becomes "bad
        // pack".
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
            text.pop_back();
        firstBuildError_ = text;
    } else if (wParam == VCD_LOG_INFO) {
        job_.SetStatus(reinterpret_cast<const char*>(lParam));
    } else if (wParam == VCD_LOG_PROGRESS) {
        // A progress block: byte 0 is 0, the percent sits at the same place in both kinds.
        const auto* block = reinterpret_cast<const unsigned char*>(lParam);
        // A block whose first byte is not 0 is not read as progress.
        if (block[0] != 0) return;
        std::int32_t percent;
        // Copied out with memcpy because the block's bytes need not be aligned for an int32.
        std::memcpy(&percent, block + offsetof(VcdScanProgressBlock, percent), sizeof percent);
        job_.SetBar(percent);
    }
}

// The CD writer's host calls go through HostCall, so they are applied on the window's thread,
// after the drive call they came from.
void CStartBurningJob::SetStateValue(JobState state) {
    driveWork_->HostCall([this, state] { job_.SetStateValue(state); });
}

void CStartBurningJob::MarkBurned() {
    driveWork_->HostCall([this] { job_.MarkBurned(); });
}

void CStartBurningJob::LogLine(const std::string& text) {
    driveWork_->HostCall([this, text] { job_.Log(text); });
}

// The float crosses in a WPARAM as its 32-bit pattern and is decoded in HandleMessage; if posting
// fails it is applied directly.
void CStartBurningJob::OnCdProcess(float percent) {
    platform::WPARAM bits = 0;
    std::uint32_t raw;
    std::memcpy(&raw, &percent, sizeof raw);
    bits = raw;
    if (!platform::PostMessage(this, kMsgCdProcess, bits, 0)) job_.OnCdProcess(percent);
}

void CStartBurningJob::OnCdFinalize() {
    if (!platform::PostMessage(this, kMsgCdFinalize, 0, 0)) job_.OnCdFinalize();
}

// The text and recorded path are queued under eventLock_ before the post; each message takes one
// entry from the queue.
void CStartBurningJob::OnCdBurnDone(const char* errorText) {
    {
        std::lock_guard<std::mutex> guard(eventLock_);
        burnDoneEvents_.push_back(
            {errorText ? errorText : "", s_.cdEngine ? s_.cdEngine->RecordedDiscPath() : ""});
    }
    // If posting fails, the message is handled directly on this thread.
    if (!platform::PostMessage(this, kMsgCdBurnDone, 0, 0)) OnMessage(kMsgCdBurnDone, 0, 0);
}

void CStartBurningJob::OnEngineLog(const std::string& line) {
    {
        std::lock_guard<std::mutex> guard(eventLock_);
        engineLog_.push_back(line);
    }
    if (!platform::PostMessage(this, kMsgEngineLog, 0, 0)) OnMessage(kMsgEngineLog, 0, 0);
}

void CStartBurningJob::OnCdEraseDone(bool failed) {
    const platform::WPARAM wParam = failed ? 1 : 0;
    if (!platform::PostMessage(this, kMsgCdEraseDone, wParam, 0))
        OnMessage(kMsgCdEraseDone, wParam, 0);
}

// ---- DVD ----

bool CStartBurningJob::SelectedDvdWriter(const DvdWriterEntry*& writer) const {
    // With no selection the first writable writer is used.
    const int row = writers.GetCurSel();
    return DvdWriterOfRow(row < 0 ? 0 : row, writer);
}

// Rows count only writers with dvdWritable 1, among the first kDvdWriterSlots: for [writable, not
// writable, writable], row 1 is the third entry.
bool CStartBurningJob::DvdWriterOfRow(int row, const DvdWriterEntry*& writer) const {
    writer = nullptr;
    if (!dvdWriter_) return false;
    for (int i = 0, seen = 0; i < dvdWriter_->WriterCount() && i < kDvdWriterSlots; ++i) {
        const DvdWriterEntry& entry = dvdWriter_->Writer(i);
        if (entry.dvdWritable != 1) continue;
        if (seen++ == row) {
            writer = &entry;
            return true;
        }
    }
    return false;
}

void CStartBurningJob::StartDvdBurn() {
    const DvdWriterEntry* w = nullptr;
    if (!SelectedDvdWriter(w)) return;
    dvdWriter_->StartDvdBurn(this, values_.dvdFolder, values_.label, w->port, w->bus, w->targetId,
                             w->lun);
}

// The stages read the TV, aspect and letter box from the settings; the state changes only when
// demultiplexing has started.
void CStartBurningJob::StartDemuxJob(bool beginJob) {
    if (!stages_) return;
    stages_->SetJob(this, values_.listPaths, values_.tempFolder, values_.dvdFolder,
                    s_.settings.tvType, s_.settings.aspectRatio, s_.settings.letterBox);
    stages_->SetFileIndex(0);
    if (stages_->StartDemux()) job_.SetState(JobState::Demultiplexing, beginJob);
}

// Stop was answered with yes: whatever stage runs now stops, not the one that ran when the
// question was asked. Stages that cannot be interrupted end the job where they end.
void CStartBurningJob::StopDvdStage() {
    // A job that has already ended has nothing to stop.
    if (!job_.Running()) return;
    switch (job_.State()) {
    case JobState::Demultiplexing:
        job_.RequestStopAtStageEnd(); // should the file be demultiplexed all the same
        if (stages_) stages_->RequestDemuxAbort();
        break;
    case JobState::Burning:
        // The abort is a drive call, so it goes through DriveWork like the others.
        if (dvdWriter_) job_.AskDrive(driveWork_.get(), [&] { dvdWriter_->AbortDvdBurn(); });
        job_.Log("Aborted by user");
        break;
    case JobState::Finalizing:
        // The question was asked while writing; the writer has gone on to finalize meanwhile.
        job_.RefuseFinalizingStop(s_.messages);
        break;
    case JobState::Multiplexing:
        job_.RequestStopAtStageEnd();
        if (stages_) stages_->AbortMux();
        break;
    case JobState::Authoring:
        job_.RequestStopAtStageEnd();
        if (stages_) stages_->AbortAuthoring();
        break;
    default: // erasing
        job_.RequestStopAtStageEnd();
        break;
    }
}

// Start is also the Stop button: in a running stage it asks whether to stop, during finalizing it
// refuses, and otherwise it begins a new job.
void CStartBurningJob::OnStartDvd() {
    const unsigned okCancel = platform::MB_OKCANCEL | platform::MB_ICONINFORMATION;
    const JobState state = job_.State();
    // Finalizing cannot be stopped; the refusal box closes with the job like the stop questions.
    if (state == JobState::Finalizing) {
        stopQuestionOpen_ = true;
        job_.RefuseFinalizingStop(s_.messages);
        stopQuestionOpen_ = false;
        return;
    }
    if (state == JobState::Demultiplexing || state == JobState::Multiplexing ||
        state == JobState::Authoring || state == JobState::Burning) {
        // The job goes on while the question is open.
        const char* question = state == JobState::Demultiplexing ? kAbortDemuxQuestion
                               : state == JobState::Multiplexing ? kAbortMuxQuestion
                               : state == JobState::Authoring    ? kAbortAuthorQuestion
                                                                 : kAbortBurnQuestion;
        stopQuestionOpen_ = true;
        int answer = s_.messages.Show(question, kWriterBoxCaption, okCancel);
        stopQuestionOpen_ = false;
        if (answer == platform::IDOK) StopDvdStage();
        return;
    }
    // A new job starts with an empty log.
    job_.ClearLog();
    job_.Log("Starting...");
    if (writers.GetCount() == 0) {
        s_.messages.Show(kNoWriterMessage, kWriterBoxCaption, platform::MB_OK);
        job_.Log("Failed to find writer with burning capabilities.");
        job_.Log("Failed!");
        return;
    }
    // A kept image skips the preparation; otherwise the temp folder the preparation settled on is
    // stored in the settings.
    if (!job_.ImageReady()) {
        if (!PrepareDvdJob(values_, s_.folderHost)) return;
        s_.settings.SetTempFolder(values_.settingsTempFolder);
    }
    const DvdWriterEntry* w = nullptr;
    DvdDiscInfo disc;
    // Without a selected writer the disc info is not asked and stays as constructed.
    if (SelectedDvdWriter(w)) {
        job_.AskDrive(driveWork_.get(), [&] {
            dvdWriter_->GetInsertedDiscInfo(disc, w->port, w->bus, w->targetId, w->lun);
        });
    }
    if (disc.isWritableDvd != 1) {
        job_.Log("No blank DVD Disc in writer.");
        job_.Log("Failed.");
        return;
    }
    // A rewritable disc that is not blank is erased first, after the user agrees; burning or
    // demultiplexing follows from OnDvdErase when the erase is done.
    if (disc.isErasable == 1 && disc.isBlank == 0) {
        if (s_.messages.Show(kCdRwNotEmptyQuestion, kWriterBoxCaption, platform::MB_YESNO) !=
            platform::IDYES) {
            job_.Log("Aborted by user.");
            job_.Log("Failed.");
            return;
        }
        dvdWriter_->StartDvdErase(this, w->port, w->bus, w->targetId, w->lun);
        job_.SetState(JobState::Erasing, true);
        return;
    }
    // An image that is already built is burned without preparing it again.
    if (job_.ImageReady()) {
        StartDvdBurn();
        job_.SetState(JobState::Burning, true);
        return;
    }
    StartDemuxJob(true);
}

// The DVD writer's erase events: a stop asked during the erase ends the job once it is done;
// otherwise the job goes on to burn a kept image or to demultiplex.
void CStartBurningJob::OnDvdErase(platform::WPARAM wParam) {
    switch (wParam) {
    case kDvdEraseStarted:
        job_.SetStatus(PELLAM_TR_NOOP("Pellam", "Erasing the disc...."));
        break;
    case kDvdEraseFailed:
        job_.SetState(JobState::EraseFailed, false);
        break;
    case kDvdEraseDone:
        job_.SetState(JobState::Erased, false);
        job_.SetStatus(PELLAM_TR_NOOP("Pellam", "Erase done"));
        if (job_.StopPending()) {
            job_.EndStopped();
        } else if (job_.ImageReady()) {
            StartDvdBurn();
            job_.SetState(JobState::Burning, false);
        } else {
            StartDemuxJob(true);
        }
        break;
    default:
        break;
    }
}

// The DVD writer's burn events; Start is disabled while the burn prepares and enabled again once
// writing begins, where it acts as Stop.
void CStartBurningJob::OnDvdBurn(platform::WPARAM wParam, platform::LPARAM lParam) {
    BurnJobView& view = job_.View();
    switch (wParam) {
    case kDvdBurnStarted:
        job_.SetStatus(PELLAM_TR_NOOP("Pellam", "Prepare..."));
        job_.MarkBurned();
        view.startEnabled = false;
        break;
    case kDvdBurnWriting:
        job_.SetStatus(PELLAM_TR_NOOP("Pellam", "Burning... 0%"));
        view.startEnabled = true;
        break;
    case kDvdBurnFinalizing:
        // The bar is set to 100 once the writer finalizes.
        job_.SetBar(100);
        job_.SetState(JobState::Finalizing, false);
        break;
    case kDvdBurnProgress: {
        // lParam carries the percent, which is shown in the status and on the bar.
        job_.SetStatus(support::TrFill(PELLAM_TR_NOOP("Pellam", "Burning... %1% "),
                                       {std::to_string(static_cast<int>(lParam))}));
        job_.SetBar(static_cast<int>(lParam));
        break;
    }
    case kDvdBurnFailed:
        job_.Log("Failed to burn the disc");
        job_.SetStatus(PELLAM_TR_NOOP("Pellam", "Failed to burn the disc"));
        job_.SetState(JobState::BurnFailed, false);
        break;
    case kDvdBurnSucceeded:
        job_.LogBurnSucceeded(dvdWriter_ ? dvdWriter_->RecordedPath() : std::string());
        job_.SetState(JobState::BurnEnded, false);
        break;
    default:
        break;
    }
}

// ---- messages and timers ----

void CStartBurningJob::OnTimer(platform::UINT_PTR id) {
    // The elapsed text is refreshed each second, the multiplexing stage is polled, and the erase
    // tick is forwarded to the job.
    switch (id) {
    case kElapsedTimer:
        job_.View().elapsed = support::TrFill(PELLAM_TR_NOOP("Pellam", "Elapsed Time : %1"),
                                              {FormatDuration(job_.ElapsedSeconds())});
        break;
    case kMultiplexTimer:
        if (stages_) stages_->OnMuxTimer();
        break;
    case kEraseTimer:
        job_.OnEraseTick();
        break;
    default:
        break;
    }
}

// Periods in milliseconds: elapsed 1000, multiplexing 200, erasing 1500.
void CStartBurningJob::SyncTimers() {
    const BurnJobView& v = job_.View();
    // A timer is set or killed only when the view's wish differs from what the job last set,
    // tracked by the timer flags.
    auto sync = [this](bool want, bool& running, platform::UINT_PTR id, unsigned period) {
        if (want == running) return;
        running = want;
        if (want)
            platform::SetTimer(this, id, period);
        else
            platform::KillTimer(this, id);
    };
    sync(v.elapsedTimer, timer133_, kElapsedTimer, 1000);
    sync(v.multiplexTimer, timer134_, kMultiplexTimer, 200);
    sync(v.eraseTimer, timer135_, kEraseTimer, 1500);
}

platform::LRESULT CStartBurningJob::OnMessage(unsigned message, platform::WPARAM wParam,
                                              platform::LPARAM lParam) {
    // 0 means the build thread has not yet registered its message.
    unsigned buildMessage = g_buildMessage;
    if (buildMessage != 0 && message == buildMessage) {
        // Never held: the text lives only as long as the send.
        OnBuildLog(wParam, lParam);
        return 0;
    }
    // Timers are never held; every other message waits while a drive call runs or until the entry
    // that made one ends.
    if (message != platform::WM_TIMER &&
        (driveWork_->Running() || driveWork_->holdUntilEntryEnds)) {
        heldMessages_.push_back({message, wParam, lParam});
        return 0;
    }
    ++entryDepth_;
    HandleMessage(message, wParam, lParam);
    --entryDepth_;
    AfterEntry();
    return 0;
}

void CStartBurningJob::HandleMessage(unsigned message, platform::WPARAM wParam,
                                     platform::LPARAM lParam) {
    switch (message) {
    case WM_BUILD_STATE:
        OnBuildState(wParam, lParam);
        break;
    case platform::WM_TIMER:
        OnTimer(wParam);
        break;
    case kMsgCdProcess: {
        // Decodes the float bits packed by OnCdProcess.
        std::uint32_t raw = static_cast<std::uint32_t>(wParam);
        float percent;
        std::memcpy(&percent, &raw, sizeof percent);
        job_.OnCdProcess(percent);
        break;
    }
    case kMsgCdFinalize:
        job_.OnCdFinalize();
        break;
    case kMsgCdBurnDone: {
        BurnDone done;
        {
            std::lock_guard<std::mutex> guard(eventLock_);
            // With nothing queued, the job gets an empty text and an empty path.
            if (!burnDoneEvents_.empty()) {
                done = std::move(burnDoneEvents_.front());
                burnDoneEvents_.pop_front();
            }
        }
        job_.OnCdBurnDone(done.text.c_str(), done.recordedPath);
        break;
    }
    case kMsgEngineLog: {
        std::string line;
        {
            std::lock_guard<std::mutex> guard(eventLock_);
            // With nothing queued no line is logged; the break leaves the switch, and the timers
            // are still synced.
            if (engineLog_.empty()) break;
            line = std::move(engineLog_.front());
            engineLog_.pop_front();
        }
        job_.Log(line);
        break;
    }
    case kMsgCdEraseDone:
        // The job decides from the erase result whether the image is to be built now; if so, the
        // build starts and the state follows its outcome.
        if (cdWriter_ && job_.OnCdEraseDone(wParam != 0, *cdWriter_, values_.cuePath, values_.label,
                                            driveWork_.get())) {
            if (MakeXmlAndStartBuild() == 0)
                job_.SetState(JobState::CreatingCueImage, false);
            else
                job_.SetState(JobState::CueImageFailed, false);
        }
        break;
    case engines::WM_DEMUX_EVENT:
        if (stages_) stages_->OnDemuxEvent(wParam, lParam);
        break;
    case WM_MUX_DONE:
        if (stages_) stages_->OnMuxDone(wParam);
        break;
    case engines::WM_AUTHOR_EVENT:
        // Authoring that reports completion goes straight on to the burn.
        if (stages_ && stages_->OnAuthorEvent(wParam, lParam)) {
            StartDvdBurn();
            job_.SetState(JobState::Burning, false);
        }
        break;
    case WM_DVD_ERASE_EVENT:
        OnDvdErase(wParam);
        break;
    case WM_DVD_BURN_EVENT:
        OnDvdBurn(wParam, lParam);
        break;
    // Unknown messages return before the timers are synced.
    default:
        return;
    }
    SyncTimers();
}
