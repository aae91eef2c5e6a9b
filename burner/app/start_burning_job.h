// The Start Burning dialog without its widgets: it owns the burn job, the writer list, the
// temporary-drive list and the job's values, receives the window messages and timers of the
// dialog's window, and runs the whole VCD, SVCD or DVD job through the engines it is given.
// The widget renders View() after every call and forwards its input here.
#pragma once

#include "burner/app/burn_job.h"
#include "burner/app/burn_settings.h"
#include "burner/app/dvd_stages.h"
#include "burner/app/job_folders.h"
#include "burner/writers/cd_writer.h"
#include "burner/writers/dvd_writer.h"
#include "burner/writers/writer_combo.h"
#include "platform/message_boxes.h"
#include "platform/slow_work.h"
#include "platform/window_message.h"
#include "platform/worker.h"
#include "support/translate.h"
#include "vcdbuild/vcd_build.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {
struct Drive;
class PrivateTempFolder;
} // namespace platform

constexpr unsigned WM_BUILD_STATE = 1804; // the build thread: wParam 1 started, 0 ended
inline constexpr char kBuildMessageName[] = "msg_QuvoDiscBuilder";

// Row 0 of the write speed list.
inline constexpr char kDriveOwnSpeedRow[] = PELLAM_TR_NOOP("Pellam", "Drive's own");

// The build thread's own result when it could not run the builder: no message to talk through.
constexpr long kBuildThreadNoMessage = 103;

// The line the build thread sends at the debug level after the builder returned.
const char* BuildResultText(long result, bool cancelled);

struct StartBurningServices {
    const CBurnClock& clock;
    platform::MessageBoxes& messages;
    CJobFolderHost& folderHost;
    BurnSettings& settings;
    int discMode;                       // DISC_VCD, DISC_SVCD or DISC_DVD
    std::vector<std::string> listPaths; // the main window's MPEG list, in row order
    // DVD: the format the listed files share (CMpegList::DvdListFormat); the disc's TV type and
    // aspect follow it.
    engines::DvdFormat listFormat = {};
    // VCD and SVCD
    engines::CdEngine* cdEngine = nullptr;
    // DVD
    engines::DvdEngine* dvdEngine = nullptr;
    engines::Mpgtx* mpgtx = nullptr;
    engines::Multiplexer* multiplexer = nullptr;
    engines::DvdAuthor* author = nullptr;
    // Where the questions to the drive run; null: on the caller's thread.
    platform::SlowWork* slowWork = nullptr;
};

class CStartBurningJob : public platform::MessageTarget, private CdWriterHost {
  public:
    explicit CStartBurningJob(StartBurningServices services);
    // Ends a build still running (cancel, then wait for its end; what it wrote is removed),
    // waits for a multiplexing run, and removes the DVD job's own work folder.
    ~CStartBurningJob() override;
    CStartBurningJob(const CStartBurningJob&) = delete;
    CStartBurningJob& operator=(const CStartBurningJob&) = delete;

    // Temporary drives, writers, label and output folder; the window must already be bound to
    // its message loop, since the writers' events come back through it.
    void OnInitDialog(const std::vector<platform::Drive>& drives);

    // The Start / Stop / Burn button.
    void OnStart();
    // Option clicks: NTSC 0 / PAL 1, 4:3 0 / 16:9 1, the letter-box check. A TV type or aspect
    // the listed files contradict is refused with a message naming both, and the files' one
    // stays; false then.
    bool OnTvType(int tvType);
    bool OnAspect(int aspect);
    void OnLetterBox(bool on);
    // The folder the user chose with Select; nothing for an empty one.
    void OnOutputFolderChosen(const std::string& folder);
    // Another writer chosen: its write speeds are asked for; a chosen speed it does not offer
    // goes back to the drive's own.
    void OnWriterChosen(int row);
    // The write speeds the writer of a row reports (x-factors, ascending), asked of the drive
    // through the job's own writer table; empty when it reports none.
    std::vector<int> WriteSpeedsOf(int row);
    // The speed list: row 0 is the drive's own speed, row n the n-th of writeSpeeds.
    std::vector<std::string> SpeedRows() const;
    int SpeedRow() const;
    void OnSpeedChosen(int row);
    // The CD driver, kept in the settings.
    void OnCdDriverChosen(engines::CdDriver driver);

    // The controls' values the dialog edits.
    std::string label;
    std::string outputFolder;
    int tvType = -1, aspect = -1;
    bool letterBox = false;
    // Speed, simulation, eject, verify and the CD driver; handed to the writers at each Start.
    engines::WriteOptions writeOptions;
    // The selected writer's write speeds (x-factors, ascending); empty when it reports none.
    std::vector<int> writeSpeeds;
    WriterCombo writers;
    TempDriveList tempDrives;

    // Called whenever the job has finished handling an input or a message (drive calls included),
    // so that the window shows where it went; the window may have painted in between.
    std::function<void()> onSettled;

    const BurnJobView& View() const { return job_.View(); }
    CBurnJob& Job() { return job_; }
    const JobFolderValues& Values() const { return values_; }
    bool Burned() const { return job_.Burned(); }
    bool BuildRunning() const;
    // True when Cancel/Finish may close the dialog now (no build or multiplexing running).
    bool CanClose() const;

    platform::LRESULT OnMessage(unsigned message, platform::WPARAM wParam,
                                platform::LPARAM lParam) override;

    // The build; public for the tests of its steps. 0 when the thread started, -1 otherwise.
    int MakeXmlAndStartBuild();
    const std::string& XmlPath() const { return xmlPath_; }
    // Whether the running or last build was asked to stop: the flag the builder polls.
    bool BuildCancelled() const;

  private:
    struct BuildRun;
    class BuildRelay;
    class DriveWork;
    // Whether a file existed before the build and which file it was, so that a failed build
    // removes only what it wrote itself.
    struct FileMark {
        bool existed = false;
        unsigned long device = 0, inode = 0;
        long long size = 0, modifiedNs = 0;
    };
    static FileMark MarkFile(const std::string& path);

    // CdWriterHost: the writer's calls come from within drive calls, the events arrive on the
    // engine's thread; all of them reach the job on this window's thread.
    void SetStateValue(JobState state) override;
    void MarkBurned() override;
    void LogLine(const std::string& text) override;
    void OnCdProcess(float percent) override;
    void OnCdFinalize() override;
    void OnCdBurnDone(const char* errorText) override;
    void OnCdEraseDone(bool failed) override;
    void OnEngineLog(const std::string& line) override;

    // The listed files' TV type (0 NTSC, 1 PAL) and aspect (0 4:3, 1 16:9); -1 when not known
    // or not DVD.
    int ListTvType() const;
    int ListAspect() const;
    // Takes a TV type or aspect into the dialog's value and the settings, unless the listed
    // files (`files`, -1 when unknown) contradict it: then the user is told and theirs stays.
    bool TakeChoice(int value, int files, const char* filesName, const char* chosenName, int& shown,
                    int& kept);
    void OnStartCd();
    void OnStartDvd();
    void StopDvdStage();
    void RemoveUnfinishedImage();
    // Called as each entry (input, message) returns: messages held back while a drive answered
    // are handled now, and a stop question whose job has ended meanwhile is closed.
    void AfterEntry();
    void StartDvdBurn();
    void StartDemuxJob(bool beginJob);
    bool SelectedDvdWriter(const DvdWriterEntry*& writer) const;
    // Rows are the DVD writers of the table, in its order.
    bool DvdWriterOfRow(int row, const DvdWriterEntry*& writer) const;
    void TakeValues();
    void AskWriteSpeeds();
    void HandleMessage(unsigned message, platform::WPARAM wParam, platform::LPARAM lParam);
    void OnBuildState(platform::WPARAM wParam, platform::LPARAM lParam);
    void OnBuildLog(platform::WPARAM wParam, platform::LPARAM lParam);
    void OnDvdErase(platform::WPARAM wParam);
    void OnDvdBurn(platform::WPARAM wParam, platform::LPARAM lParam);
    void OnTimer(platform::UINT_PTR id);
    void SyncTimers();
    void JoinBuild();

    StartBurningServices s_;
    bool dvd_;
    CBurnJob job_;
    JobFolderValues values_;
    std::unique_ptr<CdWriter> cdWriter_;
    std::unique_ptr<DvdWriter> dvdWriter_;
    std::unique_ptr<CDvdStages> stages_;
    std::unique_ptr<platform::PrivateTempFolder> xmlFolder_;
    std::string xmlPath_;
    std::shared_ptr<BuildRun> build_;
    platform::Worker builder_; // runs the image builds
    bool timer133_ = false, timer134_ = false, timer135_ = false;

    std::mutex eventLock_;
    struct BurnDone {
        std::string text;
        std::string recordedPath;
    };
    std::deque<BurnDone> burnDoneEvents_; // what the engine's burn-done events said
    std::deque<std::string> engineLog_;   // the engines' own log lines, waiting for the window

    // Drive calls run through driveWork_ (on s_.slowWork); the window's loop goes on meanwhile,
    // and the job's messages that arrive then wait in heldMessages_ until the job's entry that
    // made the call has finished, so that no event overtakes the state that call leads to.
    std::unique_ptr<DriveWork> driveWork_;
    struct HeldMessage {
        unsigned message;
        platform::WPARAM wParam;
        platform::LPARAM lParam;
    };
    std::deque<HeldMessage> heldMessages_;
    int entryDepth_ = 0;
    bool stopQuestionOpen_ = false;
    std::string firstBuildError_;
    FileMark binMark_, cueMark_;
};
