// Where a burn job's files go, and the checks before it builds anything: the disc label, the job
// folders and the free space of the drives. The dialog hands its values in and reads the results
// back; everything it shows goes through the host.
#pragma once

#include "support/translate.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {
struct Drive;
}

inline constexpr char kInvalidLabelMessage[] = PELLAM_TR_NOOP(
    "Pellam",
    "The Disc Label included following invalid character:\n / , \\ , : , * , ? , \" , < , > , |  "
    "\n\nPlease edit it again.");
inline constexpr char kCreateOutputFailedMessage[] = PELLAM_TR_NOOP(
    "Pellam",
    "Create output directory failed!\nPlease change the output directory with clicking Select "
    "button! ");
inline constexpr char kWorkFolderName[] = "tmpPellam";
// A name of the job's image that links elsewhere would make the build replace that file.
inline constexpr char kImageLinkMessage[] = PELLAM_TR_NOOP(
    "Pellam",
    "%1 is a link to a file outside the job folder; the image would replace that file.\n\n"
    "Please remove the link or edit the Disc Label.");
// Labels that hold none of the nine characters and still name no folder of their own.
inline constexpr char kEmptyLabelMessage[] =
    PELLAM_TR_NOOP("Pellam", "The Disc Label is empty.\n\nPlease edit it again.");
inline constexpr char kDotLabelMessage[] = PELLAM_TR_NOOP(
    "Pellam",
    "The Disc Label cannot be \".\" or \"..\", which name no folder of their own.\n\nPlease edit "
    "it again.");

// What the preparation asks of the dialog and the system. Tests record and answer for it.
class CJobFolderHost {
  public:
    virtual ~CJobFolderHost() = default;
    // A message box with an OK button; by default through platform::GetMessageBoxes().
    virtual void ShowMessage(const std::string& text);
    // One line of the dialog's log (the dialog adds the time stamp).
    virtual void Log(const std::string& text) = 0;
    // Moves a file or folder to the user's trash; true when it is gone from its place, else
    // false with the reason in `why`. By default through platform::MoveToTrash.
    virtual bool MoveToTrash(const std::string& path, std::string& why);
    // Free space of the drive with this root in whole megabytes, -1 when unreadable.
    virtual int FreeMegabytes(const std::string& root);
    // The root of the drive that holds `path` (with a trailing '/').
    virtual std::string DriveRootOf(const std::string& path);
    // Size of a file of the MPEG list in bytes, 0 when it cannot be read.
    virtual std::int64_t FileSize(const std::string& path);
};

// A DVD job's own work folder: a folder no other job has, made inside `place` (the settings'
// TempFolder, made too when missing), so that jobs running at the same time never share a file.
// Remove() takes away what Make made and nothing else: the work folder with the job's files in
// it, and of `place` only the levels Make created, and those only when nothing else is in them.
// While the job lives it holds a lock on its folder, which bears a mark file; Make removes the
// marked folders in `place` that no job holds any more (those of a job that was killed).
class CWorkFolder {
  public:
    CWorkFolder() = default;
    ~CWorkFolder();
    CWorkFolder(const CWorkFolder&) = delete;
    CWorkFolder& operator=(const CWorkFolder&) = delete;

    // A fresh work folder in `place` (the one made before is removed first); false with the
    // reason in `why` when none can be made.
    bool Make(const std::string& place, std::string& why);
    void Remove();
    // With a trailing '/'; empty when there is none.
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
    std::vector<std::string> madeLevels_; // levels of the place Make created, deepest first
    int lock_ = -1;                       // the folder, opened and locked while it is ours
};

// The mark file in a work folder.
inline constexpr char kWorkFolderMark[] = ".pellam-job";

// The Start Burning dialog's values the preparation reads, and what it fills in.
struct JobFolderValues {
    bool dvd = false;          // DiscMode DVD; VCD and SVCD otherwise
    std::string label;         // m_strLabel
    std::string outputFolder;  // m_strOutputFolder, with a trailing '/'
    std::string tempDriveRoot; // root of the selected entry of the temporary-drive list (DVD)
    std::vector<std::string> listPaths; // the MPEG list, in list order

    // The settings' outputFolder and tempFolder; PrepareDvdJob sets tempFolder to the folder the
    // work folder lives in, which the caller stores back into the settings.
    std::string settingsOutputFolder;
    std::string settingsTempFolder;

    std::string cuePath;    // m_strCuePath
    std::string binPath;    // m_strBinPath
    std::string dvdFolder;  // m_szDvdFolder, with a trailing '/'
    std::string tempFolder; // m_strTempFolder: the DVD job's own work folder, with a trailing '/'
    CWorkFolder workFolder; // owns tempFolder
};

// False when the label holds one of " * / : < > ? \ |, and for the labels that would name no
// folder of their own under the output folder: empty, "." and "..".
bool IsValidLabel(const std::string& label);

// The message that refuses a path too long for the record it must go into (`fieldSize` bytes
// with the terminating zero), followed by the advice on what to change when one is given.
std::string PathTooLongMessage(const std::string& path, std::size_t fieldSize, const char* advice);
inline constexpr char kOtherOutputFolderAdvice[] =
    PELLAM_TR_NOOP("Pellam", "Please choose another output folder.");
// Why a folder cannot be kept in the settings and their file as it is (too long, or holding a
// line break, which no INI value keeps), with the advice; empty when it can.
std::string FolderRefusal(const std::string& folder, const char* advice);

// Free space of the drive with this root in whole megabytes (statvfs, space available to the
// user), -1 when it cannot be read.
int FreeMegabytes(const std::string& root);

// VCD and SVCD: label test, image paths, free space, then the job folder. Paths that do not fit
// the records they go into, and image names that are links to files outside the job folder,
// are refused with a message before anything is made.
bool PrepareCdJob(JobFolderValues& values, CJobFolderHost& host);
// DVD: label test, paths, the output folder, the previous DVD output moved to the trash, free
// space, then the job's own work folder inside <temporary drive>tmpPellam/. A DVD output folder
// that holds anything but VIDEO_TS and AUDIO_TS is never touched: the job is refused instead. A
// refused job leaves no work folder; the previous job of these values loses its work folder.
bool PrepareDvdJob(JobFolderValues& values, CJobFolderHost& host);
// Whether the drives have room for the job; shows the reason when not.
bool CheckFreeSpace(const JobFolderValues& values, CJobFolderHost& host);

// The entries of the temporary-drive list: one per drive, "<root>tmpPellam/      Free Space N MB",
// with the drive of the most free space selected (the earlier on equal values, the first when
// none reports more than 0; -1 when there is no drive).
struct TempDriveList {
    std::vector<std::string> roots;
    std::vector<std::string> entries;
    int selected = -1;
};
TempDriveList MakeTempDriveList(const std::vector<platform::Drive>& drives, CJobFolderHost& host);
