/*
 * Implements CdEngine with the cdrdao program for real drives and with the image recorder for the
 * recorder drive, doing each burn, blank or recording on a worker thread. A caller creates a
 * project and adds cue sheets (video files go to a separate scan worker), picks a drive with
 * GetDevices and SetDevice, then calls Burn or Erase. Those methods check the drive and the medium
 * on the caller's thread and hand a task to StartJob, which lets only one job run at a time. The
 * task reports progress, finalizing, log lines and its result through the callbacks, each fired
 * outside lock_. lock_ guards the project, the options, the drive list, the callbacks and the
 * failure details, while the job flags are atomics so that Abort and the destructor can set them
 * from any thread.
 */
#include "engines/cd/system_cd_engine.h"

#include "engines/cd/cd_device_probe.h"
#include "engines/cd/cd_error_codes.h"
#include "engines/cd/cdrdao_output.h"
#include "engines/cd/cue_sheet.h"
#include "engines/cd/image_recorder.h"
#include "engines/cd/image_verify.h"
#include "engines/tools/disc_mount.h"
#include "engines/tools/tool_process.h"
#include "platform/worker.h"
#include "support/fixed_field.h"
#include "support/regular_file.h"
#include "support/string_format.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace engines {

namespace {

// What MediumOf learned of a drive's disc. A nonzero code is an error or no disc; with code 0,
// typeName and status describe the disc.
struct Medium {
    std::int32_t code = 0;
    std::string typeName;
    std::int32_t status = 1; // 0: empty
    std::string detail;      // GetText's text for code, when it says more than the code's own
};

// One raw sector is 2352 bytes, so single speed is 75 × 2352 = 176400 bytes per second; the write
// and read-back time limits are scaled from it.
constexpr std::uint64_t kSingleSpeedBytesPerSecond = 75 * kCdRawSectorSize;

const char kLeadInHint[] =
    " The drive refused the raw driver at the lead-in; try the \"generic-mmc\" driver.";
const char kVerifyMismatchText[] = "The written disc does not match the image.";
const char kVerifyUnreadText[] = "The written disc could not be read back to verify it.";

// The burn-done text of a verify that did not pass.
const char* VerifyFailureText(const ImageVerifyResult& result) {
    // Only a comparison that read both streams up to a difference counts as a mismatch; a stop or
    // a read failure gives the unread text.
    return result.compared ? kVerifyMismatchText : kVerifyUnreadText;
}
// Logged by a simulated Erase, which then reports a failure.
const char kSimulatedEraseLine[] =
    "Simulation: the disc is not erased, and a disc that is not empty cannot be written, not "
    "even in a simulation.";

// Seconds below two minutes, otherwise minutes rounded up: 1 s gives "1 second", 90 s "90
// seconds", 150 s "3 minutes"; below one second it is truncated to "0 seconds".
std::string Minutes(std::chrono::milliseconds limit) {
    const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(limit).count();
    if (seconds == 1) return "1 second";
    if (seconds < 120) return std::to_string(seconds) + " seconds";
    return std::to_string((seconds + 59) / 60) + " minutes";
}

std::string TimedOutText(const std::string& what, std::chrono::milliseconds limit) {
    return "cdrdao " + what + " did not finish within " + Minutes(limit) +
           " and was stopped; the drive may be hung.";
}

// The reason in parentheses appears only when cdrdao gave one.
std::string DeviceOpenText(const std::string& device, const std::string& reason) {
    return "The writer " + device + " cannot be opened" +
           (reason.empty() ? std::string() : " (" + reason + ")") +
           ". You need access to it: the user logged in at the desktop normally has it, "
           "otherwise ask to be added to the group cdrom.";
}

// 0 when the cue cannot be loaded, which leaves a write time limit of the margin alone.
std::uint64_t CueImageBytes(const std::string& cuePath) {
    CueImage image;
    return LoadCueImage(cuePath, image) ? image.bytes : 0;
}

// Opens the tray by the eject program, else by the kernel.
bool EjectDrive(const std::string& device, std::chrono::milliseconds limit) {
    // eject runs under the info time limit; if it is not installed or exits nonzero, the kernel
    // ioctl decides.
    if (!FindTool("eject").empty() && RunTool({"eject", device}, nullptr, {}, limit) == 0)
        return true;
    return EjectCdTray(device);
}

// Everything before the last slash: "/a/b.cue" gives "/a", "/b.cue" gives "/", and a bare name
// gives the empty string.
std::string FolderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? "/" : path.substr(0, slash);
}

// memset zeroes every byte, padding included, before the single nonzero default is set.
CdBurnOptions DefaultOptions() {
    CdBurnOptions o;
    std::memset(&o, 0, sizeof o);
    o.value400 = 8388608;
    return o;
}

// The cue sheet reads and every image file it names is there.
bool CueUsable(const std::string& cuePath) {
    // False when the cue cannot be loaded or when any file it names is not a regular file this
    // process can read.
    CueImage image;
    if (!LoadCueImage(cuePath, image)) return false;
    for (const std::string& file : image.files) {
        if (!support::IsRegularFile(file, R_OK)) return false;
    }
    return true;
}

class SystemCdEngine : public CdEngine {
  public:
    // tools_ is built from config_.abortGraceMs; this relies on config_ being declared, and so
    // initialized, before tools_.
    explicit SystemCdEngine(SystemCdConfig config)
        : config_(std::move(config)),
          // SIGQUIT is cdrdao's own clean stop.
          tools_({SIGQUIT, std::chrono::milliseconds(config_.abortGraceMs)}) {
        options_ = DefaultOptions();
    }
    ~SystemCdEngine() override;

    std::int32_t Initialize(const char* text, int value) override;
    std::int32_t CreateProject(std::int32_t kind) override;
    std::int32_t DeleteProject() override;
    std::int32_t ClearAll() override;
    std::int32_t AddFile(CdFileRecord record) override;
    std::int32_t GetDevices(CdDeviceList& list, std::int32_t& count, int reserved) override;
    std::int32_t SetDevice(char driveLetter) override;
    std::int32_t GetDeviceCapabilities(std::uint32_t& mask) override;
    std::int32_t GetMediumInformation(CdMediumInfo& info) override;
    std::int32_t GetOptions(CdBurnOptions& options) override;
    std::int32_t SetOptions(CdBurnOptions options) override;
    std::int32_t Prepare() override;
    std::int32_t Burn() override;
    std::int32_t Erase(int mode) override;
    std::int32_t Abort() override;
    std::int32_t EjectDevice() override;
    std::int32_t GetText(std::int32_t code, char* buffer, std::int32_t& size) override;
    std::int32_t SetVideoScannerEventCallback(CdScanProgressFn fn, void* user) override;
    std::int32_t SetVideoScanDoneEventCallback(CdScanDoneFn fn, void* user) override;
    std::int32_t SetProcessEventCallback(CdProcessFn fn, void* user) override;
    std::int32_t SetFinalizeEventCallback(CdFinalizeFn fn, void* user) override;
    std::int32_t SetBurnDoneEventCallback(CdBurnDoneFn fn, void* user) override;
    std::int32_t SetEraseDoneEventCallback(CdEraseDoneFn fn, void* user) override;
    std::string ScanRefusalReason() const override;
    std::string RecordedDiscPath() const override;
    std::int32_t SetWriteOptions(const WriteOptions& options) override;
    // cdrdao lists no speeds, and no other installed tool asks a drive for them: the drive's own
    // speed (or one the user types) is all there is.
    std::vector<int> WriteSpeeds() override { return {}; }
    std::int32_t SetLogEventCallback(CdLogFn fn, void* user) override;

  private:
    // A status of -1 means the program did not run; startError then holds the runner's reason,
    // which may be empty.
    struct JobRun {
        int status = -1;
        bool timedOut = false;
        std::string startError;
        std::vector<std::string> errors; // the tool's ERROR lines, kept for its failure text
    };

    // The current device, copied so that a job keeps it whatever SetDevice does meanwhile.
    bool CurrentDrive(CdDrive& drive) const;
    // Runs on the calling thread; for a real drive it may run cdrdao for up to limits.info.
    Medium MediumOf(const CdDrive& drive) const;
    // Marks a job as running and posts it; kCdErrBusy or kCdErrStart when it cannot.
    std::int32_t StartJob(std::function<void()> task);
    // Runs a program of the current job for at most `limit`; status -1 when it did not start (or
    // the job was aborted first). Its warnings go to the log as they come; its errors are kept.
    JobRun RunJobProcess(const std::vector<std::string>& argv, const std::string& workDir,
                         std::chrono::milliseconds limit, const ToolProcess::LineFn& onLine);
    // Every task calls this before its done event, so a handler can start the next job at once.
    void EndJob() { jobActive_ = false; }
    // Unmounts the disc of the device; else the code with its text stored.
    std::int32_t FreeDisc(const std::string& device);
    void SetDetail(std::int32_t code, const std::string& text);

    void WriteTask(std::string device, std::string cuePath, WriteOptions options, bool eject);
    // The verify line's result; the disc read back into a folder beside the image.
    ImageVerifyResult ReadBack(const std::string& device, const std::string& cuePath);
    void BlankTask(std::string device, bool full, int speed);
    void RecordTask(ImageRecording plan, bool verify);
    void SimulateTask(std::string cuePath);
    void ScanTask(std::string path, DiscKind kind);

    void FireProcess(float percent);
    void FireFinalize();
    void FireBurnDone(const std::string& text);
    void FireEraseDone(bool failed);
    void FireLog(const std::string& line);
    void FireScanProgress(float percent);
    void FireScanDone(const std::string& path, const MpegCheckResult& result);

    const SystemCdConfig config_;

    mutable std::mutex lock_; // everything below up to the workers
    std::int32_t project_ = 0;
    // Cue sheets added to an image project; Prepare and Burn use only the last one.
    std::vector<std::string> cueFiles_;
    CdBurnOptions options_;
    std::vector<CdDrive> drives_;
    // Index into drives_, or -1; GetDevices resets it when it rebuilds the list.
    int current_ = -1;
    // Why the last scan refused its file; empty when it passed.
    std::string scanReason_;
    std::string recordedPath_; // the cue sheet of the last recording
    CdScanProgressFn scanProgress_ = nullptr;
    void* scanProgressUser_ = nullptr;
    CdScanDoneFn scanDone_ = nullptr;
    void* scanDoneUser_ = nullptr;
    CdProcessFn process_ = nullptr;
    void* processUser_ = nullptr;
    CdFinalizeFn finalize_ = nullptr;
    void* finalizeUser_ = nullptr;
    CdBurnDoneFn burnDone_ = nullptr;
    void* burnDoneUser_ = nullptr;
    CdEraseDoneFn eraseDone_ = nullptr;
    void* eraseDoneUser_ = nullptr;
    CdLogFn log_ = nullptr;
    void* logUser_ = nullptr;
    WriteOptions writeOptions_;
    std::map<std::int32_t, std::string> details_; // texts of the last failures that say more

    // Runs cdrdao for the jobs; its Abort stops the program that is running.
    ToolRunner tools_;
    std::atomic<std::uint64_t> jobTicket_{
        0}; // the current job's, so a late abort stops no newer one

    // True from StartJob until the task calls EndJob; it is the only thing that keeps two jobs
    // apart.
    std::atomic<bool> jobActive_{false};
    // Set by Abort or the destructor, and polled by the tasks, RecordImage and VerifyImageCopy.
    std::atomic<bool> abort_{false};
    std::atomic<bool> finalizing_{false}; // a stop now would leave a half-finalized disc
    // Set only by the destructor; once it is set, every Fire method skips its handler.
    std::atomic<bool> closing_{false};
    // Handed to the scanner; the destructor sets it to 1.
    std::atomic<int> scanCancel_{0};

    // Jobs and scans run on separate workers, so a scan can go on during a burn.
    platform::Worker jobs_;
    platform::Worker scans_;
};

SystemCdEngine::~SystemCdEngine() {
    // Set before the workers are stopped, so a task that is still finishing calls no handler.
    closing_ = true; // no events into handlers that may be going away
    scanCancel_ = 1;
    abort_ = true; // also while finalizing: the program is ending
    // Ends the running cdrdao, finalizing or not, before the workers are stopped.
    tools_.Abort();
    jobs_.Stop();
    scans_.Stop();
}

// ---- project ----

std::int32_t SystemCdEngine::Initialize(const char*, int) {
    // Nothing to set up: the arguments are ignored and the engine is ready once constructed.
    return 0;
}

std::int32_t SystemCdEngine::CreateProject(std::int32_t kind) {
    if (kind != kCdProjectBurnImage && kind != kCdProjectVideoCd && kind != kCdProjectSuperVideoCd)
        return kCdErrBadProjectKind;
    std::lock_guard<std::mutex> guard(lock_);
    project_ = kind;
    // A new project drops the cue sheets of the previous one.
    cueFiles_.clear();
    return 0;
}

std::int32_t SystemCdEngine::DeleteProject() {
    std::lock_guard<std::mutex> guard(lock_);
    if (project_ == 0) return kCdErrNoProject;
    project_ = 0;
    cueFiles_.clear();
    return 0;
}

std::int32_t SystemCdEngine::ClearAll() {
    std::lock_guard<std::mutex> guard(lock_);
    if (project_ == 0) return kCdErrNoProject;
    cueFiles_.clear();
    return 0;
}

std::int32_t SystemCdEngine::AddFile(CdFileRecord record) {
    // `record` is a copy, so writing the last byte bounds the path without touching the caller's
    // record.
    record.sourcePath[sizeof record.sourcePath - 1] = '\0';
    const std::string path = record.sourcePath;
    if (path.empty() || (record.flag != 0 && record.flag != 1)) return kCdErrBadRecord;

    std::lock_guard<std::mutex> guard(lock_);
    if (project_ == 0) return kCdErrNoProject;
    const bool scanProject = project_ != kCdProjectBurnImage;
    // The flag must match the project: 1 in the video projects, 0 in image burning; flag 0 in a
    // VideoCd project gives kCdErrWrongProject.
    if (scanProject != (record.flag == 1)) return kCdErrWrongProject;
    if (!scanProject) {
        // An image is only remembered here; Prepare and Burn check it.
        cueFiles_.push_back(path);
        return 0;
    }
    const DiscKind kind = project_ == kCdProjectVideoCd ? DiscKind::Vcd : DiscKind::Svcd;
    // Scans queue up: a second Add while the first file is scanned is checked after it.
    if (scans_.Post([this, path, kind] { ScanTask(path, kind); }) !=
        platform::WorkerResult::kPosted)
        return kCdErrStart;
    // 0 means only that the scan was queued; its verdict arrives through the scan-done event and
    // ScanRefusalReason.
    return 0;
}

std::int32_t SystemCdEngine::GetOptions(CdBurnOptions& options) {
    std::lock_guard<std::mutex> guard(lock_);
    options = options_;
    return 0;
}

std::int32_t SystemCdEngine::SetOptions(CdBurnOptions options) {
    // The label is bounded the same way, on the copy.
    options.label[sizeof options.label - 1] = '\0';
    std::lock_guard<std::mutex> guard(lock_);
    options_ = options;
    return 0;
}

std::int32_t SystemCdEngine::Prepare() {
    std::string cue;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (project_ == 0) return kCdErrNoProject;
        if (project_ != kCdProjectBurnImage) return kCdErrWrongProject;
        if (cueFiles_.empty()) return kCdErrNoImage;
        cue = cueFiles_.back();
    }
    // The cue sheet is read after the lock is released.
    return CueUsable(cue) ? 0 : kCdErrBadCue;
}

// ---- devices ----

std::int32_t SystemCdEngine::GetDevices(CdDeviceList& list, std::int32_t& count, int) {
    // Discovery runs before lock_ is taken.
    std::vector<CdDrive> found = DiscoverCdDrives(config_.drives);
    std::lock_guard<std::mutex> guard(lock_);
    // The selected drive's letter, so the selection survives the new list when that drive is still
    // in it.
    char letter = current_ >= 0 ? drives_[static_cast<std::size_t>(current_)].letter : 0;
    drives_ = std::move(found);
    current_ = -1;
    // Clears the whole list so that unused slots are empty.
    std::memset(list, 0, sizeof(CdDeviceList));
    count = 0;
    // At most kCdDeviceSlots drives are listed, and current_ is set only inside this loop, so a
    // selected drive beyond the slots is no longer selected.
    for (std::size_t i = 0; i < drives_.size() && count < kCdDeviceSlots; ++i) {
        support::CopyCutToField(list[count++], kCdDeviceTextSize, drives_[i].text);
        if (drives_[i].letter == letter) current_ = static_cast<int>(i);
    }
    return 0;
}

std::int32_t SystemCdEngine::SetDevice(char driveLetter) {
    std::lock_guard<std::mutex> guard(lock_);
    // Lets SetDevice work before GetDevices has ever been called.
    if (drives_.empty()) drives_ = DiscoverCdDrives(config_.drives);
    // Lower case becomes upper by the ASCII offset: 'd' (100) becomes 'D' (68).
    if (driveLetter >= 'a' && driveLetter <= 'z') driveLetter = static_cast<char>(driveLetter - 32);
    for (std::size_t i = 0; i < drives_.size(); ++i) {
        if (drives_[i].letter == driveLetter) {
            current_ = static_cast<int>(i);
            return 0;
        }
    }
    return kCdErrUnknownDevice;
}

bool SystemCdEngine::CurrentDrive(CdDrive& drive) const {
    std::lock_guard<std::mutex> guard(lock_);
    if (current_ < 0) return false;
    // A copy, so a job keeps its drive whatever GetDevices or SetDevice do meanwhile.
    drive = drives_[static_cast<std::size_t>(current_)];
    return true;
}

std::int32_t SystemCdEngine::GetDeviceCapabilities(std::uint32_t& mask) {
    CdDrive drive;
    if (!CurrentDrive(drive)) return kCdErrNoDevice;
    mask = drive.capabilities;
    return 0;
}

Medium SystemCdEngine::MediumOf(const CdDrive& drive) const {
    Medium m;
    // Each recording is a new disc, so the recorder always reports an empty CD-R.
    if (drive.imageRecorder) {
        m.typeName = "CD-R";
        m.status = 0;
        return m;
    }
    // Two quick probes come before cdrdao: an empty tray, or a drive that reports no profile,
    // means no disc.
    if (ProbeCdTray(drive.devicePath) == CdTrayState::NoDisc) return {kCdNoDisc, "", 1, {}};
    const int profile = ProbeCdProfile(drive.devicePath);
    if (profile == 0) return {kCdNoDisc, "", 1, {}};
    const std::string profileName = CdProfileName(profile);
    // cdrdao knows CDs only; what the drive names a DVD or BD is all there is to say of it.
    if (!profileName.empty() && profileName.rfind("CD-", 0) != 0) return {0, profileName, 1, {}};

    if (FindTool("cdrdao").empty()) return {kCdErrNoCdrdao, "", 1, {}};
    std::vector<std::string> lines;
    int status = RunTool({"cdrdao", "disk-info", "--device", drive.devicePath}, &lines, {},
                         config_.limits.info);
    // cdrdao hung: the detail names the time limit.
    if (status == kToolTimedOut)
        return {kCdErrToolTimedOut, "", 1, TimedOutText("disk-info", config_.limits.info)};
    CdrdaoDiskInfo info = ParseCdrdaoDiskInfo(lines);
    // A failed run, or one that printed no report, is classified from its output lines.
    if (status != 0 || !info.haveReport) {
        switch (ClassifyCdrdaoFailure(lines)) {
        case CdrdaoFailure::NoDisc:
            return {kCdNoDisc, "", 1, {}};
        case CdrdaoFailure::NoDevice:
            return {kCdErrDeviceOpen, "", 1,
                    DeviceOpenText(drive.devicePath, CdrdaoDeviceOpenReason(lines))};
        default:
            return {kCdErrDiskInfo, "", 1,
                    CdErrorText(kCdErrDiskInfo) + " " + CdrdaoErrorText(lines, status)};
        }
    }
    // The drive's own profile name wins over the type cdrdao reports.
    m.typeName = profileName.empty() ? info.typeName : profileName;
    m.status = info.empty ? 0 : 1;
    return m;
}

std::int32_t SystemCdEngine::GetMediumInformation(CdMediumInfo& info) {
    CdDrive drive;
    if (!CurrentDrive(drive)) return kCdErrNoDevice;
    // A real drive that a job is using is not queried; the recorder's answer needs no drive.
    if (jobActive_ && !drive.imageRecorder) return kCdErrBusy;
    Medium m = MediumOf(drive);
    // Stores or clears this code's detail, so that GetText of the code tells what happened this
    // time.
    SetDetail(m.code, m.detail);
    if (m.code != 0) return m.code;
    support::CopyCutToField(info.typeName, sizeof info.typeName, m.typeName);
    info.status = m.status;
    return 0;
}

std::int32_t SystemCdEngine::EjectDevice() {
    CdDrive drive;
    if (!CurrentDrive(drive)) return kCdErrNoDevice;
    // The recorder has no tray: ejecting it does nothing and succeeds.
    if (drive.imageRecorder) return 0;
    if (jobActive_) return kCdErrBusy;
    return EjectDrive(drive.devicePath, config_.limits.info) ? 0 : kCdErrEject;
}

// ---- jobs ----

std::int32_t SystemCdEngine::StartJob(std::function<void()> task) {
    bool idle = false;
    // compare_exchange checks and claims in one step, so of two callers racing, only one starts a
    // job.
    if (!jobActive_.compare_exchange_strong(idle, true)) return kCdErrBusy;
    // Resets the previous job's flags; a stale abort_ would otherwise stop this job at once.
    abort_ = false;
    finalizing_ = false;
    // Each RunJobProcess of this job passes the ticket to tools_.Run.
    jobTicket_ = tools_.Ticket();
    if (jobs_.Post(std::move(task)) != platform::WorkerResult::kPosted) {
        // The posting failed: the claim is released so that a later job can start.
        jobActive_ = false;
        return kCdErrStart;
    }
    return 0;
}

SystemCdEngine::JobRun SystemCdEngine::RunJobProcess(const std::vector<std::string>& argv,
                                                     const std::string& workDir,
                                                     std::chrono::milliseconds limit,
                                                     const ToolProcess::LineFn& onLine) {
    JobRun job;
    // Aborted before the start: status stays -1 with no startError, which is why the tasks test
    // abort_ before the status.
    if (abort_) return job;
    ToolRunner::Result run = tools_.Run(
        argv,
        [&](const std::string& line) {
            // Only lines cdrdao marks as messages are sorted, WARNING lines to the log at once and
            // all others into errors; every line, message or not, still reaches onLine.
            if (IsCdrdaoMessageLine(line)) {
                if (line.rfind("WARNING:", 0) == 0)
                    FireLog("cdrdao: " + line);
                else
                    job.errors.push_back(line);
            }
            if (onLine) onLine(line);
        },
        jobTicket_, workDir, limit);
    job.status = run.status;
    job.timedOut = run.timedOut;
    job.startError = run.error;
    // Errors of a run that went well still belong in the log; a failure's go into its text.
    if (run.status == 0 && !run.timedOut)
        for (const std::string& line : job.errors)
            FireLog("cdrdao: " + line);
    return job;
}

void SystemCdEngine::SetDetail(std::int32_t code, const std::string& text) {
    // An empty text removes the code's detail, so GetText falls back to CdErrorText.
    std::lock_guard<std::mutex> guard(lock_);
    if (text.empty())
        details_.erase(code);
    else
        details_[code] = text;
}

std::int32_t SystemCdEngine::FreeDisc(const std::string& device) {
    std::string reason;
    // A mounted disc is unmounted before cdrdao gets the drive; on failure the detail of
    // kCdErrUnmount is stored.
    if (UnmountDisc(device, &reason, config_.mountsFile)) return 0;
    SetDetail(kCdErrUnmount, UnmountFailureText(device, reason, config_.mountsFile));
    return kCdErrUnmount;
}

// The checks run on the caller's thread and return a code at once; only the work itself goes to
// StartJob.
std::int32_t SystemCdEngine::Burn() {
    CdDrive drive;
    std::string cue;
    CdBurnOptions options;
    WriteOptions write;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (project_ == 0) return kCdErrNoProject;
        if (project_ != kCdProjectBurnImage) return kCdErrWrongProject;
        if (cueFiles_.empty()) return kCdErrNoImage;
        cue = cueFiles_.back();
        options = options_;
        write = writeOptions_;
    }
    if (!CurrentDrive(drive)) return kCdErrNoDevice;
    // An early busy check before the slow medium probe; StartJob checks again atomically.
    if (jobActive_) return kCdErrBusy;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Cleared at the start of every burn, so RecordedDiscPath is empty unless this burn is a
        // recording that succeeds.
        recordedPath_.clear();
    }

    if (drive.imageRecorder) {
        // The recorder writes as fast as the disk lets it: the speed means nothing to it.
        if (write.simulate) {
            // A simulation on the recorder only reads the image files.
            if (!CueUsable(cue)) return kCdErrBadCue;
            return StartJob([this, cue] { SimulateTask(cue); });
        }
        // A folder set in the configuration replaces the default one.
        std::string folder = config_.discsFolder.empty() ? CdDiscsFolder() : config_.discsFolder;
        ImageRecording plan;
        // Planning creates the temporary files, so from here on a job that does not start must
        // remove them.
        if (std::int32_t r = PlanImageRecording(cue, folder, options.label, plan)) return r;
        std::int32_t r =
            StartJob([this, plan, verify = write.verify] { RecordTask(plan, verify); });
        if (r != 0) DropImageRecording(plan);
        return r;
    }

    if (!CueUsable(cue)) return kCdErrBadCue;
    Medium m = MediumOf(drive);
    SetDetail(m.code, m.detail);
    if (m.code != 0) return m.code;
    // Only a CD-R or CD-RW can be written: a DVD, for example, gets kCdNoBlankDiscB, and a CD that
    // is not empty gets kCdNoBlankDiscA.
    if (m.typeName != "CD-R" && m.typeName != "CD-RW") return kCdNoBlankDiscB;
    if (m.status != 0) return kCdNoBlankDiscA;
    if (FindTool("cdrdao").empty()) return kCdErrNoCdrdao;
    if (std::int32_t r = FreeDisc(drive.devicePath)) return r;
    // The tray opens at the end only when value405 is 1 and the write options also ask for it.
    const bool eject = options.value405 == 1 && write.eject;
    return StartJob([this, device = drive.devicePath, cue, write, eject] {
        WriteTask(device, cue, write, eject);
    });
}

std::int32_t SystemCdEngine::Erase(int mode) {
    CdDrive drive;
    if (!CurrentDrive(drive)) return kCdErrNoDevice;
    if (drive.imageRecorder) {
        // Every recording is a new disc: there is never anything to erase.
        return StartJob([this] {
            EndJob();
            FireEraseDone(false);
        });
    }
    WriteOptions write;
    {
        std::lock_guard<std::mutex> guard(lock_);
        write = writeOptions_;
    }
    if (write.simulate) {
        // cdrdao cannot simulate a blank, and a real one would destroy what the user only wanted
        // to try.
        return StartJob([this] {
            EndJob();
            FireLog(kSimulatedEraseLine);
            // Reported as a failure, since nothing was erased.
            FireEraseDone(true);
        });
    }
    if (FindTool("cdrdao").empty()) return kCdErrNoCdrdao;
    if (std::int32_t r = FreeDisc(drive.devicePath)) return r;
    // Mode 2 is a full blank; any other value gives a minimal one.
    const bool full = mode == 2;
    return StartJob([this, device = drive.devicePath, full, speed = write.speed] {
        BlankTask(device, full, speed);
    });
}

std::int32_t SystemCdEngine::Abort() {
    // No job: nothing to stop, and 0.
    if (!jobActive_) return 0;
    // Its time limit still ends a finalizing that hangs.
    if (finalizing_) return kCdErrFinalizing;
    // abort_ stops the task between its steps; tools_.Abort ends the cdrdao that is running.
    abort_ = true;
    tools_.Abort();
    return 0;
}

void SystemCdEngine::WriteTask(std::string device, std::string cuePath, WriteOptions options,
                               bool eject) {
    // Used only to decide whether the lead-in hint is added.
    const bool raw = options.cdDriver == CdDriver::GenericMmcRaw;
    // A simulated write puts nothing on the disc, so there is nothing to read back.
    const bool verify = options.verify && !options.simulate;
    std::vector<std::string> argv{"cdrdao",   "write",
                                  "--device", device,
                                  "--driver", std::string(CdDriverName(options.cdDriver))};
    if (options.speed > 0) {
        argv.push_back("--speed");
        argv.push_back(std::to_string(options.speed));
    }
    if (options.simulate) argv.push_back("--simulate");
    // The disc stays in for the read-back; it comes out after it.
    if (eject && !verify) argv.push_back("--eject");
    // No ten-second countdown: the user has already confirmed the burn.
    argv.push_back("-n");
    argv.push_back(cuePath);
    // The image at single speed plus a margin: a 705600000-byte image gives 705600000 / 176400 =
    // 4000 s, plus the margin.
    const std::chrono::milliseconds limit =
        CdSingleSpeedTime(CueImageBytes(cuePath)) + config_.limits.margin;

    std::vector<std::string> lines;
    bool finalizing = false;
    // Starts below 0, so the first report of 0 percent is still fired.
    float shown = -1;
    JobRun run = RunJobProcess(argv, FolderOf(cuePath), limit, [&](const std::string& line) {
        // Once finalizing, every line is kept for a failure text and no more progress is parsed.
        if (finalizing) {
            lines.push_back(line);
            return;
        }
        if (IsCdrdaoFinalizeLine(line)) {
            finalizing = true;
            // From here on Abort refuses; the flag is cleared as soon as the run ends.
            finalizing_ = true;
            FireFinalize();
        } else if (auto percent = ParseCdrdaoWriteProgress(line)) {
            // Only rising percents are fired; a repeated or falling value is dropped.
            if (*percent > shown) {
                shown = *percent;
                FireProcess(*percent);
            }
            return; // progress lines are many and say nothing of a failure
        }
        lines.push_back(line);
    });
    finalizing_ = false;

    std::string text;
    // The reason is chosen in this order: abort, timeout, failed start, nonzero exit; each one
    // hides those after it.
    if (abort_)
        text = kCdBurnAbortedText;
    else if (run.timedOut)
        text = TimedOutText("write", limit);
    else if (run.status == -1)
        text = run.startError.empty() ? "cdrdao could not be started." : run.startError;
    else if (run.status != 0) {
        text = CdrdaoErrorText(lines, run.status);
        // The hint is added only for the raw driver, and only when cdrdao failed at the lead-in.
        if (raw && CdrdaoFailedAtLeadIn(lines)) text += kLeadInHint;
    } else if (!finalizing)
        FireFinalize();

    // The disc is read back only after a write that succeeded.
    if (text.empty() && verify) {
        ImageVerifyResult result = ReadBack(device, cuePath);
        FireLog(result.line);
        // abort_ is tested after the read-back, since a stop during it also makes the result fail.
        if (abort_)
            text = kCdBurnAbortedText;
        else if (!result.match)
            text = VerifyFailureText(result);
    }
    // With verify the disc stayed in for the read-back, so it is ejected here, also after a write
    // that failed.
    if (eject && verify) EjectDrive(device, config_.limits.info);
    // EndJob comes before the done event, so that its handler can start a new job.
    EndJob();
    FireBurnDone(text);
}

ImageVerifyResult SystemCdEngine::ReadBack(const std::string& device, const std::string& cuePath) {
    CueImage image;
    if (!LoadCueImage(cuePath, image))
        return {false, false, "Verify: the image's cue sheet cannot be read."};
    // Beside the image: the one place known to have room for a second copy of it.
    const std::string beside = FolderOf(cuePath);
    std::string folder = (beside.empty() ? "." : beside) + "/.pellam-verify-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so `folder` holds the real name from here on.
    if (!mkdtemp(folder.data()))
        return {false, false,
                "Verify: no folder for the read-back: " + std::string(std::strerror(errno)) + "."};
    const std::string data = folder + "/disc.bin";
    // Same scale as the write: the image at single speed plus the margin.
    const std::chrono::milliseconds limit = CdSingleSpeedTime(image.bytes) + config_.limits.margin;
    // Raw sectors, as the BIN holds them; the read starts at the first sector of track 1.
    JobRun run = RunJobProcess({"cdrdao", "read-cd", "--read-raw", "--device", device, "--datafile",
                                data, folder + "/disc.toc"},
                               folder, limit, nullptr);
    ImageVerifyResult result;
    if (abort_)
        result = {false, false, "Verify: stopped."};
    else if (run.timedOut)
        result = {false, false, "Verify: " + TimedOutText("read-cd", limit)};
    else if (run.status != 0)
        result = {
            false, false,
            "Verify: the disc cannot be read back: " +
                (run.status == -1 ? run.startError : CdrdaoErrorText(run.errors, run.status))};
    else
        result = VerifyImageCopy(image.sheet, image.files, {data}, abort_);
    std::error_code ec;
    // The folder is removed whatever the result; the error_code overload keeps a failed removal
    // from throwing.
    std::filesystem::remove_all(folder, ec);
    return result;
}

void SystemCdEngine::BlankTask(std::string device, bool full, int speed) {
    // 0 percent at once, since cdrdao's blank output is not parsed for progress.
    FireProcess(0);
    std::vector<std::string> argv{"cdrdao", "blank",        "--device",
                                  device,   "--blank-mode", full ? "full" : "minimal"};
    if (speed > 0) {
        argv.push_back("--speed");
        argv.push_back(std::to_string(speed));
    }
    const std::chrono::milliseconds limit =
        full ? config_.limits.blankFull : config_.limits.blankMinimal;
    std::vector<std::string> lines;
    JobRun run =
        RunJobProcess(argv, {}, limit, [&](const std::string& line) { lines.push_back(line); });
    std::string reason;
    if (abort_)
        reason = "The erase was aborted.";
    else if (run.timedOut)
        reason = TimedOutText("blank", limit);
    else if (run.status == -1)
        reason = run.startError.empty() ? "cdrdao could not be started." : run.startError;
    else if (run.status != 0)
        reason = CdrdaoErrorText(lines, run.status);
    // A failure goes only to the log; the erase-done event carries just a flag.
    if (reason.empty())
        FireProcess(100);
    else
        FireLog("cdrdao blank: " + reason);
    EndJob();
    FireEraseDone(!reason.empty());
}

void SystemCdEngine::RecordTask(ImageRecording plan, bool verify) {
    std::string text = RecordImage(
        plan, abort_, [this](float percent) { FireProcess(percent); }, [this] { FireFinalize(); });
    if (text.empty() && verify) {
        // Reads the copies at their final names, since RecordImage moved them there when it
        // succeeded.
        ImageVerifyResult result = VerifyImageCopy(plan.sheet, plan.sources, plan.targets, abort_);
        FireLog(result.line);
        if (abort_)
            text = kCdBurnAbortedText;
        else if (!result.match)
            text = VerifyFailureText(result);
    }
    // Only a recording that succeeded, and passed its verify when one was asked for, becomes
    // RecordedDiscPath.
    if (text.empty()) {
        std::lock_guard<std::mutex> guard(lock_);
        recordedPath_ = plan.cueTarget;
    }
    EndJob();
    FireBurnDone(text);
}

void SystemCdEngine::SimulateTask(std::string cuePath) {
    std::string text = SimulateImageRecording(
        cuePath, abort_, [this](float percent) { FireProcess(percent); },
        [this] { FireFinalize(); });
    EndJob();
    FireBurnDone(text);
}

// ---- scans ----

void SystemCdEngine::ScanTask(std::string path, DiscKind kind) {
    // A scan still queued when the engine is destroyed does nothing.
    if (closing_) return;
    FireScanProgress(0);
    MpegCheckResult result;
    if (config_.scan)
        result = config_.scan(path, kind, &scanCancel_);
    else
        result.reason = "No video scanner is available.";
    // 100 percent is reported even when the scan refused the file or was cancelled.
    FireScanProgress(100);
    FireScanDone(path, result);
}

std::string SystemCdEngine::RecordedDiscPath() const {
    std::lock_guard<std::mutex> guard(lock_);
    return recordedPath_;
}

std::string SystemCdEngine::ScanRefusalReason() const {
    std::lock_guard<std::mutex> guard(lock_);
    return scanReason_;
}

// ---- texts ----

std::int32_t SystemCdEngine::GetText(std::int32_t code, char* buffer, std::int32_t& size) {
    std::string text = CdErrorText(code);
    {
        std::lock_guard<std::mutex> guard(lock_);
        auto it = details_.find(code);
        // A stored detail replaces the code's generic text.
        if (it != details_.end()) text = it->second;
    }
    // A null buffer or size ≤ 0 asks for the length: size becomes the text's length plus the NUL,
    // 12 for an 11-character text, and the code kCdErrBadRecord is returned.
    if (!buffer || size <= 0) {
        size = static_cast<std::int32_t>(text.size() + 1);
        return kCdErrBadRecord;
    }
    support::CopyCutToField(buffer, static_cast<std::size_t>(size), text);
    // The length actually copied, without the NUL; shorter than the text when it was cut.
    size = static_cast<std::int32_t>(std::strlen(buffer));
    return 0;
}

std::int32_t SystemCdEngine::SetWriteOptions(const WriteOptions& options) {
    // Speed 0 passes no --speed, leaving the speed to the drive; a negative speed is refused.
    if (options.speed < 0) return kCdErrBadOptions;
    std::lock_guard<std::mutex> guard(lock_);
    writeOptions_ = options;
    return 0;
}

// ---- events ----

std::int32_t SystemCdEngine::SetLogEventCallback(CdLogFn fn, void* user) {
    std::lock_guard<std::mutex> guard(lock_);
    log_ = fn;
    logUser_ = user;
    return 0;
}

std::int32_t SystemCdEngine::SetVideoScannerEventCallback(CdScanProgressFn fn, void* user) {
    std::lock_guard<std::mutex> guard(lock_);
    scanProgress_ = fn;
    scanProgressUser_ = user;
    return 0;
}

std::int32_t SystemCdEngine::SetVideoScanDoneEventCallback(CdScanDoneFn fn, void* user) {
    std::lock_guard<std::mutex> guard(lock_);
    scanDone_ = fn;
    scanDoneUser_ = user;
    return 0;
}

std::int32_t SystemCdEngine::SetProcessEventCallback(CdProcessFn fn, void* user) {
    std::lock_guard<std::mutex> guard(lock_);
    process_ = fn;
    processUser_ = user;
    return 0;
}

std::int32_t SystemCdEngine::SetFinalizeEventCallback(CdFinalizeFn fn, void* user) {
    std::lock_guard<std::mutex> guard(lock_);
    finalize_ = fn;
    finalizeUser_ = user;
    return 0;
}

std::int32_t SystemCdEngine::SetBurnDoneEventCallback(CdBurnDoneFn fn, void* user) {
    std::lock_guard<std::mutex> guard(lock_);
    burnDone_ = fn;
    burnDoneUser_ = user;
    return 0;
}

std::int32_t SystemCdEngine::SetEraseDoneEventCallback(CdEraseDoneFn fn, void* user) {
    std::lock_guard<std::mutex> guard(lock_);
    eraseDone_ = fn;
    eraseDoneUser_ = user;
    return 0;
}

// The handlers run without the engine's lock, so they may call back into the engine.

void SystemCdEngine::FireProcess(float percent) {
    std::unique_lock<std::mutex> guard(lock_);
    CdProcessFn fn = process_;
    void* user = processUser_;
    // Unlocked before the call, so that a handler can call engine methods that take lock_.
    guard.unlock();
    if (fn && !closing_) fn(percent, 0, 0, 0, 0, 0, 0, user);
}

void SystemCdEngine::FireFinalize() {
    std::unique_lock<std::mutex> guard(lock_);
    CdFinalizeFn fn = finalize_;
    void* user = finalizeUser_;
    guard.unlock();
    if (fn && !closing_) fn(user);
}

void SystemCdEngine::FireBurnDone(const std::string& text) {
    std::unique_lock<std::mutex> guard(lock_);
    CdBurnDoneFn fn = burnDone_;
    void* user = burnDoneUser_;
    guard.unlock();
    if (fn && !closing_) fn(text.c_str(), user);
}

void SystemCdEngine::FireEraseDone(bool failed) {
    std::unique_lock<std::mutex> guard(lock_);
    CdEraseDoneFn fn = eraseDone_;
    void* user = eraseDoneUser_;
    guard.unlock();
    if (fn && !closing_) fn(failed ? 1 : 0, user);
}

void SystemCdEngine::FireLog(const std::string& line) {
    std::unique_lock<std::mutex> guard(lock_);
    CdLogFn fn = log_;
    void* user = logUser_;
    guard.unlock();
    if (fn && !closing_) fn(line.c_str(), user);
}

void SystemCdEngine::FireScanProgress(float percent) {
    std::unique_lock<std::mutex> guard(lock_);
    CdScanProgressFn fn = scanProgress_;
    void* user = scanProgressUser_;
    guard.unlock();
    if (fn && !closing_) fn(percent, 0, user);
}

void SystemCdEngine::FireScanDone(const std::string& path, const MpegCheckResult& result) {
    std::unique_lock<std::mutex> guard(lock_);
    // The refusal reason is stored even when no handler is set or the engine is closing.
    scanReason_ = result.ok ? std::string() : result.reason;
    CdScanDoneFn fn = scanDone_;
    void* user = scanDoneUser_;
    guard.unlock();
    if (!fn || closing_) return;
    const MpegFacts& f = result.facts;
    // Clamped to the int range the callback takes: a value above INT_MAX becomes INT_MAX, a
    // negative one 0.
    const int bitRate = f.bitRate > INT_MAX ? INT_MAX
                        : f.bitRate < 0     ? 0
                                            : static_cast<int>(f.bitRate);
    // The third argument is inverted: 0 when the file passed, 1 when it was refused.
    fn(path.c_str(), 0, result.ok ? 0 : 1, 0, f.width, f.height, bitRate, f.frameRate, 0, 0, user);
}

} // namespace

std::chrono::milliseconds CdSingleSpeedTime(std::uint64_t bytes) {
    // Whole milliseconds, rounded down: 176400 bytes give 1000 ms, and 1000 bytes give 5 ms.
    return std::chrono::milliseconds(bytes * 1000 / kSingleSpeedBytesPerSecond);
}

std::unique_ptr<CdEngine> MakeSystemCdEngine(SystemCdConfig config) {
    // The engine is handed out only through the CdEngine interface.
    return std::make_unique<SystemCdEngine>(std::move(config));
}

} // namespace engines
